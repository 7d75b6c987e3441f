// CSV export and import of data records.
#include "csv_transfer.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <set>

#include "import_text.h"

namespace torvela::csv_transfer {

namespace {

using database_text::DatabaseImage;
using database_text::LineBytes;

using namespace record_transfer;

// Converts between a database image and CSV text, with one set of column names serving both
// directions. On export, header and export_csv build rows in the same column order and append_row
// quotes them. On import, parse_csv splits the text, match_header turns the first row into a list
// of ImportColumn, and row_values uses that list by position to fill one RecordValues per row.
// Errors gather in a single list, and the image is handed on for writing by record_transfer::apply
// only when that list is empty.
constexpr const char* record_header = "Record";
const char* const flag_headers[] = {"Marked", "Added", "Modified"};

// The order here must match the order in which export_csv pushes its values: record number,
// fields, extra lines, mark, added, modified. The names must also match those of known_columns, or
// an exported file could not be imported again.
std::vector<std::string> header(const DatabaseImage& image)
{
    std::vector<std::string> row = {record_header};
    for (const Column& column : field_columns(image)) {
        row.push_back(column.label);
    }
    const std::string lines = line_label(image);
    for (int n = 1; n <= extra_lines; ++n) {
        row.push_back(lines + " " + std::to_string(n));
    }
    row.insert(row.end(), std::begin(flag_headers), std::end(flag_headers));
    return row;
}

// Quotes a value only if it holds a comma, a quote or a line end, doubling the quotes inside: 5"
// disk becomes "5"" disk". parse_csv undoes exactly this.
std::string csv_field(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

void append_row(std::string& out, const std::vector<std::string>& fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out.push_back(',');
        }
        out += csv_field(fields[i]);
    }
    out += "\r\n";
}

// Day code 0 stands for no date and gives an empty cell, which row_values in turn reads as no date
// given.
std::string date_or_blank(DayCode code)
{
    return code == 0 ? std::string() : database_text::date_text(code);
}

// Reads a CSV text row by row, as RFC 4180 writes it and as spreadsheets bend it: a value in
// quotes may hold commas, line ends and doubled quotes, and what follows its closing quote up
// to the next comma belongs to it too; a quote inside a value not begun with one is a quote.
// A value is a view into the text where it stands there whole, or into the cursor's own
// storage where its quotes had to be undone; a row lasts until the next call.
class CsvCursor {
public:
    explicit CsvCursor(std::string_view text) : text_(text) {}

    // The next row, false after the last.
    bool next(std::vector<std::string_view>& row)
    {
        if (at_ >= text_.size()) {
            return false;
        }
        row.clear();
        used_ = 0;
        for (;;) {
            if (at_ >= text_.size()) {
                row.emplace_back();  // after a comma at the very end
                return true;
            }
            row.push_back(value());
            if (at_ >= text_.size()) {
                return true;
            }
            const char ended_by = text_[at_++];
            if (ended_by == ',') {
                continue;
            }
            if (ended_by == '\r' && at_ < text_.size() && text_[at_] == '\n') {
                ++at_;
            }
            return true;
        }
    }

    // False when the text ends inside a quoted value.
    [[nodiscard]] bool well_formed() const { return well_formed_; }

private:
    static bool ends_value(char c) { return stops()[static_cast<std::uint8_t>(c)]; }

    static const std::array<bool, 256>& stops()
    {
        static const std::array<bool, 256> table = [] {
            std::array<bool, 256> made{};
            made[','] = made['\r'] = made['\n'] = true;
            return made;
        }();
        return table;
    }

    // One value, from the cursor to the comma or line end after it (left unread).
    std::string_view value()
    {
        const std::size_t start = at_;
        if (text_[start] != '"') {
            const std::array<bool, 256>& stop = stops();
            const std::size_t size = text_.size();
            const char* const bytes = text_.data();
            std::size_t at = start;
            while (at < size && !stop[static_cast<std::uint8_t>(bytes[at])]) {
                ++at;
            }
            at_ = at;
            return text_.substr(start, at - start);
        }
        // The usual quoted value: no doubled quote inside, nothing after the closing one.
        const std::size_t close = text_.find('"', start + 1);
        if (close != std::string_view::npos &&
            (close + 1 == text_.size() || ends_value(text_[close + 1]))) {
            at_ = close + 1;
            return text_.substr(start + 1, close - start - 1);
        }
        return unquoted_value();
    }

    // A quoted value read character by character into storage of the cursor's own.
    std::string_view unquoted_value()
    {
        if (used_ == storage_.size()) {
            storage_.emplace_back();
        }
        std::string& out = storage_[used_++];
        out.clear();
        bool quoted = true;
        ++at_;  // the opening quote
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (quoted) {
                if (c == '"' && at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
                    out.push_back('"');
                    ++at_;
                } else if (c == '"') {
                    quoted = false;
                } else {
                    out.push_back(c);
                }
            } else if (ends_value(c)) {
                break;
            } else {
                out.push_back(c);
            }
            ++at_;
        }
        if (quoted) {
            well_formed_ = false;
        }
        return out;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    bool well_formed_ = true;
    // The values of the current row whose quotes were undone; kept between rows for their
    // capacity. A deque, so that a view of one stays valid while the next is added.
    std::deque<std::string> storage_;
    std::size_t used_ = 0;
};

// What a column of an imported CSV holds.
struct ImportColumn {
    enum class Kind { record, field, line, marked, added, modified, skipped } kind = Kind::field;
    int index = 0;     // the stored field 1..9, or the line slot 0..9
    std::string name;  // as the file's header names it
};

// Drops spaces at both ends and lowers ASCII letters, so " Added " becomes "added". Tabs and bytes
// outside A to Z stay as they are. Text of spaces alone gives an empty string, which the callers
// use as their test for a blank cell.
std::string folded(std::string_view text)
{
    std::size_t first = text.find_first_not_of(' ');
    std::size_t last = text.find_last_not_of(' ');
    std::string out(first == std::string_view::npos ? std::string_view()
                                                    : text.substr(first, last - first + 1));
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// The columns a CSV may have, by their names as the export writes them.
std::vector<std::pair<std::string, ImportColumn>> known_columns(const DatabaseImage& image)
{
    using Kind = ImportColumn::Kind;
    std::vector<std::pair<std::string, ImportColumn>> known = {
        {record_header, {Kind::record, 0, {}}}};
    for (const Column& column : field_columns(image)) {
        known.push_back({column.label, {Kind::field, column.stored_field, {}}});
    }
    const std::string lines = line_label(image);
    for (int n = 1; n <= extra_lines; ++n) {
        known.push_back({lines + " " + std::to_string(n), {Kind::line, n - 1, {}}});
    }
    known.push_back({flag_headers[0], {Kind::marked, 0, {}}});
    known.push_back({flag_headers[1], {Kind::added, 0, {}}});
    known.push_back({flag_headers[2], {Kind::modified, 0, {}}});
    return known;
}

// "a=b,c=d" or "a,c": the entries parted by commas, a comma or an equals sign inside a name
// written as "\," or "\=".
std::vector<std::string> option_entries(std::string_view text)
{
    std::vector<std::string> entries(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            entries.back() += text.substr(i, 2);
            ++i;
        } else if (text[i] == ',') {
            entries.emplace_back();
        } else {
            entries.back().push_back(text[i]);
        }
    }
    std::erase_if(entries, [](const std::string& e) { return folded(e).empty(); });
    return entries;
}

// An entry split at its last "=" not escaped, the escapes undone.
std::pair<std::string, std::string> split_entry(std::string_view entry)
{
    std::size_t equals = std::string_view::npos;
    for (std::size_t i = 0; i < entry.size(); ++i) {
        if (entry[i] == '\\') {
            ++i;
        } else if (entry[i] == '=') {
            equals = i;
        }
    }
    const auto plain = [](std::string_view text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                ++i;
            }
            out.push_back(text[i]);
        }
        return folded(out);
    };
    if (equals == std::string_view::npos) {
        return {plain(entry), {}};
    }
    return {plain(entry.substr(0, equals)), plain(entry.substr(equals + 1))};
}

std::string quoted_name(std::string_view name)
{
    return "\"" + import_text::printable(name) + "\"";
}

std::vector<ImportColumn> match_header(const DatabaseImage& image,
                                       const std::vector<std::string>& names,
                                       const Options& options, std::vector<ImportError>& errors)
{
    const auto known = known_columns(image);
    std::string expected;
    for (const auto& entry : known) {
        expected += (expected.empty() ? "" : ", ") + entry.first;
    }
    std::set<std::string> in_file;
    for (const std::string& name : names) {
        in_file.insert(folded(name));
    }
    std::map<std::string, std::string> renamed;  // folded file name -> folded set name
    for (const std::string& entry : option_entries(options.map)) {
        const auto [from, to] = split_entry(entry);
        if (to.empty() || from.empty()) {
            errors.push_back({0, 0, "--map: " + quoted_name(entry) + " is not Column=Label"});
        } else if (!in_file.contains(from)) {
            errors.push_back({0, 0, "--map: the header has no column " + quoted_name(from)});
        } else if (!renamed.emplace(from, to).second) {
            errors.push_back({0, 0, "--map: " + quoted_name(from) + " is mapped twice"});
        }
    }
    std::set<std::string> skipped;
    for (const std::string& entry : option_entries(options.skip)) {
        const std::string name = split_entry(entry).first;
        if (!in_file.contains(name)) {
            errors.push_back({0, 0, "--skip: the header has no column " + quoted_name(name)});
        }
        skipped.insert(name);
    }
    std::vector<ImportColumn> columns;
    std::set<std::string> seen;
    for (std::size_t c = 0; c < names.size(); ++c) {
        const int column = static_cast<int>(c) + 1;
        std::string name = folded(names[c]);
        if (skipped.contains(name)) {
            columns.push_back({ImportColumn::Kind::skipped, 0, names[c]});
            continue;
        }
        if (const auto to = renamed.find(name); to != renamed.end()) {
            name = to->second;
        }
        const auto found = std::find_if(known.begin(), known.end(), [&](const auto& entry) {
            return folded(entry.first) == name;
        });
        if (found == known.end()) {
            // A spreadsheet set to another language may part the values with semicolons.
            const bool semicolons = names.size() == 1 && names[c].find(';') != std::string::npos;
            const std::string shown = import_text::printable(names[c]);
            errors.push_back(
                {1, column,
                 quoted_name(renamed.contains(folded(names[c])) ? name : names[c]) +
                     " is not a column of this database (its columns: " + expected + ")" +
                     (semicolons ? "; the values of a row are parted by commas"
                                 : "; --map '" + shown + "=Label' stores it in a column, --skip '" +
                                       shown + "' leaves it out")});
        } else if (!seen.insert(name).second) {
            errors.push_back({1, column, quoted_name(names[c]) + " is named twice"});
        } else {
            columns.push_back(found->second);
            columns.back().name = found->first;
        }
    }
    return columns;
}

bool blank_row(const std::vector<std::string_view>& row)
{
    return std::all_of(row.begin(), row.end(), [](std::string_view v) { return v.empty(); });
}

// Reads one row's values; the conversions to the set's texts come when the records are written.
// Without texts wanted (a pass that looks for errors only) the fields and lines are left out.
RecordValues row_values(const std::vector<ImportColumn>& columns,
                        const std::vector<std::string_view>& row, int row_number, Rows mode,
                        std::vector<ImportError>& errors, bool texts_wanted = true)
{
    using Kind = ImportColumn::Kind;
    RecordValues values;
    values.row = row_number;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const std::string_view text = row[c];
        const int column = static_cast<int>(c) + 1;
        const ImportColumn& to = columns[c];
        switch (to.kind) {
        case Kind::record: {
            if (mode != Rows::update || folded(text).empty()) {
                break;  // without --update every row is a new record
            }
            const std::string number = folded(text);
            if (number.size() > 5 || number.find_first_not_of("0123456789") != std::string::npos ||
                std::stoul(number) > 65535) {
                errors.push_back({row_number, column, "is not a record number"});
            } else {
                values.record = static_cast<std::uint16_t>(std::stoul(number));
            }
            break;
        }
        case Kind::skipped: break;
        case Kind::field:
            if (texts_wanted) {
                values.fields[static_cast<std::size_t>(to.index)] =
                    Given{std::string(text), row_number, column, to.name};
            }
            break;
        case Kind::line:
            if (texts_wanted) {
                values.lines[static_cast<std::size_t>(to.index)] =
                    Given{std::string(text), row_number, column, to.name};
            }
            break;
        case Kind::marked: {
            // As the export writes it, and as a spreadsheet's check column may hold it.
            static const std::set<std::string> unmarked = {"", "no", "n", "0", "false"};
            static const std::set<std::string> marked = {"yes", "y", "1", "true", "x"};
            const std::string answer = folded(text);
            if (unmarked.contains(answer) || marked.contains(answer)) {
                values.marked = marked.contains(answer);
            } else {
                errors.push_back({row_number, column, "is not yes or no"});
            }
            break;
        }
        case Kind::added:
        case Kind::modified: {
            if (folded(text).empty()) {
                break;
            }
            const auto code = database_text::parse_date(folded(text));
            if (!code) {
                errors.push_back({row_number, column, "is not a date (YYYY-MM-DD)"});
            } else {
                (to.kind == Kind::added ? values.added : values.modified) = *code;
            }
            break;
        }
        }
    }
    return values;
}

}  // namespace

namespace {

// The UTF-8 form of each code page 437 byte, as from_cp437 writes it.
struct Glyphs {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<std::uint8_t, 256> sizes{};
};

const Glyphs& glyphs()
{
    static const Glyphs table = [] {
        Glyphs made;
        for (int byte = 0; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            const std::string text = import_text::from_cp437(std::string_view(&c, 1));
            std::copy(text.begin(), text.end(), made.bytes[static_cast<std::size_t>(byte)].begin());
            made.sizes[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(text.size());
        }
        return made;
    }();
    return table;
}

// A set's text as a CSV value, put in quotes when it holds a comma or a quote (its line ends,
// as every control byte, are written as their pictures, so none reaches the file).
void append_value(std::string& out, std::string_view cp437, const Glyphs& table)
{
    const bool quoted = cp437.find_first_of(",\"") != std::string_view::npos;
    if (quoted) {
        out.push_back('"');
    }
    for (const char c : cp437) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (c == '"') {
            out += "\"\"";
        } else if (table.sizes[byte] == 1) {
            out.push_back(table.bytes[byte][0]);
        } else {
            out.append(table.bytes[byte].data(), table.sizes[byte]);
        }
    }
    if (quoted) {
        out.push_back('"');
    }
}

}  // namespace

std::string export_csv(const DatabaseImage& image, bool all)
{
    std::string out;
    append_row(out, header(image));
    const std::vector<Column> columns = field_columns(image);
    const Glyphs& table = glyphs();
    // Counted wider than a record number: a set may hold record 65,535.
    const std::uint32_t count = record_count(image);
    out.reserve(out.size() + count * std::size_t{160});
    for (std::uint32_t n = 1; n <= count; ++n) {
        const auto number = static_cast<std::uint16_t>(n);
        if (!all && empty_record(image, number)) {
            continue;
        }
        const StoredRecord& record = image.data[number];
        out += std::to_string(n);
        for (const Column& column : columns) {
            out.push_back(',');
            append_value(out, record.field(column.stored_field), table);
        }
        std::size_t lines = 0;
        for (const std::uint16_t line : chain_numbers(image, record.link_word())) {
            out.push_back(',');
            append_value(out, decode_line_record(image.lines[line]).text.view(), table);
            ++lines;
        }
        out.append(static_cast<std::size_t>(extra_lines) - lines, ',');
        out += record.type_word() != 0 ? ",yes," : ",,";
        out += date_or_blank(record.added_word());
        out.push_back(',');
        out += date_or_blank(record.modified_word());
        out += "\r\n";
    }
    return out;
}

std::vector<std::vector<std::string>> parse_csv(std::string_view text, bool& well_formed)
{
    std::vector<std::vector<std::string>> rows;
    CsvCursor cursor(text);
    std::vector<std::string_view> row;
    while (cursor.next(row)) {
        rows.emplace_back(row.begin(), row.end());
    }
    well_formed = cursor.well_formed();
    return rows;
}

ImportResult import_csv(DatabaseImage& image, std::string_view csv, DayCode today,
                        const Options& options)
{
    ImportResult result;
    std::vector<ImportError>& errors = result.errors;
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";  // as spreadsheets write it
    if (csv.starts_with(byte_order_mark)) {
        csv.remove_prefix(byte_order_mark.size());
    }
    if (const auto line = import_text::line_not_utf8(csv)) {
        errors.push_back({0, 0,
                          "the file is not UTF-8 (line " + std::to_string(*line) +
                              " has a byte that UTF-8 does not allow, as a Windows code page "
                              "writes it): save it as UTF-8 and import it again"});
        return result;
    }
    // The file is read three times without being held in pieces: to see that every quoted
    // value is closed, to find every error, and (when there is none) to write the records.
    std::vector<std::string_view> row;
    std::size_t row_count = 0;
    {
        CsvCursor scan(csv);
        while (scan.next(row)) {
            ++row_count;
        }
        if (!scan.well_formed()) {
            errors.push_back({static_cast<int>(row_count), 0, "a quoted value is not closed"});
            return result;
        }
    }
    if (row_count == 0) {
        errors.push_back({1, 0, "the header row is missing"});
        return result;
    }
    CsvCursor check(csv);
    (void)check.next(row);
    const std::vector<std::string> names(row.begin(), row.end());
    const std::vector<ImportColumn> columns = match_header(image, names, options, errors);
    if (!errors.empty()) {
        return result;
    }
    const auto record_column =
        std::find_if(columns.begin(), columns.end(),
                     [](const ImportColumn& c) { return c.kind == ImportColumn::Kind::record; });
    std::map<std::uint16_t, int> updated;  // record number -> the row that changes it
    std::vector<int> numbered;             // rows with a Record, when that is not wanted
    std::size_t records = 0;
    for (int row_number = 2; check.next(row); ++row_number) {
        if (blank_row(row)) {
            continue;
        }
        if (row.size() != columns.size()) {
            errors.push_back({row_number, 0,
                              "has " + std::to_string(row.size()) + " values, the header " +
                                  std::to_string(columns.size())});
            continue;
        }
        if (options.rows == Rows::plain && record_column != columns.end() &&
            !folded(row[static_cast<std::size_t>(record_column - columns.begin())]).empty()) {
            numbered.push_back(row_number);
        }
        const RecordValues values =
            row_values(columns, row, row_number, options.rows, errors, false);
        ++records;
        // Two rows for one record: which values to keep is not for the tool to guess.
        if (const auto number = values.record) {
            const auto [first, inserted] = updated.emplace(*number, row_number);
            if (!inserted) {
                errors.push_back({row_number, 0,
                                  "names record " + std::to_string(*number) + ", as row " +
                                      std::to_string(first->second) + " does"});
            }
        }
    }
    // A file that numbers its rows came out of a set: added again, every record would be there
    // twice.
    if (!numbered.empty()) {
        const int column = static_cast<int>(record_column - columns.begin()) + 1;
        errors.insert(
            errors.begin(),
            ImportError{numbered.front(), column,
                        "the Record column numbers " + std::to_string(numbered.size()) +
                            (numbered.size() == 1 ? " row" : " rows") +
                            ": --update changes the records they name, --append adds every row "
                            "as a new record"});
    }
    if (!errors.empty()) {
        return result;
    }
    // Every row is sound: each is read once more and written.
    CsvCursor write(csv);
    (void)write.next(row);
    int row_number = 1;
    RecordValues values;
    const auto next_row = [&]() -> const RecordValues* {
        while (write.next(row)) {
            ++row_number;
            if (!blank_row(row)) {
                std::vector<ImportError> none;
                values = row_values(columns, row, row_number, options.rows, none);
                return &values;
            }
        }
        return nullptr;
    };
    record_transfer::apply_each(image, next_row, records, today, options.import, result);
    return result;
}

}  // namespace torvela::csv_transfer
