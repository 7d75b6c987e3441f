// DOS drives over the host file system: drive letters mapped onto host directories, DOS path
// names (drive, "\" separators, upper-case 8.3 names) resolved onto host names through stable
// short names, DOS wildcards and attributes, and files that report DOS result codes.
//
// Every operation returns or records a DOS result code (dos_error below), so the record store's
// check_io and report_io_error can behave as they do over DOS.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_files.h"
#include "platform/rollback_journal.h"

namespace torvela::platform {

namespace dos_error {
inline constexpr std::uint16_t none = 0;
inline constexpr std::uint16_t file_not_found = 2;
inline constexpr std::uint16_t path_not_found = 3;
inline constexpr std::uint16_t too_many_open_files = 4;
inline constexpr std::uint16_t access_denied = 5;
inline constexpr std::uint16_t invalid_drive = 15;
inline constexpr std::uint16_t no_more_files = 18;
inline constexpr std::uint16_t file_exists = 80;       // a file made new finds its name taken
inline constexpr std::uint16_t disk_read_error = 100;  // read past the end, short read
inline constexpr std::uint16_t disk_write_error = 101;
inline constexpr std::uint16_t file_not_open = 103;
}  // namespace dos_error

namespace dos_attribute {
inline constexpr std::uint8_t read_only = 0x01;
inline constexpr std::uint8_t hidden = 0x02;
inline constexpr std::uint8_t system = 0x04;
inline constexpr std::uint8_t volume_label = 0x08;
inline constexpr std::uint8_t directory = 0x10;
inline constexpr std::uint8_t archive = 0x20;
inline constexpr std::uint8_t any_file = 0x3F;
}  // namespace dos_attribute

struct DirEntry {
    std::string name;        // DOS short name, upper case, "NAME.EXT"
    std::uint32_t size = 0;  // files of 4 GB and more show 4,294,967,295
    std::uint8_t attributes = 0;
    std::string host_name;  // the name in the host directory (UTF-8)
};

// The DOS result code of a host errno value.
[[nodiscard]] std::uint16_t dos_error_from_host(int host_errno);

// Whether a directory listing read at `read` (the real-time clock just before reading) still
// holds for as long as the directory's modification time stays `modified`. A change in the same
// tick of the file system's clock as the last one leaves the time as it was, so a listing read
// within one tick of the last change may miss a later change; such a listing is read again at
// each use until it is older than the tick. Where the time carries nanoseconds the tick is the
// kernel's coarse clock (a few milliseconds, 10 at most) or a file system's 10 ms units; where
// it carries whole seconds only the file system may keep 2 s units.
[[nodiscard]] bool listing_outlasts_tick(const timespec& modified, const timespec& read);

// The drive table, the current drive with one current directory per drive, and the short
// names of every host directory looked at (kept for the whole run). Copies share one state.
class DosDrives {
public:
    // drive letter (upper case) -> host root directory (absolute, no trailing "/" but for "/").
    using DriveTable = std::map<char, std::string>;

    // follow_host_directory: changing the current directory also changes the host working
    // directory (the real program, so that the programs it starts run there). The virtual host
    // of the tests turns it off, as several applications may live in one test process. When
    // set, the host working directory becomes the current drive's root at once.
    // faults: the test's fault seam that every file opened through the drives consults (none
    // in the program).
    DosDrives(DriveTable drives, char current_drive, bool follow_host_directory = true,
              FileFaults* faults = nullptr);

    // The table of a real run: C: the start directory, H: the home directory, Z: the root,
    // then the letters of TORVELA_DRIVES ("C=/home/ann/dos,D=/mnt/data") replace or add.
    // The current directory is C:\ .
    [[nodiscard]] static DriveTable table_from_environment(const std::string& start_directory,
                                                           const std::string& home_directory,
                                                           const char* torvela_drives);
    // The drives of a real run: the table from the working directory, $HOME and
    // TORVELA_DRIVES, C: current, following the host working directory.
    [[nodiscard]] static DosDrives for_this_process();

    [[nodiscard]] const DriveTable& drives() const;
    // The fault seam of the files opened through these drives (nullptr: none).
    [[nodiscard]] FileFaults* faults() const;

    // "C:\" or "C:\WORK"
    [[nodiscard]] std::string current_directory() const;
    [[nodiscard]] char current_drive() const;
    [[nodiscard]] bool follows_host_directory() const;
    // The host directory of the current directory (nullopt when it has gone).
    [[nodiscard]] std::optional<std::string> current_host_directory();
    // Accepts "D:", "D:\X", "X", "..", relative and absolute forms. Each drive keeps its own
    // current directory, and naming a drive makes it the current drive ("D:" alone goes to D:'s
    // current directory). Changes the host working directory too when the drives follow it.
    // Returns a DOS result code: 3 for a directory that does not exist, 15 for a drive that is
    // not in the table; an empty text changes nothing.
    std::uint16_t change_directory(std::string_view dos_path);

    // Canonical absolute DOS form of a path: drive, "\" separators, upper case, "." and ".."
    // resolved (never above the root), names cut to 8.3.
    [[nodiscard]] std::string full_path(std::string_view dos_path) const;
    // A path as a user typed it, written as the drives read it (as dos_paths::short_names_path
    // writes it), except that a name that is a host file's or directory's own long name (case
    // aside) becomes that entry's short name, so that it names that very file. Other names are
    // cut to 8.3 as always.
    [[nodiscard]] std::string typed_path(std::string_view typed);

    // The host path of an existing file or directory, matched component by component through
    // the short names; nullopt when something does not exist.
    [[nodiscard]] std::optional<std::string> existing_host_path(std::string_view dos_path);
    // The host path under which a file of this DOS name is opened or created: an existing
    // match, or the canonical upper-case name in the (existing) host directory.
    [[nodiscard]] std::optional<std::string> host_path_for_create(std::string_view dos_path);
    // A host path written as a DOS path on the drive whose root is its longest prefix.
    [[nodiscard]] std::optional<std::string> dos_path_of_host(const std::string& host_path);

    // The same lookups with the DOS result: 0; 2 when the last name matches nothing; 3 when the
    // directory before it does not exist, or (for create) the name cannot be a DOS name.
    std::uint16_t resolve_existing(std::string_view dos_path, std::string& host_path);
    std::uint16_t resolve_for_create(std::string_view dos_path, std::string& host_path);

    // The entry of one existing file or directory (a root is a directory named "C:\").
    [[nodiscard]] std::optional<DirEntry> entry(std::string_view dos_path);
    [[nodiscard]] bool is_directory(std::string_view dos_path);

    // A host directory was changed through these drives: its listing is read again.
    void directory_changed(const std::string& host_directory);

    // Directory search: every entry whose short name matches the DOS wildcard pattern (which
    // may hold a path) and whose attributes fit the mask as DOS does (plain files always; hidden,
    // system and directory entries only when asked for). Sorted by name. A subdirectory also
    // gives "." and ".." when directories are asked for and the mask matches them; a root
    // gives neither. A pattern ending in "\" or naming only a drive lists "*.*" there. Nothing
    // is found in a directory that does not exist, nor for the volume label alone. A caller
    // that does not read the read-only attribute may leave out the look at whether each entry
    // can be written (read_only_known false), a call to the host for every entry.
    [[nodiscard]] std::vector<DirEntry> find(std::string_view dos_pattern,
                                             std::uint8_t attribute_mask,
                                             bool read_only_known = true);
    // The same entries as the listing knows them, without a call to the host for each: names,
    // and the directory, hidden and archive (regular file) attributes as they were when the
    // directory was last read (it is read again whenever it has changed); the size is 0. For
    // a caller that goes on to open the files anyway.
    [[nodiscard]] std::vector<DirEntry> find_names(std::string_view dos_pattern,
                                                   std::uint8_t attribute_mask);

    // Deletes a file: 2 or 3 when it is missing, 5 for a directory or a read-only file.
    std::uint16_t remove_file(std::string_view dos_path);

private:
    enum class Detail { whole, without_read_only, names };
    [[nodiscard]] std::vector<DirEntry> find_entries(std::string_view dos_pattern,
                                                     std::uint8_t attribute_mask, Detail detail);

    struct State;
    std::shared_ptr<State> state_;
};

// DOS wildcard match of a short name against a mask (8 + 3 with "*" and "?").
[[nodiscard]] bool wildcard_match(std::string_view mask, std::string_view name);
// Whether a mask matches every name ("*.*", "????????.???").
[[nodiscard]] bool matches_every_name(std::string_view mask);
// DOS name rules: the canonical 8.3 form of one name component ("" when nothing is left).
[[nodiscard]] std::string canonical_name(std::string_view name);
// Whether a host name is a valid 8.3 name shown as itself (upper-cased).
[[nodiscard]] bool is_short_name(std::string_view host_name);

// A file of fixed-size records, opened for reading and writing, or for reading only when it
// cannot be written (writable() tells). Writing record n of a shorter file extends it.
// With a rollback journal, every write first saves the bytes it replaces there: inside the
// journal's change when one is begun, else in a change of its own.
class RecordFile {
public:
    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Opens an existing file (code 2 when it does not exist). create_new makes it empty.
    std::uint16_t open(DosDrives& drives, std::string_view dos_path, std::size_t record_size,
                       bool create_new = false);
    void close();
    [[nodiscard]] bool is_open() const;
    // Reads record n into buffer (record_size bytes); a short or missing record is code 100.
    std::uint16_t read(std::uint32_t n, void* buffer);
    // Reads records first to first + count - 1 into buffer in one read; returns how many whole
    // records came (fewer at the end of the file or on an error).
    std::uint32_t read_records(std::uint32_t first, std::uint32_t count, void* buffer);
    // A write that fails past the end cuts the file back to its old length.
    std::uint16_t write(std::uint32_t n, const void* buffer);
    [[nodiscard]] bool writable() const;
    // The journal that guards the writes from now on (none: nullptr); it outlives the file.
    void use_journal(RollbackJournal* journal);
    // Saves records first to first + count - 1 in the journal's change before they are written,
    // so that the change flushes its journal once for all of them. 0 or the DOS result.
    std::uint16_t protect(std::uint32_t first, std::uint32_t count);
    // Writes record n by replacing the whole file (a new file renamed over the old one), so
    // that a failure or a crash leaves the old file exactly as it was.
    std::uint16_t replace_record(std::uint32_t n, const void* buffer);
    [[nodiscard]] std::uint32_t record_count() const;
    // The host file opened, "" when none is.
    [[nodiscard]] const std::string& host_path() const;
    // The fault seam of the drives it was opened through.
    [[nodiscard]] FileFaults* faults() const { return faults_; }

private:
    std::uint16_t write_guarded(std::uint32_t n, const void* buffer);

    int fd_ = -1;
    bool writable_ = false;
    std::size_t record_size_ = 0;
    std::string host_path_;
    FileFaults* faults_ = nullptr;
    RollbackJournal* journal_ = nullptr;
};

// A text file read line by line; lines end in CR LF, LF or CR (so LF CR is two line ends, the
// second of an empty line), and a last line without an end is a line too. Reads through a
// 4,096-byte buffer. The Ctrl-Z (26) that DOS editors put at the end of a text file ends it:
// Ctrl-Z bytes with nothing after them are not read; one elsewhere is an ordinary character.
// A line longer than max_line_length bytes is cut there; the rest of it is skipped.
class TextInput {
public:
    TextInput() = default;
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    std::uint16_t open(DosDrives& drives, std::string_view dos_path);
    void close();
    [[nodiscard]] bool is_open() const;
    // The next line without its end; code 100 at the end of the file.
    std::uint16_t read_line(std::string& line);
    // Whether the first line end read so far was a line feed alone (no line end yet: false).
    [[nodiscard]] bool first_end_is_lf() const { return first_end_ == FirstEnd::lf; }
    [[nodiscard]] bool at_end();

    static constexpr std::size_t buffer_size = 4096;
    static constexpr std::size_t max_line_length = 65536;

private:
    int fd_ = -1;
    std::string buffer_;
    std::size_t position_ = 0;
    bool end_ = false;
    std::uint64_t offset_ = 0;    // file offset of the next buffer
    std::uint64_t data_end_ = 0;  // the file's size without its closing Ctrl-Z bytes
    enum class FirstEnd { none, lf, other };
    FirstEnd first_end_ = FirstEnd::none;
    bool fill();
};

// A text file written line by line with CR LF endings, through a buffer of buffer_size bytes.
// A file written whole (open without append) goes to a new file beside it that close() flushes
// to disk and renames over the old one, so that a failure or a crash leaves the old file exactly
// as it was. An append that fails cuts the file back to the length it had when opened, so that
// no part of what was appended is left. A device (a printer port, /dev/null) is written as it
// is. After a failed write the later ones fail too and write nothing.
class TextOutput {
public:
    TextOutput() = default;
    ~TextOutput();
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

    // Whose file it is: a user's document is written where its symbolic link points; a file
    // the program makes for itself (EDITOR.TMP, the default print file) is never written
    // through a link: a replaced one takes the link's place, and one that would be appended to
    // through a symbolic or hard link is refused (code 5).
    enum class Owner { user, program };
    // append: keep the contents and write after them; otherwise the file is replaced whole. A
    // missing file is created under its DOS name.
    std::uint16_t open(DosDrives& drives, std::string_view dos_path, bool append,
                       Owner owner = Owner::user);
    // Makes the file new: code 80 when anything (a file, a link, a link that points nowhere)
    // already has its name, which is then neither followed nor changed.
    std::uint16_t create_new(DosDrives& drives, std::string_view dos_path);
    // The host path of the file open now (empty when none).
    [[nodiscard]] const std::string& host_path() const { return host_path_; }
    // Writes what is buffered and, for a file written whole, puts it in place of the old one.
    // Returns the first failure of the whole output (0 when every line reached the file).
    std::uint16_t close();
    [[nodiscard]] bool is_open() const;
    std::uint16_t write_line(std::string_view text);
    std::uint16_t write(std::string_view bytes);

    static constexpr std::size_t buffer_size = 4096;

private:
    enum class Mode { direct, appending, replacing };
    std::uint16_t flush();
    std::uint16_t fail(std::uint16_t result);

    int fd_ = -1;
    Mode mode_ = Mode::direct;
    std::unique_ptr<ReplacingFile> replacing_;
    DosDrives* drives_ = nullptr;
    FileFaults* faults_ = nullptr;
    std::string host_path_;
    std::string pending_;
    std::uint64_t start_length_ = 0;
    std::uint16_t failure_ = 0;
};

// A file read by blocks at any offset (the reader's windows over files of any size).
class BlockFile {
public:
    BlockFile() = default;
    ~BlockFile();
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;

    std::uint16_t open(DosDrives& drives, std::string_view dos_path);
    void close();
    [[nodiscard]] bool is_open() const;
    [[nodiscard]] std::uint64_t size() const;
    // Reads up to length bytes at offset; returns the count read (0 at the end or on an error).
    std::size_t read(std::uint64_t offset, void* buffer, std::size_t length);
    // The same, counting only the bytes that the file still holds once the read is done: a
    // read that races a truncation may give zeros for bytes that were being cut off, and the
    // file's size after the read tells them (the size is cut before the bytes are).
    std::size_t read_held(std::uint64_t offset, void* buffer, std::size_t length);

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace torvela::platform
