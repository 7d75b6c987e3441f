// The rollback journal: its file format, the saving of old bytes and the putting back.
//
// The journal file is a heading and a list of entries, each followed by a checksum of its bytes:
//   'F' id(2) present(1) old length(8) name length(2) name   a file the change touches
//   'R' id(2) offset(8) length(8) bytes                      old bytes of one of its regions
// Numbers are little-endian. Entries are only ever appended, and each is flushed to disk before
// the write it guards, so an entry cut short or with a wrong checksum (a crash while the journal
// was written) guards no write that was made: the reading stops there.
#include "platform/rollback_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/host_files.h"

namespace torvela::platform {

namespace {

constexpr std::string_view heading = "TORVELA rollback journal 1\n";
constexpr char file_entry = 'F';
constexpr char region_entry = 'R';

std::string directory_of(const std::string& path)
{
    const auto parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

std::string name_of(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

void put_number(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

std::uint32_t checksum(std::string_view bytes)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

void append_entry(std::string& journal, const std::string& entry)
{
    journal += entry;
    put_number(journal, checksum(entry), 4);
}

// Reads a whole file through its descriptor from offset 0; nullopt on a read error.
std::optional<std::string> read_range(int fd, std::uint64_t offset, std::uint64_t length)
{
    std::string bytes(static_cast<std::size_t>(length), '\0');
    std::uint64_t done = 0;
    while (done < length) {
        const auto n =
            ::pread(fd, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::uint64_t>(n);
    }
    bytes.resize(static_cast<std::size_t>(done));
    return bytes;
}

std::uint64_t length_of(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

int sync_directory(FileFaults* faults, const std::string& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    const int result = host_file::sync(faults, fd);
    ::close(fd);
    return result;
}

// ---- reading a journal back ----

struct JournalFile {
    std::string name;
    bool present = false;
    std::uint64_t length = 0;
};

struct JournalRegion {
    std::uint16_t id = 0;
    std::uint64_t offset = 0;
    std::string bytes;
};

struct JournalContents {
    std::map<std::uint16_t, JournalFile> files;
    std::vector<JournalRegion> regions;
};

class EntryReader {
public:
    explicit EntryReader(std::string_view bytes) : bytes_(bytes) {}
    [[nodiscard]] bool has(std::size_t n) const { return bytes_.size() - at_ >= n; }
    std::uint64_t number(int n)
    {
        std::uint64_t value = 0;
        for (int i = 0; i < n; ++i) {
            value |=
                std::uint64_t{static_cast<unsigned char>(bytes_[at_ + static_cast<std::size_t>(i)])}
                << (8 * i);
        }
        at_ += static_cast<std::size_t>(n);
        return value;
    }
    std::string_view take(std::size_t n)
    {
        const auto part = bytes_.substr(at_, n);
        at_ += n;
        return part;
    }
    [[nodiscard]] std::size_t at() const { return at_; }
    void skip(std::size_t n) { at_ += n; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// Whether a journal may put back the file of this name: only a file of its own set, the data
// file's name with another of the set's extensions (in any case). A journal planted beside a
// database can so never write any other file there.
bool of_the_set(std::string_view name, std::string_view data_name)
{
    const auto base_of = [](std::string_view file) { return file.substr(0, file.rfind('.')); };
    const auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    };
    if (name.rfind('.') == std::string_view::npos || !same(base_of(name), base_of(data_name))) {
        return false;
    }
    const std::string_view extension = name.substr(name.rfind('.'));
    static constexpr std::array<std::string_view, 4> own = {".MDF", ".DTA", ".LIN", ".KEY"};
    return std::any_of(own.begin(), own.end(),
                       [&](std::string_view one) { return same(extension, one); });
}

// One entry at the reader's place; false at the end or at an entry that is not whole.
bool read_entry(EntryReader& in, std::string_view all, std::string_view data_name,
                JournalContents& into)
{
    const std::size_t start = in.at();
    if (!in.has(1)) {
        return false;
    }
    const char kind = in.take(1)[0];
    if (kind == file_entry) {
        if (!in.has(2 + 1 + 8 + 2)) {
            return false;
        }
        const auto id = static_cast<std::uint16_t>(in.number(2));
        JournalFile file;
        file.present = in.number(1) != 0;
        file.length = in.number(8);
        const auto name_length = static_cast<std::size_t>(in.number(2));
        if (!in.has(name_length + 4)) {
            return false;
        }
        file.name = std::string(in.take(name_length));
        const auto entry = all.substr(start, in.at() - start);
        if (in.number(4) != checksum(entry) || file.name.find('/') != std::string::npos ||
            !of_the_set(file.name, data_name)) {
            return false;
        }
        into.files.emplace(id, file);
        return true;
    }
    if (kind == region_entry) {
        if (!in.has(2 + 8 + 8)) {
            return false;
        }
        JournalRegion region;
        region.id = static_cast<std::uint16_t>(in.number(2));
        region.offset = in.number(8);
        const std::uint64_t length = in.number(8);
        if (length > all.size() || !in.has(static_cast<std::size_t>(length) + 4)) {
            return false;
        }
        region.bytes = std::string(in.take(static_cast<std::size_t>(length)));
        const auto entry = all.substr(start, in.at() - start);
        if (in.number(4) != checksum(entry) || !into.files.contains(region.id)) {
            return false;
        }
        into.regions.push_back(std::move(region));
        return true;
    }
    return false;
}

JournalContents parse_journal(std::string_view bytes, std::string_view data_name)
{
    JournalContents contents;
    if (bytes.substr(0, heading.size()) != heading) {
        return contents;  // a journal cut inside its heading guards no write
    }
    EntryReader in(bytes);
    in.skip(heading.size());
    while (read_entry(in, bytes, data_name, contents)) {
    }
    return contents;
}

// Puts one file back: its old regions, newest first so that the oldest bytes win, then its
// old length; a file that was not there is removed.
int restore_file(FileFaults* faults, const std::string& directory, std::uint16_t id,
                 const JournalFile& file, const std::vector<JournalRegion>& regions)
{
    const std::string path = directory + "/" + file.name;
    if (!file.present) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            return errno;
        }
        return 0;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno;
    }
    int result = 0;
    for (auto it = regions.rbegin(); it != regions.rend() && result == 0; ++it) {
        if (it->id == id) {
            result =
                host_file::write_all(faults, fd, it->bytes.data(), it->bytes.size(), it->offset);
        }
    }
    if (result == 0 && length_of(fd) != file.length) {
        result = host_file::truncate(faults, fd, file.length);
    }
    if (result == 0) {
        result = host_file::sync(faults, fd);
    }
    ::close(fd);
    return result;
}

std::optional<std::string> read_journal_file(const std::string& path, int& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    auto bytes = read_range(fd, 0, length_of(fd));
    error = bytes ? 0 : errno;
    ::close(fd);
    return bytes;
}

}  // namespace

std::string journal_path_for(const std::string& data_host_path)
{
    return directory_of(data_host_path) + "/." + name_of(data_host_path) + "-journal";
}

bool journal_present(const std::string& data_host_path)
{
    struct stat info {};
    return ::lstat(journal_path_for(data_host_path).c_str(), &info) == 0;
}

int roll_back_journal(const std::string& data_host_path, FileFaults* faults)
{
    const std::string journal = journal_path_for(data_host_path);
    int error = 0;
    const auto bytes = read_journal_file(journal, error);
    if (!bytes) {
        return error == ENOENT ? 0 : error;
    }
    const JournalContents contents = parse_journal(*bytes, name_of(data_host_path));
    const std::string directory = directory_of(data_host_path);
    for (const auto& [id, file] : contents.files) {
        if (const int result = restore_file(faults, directory, id, file, contents.regions);
            result != 0) {
            return result;
        }
    }
    if (const int result = sync_directory(faults, directory); result != 0) {
        return result;
    }
    if (const int result = host_file::remove(faults, journal); result != 0) {
        return result;
    }
    return sync_directory(faults, directory);
}

// ---- RollbackJournal ----

RollbackJournal::~RollbackJournal()
{
    if (active_) {
        (void)roll_back();
    }
}

void RollbackJournal::place_beside(const std::string& data_host_path, FileFaults* faults)
{
    data_path_ = data_host_path;
    faults_ = faults;
}

const std::string& RollbackJournal::data_path() const { return data_path_; }

bool RollbackJournal::active() const { return active_; }

int RollbackJournal::begin()
{
    if (data_path_.empty()) {
        return ENOENT;
    }
    end();
    active_ = true;
    pending_ = std::string(heading);
    return 0;
}

int RollbackJournal::note_file(int fd, const std::string& host_path, std::uint16_t& id)
{
    for (const SavedFile& file : files_) {
        if (file.host_path == host_path) {
            id = file.id;
            return 0;
        }
    }
    id = static_cast<std::uint16_t>(files_.size());
    const std::string name = name_of(host_path);
    std::string entry(1, file_entry);
    put_number(entry, id, 2);
    put_number(entry, fd >= 0 ? 1 : 0, 1);
    put_number(entry, fd >= 0 ? length_of(fd) : 0, 8);
    put_number(entry, name.size(), 2);
    entry += name;
    append_entry(pending_, entry);
    files_.push_back({host_path, id});
    return 0;
}

int RollbackJournal::save_region(int fd, const std::string& host_path, std::uint64_t offset,
                                 std::uint64_t length)
{
    if (!active_) {
        return EINVAL;
    }
    std::uint16_t id = 0;
    if (const int result = note_file(fd, host_path, id); result != 0) {
        return result;
    }
    if (saved_regions_.contains({id, offset, length})) {
        return 0;
    }
    const std::uint64_t file_length = length_of(fd);
    if (offset >= file_length) {
        saved_regions_.insert({id, offset, length});
        return 0;  // bytes past the old end are cut away by the old length
    }
    const auto old = read_range(fd, offset, std::min(length, file_length - offset));
    if (!old) {
        return errno == 0 ? EIO : errno;
    }
    saved_regions_.insert({id, offset, length});
    std::string entry(1, region_entry);
    put_number(entry, id, 2);
    put_number(entry, offset, 8);
    put_number(entry, old->size(), 8);
    entry += *old;
    append_entry(pending_, entry);
    return 0;
}

int RollbackJournal::save_file(const std::string& host_path)
{
    if (!active_) {
        return EINVAL;
    }
    const int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT) {
            return errno;
        }
        std::uint16_t id = 0;
        return note_file(-1, host_path, id);
    }
    const int result = save_region(fd, host_path, 0, length_of(fd));
    ::close(fd);
    return result;
}

int RollbackJournal::make_durable()
{
    if (!active_) {
        return EINVAL;
    }
    if (pending_.empty()) {
        return 0;
    }
    const bool first = !created_;
    if (first) {
        const std::string path = journal_path_for(data_path_);
        // Made fresh, never through a link: a journal that is there already belongs to a
        // change that still has to be rolled back, and this change must not begin over it.
        journal_fd_ =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (journal_fd_ < 0) {
            return errno;
        }
        created_ = true;
    }
    int result =
        host_file::write_all(faults_, journal_fd_, pending_.data(), pending_.size(), std::nullopt);
    if (result == 0) {
        result = host_file::sync(faults_, journal_fd_);
    }
    if (result == 0 && first) {
        result = sync_directory(faults_, directory_of(data_path_));
    }
    if (result == 0) {
        pending_.clear();
    }
    return result;
}

int RollbackJournal::commit()
{
    if (!active_) {
        return 0;
    }
    int result = 0;
    if (created_) {
        for (const SavedFile& file : files_) {
            const int fd = ::open(file.host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (fd >= 0) {
                const int synced = host_file::sync(faults_, fd);
                result = result == 0 ? synced : result;
                ::close(fd);
            }
        }
        if (result == 0) {
            ::close(journal_fd_);
            journal_fd_ = -1;
            result = host_file::remove(faults_, journal_path_for(data_path_));
        }
        if (result == 0) {
            result = sync_directory(faults_, directory_of(data_path_));
        }
    }
    if (result != 0) {
        // The change may not be on disk whole: the journal puts it back.
        (void)roll_back();
        return result;
    }
    end();
    return 0;
}

int RollbackJournal::roll_back()
{
    if (!active_) {
        return 0;
    }
    int result = 0;
    if (created_) {
        if (journal_fd_ >= 0) {
            ::close(journal_fd_);
            journal_fd_ = -1;
        }
        result = roll_back_journal(data_path_, faults_);
    }
    end();
    return result;
}

void RollbackJournal::end()
{
    active_ = false;
    created_ = false;
    if (journal_fd_ >= 0) {
        ::close(journal_fd_);
        journal_fd_ = -1;
    }
    pending_.clear();
    files_.clear();
    saved_regions_.clear();
}

}  // namespace torvela::platform
