// The database set on the host file system.
#include "database_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/host_files.h"
#include "platform/rollback_journal.h"

namespace torvela::database_files {

namespace fs = std::filesystem;

namespace {

std::string upper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
    return text;
}

}  // namespace

std::optional<std::string> read_file(const fs::path& path, std::string* reason)
{
    const auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (reason != nullptr) {
            *reason = path.string() + ": " + why;
        }
        return std::nullopt;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return fail(std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool directory = S_ISDIR(info.st_mode);
        ::close(fd);
        return fail(directory ? "is a directory" : "is not a plain file");
    }
    // Read straight into a text of the file's size; what a file that grows meanwhile has more
    // is appended after.
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t have = 0;
    char more[65536];
    for (;;) {
        const bool within = have < bytes.size();
        const auto n = within ? ::read(fd, bytes.data() + have, bytes.size() - have)
                              : ::read(fd, more, sizeof more);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return fail(std::strerror(error));
        }
        if (n == 0) {
            break;
        }
        if (within) {
            have += static_cast<std::size_t>(n);
        } else {
            bytes.append(more, static_cast<std::size_t>(n));
            have = bytes.size();
        }
    }
    ::close(fd);
    bytes.resize(have);
    return bytes;
}

namespace {

// The set's files as a reader gives them: the menu file (its name in any case) and the three
// beside it; a file beside it that is missing is a set without it, one that is there but
// cannot be read is an error.
template <typename Bytes, typename Read>
std::optional<SetFiles<Bytes>> read_set_files(const fs::path& given, std::string& base,
                                              std::string& error, const Read& read)
{
    const fs::path menu_file = sibling(given.parent_path(), given.filename().string());
    auto menu = read(menu_file, &error);
    if (!menu) {
        return std::nullopt;
    }
    const std::string file_name = menu_file.filename().string();
    base = upper(file_name.substr(0, file_name.find('.')));
    const fs::path directory = menu_file.parent_path();
    SetFiles<Bytes> files{std::move(*menu), std::nullopt, std::nullopt, std::nullopt};
    const auto optional_file = [&](const char* extension, std::optional<Bytes>& into) {
        const fs::path path = sibling(directory, base + extension);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(path, ec))) {
            return true;
        }
        into = read(path, &error);
        return into.has_value();
    };
    if (!optional_file(".DTA", files.data) || !optional_file(".LIN", files.lines) ||
        !optional_file(".KEY", files.keywords)) {
        return std::nullopt;
    }
    return files;
}

}  // namespace

std::optional<database_text::FileContents> read_contents(const fs::path& given, std::string& base,
                                                         std::string& error)
{
    auto files = read_set_files<std::string>(given, base, error, read_file);
    if (!files) {
        return std::nullopt;
    }
    return database_text::FileContents{std::move(files->menu), std::move(files->data),
                                       std::move(files->lines), std::move(files->keywords)};
}

std::optional<SetFiles<WholeFile>> read_whole_files(const fs::path& menu_file, std::string& base,
                                                    std::string& error)
{
    return read_set_files<WholeFile>(menu_file, base, error, WholeFile::read);
}

namespace {

// Memory for a file of this size or more is mapped for it alone.
constexpr std::size_t mapped_from = std::size_t{1} << 20;
constexpr std::size_t huge_page = std::size_t{2} << 20;

}  // namespace

std::optional<WholeFile> WholeFile::read(const fs::path& path, std::string* reason)
{
    WholeFile file;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (!ec && size >= mapped_from) {
        // Room for the file and a little more, in whole huge pages: a file that has grown since
        // its size was taken is read the ordinary way below.
        const std::size_t capacity = (size + huge_page) / huge_page * huge_page;
        void* memory =
            ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory != MAP_FAILED) {
            (void)::madvise(memory, capacity, MADV_HUGEPAGE);  // a hint; small pages do too
            file.memory_ = memory;
            file.capacity_ = capacity;
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            struct stat info {};
            if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
                auto* bytes = static_cast<char*>(memory);
                std::size_t have = 0;
                bool failed = false;
                while (have < capacity) {
                    const auto n = ::read(fd, bytes + have, capacity - have);
                    if (n < 0 && errno == EINTR) {
                        continue;
                    }
                    if (n <= 0) {
                        failed = n < 0;
                        break;
                    }
                    have += static_cast<std::size_t>(n);
                }
                ::close(fd);
                if (!failed && have < capacity) {
                    file.size_ = have;
                    return file;
                }
            } else if (fd >= 0) {
                ::close(fd);
            }
            // Whatever went wrong is found and named by the ordinary reading.
        }
    }
    auto bytes = read_file(path, reason);
    if (!bytes) {
        return std::nullopt;
    }
    file.release();
    file.held_ = std::move(*bytes);
    return file;
}

WholeFile::WholeFile(WholeFile&& other) noexcept
    : memory_(std::exchange(other.memory_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      size_(std::exchange(other.size_, 0)),
      held_(std::move(other.held_))
{
}

WholeFile& WholeFile::operator=(WholeFile&& other) noexcept
{
    if (this != &other) {
        release();
        memory_ = std::exchange(other.memory_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
        size_ = std::exchange(other.size_, 0);
        held_ = std::move(other.held_);
    }
    return *this;
}

WholeFile::~WholeFile() { release(); }

void WholeFile::release()
{
    if (memory_ != nullptr) {
        ::munmap(memory_, capacity_);
    }
    memory_ = nullptr;
    capacity_ = 0;
    size_ = 0;
}

std::string_view WholeFile::bytes() const
{
    return memory_ != nullptr ? std::string_view(static_cast<const char*>(memory_), size_)
                              : std::string_view(held_);
}

fs::path sibling(const fs::path& directory, const std::string& name)
{
    std::error_code ec;
    const fs::path exact = directory / name;
    if (fs::exists(exact, ec)) {
        return exact;
    }
    for (fs::directory_iterator it(directory.empty() ? "." : directory, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (upper(it->path().filename().string()) == upper(name) && it->is_regular_file(ec)) {
            return it->path();
        }
    }
    return exact;
}

std::optional<database_text::DatabaseImage> read_set(const fs::path& given, std::string& error)
{
    std::string base;
    const auto files = read_whole_files(given, base, error);
    if (!files) {
        return std::nullopt;
    }
    const auto view = [](const std::optional<WholeFile>& file) {
        return file ? std::optional<std::string_view>(file->bytes()) : std::nullopt;
    };
    return database_text::image_from_bytes(base, files->menu.bytes(), view(files->data),
                                           view(files->lines), view(files->keywords));
}

namespace {

// The order in which a set's files are replaced: each file only ever refers to what the files
// before it already hold (records name their LineRecords, keywords name records, the menu file
// describes the rest), so that a set stopped between two files is still whole.
constexpr int data_file_order = 1;

int write_order(const std::string& name)
{
    const auto dot = name.rfind('.');
    const std::string extension = upper(dot == std::string::npos ? "" : name.substr(dot + 1));
    if (extension == "LIN") {
        return 0;
    }
    if (extension == "DTA") {
        return data_file_order;
    }
    return extension == "KEY" ? 2 : 3;
}

}  // namespace

namespace {

// The files the set's change replaces or removes, each with its new bytes (none: removed).
struct PlannedFile {
    fs::path target;
    std::optional<std::string> bytes;
    platform::FileLock* lock = nullptr;
};

bool fail_with(std::string& error, const std::string& what, int host_error)
{
    error = what + ": " + std::strerror(host_error);
    return false;
}

}  // namespace

bool write_set(const fs::path& directory, const database_text::DatabaseImage& image,
               std::string& error, platform::FileFaults* faults, platform::FileLock* set_lock)
{
    std::error_code ec;
    fs::create_directories(directory, ec);
    // The bytes are moved along, never copied: a full data file is 19 MB.
    auto all = database_text::file_bytes(image);
    std::vector<std::pair<std::string, std::string>> files(std::make_move_iterator(all.begin()),
                                                           std::make_move_iterator(all.end()));
    std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return write_order(a.first) < write_order(b.first);
    });
    std::vector<PlannedFile> planned;
    for (auto& [name, bytes] : files) {
        const fs::path target = sibling(directory, name);
        // A file that already holds these bytes is left alone, but not what a killed writer
        // of it left behind.
        if (const auto old = read_file(target); old && *old == bytes) {
            platform::host_file::remove_abandoned_new_files(target.string());
            continue;
        }
        planned.push_back(
            {target, std::move(bytes), write_order(name) == data_file_order ? set_lock : nullptr});
    }
    if (!image.keywords) {
        const fs::path stale = sibling(directory, image.name + ".KEY");
        if (fs::exists(fs::symlink_status(stale, ec))) {
            planned.push_back({stale, std::nullopt, nullptr});
        }
    }
    if (planned.empty()) {
        return true;
    }
    // The files are replaced one after another; the journal puts them all back as they were
    // when the change does not end.
    platform::RollbackJournal journal;
    journal.place_beside(sibling(directory, image.name + ".DTA").string(), faults);
    if (const int result = journal.begin(); result != 0) {
        return fail_with(error, "cannot begin a change of " + image.name, result);
    }
    for (const PlannedFile& file : planned) {
        if (const int result = journal.save_file(file.target.string()); result != 0) {
            return fail_with(error, "cannot read " + file.target.string(), result);
        }
    }
    if (const int result = journal.make_durable(); result != 0) {
        (void)journal.roll_back();
        return fail_with(
            error, "cannot write the journal " + platform::journal_path_for(journal.data_path()),
            result);
    }
    for (const PlannedFile& file : planned) {
        const bool done = file.bytes
                              ? platform::host_file::replace_whole(faults, file.target.string(),
                                                                   *file.bytes, error, file.lock)
                              : (platform::host_file::remove(faults, file.target.string()) == 0 ||
                                 !fail_with(error, "cannot remove " + file.target.string(), errno));
        if (!done) {
            (void)journal.roll_back();
            return false;
        }
    }
    if (const int result = journal.commit(); result != 0) {
        return fail_with(error, "cannot end the change of " + image.name, result);
    }
    return true;
}

bool roll_back_unfinished_change(const fs::path& menu_file, std::string& error,
                                 platform::FileFaults* faults)
{
    const fs::path directory =
        menu_file.parent_path().empty() ? fs::path(".") : menu_file.parent_path();
    const std::string name = menu_file.filename().string();
    const fs::path data = sibling(directory, upper(name.substr(0, name.find('.'))) + ".DTA");
    if (!platform::journal_present(data.string())) {
        return true;
    }
    const std::string journal = platform::journal_path_for(data.string());
    if (!platform::host_file::can_write(faults, directory.string())) {
        error = menu_file.string() + " cannot be written and holds the journal " + journal +
                " of a change that did not end";
        return false;
    }
    if (const int result = platform::roll_back_journal(data.string(), faults); result != 0) {
        return fail_with(error, "cannot roll back the journal " + journal, result);
    }
    std::fprintf(stderr, "torvela-db: an unfinished change to %s was undone\n",
                 menu_file.string().c_str());
    return true;
}

std::optional<std::unique_ptr<platform::FileLock>> lock_set(const fs::path& menu_file,
                                                            platform::FileFaults* faults)
{
    const fs::path directory = menu_file.parent_path();
    const std::string name = menu_file.filename().string();
    std::string base = name.substr(0, name.find('.'));
    for (char& c : base) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
    const fs::path data = sibling(directory.empty() ? fs::path(".") : directory, base + ".DTA");
    auto lock = std::make_unique<platform::FileLock>();
    std::error_code ec;
    if (!fs::exists(data, ec)) {
        // A change that made the set and did not end can leave a journal and no .DTA yet.
        if (std::string error; !roll_back_unfinished_change(menu_file, error, faults)) {
            std::fprintf(stderr, "torvela-db: %s\n", error.c_str());
            return std::nullopt;
        }
        return lock;
    }
    // Started from the program, which holds the set: the program hands its lock down.
    if (lock->lock_or_inherit(data.string(), faults) == platform::FileLock::Result::in_use) {
        std::fprintf(stderr, "torvela-db: %s is in use by another program\n",
                     data.string().c_str());
        return std::nullopt;
    }
    // Whoever holds the lock to write undoes a change that a crash cut short, first.
    if (std::string error; !roll_back_unfinished_change(menu_file, error, faults)) {
        std::fprintf(stderr, "torvela-db: %s\n", error.c_str());
        return std::nullopt;
    }
    return lock;
}

}  // namespace torvela::database_files
