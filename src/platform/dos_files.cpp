// Files opened by DOS name: record files, text input and output, block reads. Each reports
// DOS result codes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>

#include "platform/dos_drives.h"
#include "platform/host_files.h"

namespace torvela::platform {

namespace {

// A plain_file must be a regular file once it is open; file_or_device lets a character device pass
// too. Block devices are refused with either value.
enum class Kind { plain_file, file_or_device };

// Opens a host file and makes sure it is what the caller may use: a directory, a FIFO or a
// socket is refused with code 5 (opened without blocking, so a FIFO cannot hang the program).
std::uint16_t open_host(const FileFaults* faults, const std::string& path, int flags, Kind kind,
                        int& fd, struct stat* opened = nullptr)
{
    // A disk that the fault seam marks read-only refuses write access before the host is asked, so
    // O_CREAT makes no file and O_TRUNC empties none. The caller gets the same result as from a
    // real EROFS.
    if ((flags & O_ACCMODE) != O_RDONLY && faults != nullptr && faults->disk_read_only()) {
        fd = -1;
        return dos_error_from_host(EROFS);
    }
    // The umask narrows 0666, and O_CLOEXEC keeps the descriptor out of programs started later.
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        // The host refuses to open a directory for writing with EISDIR but opens it for reading;
        // the check below then refuses it, so both ways end in code 5.
        return errno == EISDIR ? dos_error::access_denied : dos_error_from_host(errno);
    }
    struct stat info {};
    // The check looks at the open descriptor, not at the path, so the file judged is the one that
    // will be used even if the name changes hands in between.
    const bool usable =
        ::fstat(fd, &info) == 0 &&
        (S_ISREG(info.st_mode) || (kind == Kind::file_or_device && S_ISCHR(info.st_mode)));
    if (!usable) {
        ::close(fd);
        // The owners treat fd >= 0 as open, so a closed number must not stay behind: the host may
        // soon give it to another file.
        fd = -1;
        return dos_error::access_denied;
    }
    // The file status flags are those it was opened with; only O_NONBLOCK goes again.
    (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Handing out this status spares open_sized a second fstat.
    if (opened != nullptr) {
        *opened = info;
    }
    return dos_error::none;
}

// Setting -1 makes a second call do nothing, so close() may run again from a destructor or before
// a new open.
void close_fd(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Reads until length bytes are in or the file ends; returns the count, or -1 on an error.
ssize_t read_fully(int fd, void* buffer, std::size_t length, std::uint64_t offset)
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < length) {
        // pread takes its own offset and leaves the descriptor's position alone, so callers can
        // read anywhere in any order. It may return less than asked for, hence the loop.
        const auto n = ::pread(fd, bytes + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                // A signal arrived before any byte was read; the same read is simply tried again.
                continue;
            }
            return -1;
        }
        // Zero means the end of the file. The bytes read so far are returned, so a caller must
        // compare the count with the length it wanted.
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Record writes pass an offset; text output passes none. A bad descriptor becomes code 103 and
// every other host error, a full disk included, code 101.
std::uint16_t write_fully(FileFaults* faults, int fd, const void* buffer, std::size_t length,
                          std::optional<std::uint64_t> offset)
{
    const int error = host_file::write_all(faults, fd, buffer, length, offset);
    if (error == 0) {
        return dos_error::none;
    }
    return error == EBADF ? dos_error::file_not_open : dos_error::disk_write_error;
}

std::uint64_t size_of(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// A plain file that no hard link shares: what is written to it reaches no other name.
bool has_one_name(int fd)
{
    // Where the status cannot be read the answer is false, so the caller refuses the file instead
    // of writing through a possible second name.
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

bool is_plain_file(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// The size of a text file without the Ctrl-Z bytes that close it, read backwards from its end.
std::uint64_t end_before_ctrl_z(int fd, std::uint64_t size)
{
    char tail[256];
    // Works in steps of up to 256 bytes. With 600 bytes of which the last 300 are Ctrl-Z, the
    // first step cuts 256 and leaves 344; the second finds 44 more, then an ordinary byte, and
    // ends at 300.
    while (size > 0) {
        const auto chunk = std::min<std::uint64_t>(sizeof tail, size);
        if (read_fully(fd, tail, chunk, size - chunk) != static_cast<ssize_t>(chunk)) {
            // A failed or short read ends the search with the size found so far.
            break;
        }
        std::size_t k = chunk;
        while (k > 0 && tail[k - 1] == 26) {
            --k;
        }
        size -= chunk - k;
        // An ordinary byte was met, so any Ctrl-Z before it belongs to the text and stays.
        if (k > 0) {
            break;
        }
    }
    return size;
}

std::string parent_of(const std::string& host_path)
{
    return std::filesystem::path(host_path).parent_path().string();
}

// Opens a file for writing by DOS name, creating it under its DOS name when it is missing.
std::uint16_t open_for_writing(DosDrives& drives, std::string_view dos_path, int flags, Kind kind,
                               int& fd, std::string* host_path = nullptr)
{
    std::string host;
    if (const auto result = drives.resolve_for_create(dos_path, host); result != dos_error::none) {
        return result;
    }
    if (host_path != nullptr) {
        *host_path = host;
    }
    // This must be asked before opening, because a successful open with O_CREAT does not tell
    // whether the file was there already. The directory listing is read again only when the open
    // added a name.
    const bool existed = ::access(host.c_str(), F_OK) == 0;
    const auto result = open_host(drives.faults(), host, flags, kind, fd);
    if (!existed && result == dos_error::none) {
        drives.directory_changed(parent_of(host));
    }
    return result;
}

std::uint16_t open_for_reading(DosDrives& drives, std::string_view dos_path, int flags, int& fd,
                               std::string* host_path = nullptr, struct stat* opened = nullptr)
{
    std::string host;
    if (const auto result = drives.resolve_existing(dos_path, host); result != dos_error::none) {
        return result;
    }
    if (host_path != nullptr) {
        *host_path = host;
    }
    return open_host(drives.faults(), host, flags, Kind::plain_file, fd, opened);
}

// Opens an existing file read-only and tells its size.
std::uint16_t open_sized(DosDrives& drives, std::string_view dos_path, int& fd, std::uint64_t& size)
{
    struct stat info {};
    if (const auto result = open_for_reading(drives, dos_path, O_RDONLY, fd, nullptr, &info);
        result != dos_error::none) {
        return result;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return dos_error::none;
}

}  // namespace

// ---- RecordFile ----

RecordFile::~RecordFile() { close(); }

std::uint16_t RecordFile::open(DosDrives& drives, std::string_view dos_path,
                               std::size_t record_size, bool create_new)
{
    close();
    // Every offset and count is a product or a quotient of the record size, so zero is refused
    // before it can reach a division.
    if (record_size == 0) {
        return dos_error::access_denied;
    }
    record_size_ = record_size;
    faults_ = drives.faults();
    // Set before the outcome is known; writable() also asks for an open descriptor, so a failed
    // open still reports false.
    writable_ = true;
    if (create_new) {
        // An existing file is emptied by O_TRUNC. There is no read-only second try here, since a
        // new file that cannot be written is of no use.
        return open_for_writing(drives, dos_path, O_RDWR | O_CREAT | O_TRUNC, Kind::plain_file, fd_,
                                &host_path_);
    }
    const auto result = open_for_reading(drives, dos_path, O_RDWR, fd_, &host_path_);
    // Only code 5 leads to the read-only try; success and the other failures return at once. A
    // directory also gives code 5 and is refused again by the second open.
    if (result != dos_error::access_denied) {
        return result;
    }
    // A file on a read-only disk or without write permission can still be read.
    writable_ = false;
    return open_for_reading(drives, dos_path, O_RDONLY, fd_, &host_path_);
}

// The journal pointer is kept, so a journal set once also guards the next file opened through this
// object.
void RecordFile::close()
{
    close_fd(fd_);
    host_path_.clear();
    writable_ = false;
}

bool RecordFile::writable() const { return fd_ >= 0 && writable_; }

void RecordFile::use_journal(RollbackJournal* journal) { journal_ = journal; }

std::uint16_t RecordFile::protect(std::uint32_t first, std::uint32_t count)
{
    if (fd_ < 0) {
        return dos_error::file_not_open;
    }
    // Outside a change there is nothing to save into, and that counts as success. write()
    // therefore begins its own change before it calls this.
    if (journal_ == nullptr || !journal_->active()) {
        return dos_error::none;
    }
    // Both factors are widened to 64 bits first: record 10,000,000 of 512 bytes starts at
    // 5,120,000,000, which does not fit in 32 bits.
    const int result = journal_->save_region(fd_, host_path_, std::uint64_t{first} * record_size_,
                                             std::uint64_t{count} * record_size_);
    return result == 0 ? dos_error::none : dos_error::disk_write_error;
}

const std::string& RecordFile::host_path() const { return host_path_; }

bool RecordFile::is_open() const { return fd_ >= 0; }

// Only a whole record succeeds. With 128-byte records in a 300-byte file, records 0 and 1 are
// read; record 2 gets 44 bytes, then 84 zeros, and code 100.
std::uint16_t RecordFile::read(std::uint32_t n, void* buffer)
{
    if (fd_ < 0) {
        return dos_error::file_not_open;
    }
    const auto got = read_fully(fd_, buffer, record_size_, std::uint64_t{n} * record_size_);
    if (got == static_cast<ssize_t>(record_size_)) {
        return dos_error::none;
    }
    // A short record leaves no stale bytes behind it.
    const auto kept = got < 0 ? std::size_t{0} : static_cast<std::size_t>(got);
    std::memset(static_cast<char*>(buffer) + kept, 0, record_size_ - kept);
    return dos_error::disk_read_error;
}

std::uint32_t RecordFile::read_records(std::uint32_t first, std::uint32_t count, void* buffer)
{
    if (fd_ < 0 || count == 0) {
        return 0;
    }
    const auto got = read_fully(fd_, buffer, std::size_t{count} * record_size_,
                                std::uint64_t{first} * record_size_);
    // The division drops a partial last record: 300 bytes read with 128-byte records count as 2,
    // though the other 44 bytes are in the buffer too. A read error gives 0 even if some records
    // came before it.
    return got < 0 ? 0 : static_cast<std::uint32_t>(static_cast<std::size_t>(got) / record_size_);
}

std::uint16_t RecordFile::write(std::uint32_t n, const void* buffer)
{
    if (fd_ < 0) {
        return dos_error::file_not_open;
    }
    if (!writable_) {
        return dos_error::access_denied;
    }
    // Without a journal the record is written in place, and only a failed extension is undone.
    if (journal_ == nullptr) {
        return write_guarded(n, buffer);
    }
    // A write outside a change is a change of its own.
    const bool own_change = !journal_->active();
    if (own_change && journal_->begin() != 0) {
        return dos_error::disk_write_error;
    }
    // The order matters: the old bytes are saved, the journal is made durable, and only then is
    // the record overwritten. Otherwise a crash could leave a half-written record with no saved
    // copy to restore.
    std::uint16_t result = protect(n, 1);
    if (result == dos_error::none && journal_->make_durable() != 0) {
        result = dos_error::disk_write_error;
    }
    if (result == dos_error::none) {
        result = write_guarded(n, buffer);
    }
    // Only a change begun here is ended here. In a change begun by the caller a failure is just
    // returned, and the caller decides whether to commit or roll back.
    if (own_change) {
        const int ended = result == dos_error::none ? journal_->commit() : journal_->roll_back();
        // A failed commit turns success into code 101; a failed roll-back does not hide the error
        // that led to it.
        if (ended != 0 && result == dos_error::none) {
            result = dos_error::disk_write_error;
        }
    }
    return result;
}

std::uint16_t RecordFile::write_guarded(std::uint32_t n, const void* buffer)
{
    const std::uint64_t offset = std::uint64_t{n} * record_size_;
    // Taken before the write, which may lengthen the file even when it fails. If record 2 of 128
    // bytes stops after 50 bytes in a 256-byte file, the 306 bytes are cut back to 256. A failure
    // inside the old length is not undone here; that is the journal's work.
    const std::uint64_t old_size = size_of(fd_);
    const auto result = write_fully(faults_, fd_, buffer, record_size_, offset);
    // A record that could not be written whole past the end is cut away again, so that no
    // part of a record is left behind it.
    if (result != dos_error::none && offset + record_size_ > old_size && is_plain_file(fd_)) {
        (void)host_file::truncate(faults_, fd_, old_size);
    }
    return result;
}

// Does not use the journal: the old file stays whole until the rename. The entire file is held in
// memory, so the cost grows with its size, not with the record's.
std::uint16_t RecordFile::replace_record(std::uint32_t n, const void* buffer)
{
    if (fd_ < 0) {
        return dos_error::file_not_open;
    }
    if (!writable_) {
        return dos_error::access_denied;
    }
    const std::uint64_t size = size_of(fd_);
    const std::uint64_t offset = std::uint64_t{n} * record_size_;
    // Large enough for the old contents and the new record, with any gap left as zeros. Writing
    // record 4 of 128 bytes to a 256-byte file gives 640 bytes, of which 256 to 511 are zero.
    std::string bytes(static_cast<std::size_t>(std::max(size, offset + record_size_)), '\0');
    if (read_fully(fd_, bytes.data(), size, 0) != static_cast<ssize_t>(size)) {
        return dos_error::disk_read_error;
    }
    std::memcpy(bytes.data() + offset, buffer, record_size_);
    ReplacingFile file(faults_);
    int error = file.open(host_path_);
    if (error == 0) {
        error = file.write(bytes);
    }
    if (error == 0) {
        error = file.commit();
    }
    if (error != 0) {
        return dos_error::disk_write_error;
    }
    // From now on the records are those of the new file.
    const int reopened = ::open(host_file::replace_target(host_path_).c_str(), O_RDWR | O_CLOEXEC);
    if (reopened < 0) {
        return dos_error_from_host(errno);
    }
    ::close(fd_);
    // The old descriptor still refers to the file that was renamed over, so without this swap
    // later reads and writes would go to contents no longer under that name.
    fd_ = reopened;
    return dos_error::none;
}

std::uint32_t RecordFile::record_count() const
{
    struct stat info {};
    if (fd_ < 0 || record_size_ == 0 || ::fstat(fd_, &info) != 0) {
        return 0;
    }
    const auto count = static_cast<std::uint64_t>(info.st_size) / record_size_;
    // A partial last record is not counted, and a count beyond 32 bits is held at the largest
    // value instead of wrapping round to a small one.
    return count > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(count);
}

// ---- TextInput ----

TextInput::~TextInput() { close(); }

std::uint16_t TextInput::open(DosDrives& drives, std::string_view dos_path)
{
    close();
    std::uint64_t size = 0;
    if (const auto result = open_sized(drives, dos_path, fd_, size); result != dos_error::none) {
        return result;
    }
    // The end is fixed here, once. Text added to the file after opening is not read, because
    // fill() stops at this offset.
    data_end_ = end_before_ctrl_z(fd_, size);
    buffer_.clear();
    buffer_.reserve(buffer_size);
    position_ = 0;
    offset_ = 0;
    // close() above has just set this to true, so it must be cleared or fill() would refuse the
    // first read.
    end_ = false;
    first_end_ = FirstEnd::none;
    return dos_error::none;
}

void TextInput::close()
{
    close_fd(fd_);
    buffer_.clear();
    position_ = 0;
    // Makes fill() refuse until the next open. The kind of the first line end is kept, so it can
    // still be asked for after closing.
    end_ = true;
}

bool TextInput::is_open() const { return fd_ >= 0; }

// To be called when the buffer is used up, as it overwrites what is there. On true the buffer
// holds at least one byte and position_ is 0, which read_line relies on when it indexes straight
// away.
bool TextInput::fill()
{
    if (end_ || fd_ < 0 || offset_ >= data_end_) {
        end_ = true;
        return false;
    }
    // The limit keeps the closing Ctrl-Z bytes out of the buffer. With 5,000 bytes of text the
    // first call reads 4,096 and the second 904.
    const auto wanted = std::min<std::uint64_t>(buffer_size, data_end_ - offset_);
    buffer_.resize(wanted);
    const auto got = read_fully(fd_, buffer_.data(), wanted, offset_);
    if (got <= 0) {
        buffer_.clear();
        position_ = 0;
        end_ = true;  // a read error ends the file as the end does
        return false;
    }
    buffer_.resize(static_cast<std::size_t>(got));
    offset_ += static_cast<std::uint64_t>(got);
    position_ = 0;
    return true;
}

// May load the next buffer to find out, but consumes nothing, so the next read_line still starts
// at the same byte.
bool TextInput::at_end() { return position_ >= buffer_.size() && !fill(); }

std::uint16_t TextInput::read_line(std::string& line)
{
    line.clear();
    if (fd_ < 0) {
        return dos_error::file_not_open;
    }
    // Asked before the loop, so that the end of the file (code 100) can be told from an empty line
    // (code 0 with empty text).
    if (at_end()) {
        return dos_error::disk_read_error;
    }
    while (position_ < buffer_.size() || fill()) {
        const char c = buffer_[position_++];
        if ((c == '\n' || c == '\r') && first_end_ == FirstEnd::none) {
            // A CR LF pair is met at its CR and so counts as other, not as lf.
            first_end_ = c == '\n' ? FirstEnd::lf : FirstEnd::other;
        }
        if (c == '\n') {
            break;
        }
        if (c == '\r') {
            // The CR may be the last byte of the buffer. fill() then loads the next one and resets
            // position_, so the LF of a split pair is still found and skipped instead of giving an
            // extra empty line.
            if ((position_ < buffer_.size() || fill()) && buffer_[position_] == '\n') {
                ++position_;
            }
            break;
        }
        // Bytes past the limit are dropped while the loop goes on to the line end, so the next
        // call starts at a real line.
        if (line.size() < max_line_length) {
            line += c;
        }
    }
    return dos_error::none;
}

// ---- TextOutput ----

TextOutput::~TextOutput() { (void)close(); }

std::uint16_t TextOutput::open(DosDrives& drives, std::string_view dos_path, bool append,
                               Owner owner)
{
    (void)close();
    faults_ = drives.faults();
    const bool own = owner == Owner::program;
    if (!append) {
        std::string host;
        if (const auto result = drives.resolve_for_create(dos_path, host);
            result != dos_error::none) {
            return result;
        }
        struct stat info {};
        // For the program's own file lstat looks at the link itself, and a link counts as no file
        // at all, so its target's type and permissions play no part. For a user's file stat looks
        // at what the link points to.
        const bool exists =
            (own ? ::lstat(host.c_str(), &info) : ::stat(host.c_str(), &info)) == 0 &&
            !(own && S_ISLNK(info.st_mode));
        if (exists && S_ISDIR(info.st_mode)) {
            return dos_error::access_denied;
        }
        if (exists && !S_ISREG(info.st_mode)) {
            // A device or a pipe is written as it is: it has no old contents to keep.
            const auto result =
                open_for_writing(drives, dos_path, O_WRONLY | O_TRUNC, Kind::file_or_device, fd_);
            mode_ = Mode::direct;
            return result;
        }
        // A file that may not be written is not replaced either.
        if (exists && ::access(host.c_str(), W_OK) != 0) {
            // A rename needs permission on the directory, not on the file it replaces, so without
            // this check a write-protected file would be replaced all the same.
            return dos_error::access_denied;
        }
        auto file = std::make_unique<ReplacingFile>(faults_);
        if (const int error = file->open(
                host, own ? ReplacingFile::Links::replace : ReplacingFile::Links::follow);
            error != 0) {
            return dos_error_from_host(error);
        }
        replacing_ = std::move(file);
        // close() uses this pointer to have the directory listing read again, so the drives must
        // outlive the open output.
        drives_ = &drives;
        host_path_ = host;
        mode_ = Mode::replacing;
        return dos_error::none;
    }
    // Appending reads the closing Ctrl-Z bytes of a DOS text file, so it needs read access.
    const int no_link = own ? O_NOFOLLOW : 0;
    const int flags = O_RDWR | O_CREAT | O_APPEND | no_link;
    auto result = open_for_writing(drives, dos_path, flags, Kind::file_or_device, fd_);
    // A file that may be written but not read gets a second try. Its closing Ctrl-Z cannot be read
    // then, so the new lines go behind it.
    if (result == dos_error::access_denied) {
        result = open_for_writing(drives, dos_path, O_WRONLY | O_CREAT | O_APPEND | no_link,
                                  Kind::file_or_device, fd_);
    }
    if (result != dos_error::none) {
        return result;
    }
    // O_NOFOLLOW stops a symbolic link as the last name but not a hard link, which only the link
    // count shows. A device fails this test too.
    if (own && !has_one_name(fd_)) {
        close_fd(fd_);
        return dos_error::access_denied;
    }
    mode_ = is_plain_file(fd_) ? Mode::appending : Mode::direct;
    if (mode_ == Mode::direct) {
        return result;
    }
    // Lines appended to a file that a DOS editor closed with Ctrl-Z go where the Ctrl-Z
    // stood; behind it they would leave a Ctrl-Z in the middle of the text.
    const auto size = size_of(fd_);
    start_length_ = size;
    if (size > 0) {
        const auto end = end_before_ctrl_z(fd_, size);
        if (end < size && host_file::truncate(faults_, fd_, end) != 0) {
            (void)close();
            return dos_error::disk_write_error;
        }
        // The point a failed append is cut back to lies before the removed Ctrl-Z bytes: a
        // 1,002-byte file ending in two of them goes back to 1,000.
        start_length_ = end;
    }
    return result;
}

std::uint16_t TextOutput::create_new(DosDrives& drives, std::string_view dos_path)
{
    (void)close();
    faults_ = drives.faults();
    mode_ = Mode::direct;
    std::string host;
    if (const auto result = drives.resolve_for_create(dos_path, host); result != dos_error::none) {
        return result;
    }
    // O_EXCL makes the test for the name and the creation a single host step, so no other program
    // can take the name in between.
    fd_ = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        return errno == EEXIST ? dos_error::file_exists : dos_error_from_host(errno);
    }
    host_path_ = host;
    drives.directory_changed(parent_of(host));
    return dos_error::none;
}

// The destructor drops this result, so a caller that must know whether the text reached the file
// has to call close() itself.
std::uint16_t TextOutput::close()
{
    if (!is_open()) {
        return dos_error::none;
    }
    // The result may be ignored here because a failure is also kept in failure_, read on the next
    // line.
    flush();
    std::uint16_t result = failure_;
    if (mode_ == Mode::replacing) {
        // After any failed write the new file is not committed, and the reset below discards it,
        // leaving the old one in place.
        if (result == dos_error::none) {
            if (replacing_->commit() != 0) {
                result = dos_error::disk_write_error;
            }
            drives_->directory_changed(parent_of(host_path_));
        }
        replacing_.reset();  // removes the new file when it was not put in place
    } else if (result == dos_error::none && mode_ == Mode::appending &&
               host_file::sync(faults_, fd_) != 0) {
        result = fail(dos_error::disk_write_error);
    }
    close_fd(fd_);
    pending_.clear();
    failure_ = dos_error::none;
    drives_ = nullptr;
    host_path_.clear();
    mode_ = Mode::direct;
    return result;
}

// A file being replaced has no descriptor here; its ReplacingFile object is the sign that it is
// open.
bool TextOutput::is_open() const { return fd_ >= 0 || replacing_ != nullptr; }

std::uint16_t TextOutput::write_line(std::string_view text)
{
    // Text and line end are joined first, so that a device gets them together in one call.
    std::string line;
    line.reserve(text.size() + 2);
    line.append(text);
    line.append("\r\n");
    return write(line);
}

// For a file, code 0 may only mean that the bytes are buffered; a write error can surface in a
// later call or in close(). With 4,090 bytes waiting, 10 more bring 4,100, and all of them are
// flushed at once.
std::uint16_t TextOutput::write(std::string_view bytes)
{
    if (!is_open()) {
        return dos_error::file_not_open;
    }
    if (failure_ != dos_error::none) {
        return failure_;
    }
    pending_.append(bytes);
    // A device gets every line as it comes; a file gets whole buffers.
    return mode_ == Mode::direct || pending_.size() >= buffer_size ? flush() : dos_error::none;
}

std::uint16_t TextOutput::flush()
{
    if (failure_ != dos_error::none || pending_.empty()) {
        return failure_;
    }
    std::uint16_t result = dos_error::none;
    if (mode_ == Mode::replacing) {
        result = replacing_->write(pending_) == 0 ? dos_error::none : dos_error::disk_write_error;
    } else {
        result = write_fully(faults_, fd_, pending_.data(), pending_.size(), std::nullopt);
    }
    pending_.clear();
    return result == dos_error::none ? result : fail(result);
}

// The kept code makes every later write() return it untouched until close() clears it. A file
// being replaced needs no cutting back, as its old contents were not touched.
std::uint16_t TextOutput::fail(std::uint16_t result)
{
    failure_ = result;
    pending_.clear();
    if (mode_ == Mode::appending) {
        (void)host_file::truncate(faults_, fd_, start_length_);
    }
    return result;
}

// ---- BlockFile ----

BlockFile::~BlockFile() { close(); }

std::uint16_t BlockFile::open(DosDrives& drives, std::string_view dos_path)
{
    close();
    return open_sized(drives, dos_path, fd_, size_);
}

void BlockFile::close()
{
    close_fd(fd_);
    size_ = 0;
}

bool BlockFile::is_open() const { return fd_ >= 0; }

std::uint64_t BlockFile::size() const { return size_; }

std::size_t BlockFile::read(std::uint64_t offset, void* buffer, std::size_t length)
{
    // An offset beyond off_t would turn negative in the cast for pread, so it is answered as the
    // end of the file.
    if (fd_ < 0 || offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return 0;
    }
    // The read is not limited by size_, which is the size at opening, so bytes added since then
    // can be read too.
    const auto got = read_fully(fd_, buffer, length, offset);
    return got < 0 ? 0 : static_cast<std::size_t>(got);
}

std::size_t BlockFile::read_held(std::uint64_t offset, void* buffer, std::size_t length)
{
    const std::size_t got = read(offset, buffer, length);
    struct stat info {};
    if (got == 0 || ::fstat(fd_, &info) != 0) {
        return got;
    }
    const auto now = static_cast<std::uint64_t>(info.st_size);
    // If 4,096 bytes were read at offset 8,192 and the file is now 10,000 bytes long, 1,808 of
    // them count; if it is now 8,192 or shorter, none do.
    return now >= offset + got ? got : static_cast<std::size_t>(now > offset ? now - offset : 0);
}

}  // namespace torvela::platform
