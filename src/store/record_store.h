// The database file set and the record I/O: the one WorkRecord and StoredRecord buffer, the
// settings copies, the FieldMap, the open menu, data and line files.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/dos_drives.h"
#include "store/record.h"

namespace torvela {

struct StoreLayer;

// The dates that writing a record sets to today: a changed record's modified date, or an added
// record's added and modified dates; none for a record written as it was read.
enum class DateStamp { none, modified, added };

// One record as the store holds it while it is edited: its number, its bytes, the decoded record
// and the numbers of its LineRecords. The record editing keeps it as a value, so that what other
// screens read into the store's buffers meanwhile never becomes the record that is saved.
struct HeldRecord {
    std::uint16_t number = 0;
    StoredRecord stored;
    WorkRecord work;
    std::array<std::uint16_t, 12> line_numbers{};
    int last_line_slot = 0;
};

class RecordStore {
public:
    explicit RecordStore(StoreLayer& app);

    // Record layout.
    // Data records: screen position i shows the stored field that the FieldMap names.
    void decode_record();
    // Menu and settings records: slot i is field i. The FieldMap orders a database's data
    // fields only; menu records are laid out by slot whatever it says.
    void decode_record_direct();
    void encode_record(DateStamp stamp = DateStamp::none);
    void clear_record();
    [[nodiscard]] std::string field_label(int position) const;

    // The database file set.
    // Opens the database named by database_name and holds it with the lock on its .DTA, the
    // same lock as long as it names the same file. At start a database that another program
    // holds ends the program (exit code 1, one line naming it); later that is only said.
    void open_database();
    // Counts the databases opened in this run: a screen that notes it sees when the database it
    // shows was changed under it.
    [[nodiscard]] std::uint32_t databases_opened() const { return databases_opened_; }
    // Takes the lock of the database of this menu file name for the open_database that changes
    // to it; false when another program holds it.
    [[nodiscard]] bool reserve_database(std::string_view menu_file_name_to_open);
    // The menu file that a database name stands for (its base name with .MDF), and whether
    // it can be opened: 0, or the DOS result of the failed open.
    [[nodiscard]] static std::string menu_file_of(std::string_view name);
    [[nodiscard]] std::uint16_t menu_file_result(std::string_view name);
    void read_current_directory();
    void enter_current_directory();

    // Record and line-chain I/O.
    void check_io();
    void report_io_error(std::string_view name);
    void open_data_files();
    void close_data_files();
    void read_data_header();
    // Sets the count of records in data record 0, keeping the rest of that record as it is.
    void write_data_header(std::uint16_t count);
    void read_data_record();
    // As read_data_record, for a record whose bytes have already been read from the data file.
    void take_data_record(const std::uint8_t* bytes);
    void write_data_record(std::uint16_t n);
    // Says "This Record cannot be ADDED!" (or MODIFIED!); the caller unwinds and ends the adding.
    void report_refused(bool adding);
    void read_menu_record(std::uint16_t n);
    void clear_menu_page();
    void show_menu_page(std::int32_t start);
    void load_lines();
    // The same, each LineRecord taken from `read` (a DOS result, 0 when it came), which may
    // hold the line file's records in memory for a walk through many records.
    using LineReader = std::function<std::uint16_t(std::uint16_t n, std::uint8_t* bytes)>;
    void load_lines_from(const LineReader& read);
    int compact_lines();
    // Writes the WorkRecord with its extra lines as data record `record`, its dates stamped.
    void save_lines(std::uint16_t record, DateStamp stamp = DateStamp::none);

    // The count of data records: the data header's, read when the data files open and again
    // whenever the header is read; a record being added counts from its first write on.
    [[nodiscard]] std::uint16_t record_count() const { return record_count_; }
    // Whether record n is one of them (1 to record_count).
    [[nodiscard]] bool holds_record(std::uint16_t n) const { return n >= 1 && n <= record_count_; }
    // Counts the record an add is about to write after the last one (a 16-bit word, as the
    // header holds it).
    void count_new_record() { record_count_ = static_cast<std::uint16_t>(record_count_ + 1); }

    // The record the screens show and the record commands act on; record 1 of a database just
    // opened. The record choosers leave the record chosen here.
    [[nodiscard]] std::uint16_t current_record() const { return current_record_; }
    void set_current_record(std::uint16_t n) { current_record_ = n; }

    // The record the screens go back to after a search that runs out, an edit left with Esc
    // or the records drawn for a list page; record 1 of a database just opened.
    [[nodiscard]] std::uint16_t anchor_record() const { return anchor_record_; }
    void set_anchor_record(std::uint16_t n) { anchor_record_ = n; }

    // The record in the buffers, as data record `number`; and the buffers given back that record
    // (a record being added is counted again, should a screen meanwhile have read the header).
    [[nodiscard]] HeldRecord hold_record(std::uint16_t number) const;
    void take_back(const HeldRecord& record);

    // A change of the data and line files that reaches the disk whole or not at all: the old
    // bytes of what it writes go to the rollback journal before its first write. Changes nest;
    // an inner one is part of the outer one. The outermost end commits the change, or, when
    // failed is set, puts every byte back (a failure inside it is then already reported).
    void begin_change();
    void end_change(bool failed);
    // Whether the open database cannot be written: every write is refused with one notice.
    [[nodiscard]] bool read_only() const;
    // Shows "The database is read-only." and returns true when it is.
    bool refuse_when_read_only();

    // The names of the database's files, as open_database made them from database_name.
    [[nodiscard]] const ShortString<50>& menu_file_name() const { return menu_file_name_; }
    [[nodiscard]] const ShortString<50>& data_file_name() const { return data_file_name_; }
    [[nodiscard]] const ShortString<50>& line_file_name() const { return line_file_name_; }
    [[nodiscard]] const ShortString<50>& keyword_file_name() const { return keyword_file_name_; }
    // The LineRecord number the next new line takes, and the slot of the last extra line that
    // the record in the buffers holds in LineRecords.
    [[nodiscard]] std::uint16_t last_line_number() const { return last_line_number_; }
    [[nodiscard]] int last_line_slot() const { return last_line_slot_; }

    WorkRecord work;
    StoredRecord stored;
    FieldMap field_map;
    // Settings records 0 to 10: as read, and decoded in direct order (slot i = field i).
    std::array<StoredRecord, 11> settings_stored{};
    std::array<WorkRecord, 11> settings{};

    ShortString<50> database_name = "TORVELA";
    // Whether the data and line files are open.
    [[nodiscard]] bool data_files_open() const { return data_files_open_; }
    // Whether the last write of a record, its lines or the header failed (its error is shown);
    // a caller that goes on to try again forgets it first.
    [[nodiscard]] bool write_failed() const { return write_failed_; }
    void forget_write_failure() { write_failed_ = false; }
    // While the main menu reloads after the configuration program, the menu page and history
    // stay where they are.
    [[nodiscard]] bool reloading() const { return reloading_; }
    void set_reloading(bool reloading) { reloading_ = reloading; }
    // A program that rewrites the database (the configuration program, the database tool) asks
    // for it to be read again; the main menu takes the request at its next pass.
    void request_reload() { reload_requested_ = true; }
    // Whether a reload was asked for; the request is cleared by asking.
    [[nodiscard]] bool take_reload_request() { return std::exchange(reload_requested_, false); }
    std::array<StoredRecord, 11> menu_page{};  // entries 1 to 10
    // The items show_menu_page found on the page (menu_page 1 to menu_page_items), and the
    // menu record the page starts at.
    [[nodiscard]] int menu_page_items() const { return menu_page_items_; }
    [[nodiscard]] std::uint16_t page_start() const { return page_start_; }
    // The LineRecords that the extra lines of the record in the buffers take, entries 1 to 11.
    [[nodiscard]] std::uint16_t line_record_number(int entry) const
    {
        return line_record_numbers_[static_cast<std::size_t>(entry)];
    }

    platform::RecordFile menu_file;
    // Held while the database is open, so that a second copy cannot write over its records.
    [[nodiscard]] const platform::FileLock& database_lock() const { return database_lock_; }
    platform::RecordFile data_file;
    platform::RecordFile line_file;

private:
    std::array<std::uint16_t, 12> line_record_numbers_{};  // entries 1 to 11
    int menu_page_items_ = 0;
    std::uint16_t page_start_ = 11;
    bool data_files_open_ = false;
    bool write_failed_ = false;
    bool reloading_ = false;
    platform::FileLock database_lock_;
    ShortString<50> base_name_;
    ShortString<50> error_suffix_;
    // The DOS result of the last change to the current directory.
    std::uint16_t last_directory_result_ = 0;
    int last_line_slot_ = 0;
    std::uint16_t last_line_number_ = 0;
    ShortString<50> menu_file_name_;
    ShortString<50> data_file_name_;
    ShortString<50> line_file_name_;
    ShortString<50> keyword_file_name_;
    void decode_words();
    void enter_database_directory();
    void reset_database_state();
    void name_database_files();
    void load_settings();
    // Takes the lock of the database just named (the one reserved for it, or a new one) and
    // lets go of the one held before; false when another program holds it.
    bool lock_database();
    // Locked for the database that open_database is about to change to.
    platform::FileLock reserved_lock_;
    // The host path of a DOS directory for messages, or the DOS path when it has none.
    [[nodiscard]] std::string host_directory_text(std::string_view dos_directory);
    // Rolls back the journal that a change which never ended left beside the data file, and
    // says so. A database that cannot be written and holds one is refused (false): at start
    // that ends the program.
    bool roll_back_unfinished_change(const std::string& data_host_path);
    void save_lines_now(std::uint16_t record, DateStamp stamp);
    // Reads LineRecord 0; one that cannot be read is reported and counts as empty.
    LineRecord read_line_header();
    // LineRecord n as it will be written: the line over the bytes that n holds now.
    std::array<std::uint8_t, line_record_size> line_bytes_over(std::uint16_t number,
                                                               const LineRecord& line);

    StoreLayer& app_;
    std::uint16_t record_count_ = 0;
    std::uint16_t anchor_record_ = 0;
    std::uint16_t current_record_ = 1;
    std::array<std::uint8_t, line_record_size> line_header_bytes_{};
    std::uint32_t databases_opened_ = 0;
    // Guards the writes to the data and line files of the open database.
    platform::RollbackJournal journal_;
    int change_depth_ = 0;
    bool read_only_ = false;
    bool refusing_ = false;  // going back from a database refused for its journal
    bool reload_requested_ = false;
};

}  // namespace torvela
