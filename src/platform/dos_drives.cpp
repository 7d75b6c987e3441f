// DOS drives over host directories: the drive table, the current drive and directories, DOS
// paths resolved onto host names through each directory's short names, directory search and
// deleting.
#include "platform/dos_drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <utility>

#include "platform/dos_names.h"
#include "platform/dos_paths.h"

namespace torvela::platform {

namespace {

// access() for the process's own users: the same answer, without the kernel's change of
// credentials for each call, which makes access() slow in long directory searches. A process
// whose real and effective users differ asks access() itself.
bool permitted(const std::string& path, int mode)
{
    static const bool same_ids = ::getuid() == ::geteuid() && ::getgid() == ::getegid();
    if (same_ids) {
        return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
    }
    return ::access(path.c_str(), mode) == 0;
}

// The longest tick of a file time: whole seconds (a time with no nanoseconds) may be kept in
// units of 2 s; a time with nanoseconds comes from the kernel's coarse clock, one scheduler
// tick behind the real time (10 ms at most), possibly rounded down to 10 ms units by the file
// system. The fine tick leaves room for both and for the time between the stat and the read.
constexpr std::int64_t coarse_tick_ns = 2'000'000'000;
constexpr std::int64_t fine_tick_ns = 50'000'000;

std::int64_t nanoseconds(const timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct HostEntry {
    std::string host_name;
    std::string short_name;
    std::uint8_t attributes = 0;  // directory and hidden only: what lookups and masks need
    bool regular = false;         // a regular file (or a link to one) when the listing was read
};

// One host directory as DOS sees it; its short names last for the whole run.
struct Listing {
    ShortNameTable names;
    bool loaded = false;
    timespec modified{};             // the directory's modification time when it was read
    timespec read{};                 // the real time just before it was read
    std::vector<HostEntry> entries;  // sorted by short name
};

using dos_paths::apply_components;
using dos_paths::host_join;
using dos_paths::is_letter;
using dos_paths::join_dos;
using dos_paths::names_one_file;
using dos_paths::normal_root;
using dos_paths::root_contains;
using dos_paths::split_dos;
using dos_paths::split_pattern;
using dos_paths::trim;
using dos_paths::upper_letter;

}  // namespace

struct DosDrives::State {
    DriveTable drives;
    char current = 'C';
    std::map<char, std::vector<std::string>> directories;  // per drive, below its root
    bool follow_host_directory = true;
    FileFaults* faults = nullptr;
    std::map<std::pair<dev_t, ino_t>, Listing> listings;
    HostEntry exact_;  // the entry exact_entry found last

    struct Parsed {
        char drive = 'C';
        std::vector<std::string> components;
    };

    Parsed parse(std::string_view dos_path) const
    {
        auto text = trim(dos_path);
        Parsed parsed;
        parsed.drive = current;
        if (text.size() >= 2 && text[1] == ':' && is_letter(text[0])) {
            parsed.drive = upper_letter(text[0]);
            text.remove_prefix(2);
        }
        if (text.empty() || (text.front() != '\\' && text.front() != '/')) {
            const auto found = directories.find(parsed.drive);
            if (found != directories.end()) {
                parsed.components = found->second;
            }
        }
        apply_components(parsed.components, text);
        return parsed;
    }

    const std::string* root_of(char drive) const
    {
        const auto found = drives.find(drive);
        return found == drives.end() ? nullptr : &found->second;
    }

    // The listing of a host directory, read again when it changed; nullptr when it cannot be
    // read.
    Listing* listing(const std::string& host_directory)
    {
        struct stat info {};
        if (::stat(host_directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            return nullptr;
        }
        return listing_of(host_directory, info);
    }

    // The listing of a host directory as it was found by stat just now.
    Listing* listing_of(const std::string& host_directory, const struct stat& info)
    {
        auto& listing = listings[{info.st_dev, info.st_ino}];
        if (listing.loaded && listing.modified.tv_sec == info.st_mtim.tv_sec &&
            listing.modified.tv_nsec == info.st_mtim.tv_nsec &&
            listing_outlasts_tick(listing.modified, listing.read)) {
            return &listing;
        }
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        if (!read_listing(host_directory, listing)) {
            return nullptr;
        }
        listing.loaded = true;
        listing.modified = info.st_mtim;
        listing.read = now;
        return &listing;
    }

    // Reads the names of a directory and whether each is a directory; sizes and the other
    // attributes are looked up when an entry is shown (describe), so they are never stale.
    static bool read_listing(const std::string& host_directory, Listing& listing)
    {
        DIR* dir = ::opendir(host_directory.c_str());
        if (dir == nullptr) {
            return false;
        }
        const int dir_fd = ::dirfd(dir);
        std::vector<HostEntry> entries;
        std::vector<std::string> names;
        // Room for as many entries as the directory had when it was last read.
        entries.reserve(listing.entries.size());
        names.reserve(listing.entries.size());
        while (const dirent* item = ::readdir(dir)) {
            std::string name = item->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            bool is_directory = item->d_type == DT_DIR;
            bool regular = item->d_type == DT_REG;
            if (item->d_type == DT_UNKNOWN || item->d_type == DT_LNK) {
                struct stat info {};
                const bool found = ::fstatat(dir_fd, name.c_str(), &info, 0) == 0;
                is_directory = found && S_ISDIR(info.st_mode);
                regular = found && S_ISREG(info.st_mode);
            }
            HostEntry entry;
            entry.regular = regular;
            if (is_directory) {
                entry.attributes |= dos_attribute::directory;
            }
            if (name.front() == '.') {
                entry.attributes |= dos_attribute::hidden;
            }
            names.push_back(std::move(name));  // the host name, moved into the entry below
            entries.push_back(std::move(entry));
        }
        ::closedir(dir);
        listing.names.update(names);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            entries[k].host_name = std::move(names[k]);
            entries[k].short_name = *listing.names.short_name_of(entries[k].host_name);
        }
        // Sorted by short name through their places, so that each entry moves once.
        std::vector<std::uint32_t> order(entries.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            order[k] = static_cast<std::uint32_t>(k);
        }
        std::sort(order.begin(), order.end(), [&entries](std::uint32_t a, std::uint32_t b) {
            return entries[a].short_name < entries[b].short_name;
        });
        std::vector<HostEntry> sorted;
        sorted.reserve(entries.size());
        for (const std::uint32_t k : order) {
            sorted.push_back(std::move(entries[k]));
        }
        listing.entries = std::move(sorted);
        return true;
    }

    // An entry as the listing knows it, without asking the host again: its names, the
    // directory, hidden and archive (a regular file) attributes, no size.
    static DirEntry listed(const HostEntry& entry)
    {
        DirEntry shown{entry.short_name, 0, entry.attributes, entry.host_name};
        if (entry.regular) {
            shown.attributes |= dos_attribute::archive;
        }
        return shown;
    }

    // An entry as DOS shows it, from the host file as it is now; nullopt when it has gone.
    static std::optional<DirEntry> describe(const std::string& host_directory,
                                            const HostEntry& entry, bool read_only_known = true)
    {
        const auto path = host_join(host_directory, entry.host_name);
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 && ::lstat(path.c_str(), &info) != 0) {
            return std::nullopt;
        }
        DirEntry shown{entry.short_name, 0, 0, entry.host_name};
        if (S_ISDIR(info.st_mode)) {
            shown.attributes |= dos_attribute::directory;
        } else if (S_ISREG(info.st_mode)) {
            shown.attributes |= dos_attribute::archive;
            constexpr auto largest = std::numeric_limits<std::uint32_t>::max();
            shown.size = info.st_size > static_cast<off_t>(largest)
                             ? largest
                             : static_cast<std::uint32_t>(info.st_size);
        }
        if (read_only_known && !permitted(path, W_OK)) {
            shown.attributes |= dos_attribute::read_only;
        }
        if (entry.host_name.front() == '.') {
            shown.attributes |= dos_attribute::hidden;
        }
        return shown;
    }

    const HostEntry* exact_entry(const std::string& host_directory, const std::string& short_name)
    {
        const bool plain_ascii =
            std::all_of(short_name.begin(), short_name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
            plain_short_name(short_name) == short_name;
        struct stat info {};
        if (!plain_ascii || ::stat(host_join(host_directory, short_name).c_str(), &info) != 0) {
            return nullptr;
        }
        exact_ = HostEntry{short_name, short_name,
                           S_ISDIR(info.st_mode) ? dos_attribute::directory : std::uint8_t{0}};
        return &exact_;
    }

    // The entry of a short name in a host directory; valid until the next lookup. readable
    // tells whether the directory could be looked in at all.
    //
    // A host file whose name is the short name itself always has that short name: a valid 8.3
    // name in upper case keeps its plain name. In a directory whose listing has not been read
    // in this run (no alias has been given there yet), such a file is found without reading
    // the listing.
    const HostEntry* entry_in(const std::string& host_directory, const std::string& short_name,
                              bool* readable = nullptr)
    {
        struct stat info {};
        const bool is_directory =
            ::stat(host_directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        const bool listed = is_directory && listings.count({info.st_dev, info.st_ino}) > 0;
        if (is_directory && !listed) {
            const bool may_read = permitted(host_directory, R_OK);
            if (readable != nullptr) {
                *readable = may_read;
            }
            if (!may_read) {
                return nullptr;
            }
            if (const HostEntry* exact = exact_entry(host_directory, short_name)) {
                return exact;
            }
        }
        const Listing* found = is_directory ? listing_of(host_directory, info) : nullptr;
        if (readable != nullptr) {
            *readable = found != nullptr;
        }
        if (found == nullptr) {
            return nullptr;
        }
        const auto it = std::lower_bound(
            found->entries.begin(), found->entries.end(), short_name,
            [](const HostEntry& e, const std::string& name) { return e.short_name < name; });
        if (it == found->entries.end() || it->short_name != short_name) {
            return nullptr;
        }
        return &*it;
    }

    // The host directory of the first count components: code 0, 3 when one of them is not an
    // existing directory, 15 for a drive that is not in the table.
    std::uint16_t resolve_directory(const Parsed& parsed, std::size_t count, std::string& host)
    {
        const auto* root = root_of(parsed.drive);
        if (root == nullptr) {
            return dos_error::invalid_drive;
        }
        host = *root;
        for (std::size_t k = 0; k < count; ++k) {
            const auto* entry = entry_in(host, parsed.components[k]);
            if (entry == nullptr || (entry->attributes & dos_attribute::directory) == 0) {
                return dos_error::path_not_found;
            }
            host = host_join(host, entry->host_name);
        }
        return dos_error::none;
    }

    struct Place {
        char drive = 0;
        std::string root;  // the root as it matched
        std::string rest;  // the host path below it
    };

    // The drive whose root is the longest prefix of a host path, as given (lexical) or with
    // its links resolved (canonical); among equals the current drive, then the first letter.
    std::optional<Place> drive_holding(const std::string& lexical, const std::string& canonical)
    {
        std::optional<Place> best;
        for (const auto& [letter, root] : drives) {
            std::error_code error;
            const auto resolved = std::filesystem::weakly_canonical(root, error);
            const std::string canonical_root = error ? root : normal_root(resolved.string(), "/");
            const std::pair<const std::string*, const std::string*> pairs[] = {
                {&root, &lexical}, {&canonical_root, &canonical}};
            for (const auto& [r, p] : pairs) {
                std::string rest;
                if (!root_contains(*r, *p, rest)) {
                    continue;
                }
                const bool longer = !best || r->size() > best->root.size();
                const bool tie_won = best && r->size() == best->root.size() && letter == current &&
                                     best->drive != current;
                if (longer || tie_won) {
                    best = Place{letter, *r, rest};
                }
            }
        }
        return best;
    }

    // The DOS names of the host path rest below root: the short name of each existing host
    // name; from the first name that does not exist (yet) on, the canonical DOS form.
    std::optional<std::vector<std::string>> dos_components(const std::string& root,
                                                           const std::string& rest)
    {
        std::vector<std::string> components;
        std::string host = root;
        bool exists = true;
        for (const auto& part : split_dos(rest)) {
            if (part.empty()) {
                continue;
            }
            const HostEntry* found = nullptr;
            if (Listing* list = exists ? listing(host) : nullptr) {
                const auto it =
                    std::find_if(list->entries.begin(), list->entries.end(),
                                 [&](const HostEntry& e) { return e.host_name == part; });
                found = it == list->entries.end() ? nullptr : &*it;
            }
            if (found != nullptr) {
                components.push_back(found->short_name);
            } else {
                exists = false;
                const auto dos = cp437_from_utf8(part);
                auto name = dos ? canonical_name(*dos) : std::string{};
                if (name.empty()) {
                    return std::nullopt;
                }
                components.push_back(std::move(name));
            }
            host = host_join(host, part);
        }
        return components;
    }

    void directory_changed(const std::string& host_directory)
    {
        struct stat info {};
        if (::stat(host_directory.c_str(), &info) == 0) {
            const auto found = listings.find({info.st_dev, info.st_ino});
            if (found != listings.end()) {
                found->second.loaded = false;
            }
        }
    }
};

DosDrives::DosDrives(DriveTable drives, char current_drive, bool follow_host_directory,
                     FileFaults* faults)
    : state_(std::make_shared<State>())
{
    for (auto& [letter, root] : drives) {
        state_->drives[upper_letter(letter)] = normal_root(root, "/");
    }
    state_->current = upper_letter(current_drive);
    state_->follow_host_directory = follow_host_directory;
    state_->faults = faults;
    if (follow_host_directory) {
        if (const auto* root = state_->root_of(state_->current)) {
            (void)::chdir(root->c_str());  // the program's directory stays as it was if not
        }
    }
}

DosDrives::DriveTable DosDrives::table_from_environment(const std::string& start_directory,
                                                        const std::string& home_directory,
                                                        const char* torvela_drives)
{
    DriveTable table;
    table['C'] = normal_root(start_directory, "/");
    if (!home_directory.empty()) {
        table['H'] = normal_root(home_directory, start_directory);
    }
    table.insert_or_assign('Z', std::string(1, '/'));
    if (torvela_drives == nullptr) {
        return table;
    }
    // Entries that are not "letter=path" are left out, as are empty paths; a relative path is
    // taken from the start directory, and "~" stands for the home directory as in the shell.
    std::string_view rest = torvela_drives;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const auto item = trim(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        const auto equals = item.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const auto letter = trim(item.substr(0, equals));
        const auto path = trim(item.substr(equals + 1));
        if (letter.size() != 1 || !is_letter(letter[0]) || path.empty()) {
            continue;
        }
        std::string root(path);
        if (!home_directory.empty() && (root == "~" || root.rfind("~/", 0) == 0)) {
            root = home_directory + root.substr(1);
        }
        table[upper_letter(letter[0])] = normal_root(root, start_directory);
    }
    return table;
}

DosDrives DosDrives::for_this_process()
{
    std::error_code error;
    auto start = std::filesystem::current_path(error).string();
    if (error || start.empty()) {
        start.assign(1, '/');
    }
    const char* home = std::getenv("HOME");
    return DosDrives(
        table_from_environment(start, home == nullptr ? "" : home, std::getenv("TORVELA_DRIVES")),
        'C', true);
}

const DosDrives::DriveTable& DosDrives::drives() const { return state_->drives; }

std::string DosDrives::current_directory() const
{
    const auto found = state_->directories.find(state_->current);
    return join_dos(state_->current, found == state_->directories.end() ? std::vector<std::string>{}
                                                                        : found->second);
}

char DosDrives::current_drive() const { return state_->current; }

bool DosDrives::follows_host_directory() const { return state_->follow_host_directory; }

FileFaults* DosDrives::faults() const { return state_->faults; }

std::optional<std::string> DosDrives::current_host_directory()
{
    return existing_host_path(current_directory());
}

std::uint16_t DosDrives::change_directory(std::string_view dos_path)
{
    const auto text = trim(dos_path);
    if (text.empty()) {
        return dos_error::none;
    }
    const auto parsed = state_->parse(text);
    std::string host;
    const auto result = state_->resolve_directory(parsed, parsed.components.size(), host);
    if (result != dos_error::none) {
        return result;
    }
    if (state_->follow_host_directory && ::chdir(host.c_str()) != 0) {
        return dos_error::path_not_found;
    }
    state_->current = parsed.drive;
    state_->directories[parsed.drive] = parsed.components;
    return dos_error::none;
}

std::string DosDrives::typed_path(std::string_view typed)
{
    auto text = trim(typed);
    std::string out;
    // The directory reached so far, as the drives read it.
    State::Parsed walk = state_->parse(text.size() >= 2 && text[1] == ':' ? text.substr(0, 2) : "");
    if (text.size() >= 2 && text[1] == ':' && is_letter(text[0])) {
        out = {dos_paths::upper_letter(text[0]), ':'};
        text.remove_prefix(2);
    }
    if (!text.empty() && (text.front() == '\\' || text.front() == '/')) {
        walk.components.clear();
    }
    auto same_name = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return dos_paths::upper_letter(x) == dos_paths::upper_letter(y);
               });
    };
    bool first = true;
    for (const auto& raw : split_dos(text)) {
        if (!first) {
            out += '\\';
        }
        first = false;
        const auto part = trim(raw);
        if (part.empty() || part == "." || part == "..") {
            out += part;
            if (part == ".." && !walk.components.empty()) {
                walk.components.pop_back();
            }
            continue;
        }
        const auto cut = canonical_name(part);
        std::string name = cut.empty() ? dos_upper(part) : cut;
        std::string host;
        if (state_->resolve_directory(walk, walk.components.size(), host) == dos_error::none) {
            if (const Listing* listing = state_->listing(host)) {
                const std::string wanted = utf8_from_cp437(part);
                for (const HostEntry& entry : listing->entries) {
                    if (same_name(entry.host_name, wanted)) {
                        name = entry.short_name;
                        break;
                    }
                }
            }
        }
        out += name;
        walk.components.push_back(name);
    }
    return out;
}

std::string DosDrives::full_path(std::string_view dos_path) const
{
    const auto parsed = state_->parse(dos_path);
    return join_dos(parsed.drive, parsed.components);
}

std::uint16_t DosDrives::resolve_existing(std::string_view dos_path, std::string& host_path)
{
    const auto parsed = state_->parse(dos_path);
    if (parsed.components.empty()) {
        return state_->resolve_directory(parsed, 0, host_path);
    }
    std::string directory;
    const auto result = state_->resolve_directory(parsed, parsed.components.size() - 1, directory);
    if (result != dos_error::none) {
        return result == dos_error::invalid_drive ? dos_error::path_not_found : result;
    }
    const auto* entry = state_->entry_in(directory, parsed.components.back());
    if (entry == nullptr) {
        return dos_error::file_not_found;
    }
    host_path = host_join(directory, entry->host_name);
    return dos_error::none;
}

std::uint16_t DosDrives::resolve_for_create(std::string_view dos_path, std::string& host_path)
{
    const auto parsed = state_->parse(dos_path);
    if (parsed.components.empty()) {
        return dos_error::path_not_found;  // a root is no file
    }
    std::string directory;
    const auto result = state_->resolve_directory(parsed, parsed.components.size() - 1, directory);
    if (result != dos_error::none) {
        return dos_error::path_not_found;
    }
    const auto& name = parsed.components.back();
    if (const auto* entry = state_->entry_in(directory, name)) {
        host_path = host_join(directory, entry->host_name);
        return dos_error::none;
    }
    if (!is_valid_dos_name(name)) {
        return dos_error::path_not_found;
    }
    host_path = host_join(directory, utf8_from_cp437(name));
    return dos_error::none;
}

std::optional<std::string> DosDrives::existing_host_path(std::string_view dos_path)
{
    std::string host;
    if (resolve_existing(dos_path, host) != dos_error::none) {
        return std::nullopt;
    }
    return host;
}

std::optional<std::string> DosDrives::host_path_for_create(std::string_view dos_path)
{
    std::string host;
    if (resolve_for_create(dos_path, host) != dos_error::none) {
        return std::nullopt;
    }
    return host;
}

std::optional<DirEntry> DosDrives::entry(std::string_view dos_path)
{
    const auto parsed = state_->parse(dos_path);
    std::string directory;
    if (parsed.components.empty()) {
        if (state_->resolve_directory(parsed, 0, directory) != dos_error::none) {
            return std::nullopt;
        }
        return DirEntry{join_dos(parsed.drive, {}), 0, dos_attribute::directory, directory};
    }
    if (state_->resolve_directory(parsed, parsed.components.size() - 1, directory) !=
        dos_error::none) {
        return std::nullopt;
    }
    const auto* found = state_->entry_in(directory, parsed.components.back());
    if (found == nullptr) {
        return std::nullopt;
    }
    return State::describe(directory, *found);
}

bool DosDrives::is_directory(std::string_view dos_path)
{
    const auto found = entry(dos_path);
    return found && (found->attributes & dos_attribute::directory) != 0;
}

std::optional<std::string> DosDrives::dos_path_of_host(const std::string& host_path)
{
    std::string lexical = host_path;
    if (lexical.empty() || lexical.front() != '/') {
        std::error_code error;
        const auto here = std::filesystem::current_path(error);
        lexical = (here / lexical).string();
    }
    lexical = normal_root(lexical, "/");
    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical(lexical, error);
    const std::string canonical = error ? lexical : normal_root(resolved.string(), "/");

    const auto place = state_->drive_holding(lexical, canonical);
    if (!place) {
        return std::nullopt;
    }
    auto components = state_->dos_components(place->root, place->rest);
    if (!components) {
        return std::nullopt;
    }
    return join_dos(place->drive, *components);
}

std::vector<DirEntry> DosDrives::find(std::string_view dos_pattern, std::uint8_t attribute_mask,
                                      bool read_only_known)
{
    return find_entries(dos_pattern, attribute_mask,
                        read_only_known ? Detail::whole : Detail::without_read_only);
}

std::vector<DirEntry> DosDrives::find_names(std::string_view dos_pattern,
                                            std::uint8_t attribute_mask)
{
    return find_entries(dos_pattern, attribute_mask, Detail::names);
}

std::vector<DirEntry> DosDrives::find_entries(std::string_view dos_pattern,
                                              std::uint8_t attribute_mask, Detail detail)
{
    std::vector<DirEntry> found;
    if (attribute_mask == dos_attribute::volume_label) {
        return found;  // there are no volume labels
    }
    const auto [directory_part, mask] = split_pattern(dos_pattern);
    const auto parsed = state_->parse(directory_part.empty() ? "." : directory_part);
    std::string host;
    if (state_->resolve_directory(parsed, parsed.components.size(), host) != dos_error::none) {
        return found;
    }
    const bool one_file = names_one_file(mask);
    bool readable = true;
    const HostEntry* one = one_file ? state_->entry_in(host, mask, &readable) : nullptr;
    Listing* listing = one_file ? nullptr : state_->listing(host);
    if (!readable || (!one_file && listing == nullptr)) {
        return found;  // a directory that cannot be read
    }
    // Hidden, system and directory entries only come when the mask asks for them.
    const auto wanted = [&](std::uint8_t attributes) {
        constexpr std::uint8_t special =
            dos_attribute::hidden | dos_attribute::system | dos_attribute::directory;
        return (attributes & special & ~attribute_mask) == 0;
    };
    // A subdirectory holds "." and ".." as DOS shows them; a root has neither.
    if (!parsed.components.empty()) {
        std::uint8_t attributes = dos_attribute::directory;
        if (!permitted(host, W_OK)) {
            attributes |= dos_attribute::read_only;
        }
        for (const char* dots : {".", ".."}) {
            if (wanted(attributes) && wildcard_match(mask, dots)) {
                found.push_back(DirEntry{dots, 0, attributes, dots});
            }
        }
    }
    // clang does not capture a structured binding in a lambda yet: the lambda uses a reference.
    const std::string& entry_mask = mask;
    const bool every_name = matches_every_name(mask);
    auto add = [&](const HostEntry& e) {
        if (!every_name && !wildcard_match(entry_mask, e.short_name)) {
            return;
        }
        if (detail == Detail::names) {
            if (wanted(e.attributes)) {
                found.push_back(State::listed(e));
            }
            return;
        }
        const auto shown = State::describe(host, e, detail == Detail::whole);
        if (shown && wanted(shown->attributes)) {
            found.push_back(*shown);
        }
    };
    if (one_file) {
        // A mask without wildcards matches one short name at most: it is looked up, not
        // compared with every name of the directory.
        if (one != nullptr) {
            add(*one);
        }
    } else {
        for (const auto& e : listing->entries) {
            add(e);
        }
    }
    // The listing is kept in the order of the short names, so the entries mostly come sorted.
    const auto by_name = [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; };
    if (!std::is_sorted(found.begin(), found.end(), by_name)) {
        std::sort(found.begin(), found.end(), by_name);
    }
    return found;
}

std::uint16_t DosDrives::remove_file(std::string_view dos_path)
{
    std::string host;
    const auto result = resolve_existing(dos_path, host);
    if (result != dos_error::none) {
        return result;
    }
    struct stat info {};
    if (::lstat(host.c_str(), &info) != 0) {
        return dos_error::file_not_found;
    }
    // Directories are not files, and a read-only file is kept as DOS keeps it.
    if (S_ISDIR(info.st_mode)) {
        return dos_error::access_denied;
    }
    if (!S_ISLNK(info.st_mode) && !permitted(host, W_OK)) {
        return dos_error::access_denied;
    }
    const bool removed = ::unlink(host.c_str()) == 0;
    const int error = errno;
    directory_changed(std::filesystem::path(host).parent_path().string());
    if (!removed) {
        return error == ENOENT ? dos_error::file_not_found : dos_error::access_denied;
    }
    return dos_error::none;
}

void DosDrives::directory_changed(const std::string& host_directory)
{
    state_->directory_changed(host_directory.empty() ? "/" : host_directory);
}

bool listing_outlasts_tick(const timespec& modified, const timespec& read)
{
    const std::int64_t tick = modified.tv_nsec == 0 ? coarse_tick_ns : fine_tick_ns;
    return nanoseconds(read) - nanoseconds(modified) > tick;
}

std::uint16_t dos_error_from_host(int host_errno)
{
    switch (host_errno) {
    case 0: return dos_error::none;
    case ENOENT: return dos_error::file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG: return dos_error::path_not_found;
    case EMFILE:
    case ENFILE: return dos_error::too_many_open_files;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dos_error::disk_write_error;
    case EIO: return dos_error::disk_read_error;
    default: return dos_error::access_denied;
    }
}

}  // namespace torvela::platform
