// Record and line-chain I/O: the I/O flag and error reports, the data and line files, data
// records, menu records and the MenuPage, and the chains of LineRecords that hold a data
// record's extra lines.
#include <algorithm>
#include <array>
#include <string>

#include "platform/dos_drives.h"
#include "store/record_store.h"
#include "store/store_layer.h"
#include "store/text.h"

namespace torvela {

namespace {

// LineRecord numbers are 16-bit words on disk; a chain can never name a higher one.
constexpr std::uint32_t highest_line_number = 0xFFFF;

}  // namespace

void RecordStore::check_io()
{
    // Reading the result clears it, as DOS programs read their I/O result once.
    app_.files.set_io_ok(app_.files.last_io_result() == platform::dos_error::none);
    app_.files.record_io_result(platform::dos_error::none);
    error_suffix_.clear();
}

void RecordStore::report_io_error(std::string_view name)
{
    app_.files.set_io_ok(false);
    error_suffix_ = " (I/O Error)";
    if (app_.files.last_io_result() == platform::dos_error::file_not_found) {
        error_suffix_ = " not found";
    }
    if (app_.files.last_io_result() == platform::dos_error::none) {
        app_.files.set_io_ok(true);
    }
    app_.files.record_io_result(platform::dos_error::none);
    if (!app_.files.io_ok()) {
        if (is_filled(name)) {
            app_.store_calls.show_io_error(std::string(name) + error_suffix_.str(), 21);
        }
        app_.store_calls.io_error_reported();
    }
}

void RecordStore::open_data_files()
{
    if (data_files_open_) {
        return;
    }
    check_io();
    record_count_ = 0;
    platform::DosDrives& drives = app_.host.drives();
    app_.files.record_io_result(data_file.open(drives, data_file_name_.view(), stored_record_size));
    report_io_error(data_file_name_.view());
    if (!app_.files.io_ok()) {
        return;
    }
    app_.files.record_io_result(line_file.open(drives, line_file_name_.view(), line_record_size));
    report_io_error(line_file_name_.view());
    if (!app_.files.io_ok()) {
        return;
    }
    read_data_header();
    last_line_number_ = read_line_header().next;
    data_files_open_ = true;
    write_failed_ = false;
    // The files may be opened again inside a change (to read the count afresh): the change
    // goes on over them.
    if (!journal_.active()) {
        journal_.place_beside(data_file.host_path(), data_file.faults());
    }
    data_file.use_journal(&journal_);
    line_file.use_journal(&journal_);
}

void RecordStore::close_data_files()
{
    data_file.close();
    line_file.close();
    app_.files.set_io_ok(true);
    data_files_open_ = false;
}

void RecordStore::read_data_header()
{
    StoredRecord header;
    app_.files.record_io_result(data_file.read(0, header.bytes.data()));
    if (app_.files.last_io_result() != platform::dos_error::none) {
        // A header that cannot be read counts no records.
        record_count_ = 0;
        report_io_error(data_file_name_.view());
        return;
    }
    check_io();
    record_count_ = header.link_word();
}

void RecordStore::write_data_header(std::uint16_t count)
{
    StoredRecord header;
    // The rest of record 0 is kept as it is on disk; a header that cannot be read is new.
    if (data_file.read(0, header.bytes.data()) != platform::dos_error::none) {
        header = StoredRecord{};
    }
    header.set_link_word(count);
    check_io();
    write_failed_ = false;
    app_.files.record_io_result(data_file.write(0, header.bytes.data()));
    check_io();
    if (!app_.files.io_ok()) {
        write_failed_ = true;
        app_.store_calls.show_io_error("Error writing record 0", 21);
    }
}

LineRecord RecordStore::read_line_header()
{
    std::array<std::uint8_t, line_record_size> bytes{};
    app_.files.record_io_result(line_file.read(0, bytes.data()));
    if (app_.files.last_io_result() != platform::dos_error::none) {
        line_header_bytes_.fill(0);
        report_io_error(line_file_name_.view());
        return {};
    }
    check_io();
    line_header_bytes_ = bytes;
    return decode_line_record(bytes);
}

std::array<std::uint8_t, line_record_size> RecordStore::line_bytes_over(std::uint16_t number,
                                                                        const LineRecord& line)
{
    // The bytes after the text are kept as they are on disk, so that rewriting an unchanged
    // line leaves its LineRecord byte for byte as it was.
    std::array<std::uint8_t, line_record_size> bytes{};
    if (line_file.read(number, bytes.data()) != platform::dos_error::none) {
        bytes.fill(0);
    }
    const auto fresh = encode_line_record(line);
    std::copy_n(fresh.begin(), 5 + line.text.size(), bytes.begin());
    return bytes;
}

void RecordStore::read_data_record()
{
    clear_record();
    if (!data_files_open_) {
        return;
    }
    StoredRecord read;
    app_.files.record_io_result(data_file.read(current_record_, read.bytes.data()));
    check_io();
    if (app_.files.io_ok()) {
        stored = read;
    }
    // After a failed read the buffer holds the cleared record, so the WorkRecord is empty.
    decode_record();
}

void RecordStore::take_data_record(const std::uint8_t* bytes)
{
    clear_record();
    std::copy_n(bytes, stored_record_size, stored.bytes.begin());
    app_.files.record_io_result(platform::dos_error::none);
    check_io();
    decode_record();
}

void RecordStore::write_data_record(std::uint16_t n)
{
    check_io();
    write_failed_ = false;
    if (n == 0 && data_files_open_) {
        // Data record 0 is the header: a record written there would take its count. Only a
        // count of records that ran past 65,535 comes round to it.
        write_failed_ = true;
        app_.store_calls.show_io_error("Error writing record 65536", 21);
        return;
    }
    app_.files.record_io_result(data_file.write(n, stored.bytes.data()));
    check_io();
    if (!app_.files.io_ok()) {
        write_failed_ = true;
        app_.store_calls.show_io_error("Error writing record " + int_text(n), 21);
    }
}

void RecordStore::report_refused(bool adding)
{
    std::string message = "This Record cannot be ";
    message += adding ? "ADDED!" : "MODIFIED!";
    app_.store_calls.show_io_error(message, 14);
}

void RecordStore::read_menu_record(std::uint16_t n)
{
    clear_record();
    stored.set_modified_word(0);
    StoredRecord read;
    app_.files.record_io_result(menu_file.read(n, read.bytes.data()));
    check_io();
    if (app_.files.io_ok()) {
        stored = read;
        decode_record_direct();
    }
}

void RecordStore::clear_menu_page()
{
    clear_record();
    stored.set_modified_word(0);
    for (std::size_t i = 1; i <= 10; ++i) {
        menu_page[i] = stored;
    }
    menu_page_items_ = 0;
    app_.store_calls.poll_command();
}

// Counted wider than a record number: a page may start anywhere up to the last number, 65,535;
// a start before the first menu record or past the last number shows the first page.
void RecordStore::show_menu_page(std::int32_t start)
{
    RunState& run = app_.run;
    const bool reloading_menu = reloading_ || reload_requested_;
    const std::uint16_t first = settings_stored[0].link_word();
    std::uint16_t page = static_cast<std::uint16_t>(start);
    if (start < 0 || start > 0xFFFF || page < first) {
        page = first;
        if (!reloading_menu) {
            run.menu_history.go_to_top();
        }
    }
    if (!reloading_menu) {
        page_start_ = page;
        run.menu_history.current().page_start = page;
    }
    clear_menu_page();
    int items = 0;
    for (std::uint32_t n = page; n < std::uint32_t{page} + 10 && n <= 0xFFFF; ++n) {
        read_menu_record(static_cast<std::uint16_t>(n));
        if (is_filled(work.slot[1].view())) {
            ++items;
            menu_page[static_cast<std::size_t>(items)] = stored;
        }
    }
    menu_page_items_ = items;
}

void RecordStore::load_lines()
{
    load_lines_from(
        [this](std::uint16_t n, std::uint8_t* bytes) { return line_file.read(n, bytes); });
}

void RecordStore::load_lines_from(const LineReader& read)
{
    last_line_slot_ = 0;
    line_record_numbers_.fill(0);
    if (!work.has_lines) {
        return;
    }
    // A chain that comes back to a LineRecord it has passed ends there: read on, it would show
    // the same lines again, and saving them would write one LineRecord twice.
    // At most ten lines are read: the chain's LineRecords passed are kept in a small array.
    std::array<std::uint16_t, 10> seen{};
    std::size_t seen_count = 0;
    std::size_t s = 10;
    do {
        if (std::find(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(seen_count),
                      work.link) != seen.begin() + static_cast<std::ptrdiff_t>(seen_count)) {
            break;
        }
        seen[seen_count++] = work.link;
        std::array<std::uint8_t, line_record_size> bytes{};
        app_.files.record_io_result(read(work.link, bytes.data()));
        check_io();
        if (app_.files.io_ok()) {
            const LineRecord line = decode_line_record(bytes);
            line_record_numbers_[s - 9] = work.link;
            work.slot[s] = line.text;
            work.link = line.next;
        }
        ++s;
    } while (app_.files.io_ok() && s != 20 && work.link != 0);
    last_line_slot_ = static_cast<int>(s) - 1;
}

int RecordStore::compact_lines()
{
    int count = 0;
    for (std::size_t i = 10; i <= 19; ++i) {
        if (is_filled(work.slot[i].view())) {
            ++count;
            work.slot[9 + static_cast<std::size_t>(count)] = work.slot[i];
        }
    }
    work.has_lines = count > 0;
    return count;
}

void RecordStore::begin_change()
{
    if (change_depth_++ > 0 || !data_files_open_) {
        return;
    }
    if (journal_.begin() != 0) {
        // Without a journal no write of the change is made: each one is refused.
        write_failed_ = true;
    }
}

void RecordStore::end_change(bool failed)
{
    if (change_depth_ == 0 || --change_depth_ > 0 || !journal_.active()) {
        return;
    }
    if (failed) {
        if (journal_.roll_back() != 0) {
            app_.store_calls.show_io_error(line_file_name_.str() + " (I/O Error)", 21);
        }
        return;
    }
    if (journal_.commit() != 0) {
        // The change could not be made durable and is put back.
        write_failed_ = true;
        app_.store_calls.show_io_error(data_file_name_.str() + " (I/O Error)", 21);
    }
}

bool RecordStore::read_only() const { return read_only_; }

bool RecordStore::refuse_when_read_only()
{
    if (!read_only_) {
        return false;
    }
    app_.store_calls.show_notice("The database is read-only.", 21);
    return true;
}

HeldRecord RecordStore::hold_record(std::uint16_t number) const
{
    return HeldRecord{number, stored, work, line_record_numbers_, last_line_slot_};
}

void RecordStore::take_back(const HeldRecord& record)
{
    stored = record.stored;
    work = record.work;
    line_record_numbers_ = record.line_numbers;
    last_line_slot_ = record.last_line_slot;
    record_count_ = std::max(record_count_, record.number);
}

void RecordStore::save_lines(std::uint16_t record, DateStamp stamp)
{
    if (refuse_when_read_only()) {
        write_failed_ = true;
        return;
    }
    write_failed_ = false;
    begin_change();
    save_lines_now(record, stamp);
    end_change(write_failed_);
}

void RecordStore::save_lines_now(std::uint16_t record, DateStamp stamp)
{
    const int count = compact_lines();
    LineRecord header = read_line_header();
    if (count > 0) {
        // New numbers come after the highest one in use: the header's, or that of a
        // LineRecord a save wrote before it could update the header. A number some chain
        // already holds is never handed out again, nor one that this chain holds from a save
        // that failed (it may be in neither).
        const std::uint32_t in_file = line_file.record_count();
        std::uint32_t highest_held = 0;
        int wanted = 0;
        for (int i = 1; i <= count; ++i) {
            const auto number = line_record_numbers_[static_cast<std::size_t>(i)];
            wanted += number == 0 ? 1 : 0;
            highest_held = std::max<std::uint32_t>(highest_held, number);
        }
        std::uint32_t next_free =
            std::max({std::uint32_t{header.next}, in_file > 0 ? in_file - 1 : 0, highest_held}) + 1;
        // A LineRecord number above 65,535 cannot be stored, and handing one out would write
        // over the chain that starts at LineRecord 0.
        if (wanted > 0 &&
            next_free + static_cast<std::uint32_t>(wanted) - 1 > highest_line_number) {
            write_failed_ = true;
            app_.store_calls.show_io_error("Error writing record " + int_text(record), 21);
            return;
        }
        bool allocated = false;
        for (int i = 1; i <= count; ++i) {
            auto& number = line_record_numbers_[static_cast<std::size_t>(i)];
            if (number == 0) {
                number = static_cast<std::uint16_t>(next_free++);
                allocated = true;
            }
        }
        // Everything the save writes is saved in the journal at once, so that it is flushed
        // to disk once before the first write.
        for (int i = 1; i <= count; ++i) {
            (void)line_file.protect(line_record_numbers_[static_cast<std::size_t>(i)], 1);
        }
        (void)line_file.protect(0, 1);
        (void)data_file.protect(record, 1);
        // The chain is written from its end, so that every LineRecord on disk only ever names
        // one that is already there: a failure or a crash part-way leaves a whole chain.
        for (int i = count; i >= 1 && !write_failed_; --i) {
            LineRecord line;
            line.owner = record;
            line.next = i == count ? 0 : line_record_numbers_[static_cast<std::size_t>(i + 1)];
            line.text = work.slot[static_cast<std::size_t>(9 + i)];
            const std::uint16_t number = line_record_numbers_[static_cast<std::size_t>(i)];
            app_.files.record_io_result(
                line_file.write(number, line_bytes_over(number, line).data()));
            write_failed_ = app_.files.last_io_result() != platform::dos_error::none;
        }
        if (write_failed_) {
            // The record keeps the lines it had on disk; the change is reported, not saved.
            report_io_error(line_file_name_.view());
            return;
        }
        const bool header_short = header.next < next_free - 1;
        header.next = static_cast<std::uint16_t>(next_free - 1);
        if (allocated || header_short) {
            // Only the next field changes; the rest of the header stays as it was read.
            auto bytes = line_header_bytes_;
            write_word(&bytes[2], header.next);
            app_.files.record_io_result(line_file.write(0, bytes.data()));
            if (app_.files.last_io_result() == platform::dos_error::none) {
                line_header_bytes_ = bytes;
                last_line_number_ = header.next;
            } else {
                // The save is one change: without its header it is not made at all, and the
                // journal puts back the lines already written.
                write_failed_ = true;
                report_io_error(line_file_name_.view());
                return;
            }
        }
    }
    work.link = count > 0 ? line_record_numbers_[1] : 0;
    encode_record(stamp);
    write_data_record(record);
}

}  // namespace torvela
