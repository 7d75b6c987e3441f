// Columns, texts and the writing of transferred records.
#include "record_transfer.h"

#include <algorithm>

#include "import_text.h"

namespace torvela::record_transfer {

namespace {

using database_text::DatabaseImage;

// Moves rows of values into a database set and reads back what a set shows: column labels, chains
// of extra lines, the record count. apply feeds its rows to apply_each, which runs one Writer over
// the image; add converts and checks a row completely before storing it, and goes on after a bad
// row so that the errors of several rows are reported together. The image is written as the rows
// come, so the end matters: finish stores the new counts when no error was added, otherwise undo
// puts the old bytes and sizes back.
constexpr std::uint16_t marked_type = 10000;
constexpr std::uint16_t last_number = 65535;

// Looks at the first 12 characters and cuts blanks and colons off the end in any mix, so "Town : "
// becomes "Town". A label of nothing else comes back empty, which the callers replace by a name of
// their own.
std::string trimmed_label(std::string_view stored)
{
    std::string label(stored.substr(0, 12));
    while (!label.empty() && (label.back() == ' ' || label.back() == ':')) {
        label.pop_back();
    }
    return label;
}

class Writer {
public:
    Writer(DatabaseImage& image, DayCode today, const ImportOptions& options, ImportResult& out)
        : result_(image),
          today_(today),
          options_(options),
          out_(out),
          data_size_(image.data.size()),
          lines_size_(image.lines.size())
    {
        // data_size_ and lines_size_ were taken before this, so undo brings an empty vector back
        // to empty. Entry 0 of both vectors carries the counts, and the read of last_line_ below
        // and finish need it to exist.
        if (result_.data.empty()) {
            result_.data.resize(1);
        }
        if (result_.lines.empty()) {
            result_.lines.resize(1);
        }
        count_ = record_count(result_);
        existing_ = count_;
        // Without a menu the limit is 0: no record can be added, though updates are still taken.
        limit_ = result_.menu.empty() ? 0 : result_.menu[0].type_word();
        last_line_ = read_word(&result_.lines[0][2]);
    }

    // False when the set can take no more (the rest of the rows are not tried).
    bool add(const RecordValues& row)
    {
        std::vector<ImportError>& errors = out_.errors;
        const std::size_t errors_before = errors.size();
        const bool update = row.record.has_value();
        // Checked against the count before the import, not count_, so a row cannot name a record
        // that an earlier row of the same import added.
        if (update && (*row.record == 0 || *row.record > existing_)) {
            errors.push_back({row.row, 0,
                              "names record " + std::to_string(*row.record) +
                                  ", the database has records 1 to " + std::to_string(existing_)});
            return true;
        }
        // As the record screen adds: up to the record limit, the highest number a record may have.
        if (!update && (count_ >= last_number || count_ >= limit_)) {
            errors.push_back({row.row, 0,
                              "the database holds no more records (its limit is " +
                                  std::to_string(limit_) + ")"});
            return false;
        }
        const std::uint16_t number = update ? *row.record : static_cast<std::uint16_t>(count_ + 1);
        // The work is done on a copy, so a row that turns out bad leaves the stored record as it
        // was.
        StoredRecord record = update ? result_.data[number] : StoredRecord{};
        const std::vector<std::uint16_t> chain =
            update ? chain_numbers(result_, record.link_word()) : std::vector<std::uint16_t>{};
        std::vector<std::string> lines =
            update ? chain_texts(result_, record.link_word()) : std::vector<std::string>{};
        // Pads the chain's texts to ten so that lines[n] and row.lines[n] mean the same extra
        // line; the blank ones are dropped again before writing.
        lines.resize(extra_lines);
        bool changed = !update;

        std::string value;
        // stored_text and link_allowed note their own errors; the order of the && keeps a value
        // that failed to convert from being tested as a link or stored.
        for (int field = 1; field <= 9; ++field) {
            const auto& given = row.fields[static_cast<std::size_t>(field)];
            if (given &&
                stored_text(*given, field_capacity[static_cast<std::size_t>(field)], value) &&
                link_allowed(*given, value, record.field(field)) && record.field(field) != value) {
                record.set_field(field, value);
                changed = true;
            }
        }
        for (std::size_t n = 0; n < lines.size(); ++n) {
            if (row.lines[n] && stored_text(*row.lines[n], line_capacity, value) &&
                link_allowed(*row.lines[n], value, lines[n]) && lines[n] != value) {
                lines[n] = value;
                changed = true;
            }
        }
        // Any nonzero type word counts as marked, so a record marked with another value keeps it;
        // 10000 is written only when the mark is newly set.
        if (row.marked && (record.type_word() != 0) != *row.marked) {
            record.set_type_word(*row.marked ? marked_type : 0);
            changed = true;
        }
        const DayCode added = row.added.value_or(update ? record.added_word() : today_);
        DayCode modified = row.modified.value_or(update ? record.modified_word() : today_);
        // A Modified date in the file that merely repeats the record's counts as not given: with a
        // stored day of 100 and today 200, a changed value gives 200 whether the file says 100 or
        // nothing, while a given 150 stays 150.
        if (update && changed && (!row.modified || *row.modified == record.modified_word())) {
            modified = today_;
        }
        record.set_added_word(added);
        record.set_modified_word(std::max(added, modified));
        if (errors.size() != errors_before) {
            return true;
        }

        std::erase_if(lines, [](const std::string& line) { return line.empty(); });
        // Has to come before the record is stored, because it sets the record's link word.
        if (!write_lines(record, number, chain, lines)) {
            errors.push_back({row.row, 0, "the line file holds no more lines"});
            return false;
        }
        if (!update) {
            ++count_;
            ++out_.tally.added;
        } else if (changed) {
            ++out_.tally.changed;
        } else {
            ++out_.tally.unchanged;
        }
        // The data may hold more entries than the count says; a new record then takes over such an
        // entry instead of growing the vector.
        if (number < result_.data.size()) {
            // A record beyond the count was never in use.
            if (number < data_size_) {
                old_records_.emplace_back(number, result_.data[number]);
            }
            result_.data[number] = record;
        } else {
            // Here number equals data.size(), since count_ is at most the last index, so the
            // record lands at the index that is its number.
            result_.data.push_back(record);
        }
        return true;
    }

    // The count and the last LineRecord number reach the image only here, so undo has no old
    // header words to restore. The cast loses nothing, as write_lines stops last_line_ at 65535.
    void finish()
    {
        result_.data[0].set_link_word(count_);
        write_word(&result_.lines[0][2], static_cast<std::uint16_t>(last_line_));
    }

    // Puts the set back as it was before the first row: the records and LineRecords written
    // over get their old bytes again (the latest first), those added are dropped.
    void undo()
    {
        // A record named by two rows was saved twice; going backwards, the copy taken first is put
        // back last and wins.
        for (auto it = old_lines_.rbegin(); it != old_lines_.rend(); ++it) {
            result_.lines[it->first] = it->second;
        }
        for (auto it = old_records_.rbegin(); it != old_records_.rend(); ++it) {
            result_.data[it->first] = it->second;
        }
        result_.data.resize(data_size_);
        result_.lines.resize(lines_size_);
    }

private:
    // The set's text for a value: converted, and checked against its capacity and for a
    // program link. False (with the error noted) when it cannot be stored.
    bool stored_text(const Given& given, std::size_t capacity, std::string& out)
    {
        std::vector<ImportError>& errors = out_.errors;
        const auto converted = import_text::to_cp437(given.text, !options_.strict);
        // For a piece taken from a longer line: character 5 of a piece with offset 20 is reported
        // as character 25.
        const auto place = [&](int character) {
            return std::to_string(character + given.character_offset);
        };
        if (!converted.valid) {
            errors.push_back({given.row, given.column, "is not UTF-8"});
            return false;
        }
        if (converted.control != 0) {
            // A field and an extra line are one line of the screen each.
            errors.push_back({given.row, given.column,
                              "holds a line break or another control character (character " +
                                  place(converted.control) + ")"});
            return false;
        }
        if (converted.lacking != 0) {
            errors.push_back({given.row, given.column,
                              "character " + place(converted.lacking) +
                                  " is one that code page 437 lacks (--strict refuses it; "
                                  "without --strict it is transliterated)"});
            return false;
        }
        out = converted.cp437;
        if (converted.transliterated) {
            note(Change::Kind::mapped, given, out);
        }
        // The length counts after conversion, one byte a character: "5 €" becomes "5 EUR" and
        // needs 5 bytes, not 3.
        if (out.size() > capacity) {
            if (!options_.cut) {
                errors.push_back({given.row, given.column,
                                  "is longer than " + std::to_string(capacity) +
                                      " characters (--cut cuts such values to their field)"});
                return false;
            }
            out.resize(capacity);
            note(Change::Kind::cut, given, out);
        }
        return true;
    }

    // A value the record screen would offer as a program link comes in only when allowed
    // (and is listed); one that the record holds already is the user's own.
    bool link_allowed(const Given& given, const std::string& value, std::string_view held)
    {
        // The test is on the converted text, so a character that transliterates to "@" counts as
        // well.
        if (!program_link(value) || value == held) {
            return true;
        }
        if (!options_.allow_links) {
            out_.errors.push_back({given.row, given.column,
                                   "\"" + import_text::printable(given.text) +
                                       "\" would be offered as a program link (--allow-links "
                                       "lets such values in)"});
            return false;
        }
        note(Change::Kind::link, given, value);
        return true;
    }

    void note(Change::Kind kind, const Given& given, const std::string& stored)
    {
        out_.changes.push_back({kind, given.row, given.column, given.where, given.text,
                                import_text::from_cp437(stored)});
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
        // With chain 4, 7, three lines and last_line_ 20, numbers becomes 4, 7, 21: the link word
        // is 4 and the next numbers are 7, 21 and 0. With one line only 4 is reused, its next
        // becomes 0, and LineRecord 7 stays where it is, unlinked.
        std::vector<std::uint16_t> numbers(
            chain.begin(),
            chain.begin() + static_cast<std::ptrdiff_t>(std::min(chain.size(), lines.size())));
        while (numbers.size() < lines.size()) {
            if (last_line_ >= last_number) {
                return false;
            }
            numbers.push_back(static_cast<std::uint16_t>(++last_line_));
        }
        record.set_link_word(numbers.front());
        for (std::size_t k = 0; k < lines.size(); ++k) {
            LineRecord line;
            line.owner = number;
            line.next = k + 1 < numbers.size() ? numbers[k + 1] : 0;
            line.text = lines[k];
            // The last number in the header can lie beyond the end of the line file, so this may
            // add several blank entries at once; max keeps the vector from shrinking when an old
            // LineRecord is reused.
            result_.lines.resize(std::max<std::size_t>(result_.lines.size(), numbers[k] + 1u));
            // A new number can also fall on an entry of the old file, if that is longer than its
            // header says, so the size decides and not whether the number is new.
            if (numbers[k] < lines_size_) {
                old_lines_.emplace_back(numbers[k], result_.lines[numbers[k]]);
            }
            result_.lines[numbers[k]] = encode_line_record(line);
        }
        return true;
    }

    DatabaseImage& result_;
    DayCode today_;
    const ImportOptions& options_;
    ImportResult& out_;
    std::uint16_t count_ = 0;
    std::uint16_t existing_ = 0;
    std::uint16_t limit_ = 0;
    // Wider than the 16-bit word it is stored in, so that the increment cannot wrap before the
    // comparison with 65535.
    std::uint32_t last_line_ = 0;
    // What undo needs: the sizes before the first row, and the old bytes of each record and
    // LineRecord written over, in the order they were written.
    std::size_t data_size_ = 0;
    std::size_t lines_size_ = 0;
    std::vector<std::pair<std::uint16_t, StoredRecord>> old_records_;
    std::vector<std::pair<std::uint16_t, database_text::LineBytes>> old_lines_;
};

}  // namespace

std::vector<std::uint16_t> chain_numbers(const DatabaseImage& image, std::uint16_t link)
{
    std::vector<std::uint16_t> numbers;
    // Broken links end the walk instead of failing: a number past the file, or one met before, so
    // a chain 3, 5, 3 gives 3, 5.
    while (link != 0 && link < image.lines.size() && numbers.size() < extra_lines &&
           std::find(numbers.begin(), numbers.end(), link) == numbers.end()) {
        numbers.push_back(link);
        link = decode_line_record(image.lines[link]).next;
    }
    return numbers;
}

std::vector<Column> field_columns(const DatabaseImage& image)
{
    std::vector<Column> columns;
    for (std::size_t position = 1; position <= 9; ++position) {
        if (position >= image.menu.size()) {
            break;
        }
        // The low byte of an entry's type word names the stored field shown at that position,
        // while the label belongs to the field: if position 2 holds 5, its column is field 5 with
        // the label of menu entry 5.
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
    const std::string label = image.menu.size() > 10 ? trimmed_label(image.menu[10].field(6)) : "";
    return label.empty() ? "Line" : label;
}

std::uint16_t record_count(const DatabaseImage& image)
{
    // The count in entry 0 is limited to the records really present: a count of 50 with 31 entries
    // gives 30, entry 0 being the header.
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

void apply(DatabaseImage& image, const std::vector<RecordValues>& rows, DayCode today,
           const ImportOptions& options, ImportResult& result)
{
    std::size_t next = 0;
    apply_each(
        image, [&]() { return next < rows.size() ? &rows[next++] : nullptr; }, rows.size(), today,
        options, result);
}

void apply_each(DatabaseImage& image, const std::function<const RecordValues*()>& next_row,
                std::size_t rows_expected, DayCode today, const ImportOptions& options,
                ImportResult& result)
{
    // Errors already in result do not count: only those added from here on lead to undo.
    const std::size_t errors_before = result.errors.size();
    // New records go after the last: room for them all at once, not grown record by record.
    image.data.reserve(std::min<std::size_t>(image.data.size() + rows_expected, 1u + last_number));
    Writer writer(image, today, options, result);
    while (const RecordValues* row = next_row()) {
        // add returns false only after noting an error, so leaving the loop early ends in undo.
        if (!writer.add(*row)) {
            break;
        }
    }
    for (const Change& change : result.changes) {
        result.tally.mapped +=
            change.kind == Change::Kind::mapped || change.kind == Change::Kind::squeezed;
        result.tally.cut += change.kind == Change::Kind::cut;
    }
    if (result.errors.size() == errors_before) {
        writer.finish();
    } else {
        writer.undo();
    }
}

std::string summary_line(const Change& change)
{
    // Indexed by Change::Kind, so the order must follow the enum, and a new kind needs its verb
    // here.
    static const char* const verbs[] = {"mapped", "squeezed", "cut", "let in as a program link",
                                        "kept in the extra lines"};
    std::string where = change.column > 0 ? "row " + std::to_string(change.row) + ", column " +
                                                std::to_string(change.column)
                                          : "line " + std::to_string(change.row);
    if (!change.where.empty()) {
        where += " (" + import_text::printable(change.where) + ")";
    }
    const auto quoted = [](const std::string& text) {
        return "\"" + import_text::printable(text) + "\"";
    };
    return where + ": " + verbs[static_cast<int>(change.kind)] + " " + quoted(change.before) +
           (change.kind == Change::Kind::link || change.kind == Change::Kind::moved
                ? ""
                : " to " + quoted(change.after));
}

std::string summary_total(const Tally& tally)
{
    return "added " + std::to_string(tally.added) + ", changed " + std::to_string(tally.changed) +
           ", unchanged " + std::to_string(tally.unchanged) + ", mapped " +
           std::to_string(tally.mapped) + ", cut " + std::to_string(tally.cut);
}

bool empty_record(const DatabaseImage& image, std::uint16_t number)
{
    const StoredRecord& record = image.data[number];
    const auto blank = [](std::string_view text) {
        // The length 2 is given because a literal taken as a C string would end before the NUL,
        // and NUL bytes count as blank here.
        return text.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos;
    };
    for (int field = 1; field <= 9; ++field) {
        if (!blank(record.field(field))) {
            return false;
        }
    }
    for (const std::uint16_t line : chain_numbers(image, record.link_word())) {
        if (!blank(decode_line_record(image.lines[line]).text.view())) {
            return false;
        }
    }
    return true;
}

// Leading blanks are skipped: "  @x" is a link, "a@x" and a blank text are not.
bool program_link(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first != std::string_view::npos && text[first] == '@';
}

}  // namespace torvela::record_transfer
