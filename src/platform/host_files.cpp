// Checked changes to host files, whole-file replacement, advisory locks and the fault seam.
#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace torvela::platform {

void FileFaults::arm(Fault fault, std::uint64_t nth_change)
{
    counted_ = 0;
    armed_change_ = nth_change;
    armed_fault_ = fault;
}

void FileFaults::disarm()
{
    armed_fault_ = Fault::none;
    counted_ = 0;
}

void FileFaults::step(Step done) const
{
    if (step_hook_) {
        step_hook_(done);
    }
}

bool FileFaults::change_fails()
{
    const auto n = ++counted_;
    return (armed_fault_ == Fault::disk_full && n == armed_change_) ||
           armed_fault_ == Fault::read_only_disk;
}

void FileFaults::change_done()
{
    step(Step::change_done);
    if (armed_fault_ == Fault::end_process && counted_ == armed_change_) {
        ::_exit(ended_exit_code);
    }
}

namespace {

bool change_fails(FileFaults* faults) { return faults != nullptr && faults->change_fails(); }

void change_done(FileFaults* faults)
{
    if (faults != nullptr) {
        faults->change_done();
    }
}

bool disk_read_only(const FileFaults* faults)
{
    return faults != nullptr && faults->disk_read_only();
}

}  // namespace

namespace host_file {

namespace {

ssize_t write_once(int fd, const char* bytes, std::size_t length,
                   std::optional<std::uint64_t> offset)
{
    return offset ? ::pwrite(fd, bytes, length, static_cast<off_t>(*offset))
                  : ::write(fd, bytes, length);
}

std::string parent_directory(const std::string& path)
{
    const auto parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

// The rename itself is only durable once the directory is on disk too.
void sync_directory(const std::string& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

// The hidden new file beside a target: its name, then six letters that mkostemp picks.
std::string new_file_prefix(const std::string& target)
{
    return "." + std::filesystem::path(target).filename().string() + ".new-";
}
constexpr std::size_t new_file_letters = 6;

// A new file that is not locked has either lost its writer or was made a moment ago and is
// about to be locked; only one this old is taken for left behind.
constexpr auto abandoned_after = std::chrono::seconds(60);

bool is_abandoned(int fd, const std::string& path)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return false;
    }
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) != 0 || ::lstat(path.c_str(), &named) != 0 ||
        !S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev ||
        opened.st_ino != named.st_ino) {
        return false;
    }
    const auto written = std::chrono::system_clock::from_time_t(opened.st_mtim.tv_sec);
    return std::chrono::system_clock::now() - written >= abandoned_after;
}

// Removes each file of the folder whose name is_new_file accepts and that an ended run left
// (see is_abandoned); a file another process still writes is left alone.
template <typename NamePredicate>
void remove_abandoned_where(const std::string& directory, NamePredicate is_new_file)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!is_new_file(name)) {
            continue;
        }
        const std::string path = directory + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        if (is_abandoned(fd, path)) {
            (void)::unlink(path.c_str());
        }
        ::close(fd);
    }
}

}  // namespace

void remove_abandoned_new_files(const std::string& target)
{
    const std::string directory = parent_directory(target);
    const std::string prefix = new_file_prefix(target);
    remove_abandoned_where(directory, [&](const std::string& name) {
        return name.size() == prefix.size() + new_file_letters && name.rfind(prefix, 0) == 0;
    });
}

int write_all(FileFaults* faults, int fd, const void* bytes, std::size_t length,
              std::optional<std::uint64_t> offset)
{
    if (length == 0) {
        return 0;
    }
    const auto* data = static_cast<const char*>(bytes);
    if (change_fails(faults)) {
        if (disk_read_only(faults)) {
            return EROFS;
        }
        // A disk that fills up takes part of the bytes, then refuses the rest.
        const std::size_t part = length / 2;
        if (part > 0) {
            (void)write_once(fd, data, part, offset);
        }
        return ENOSPC;
    }
    std::size_t done = 0;
    while (done < length) {
        const auto n = write_once(fd, data + done, length - done,
                                  offset ? std::optional<std::uint64_t>(*offset + done) : offset);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return ENOSPC;
        }
        done += static_cast<std::size_t>(n);
    }
    change_done(faults);
    return 0;
}

int truncate(FileFaults* faults, int fd, std::uint64_t length)
{
    if (change_fails(faults)) {
        return EIO;
    }
    if (::ftruncate(fd, static_cast<off_t>(length)) != 0) {
        return errno;
    }
    change_done(faults);
    return 0;
}

int sync(FileFaults* faults, int fd)
{
    if (change_fails(faults)) {
        return ENOSPC;
    }
    // A device or a pipe cannot be flushed to disk and need not be.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        return errno;
    }
    change_done(faults);
    return 0;
}

int rename(FileFaults* faults, const std::string& from, const std::string& to)
{
    if (change_fails(faults)) {
        return ENOSPC;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    sync_directory(parent_directory(to));
    change_done(faults);
    return 0;
}

bool can_write(const FileFaults* faults, const std::string& path)
{
    return !disk_read_only(faults) && ::access(path.c_str(), W_OK) == 0;
}

int remove(FileFaults* faults, const std::string& path)
{
    if (change_fails(faults)) {
        return EIO;
    }
    if (::unlink(path.c_str()) != 0) {
        return errno;
    }
    change_done(faults);
    return 0;
}

std::string replace_target(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return path;
    }
    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

bool replace_whole(FileFaults* faults, const std::string& path, std::string_view bytes,
                   std::string& error, FileLock* keep_locked)
{
    ReplacingFile file(faults);
    int result = file.open(path);
    if (result == 0) {
        result = file.write(bytes);
    }
    if (result == 0) {
        result = file.commit(keep_locked);
    }
    if (result != 0) {
        file.abandon();
        error = "cannot write " + path + ": " + std::strerror(result);
        return false;
    }
    return true;
}

namespace {

// At most this many new files are open at once, well below the usual limit of descriptors.
constexpr std::size_t new_files_at_once = 256;

// A hidden new file beside its target, locked while it is written, with the old file's
// permissions (and owner, where the user may give it) or the usual ones for a new name.
struct NewFile {
    std::string target;
    std::string temporary;
    int fd = -1;
};

int start_new_file(const std::string& path, NewFile& file)
{
    file.target = replace_target(path);
    file.temporary = parent_directory(file.target) + "/" + new_file_prefix(file.target) +
                     std::string(new_file_letters, 'X');
    file.fd = ::mkostemp(file.temporary.data(), O_CLOEXEC);
    if (file.fd < 0) {
        file.temporary.clear();
        return errno;
    }
    (void)::flock(file.fd, LOCK_EX | LOCK_NB);
    struct stat info {};
    mode_t mode = 0666;
    if (::stat(file.target.c_str(), &info) == 0) {
        mode = info.st_mode & 07777;
        (void)!::fchown(file.fd, info.st_uid, info.st_gid);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    (void)::fchmod(file.fd, mode);
    return 0;
}

// Starts the file's write to disk without waiting for it, so that the flushes that follow
// for a whole group find most of the work done.
void start_write_back(int fd) { (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }

// A rename whose folder is flushed later, once for all.
int rename_in_batch(FileFaults* faults, const std::string& from, const std::string& to)
{
    if (change_fails(faults)) {
        return ENOSPC;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    change_done(faults);
    return 0;
}

// Every abandoned new file of the folder, whatever its target, in one look.
void remove_abandoned_new_files_of(const std::string& directory)
{
    const std::string marker = ".new-";
    remove_abandoned_where(directory, [&](const std::string& name) {
        return name.starts_with(".") && name.size() >= marker.size() + new_file_letters &&
               name.compare(name.size() - new_file_letters - marker.size(), marker.size(),
                            marker) == 0;
    });
}

// One group of files: written, flushed together, renamed. 0 or the errno, with the failing
// target in failed.
int replace_group(FileFaults* faults, const std::string& directory,
                  const std::vector<std::pair<std::string, std::string_view>>& files,
                  std::size_t first, std::size_t end, std::string& failed)
{
    std::vector<NewFile> group(end - first);
    int result = 0;
    std::size_t k = 0;
    for (; result == 0 && k < group.size(); ++k) {
        const auto& [name, bytes] = files[first + k];
        failed = directory + "/" + name;
        result = start_new_file(failed, group[k]);
        if (result == 0) {
            result = write_all(faults, group[k].fd, bytes.data(), bytes.size(), std::nullopt);
        }
    }
    for (k = 0; result == 0 && k < group.size(); ++k) {
        start_write_back(group[k].fd);
    }
    for (k = 0; result == 0 && k < group.size(); ++k) {
        failed = group[k].target;
        result = sync(faults, group[k].fd);
    }
    for (k = 0; result == 0 && k < group.size(); ++k) {
        failed = group[k].target;
        result = rename_in_batch(faults, group[k].temporary, group[k].target);
        if (result == 0) {
            group[k].temporary.clear();
        }
    }
    // Renamed while still open, so that each lock lasts until its hidden name is gone.
    for (NewFile& file : group) {
        if (!file.temporary.empty()) {
            (void)::unlink(file.temporary.c_str());
        }
        if (file.fd >= 0) {
            ::close(file.fd);
        }
    }
    sync_directory(directory);
    return result;
}

}  // namespace

bool replace_files(FileFaults* faults, const std::string& directory,
                   const std::vector<std::pair<std::string, std::string_view>>& files,
                   std::string& error)
{
    remove_abandoned_new_files_of(directory);
    for (std::size_t first = 0; first < files.size(); first += new_files_at_once) {
        std::string failed;
        const int result = replace_group(faults, directory, files, first,
                                         std::min(files.size(), first + new_files_at_once), failed);
        if (result != 0) {
            error = "cannot write " + failed + ": " + std::strerror(result);
            return false;
        }
    }
    return true;
}

}  // namespace host_file

// ---- ReplacingFile ----

ReplacingFile::~ReplacingFile() { abandon(); }

int ReplacingFile::open(const std::string& target, Links links)
{
    abandon();
    target_ = links == Links::follow ? host_file::replace_target(target) : target;
    // Hidden, so that no listing shows it while it is written.
    host_file::remove_abandoned_new_files(target_);
    temporary_ = host_file::parent_directory(target_) + "/" + host_file::new_file_prefix(target_) +
                 std::string(host_file::new_file_letters, 'X');
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        temporary_.clear();
        return error;
    }
    // Held until the new file has its name or is gone, so that no other copy takes it for one
    // a killed writer left behind. Only another copy's look for such files can hold it now,
    // and only for a moment; commit() waits for that when the lock must move to the new file.
    locked_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    // The new file keeps the old one's permissions and, where the user may give them, its
    // owner and group; a new name gets the usual ones, and so does a name of the program's own
    // whose link is replaced (the link's target says nothing about it).
    struct stat info {};
    mode_t mode = 0666;
    const bool old_file = links == Links::follow
                              ? ::stat(target_.c_str(), &info) == 0
                              : ::lstat(target_.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    if (old_file) {
        mode = info.st_mode & 07777;
        (void)!::fchown(fd_, info.st_uid, info.st_gid);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    (void)::fchmod(fd_, mode);
    return 0;
}

bool ReplacingFile::is_open() const { return fd_ >= 0; }

int ReplacingFile::write(std::string_view bytes)
{
    if (fd_ < 0) {
        return EBADF;
    }
    return host_file::write_all(faults_, fd_, bytes.data(), bytes.size(), std::nullopt);
}

int ReplacingFile::commit(FileLock* keep_locked)
{
    if (fd_ < 0) {
        return EBADF;
    }
    int result = 0;
    if (keep_locked != nullptr && !locked_) {
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                result = errno;
                break;
            }
        }
    }
    // Renamed while still open, so its lock lasts until the hidden name is gone.
    if (result == 0) {
        result = host_file::sync(faults_, fd_);
    }
    if (result == 0) {
        result = host_file::rename(faults_, temporary_, target_);
    }
    if (result != 0) {
        (void)::unlink(temporary_.c_str());
    }
    if (result == 0 && keep_locked != nullptr) {
        // The name now holds the new file, locked through fd_; the old one may go.
        keep_locked->adopt(fd_, target_);
    } else {
        // The flush to disk has said whether the bytes are there.
        ::close(fd_);
    }
    fd_ = -1;
    locked_ = false;
    temporary_.clear();
    return result;
}

void ReplacingFile::abandon()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    locked_ = false;
    if (!temporary_.empty()) {
        (void)::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

// ---- FileLock ----

FileLock::~FileLock() { release(); }

namespace {

bool names_the_open_file(int fd, const std::string& path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// A writer that replaces the file holds the new one locked as it renames it, so a name that
// changes its file between our open and our lock is rare; one that keeps changing is in use.
constexpr int lock_attempts = 5;

}  // namespace

FileLock::Result FileLock::lock(const std::string& host_path, const FileFaults* faults)
{
    release();
    for (int attempt = 0; attempt < lock_attempts; ++attempt) {
        const int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return Result::failed;
        }
        if (faults != nullptr) {
            faults->step(FileFaults::Step::lock_opened);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? Result::in_use : Result::failed;
        }
        // A lock on a file that another has replaced since it was opened guards nothing.
        if (names_the_open_file(fd, host_path)) {
            fd_ = fd;
            path_ = host_path;
            return Result::locked;
        }
        ::close(fd);
    }
    return Result::in_use;
}

FileLock::Result FileLock::lock_or_inherit(const std::string& host_path, const FileFaults* faults)
{
    release();
    const char* handed = std::getenv(handed_lock_variable);
    if (handed != nullptr && *handed != '\0') {
        char* end = nullptr;
        const long number = std::strtol(handed, &end, 10);
        if (*end == '\0' && number >= 0 && number <= INT_MAX &&
            names_the_open_file(static_cast<int>(number), host_path)) {
            // Our own descriptor of the same open file: the lock on it is the one handed down,
            // so taking it again succeeds at once.
            const int fd = ::fcntl(static_cast<int>(number), F_DUPFD_CLOEXEC, 0);
            if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                fd_ = fd;
                path_ = host_path;
                return Result::locked;
            }
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    return lock(host_path, faults);
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_))
{
    other.path_.clear();
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

bool FileLock::holds_its_path() const { return fd_ >= 0 && names_the_open_file(fd_, path_); }

void FileLock::adopt(int locked_fd, const std::string& host_path)
{
    const int held_before = fd_;
    fd_ = locked_fd;
    path_ = host_path;
    if (held_before >= 0) {
        ::close(held_before);
    }
}

void FileLock::release()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    path_.clear();
}

bool FileLock::held() const { return fd_ >= 0; }

const std::string& FileLock::path() const { return path_; }

}  // namespace torvela::platform
