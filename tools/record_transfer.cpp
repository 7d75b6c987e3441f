// Columns, texts and the writing of transferred records.
#include "record_transfer.h"

#include <algorithm>
#include <set>

#include "platform/cp437.h"

namespace torvela::record_transfer {

namespace {

using database_text::DatabaseImage;

// The type word written when a record becomes marked. When read, any type word but 0 counts as
// marked.
constexpr std::uint16_t marked_type = 10000;
// Record and LineRecord numbers are stored in 16 bits, so this is the highest that either can be
// given.
constexpr std::uint16_t last_number = 65535;
constexpr unsigned char first_printable = 0x20;

// Looks at the first 12 characters only and cuts blanks and colons from the end in any mixture:
// "Name : " gives "Name". A label made of nothing else comes out empty, and the callers put a
// default in its place.
std::string trimmed_label(std::string_view stored)
{
    std::string label(stored.substr(0, 12));
    while (!label.empty() && (label.back() == ' ' || label.back() == ':')) {
        label.pop_back();
    }
    return label;
}

// The LineRecord numbers of a record's chain, in order, as far as the program reads it.
std::vector<std::uint16_t> chain_numbers(const DatabaseImage& image, std::uint16_t link)
{
    std::vector<std::uint16_t> numbers;
    std::set<std::uint16_t> seen;
    // Link 0 ends a chain. A link past the end of the line file, a LineRecord met before or a
    // tenth line ends it too, so a damaged chain cannot loop, and the numbers returned are
    // distinct, valid indexes into image.lines.
    while (link != 0 && link < image.lines.size() && numbers.size() < extra_lines &&
           seen.insert(link).second) {
        numbers.push_back(link);
        link = decode_line_record(image.lines[link]).next;
    }
    return numbers;
}

// Puts rows into the image one at a time through add, while the running totals stay in members
// until finish stores them in the header records. Rows accepted before a failing one are already
// in the image by then, so the caller must discard the image after any error; apply therefore
// hands over a copy.
class Writer {
public:
    Writer(DatabaseImage& image, DayCode today) : result_(image), today_(today)
    {
        // Entry 0 of both files is a header, read just below and written by finish, so it has to
        // exist even in an empty set.
        if (result_.data.empty()) {
            result_.data.resize(1);
        }
        if (result_.lines.empty()) {
            result_.lines.resize(1);
        }
        count_ = record_count(result_);
        // Stays fixed while count_ grows, so a row cannot update a record that an earlier row of
        // the same import appended.
        existing_ = count_;
        // Without a menu the limit is 0, and every new record is refused.
        limit_ = result_.menu.empty() ? 0 : result_.menu[0].type_word();
        // The last LineRecord number handed out so far; write_lines counts on from here.
        last_line_ = read_word(&result_.lines[0][2]);
    }

    // False when the set can take no more (the rest of the rows are not tried).
    bool add(const RecordValues& row, std::vector<ImportError>& errors)
    {
        const std::size_t errors_before = errors.size();
        const bool update = row.record.has_value();
        // Record 0 is the header and cannot be named. The row is dropped but true is returned, so
        // that the rows after it are still checked and their errors reported in the same run.
        if (update && (*row.record == 0 || *row.record > existing_)) {
            errors.push_back({row.row, 0,
                              "names record " + std::to_string(*row.record) +
                                  ", the database has records 1 to " + std::to_string(existing_)});
            return true;
        }
        // As the record screen does: a record numbered at or beyond the limit is refused.
        if (!update && (count_ >= last_number || count_ + 1 >= limit_)) {
            // With a limit of 100, record 99 is the last to be accepted: at a count of 98 the test
            // is 99 >= 100, at 99 it is 100 >= 100.
            errors.push_back({row.row, 0,
                              "the database holds no more records (its limit is " +
                                  std::to_string(limit_) + ")"});
            return false;
        }
        const std::uint16_t number = update ? *row.record : static_cast<std::uint16_t>(count_ + 1);
        // The changes go into a local copy, which replaces the stored record only once the whole
        // row has passed.
        StoredRecord record = update ? result_.data[number] : StoredRecord{};
        // The numbers of the old chain are kept apart from its texts, because write_lines uses the
        // same LineRecords again for the new texts.
        const std::vector<std::uint16_t> chain =
            update ? chain_numbers(result_, record.link_word()) : std::vector<std::uint16_t>{};
        std::vector<std::string> lines =
            update ? chain_texts(result_, record.link_word()) : std::vector<std::string>{};
        // Padded to ten so that each position matches one in row.lines. Nothing is cut off, since
        // chain_texts returns ten at most.
        lines.resize(extra_lines);
        bool changed = !update;

        std::string value;
        // Stored fields count from 1, so slot 0 of row.fields is not looked at. text_fits has to
        // come before the comparison because it fills value; comparing code page 437 bytes means
        // that a value equal to the stored one is no change.
        for (int field = 1; field <= 9; ++field) {
            const auto& given = row.fields[static_cast<std::size_t>(field)];
            if (given &&
                text_fits(*given, field_capacity[static_cast<std::size_t>(field)], value, errors) &&
                record.field(field) != value) {
                record.set_field(field, value);
                changed = true;
            }
        }
        for (std::size_t n = 0; n < lines.size(); ++n) {
            if (row.lines[n] && text_fits(*row.lines[n], line_capacity, value, errors) &&
                lines[n] != value) {
                lines[n] = value;
                changed = true;
            }
        }
        // Compared as yes or no: a record that is already marked with another type word than
        // marked_type keeps that word when the row says marked.
        if (row.marked && (record.type_word() != 0) != *row.marked) {
            record.set_type_word(*row.marked ? marked_type : 0);
            changed = true;
        }
        const DayCode added = row.added.value_or(update ? record.added_word() : today_);
        DayCode modified = row.modified.value_or(update ? record.modified_word() : today_);
        // A Modified date equal to the stored one counts as not given. A row that repeats the
        // record's old dates but brings a new phone number thus still gets today's date, while a
        // different date in the row is kept.
        if (update && changed && (!row.modified || *row.modified == record.modified_word())) {
            modified = today_;
        }
        record.set_added_word(added);
        // Modified is never stored as earlier than Added: if Added is the later of the two, both
        // get its date.
        record.set_modified_word(std::max(added, modified));
        // Covers the errors of all the row's values at once. Nothing of the row has been stored
        // yet, and the remaining rows are still to be checked.
        if (errors.size() != errors_before) {
            return true;
        }

        std::erase_if(lines, [](const std::string& line) { return line.empty(); });
        // Must come before the record is stored, as it sets the record's link to the first line.
        if (!write_lines(record, number, chain, lines)) {
            errors.push_back({row.row, 0, "the line file holds no more lines"});
            return false;
        }
        if (!update) {
            ++count_;
        }
        if (number < result_.data.size()) {
            result_.data[number] = record;  // a record beyond the count was never in use
        } else {
            result_.data.push_back(record);
        }
        return true;
    }

    // To be called once, after the last row. Until then appended records lie beyond the count in
    // the header, where record_count does not see them.
    void finish()
    {
        result_.data[0].set_link_word(count_);
        write_word(&result_.lines[0][2], static_cast<std::uint16_t>(last_line_));
    }

private:
    // Converts into out and checks the result. The capacity is compared after conversion, when
    // each character is one byte, so an accented letter that takes two bytes in UTF-8 counts once.
    // An error is placed by the row and column in given, not by the record being written.
    static bool text_fits(const Given& given, std::size_t capacity, std::string& out,
                          std::vector<ImportError>& errors)
    {
        int bad = 0;
        if (!to_cp437(given.text, out, bad)) {
            // bad counts from 1 within this piece of text: character 3 of a piece with an offset
            // of 70 is reported as character 73.
            errors.push_back({given.row, given.column,
                              "character " + std::to_string(bad + given.character_offset) +
                                  " is one that code page 437 lacks"});
            return false;
        }
        if (out.size() > capacity) {
            errors.push_back({given.row, given.column,
                              "is longer than " + std::to_string(capacity) + " characters"});
            return false;
        }
        // A field and an extra line are one line of the screen each.
        const auto control = std::find_if(out.begin(), out.end(), [](char c) {
            // Where char is signed, bytes above 127 are negative; without the cast every accented
            // letter would pass for a control character.
            return static_cast<unsigned char>(c) < first_printable;
        });
        if (control != out.end()) {
            errors.push_back(
                {given.row, given.column,
                 "holds a line break or another control character (character " +
                     std::to_string(control - out.begin() + 1 + given.character_offset) + ")"});
            return false;
        }
        return true;
    }

    // As the record screen saves a chain: the record's LineRecords are reused in order, new
    // ones are handed out after the last. A record left without lines has no chain.
    bool write_lines(StoredRecord& record, std::uint16_t number,
                     const std::vector<std::uint16_t>& chain, const std::vector<std::string>& lines)
    {
        if (lines.empty()) {
            record.set_link_word(0);
            return true;
        }
        // Takes no more old numbers than there are lines; surplus LineRecords drop out of the
        // chain. With an old chain of 5 and 9, three lines and 12 as the last number handed out,
        // the new chain is 5, 9, 13.
        std::vector<std::uint16_t> numbers(
            chain.begin(),
            chain.begin() + static_cast<std::ptrdiff_t>(std::min(chain.size(), lines.size())));
        while (numbers.size() < lines.size()) {
            // Checked before counting on, so that the cast below cannot wrap round to 0, which
            // would mean the end of the chain.
            if (last_line_ >= last_number) {
                return false;
            }
            numbers.push_back(static_cast<std::uint16_t>(++last_line_));
        }
        record.set_link_word(numbers.front());
        for (std::size_t k = 0; k < lines.size(); ++k) {
            LineRecord line;
            line.owner = number;
            // The last line gets 0, which is where chain_numbers stops.
            line.next = k + 1 < numbers.size() ? numbers[k + 1] : 0;
            line.text = lines[k];
            // The maximum keeps the file from shrinking when a reused number lies below its
            // present size.
            result_.lines.resize(std::max<std::size_t>(result_.lines.size(), numbers[k] + 1u));
            result_.lines[numbers[k]] = encode_line_record(line);
        }
        return true;
    }

    // The caller's image, not a copy: it must outlive the writer.
    DatabaseImage& result_;
    DayCode today_;
    std::uint16_t count_ = 0;
    std::uint16_t existing_ = 0;
    std::uint16_t limit_ = 0;
    // Wider than the 16 bits it is stored in; write_lines keeps it at last_number or below.
    std::uint32_t last_line_ = 0;
};

}  // namespace

std::vector<Column> field_columns(const DatabaseImage& image)
{
    std::vector<Column> columns;
    for (std::size_t position = 1; position <= 9; ++position) {
        if (position >= image.menu.size()) {
            break;
        }
        // The menu entry at a screen position names the stored field shown there in the low byte
        // of its type word, while the label comes from the entry numbered like the field. If entry
        // 1 holds 3, the first column is stored field 3 with the label of entry 3. Positions that
        // name no field from 1 to 9 give no column.
        const int field = image.menu[position].type_word() & 0xFF;
        if (field < 1 || field > 9) {
            continue;
        }
        std::string label = trimmed_label(image.menu[static_cast<std::size_t>(field)].field(6));
        columns.push_back({field, label.empty() ? "Field " + std::to_string(field) : label});
    }
    return columns;
}

std::string line_label(const DatabaseImage& image)
{
    // Entry 10 follows the nine fields and carries the label shared by all extra lines. A menu too
    // short to have it gets the default, as a blank label does.
    const std::string label = image.menu.size() > 10 ? trimmed_label(image.menu[10].field(6)) : "";
    return label.empty() ? "Line" : label;
}

// Stops at the first bad character, unlike description_text::from_utf8, and leaves in out what was
// converted before it. bad_column is 0 on success.
bool to_cp437(std::string_view utf8, std::string& out, int& bad_column)
{
    out.clear();
    bad_column = 0;
    int column = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        ++column;
        const auto code = platform::decode_utf8(utf8, i);
        if (!code) {
            bad_column = column;
            return false;
        }
        if (*code < 0x80) {
            out.push_back(static_cast<char>(*code));
            continue;
        }
        const auto byte = platform::cp437_from_unicode(*code);
        if (!byte) {
            bad_column = column;
            return false;
        }
        out.push_back(static_cast<char>(*byte));
    }
    return true;
}

// The smaller of the header's count and the records really there after the header: a count of 50
// in a file of 41 entries, header included, gives 40.
std::uint16_t record_count(const DatabaseImage& image)
{
    const std::uint16_t counted = image.data.empty() ? 0 : image.data[0].link_word();
    return static_cast<std::uint16_t>(
        std::min<std::size_t>(counted, image.data.empty() ? 0 : image.data.size() - 1));
}

std::vector<std::string> chain_texts(const DatabaseImage& image, std::uint16_t link)
{
    std::vector<std::string> texts;
    for (const std::uint16_t number : chain_numbers(image, link)) {
        texts.push_back(decode_line_record(image.lines[number]).text.str());
    }
    return texts;
}

std::vector<ImportError> apply(DatabaseImage& image, const std::vector<RecordValues>& rows,
                               DayCode today)
{
    std::vector<ImportError> errors;
    // All work is done on this copy, which replaces the caller's image only when no row left an
    // error.
    DatabaseImage result = image;
    Writer writer(result, today);
    for (const RecordValues& row : rows) {
        // add reports an error whenever it returns false, so stopping early also leaves the image
        // unchanged.
        if (!writer.add(row, errors)) {
            break;
        }
    }
    if (errors.empty()) {
        writer.finish();
        image = std::move(result);
    }
    return errors;
}

}  // namespace torvela::record_transfer
