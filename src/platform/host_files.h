// Safe changes to host files: every write, truncation, flush to disk and rename the program and
// its tool make goes through here, so that each one is checked, a file written whole replaces
// the old one only once it is safely on disk, and the tests can make any one of them fail.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torvela::platform {

// The test seam, handed in by a test to whatever changes files (none in the program). Every
// change to a file is counted from 1; one chosen change can fail as on a full disk (half of a
// write's bytes reach the file, then ENOSPC, as a disk that fills up mid-write does), or the
// process can end right after it, as a crash or kill -9 would.
class FileFaults {
public:
    // read_only_disk stands for a read-only mount: every change fails, no file opens for
    // writing and nothing can be written (can_write says no), from the arm on.
    enum class Fault { none, disk_full, end_process, read_only_disk };

    // The exit status of a process that a fault ended.
    static constexpr int ended_exit_code = 86;

    void arm(Fault fault, std::uint64_t nth_change);
    void disarm();
    // The changes counted since the last arm or disarm.
    [[nodiscard]] std::uint64_t changes_seen() const { return counted_; }
    // Whether a read-only disk is armed.
    [[nodiscard]] bool disk_read_only() const { return armed_fault_ == Fault::read_only_disk; }

    // A test's look between the steps of a write or a lock: the hook runs after every change
    // that succeeded, and in FileLock::lock between opening the file and locking it. Empty
    // removes it.
    enum class Step { change_done, lock_opened };
    void on_step(std::function<void(Step)> hook) { step_hook_ = std::move(hook); }

    // For the checked changes: counts one change, true when it is the one that fails; then,
    // after a change that succeeded, runs the hook and ends the process when that is armed.
    [[nodiscard]] bool change_fails();
    void change_done();
    void step(Step done) const;

private:
    // Changes may come from more than one thread, as on one disk.
    std::atomic<Fault> armed_fault_{Fault::none};
    std::atomic<std::uint64_t> armed_change_{0};
    std::atomic<std::uint64_t> counted_{0};
    std::function<void(Step)> step_hook_;
};

class FileLock;

namespace host_file {

// Each change consults faults (nullptr: none) first. Each returns 0 or the host errno of the
// failure.
[[nodiscard]] int write_all(FileFaults* faults, int fd, const void* bytes, std::size_t length,
                            std::optional<std::uint64_t> offset);
[[nodiscard]] int truncate(FileFaults* faults, int fd, std::uint64_t length);
[[nodiscard]] int sync(FileFaults* faults, int fd);
[[nodiscard]] int rename(FileFaults* faults, const std::string& from, const std::string& to);
// Whether the file or directory can be written (a read-only mount or permission says no).
[[nodiscard]] bool can_write(const FileFaults* faults, const std::string& path);
// Removes a file; the removal is on disk once its directory is flushed.
[[nodiscard]] int remove(FileFaults* faults, const std::string& path);

// The host path that a write to path should replace: the target of a symbolic link (so that
// the link stays a link), else path itself.
[[nodiscard]] std::string replace_target(const std::string& path);

// Writes a whole file: a new file in the same directory, flushed to disk, renamed over the
// old one (which keeps its permissions). On failure the old file stays exactly as it was, the
// new one is removed, and the reason is in error ("cannot write NAME: No space left on device").
// With a lock, the new file is locked before it takes the name and the lock moves to it, so
// that the name is never without the lock.
[[nodiscard]] bool replace_whole(FileFaults* faults, const std::string& path,
                                 std::string_view bytes, std::string& error,
                                 FileLock* keep_locked = nullptr);

// Writes many whole files of one folder (names in it, with their bytes) as replace_whole
// writes one, but flushed to disk together: every new file is written, then all are flushed
// (their writes started at once, so that the disk does them in one go) before any of them
// takes its name, and the folder is flushed once after the last rename rather than after
// each. A run that ends midway leaves each file old or new.
// On failure the files not yet renamed stay as they were and error names the first that
// could not be written.
[[nodiscard]] bool replace_files(FileFaults* faults, const std::string& directory,
                                 const std::vector<std::pair<std::string, std::string_view>>& files,
                                 std::string& error);

// Removes the hidden new files of target (".NAME.new-XXXXXX") that a writer killed before it
// finished left behind: those no process holds locked, last written a minute ago or longer.
// A new file that another copy is still writing is locked and stays.
void remove_abandoned_new_files(const std::string& target);

}  // namespace host_file

// A file being written whole: its bytes go to a hidden new file beside the target, which
// commit() flushes to disk and renames over the target. Destroyed without commit(), or after a
// failed write, the new file is removed and the target is as it was.
// A file is never written in place: where no new file can stand beside it (a folder that may
// not be written), open fails and the file stays as it is.
class ReplacingFile {
public:
    explicit ReplacingFile(FileFaults* faults) : faults_(faults) {}
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // What a symbolic link under the name means: the file it points to is written (a user's
    // document keeps its link), or the name itself is replaced, the link with it (the files the
    // program makes for itself are never written through a link). A hard link is never
    // written through either way: the new file takes the one name, the others keep the old one.
    enum class Links { follow, replace };

    // 0 or the host errno.
    [[nodiscard]] int open(const std::string& target, Links links = Links::follow);
    [[nodiscard]] bool is_open() const;
    [[nodiscard]] int write(std::string_view bytes);
    // With a lock, the new file holds a lock of its own when it is renamed over the target
    // (whose old file the lock holds), and the lock then moves to it.
    [[nodiscard]] int commit(FileLock* keep_locked = nullptr);
    void abandon();

private:
    FileFaults* faults_;
    int fd_ = -1;
    bool locked_ = false;  // fd_ holds its lock
    std::string target_;
    std::string temporary_;
};

// An advisory lock on an open file, held until release or the end of the process (a crashed
// process leaves no lock behind).
//
// A lock can be handed to a program that the holder starts: the program inherits the locked
// descriptor, named in its environment (handed_lock_variable), and lock_or_inherit takes that
// one instead of a lock of its own, so that holder and program together keep every other
// process out.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // Moving hands the lock over; a lock moved onto another lets go of what that one held.
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;

    // The variable that names the descriptor of a handed lock: its number.
    static constexpr const char* handed_lock_variable = "TORVELA_LOCK_FD";

    enum class Result { locked, in_use, failed };
    // An exclusive lock on the host file, taken without waiting; on the file that has the name
    // once the lock is held, also when another one was renamed over it meanwhile.
    Result lock(const std::string& host_path, const FileFaults* faults);
    // The same, but a lock handed down by the program that started us (on the same file) is
    // taken as ours.
    Result lock_or_inherit(const std::string& host_path, const FileFaults* faults);
    void release();
    [[nodiscard]] bool held() const;
    [[nodiscard]] const std::string& path() const;
    // Whether the lock is held on the file that its path names now (false once another file
    // was renamed over it, for example by a program it was handed to).
    [[nodiscard]] bool holds_its_path() const;
    // The locked descriptor, for handing to a program (-1 when none is held).
    [[nodiscard]] int descriptor() const { return fd_; }

private:
    friend class ReplacingFile;
    // Takes over an open file that holds its lock, then lets go of the one held before.
    void adopt(int locked_fd, const std::string& host_path);

    int fd_ = -1;
    std::string path_;
};

}  // namespace torvela::platform
