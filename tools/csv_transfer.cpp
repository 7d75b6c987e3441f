// CSV export and import of data records.
#include "csv_transfer.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/cp437.h"
#include "platform/dos_names.h"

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

// What a column of an imported CSV holds.
struct ImportColumn {
    enum class Kind { record, field, line, marked, added, modified } kind = Kind::field;
    int index = 0;  // the stored field 1..9, or the line slot 0..9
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
    std::vector<std::pair<std::string, ImportColumn>> known = {{record_header, {Kind::record}}};
    for (const Column& column : field_columns(image)) {
        // The stored field number goes with the label because the label's place among the columns
        // need not be the field's number.
        known.push_back({column.label, {Kind::field, column.stored_field}});
    }
    const std::string lines = line_label(image);
    for (int n = 1; n <= extra_lines; ++n) {
        // Names count from 1 and slots from 0, so the name ending in 1 fills slot 0.
        known.push_back({lines + " " + std::to_string(n), {Kind::line, n - 1}});
    }
    known.push_back({flag_headers[0], {Kind::marked}});
    known.push_back({flag_headers[1], {Kind::added}});
    known.push_back({flag_headers[2], {Kind::modified}});
    return known;
}

// Returns one entry per header cell, in the order of the file, but only when no error was added. A
// rejected cell adds no entry, which would shift the later ones, so the result must not be used if
// errors has grown.
std::vector<ImportColumn> match_header(const DatabaseImage& image,
                                       const std::vector<std::string>& names,
                                       std::vector<ImportError>& errors)
{
    const auto known = known_columns(image);
    std::vector<ImportColumn> columns;
    std::set<std::string> seen;
    for (std::size_t c = 0; c < names.size(); ++c) {
        const std::string name = folded(names[c]);
        const int column = static_cast<int>(c) + 1;
        const auto found = std::find_if(known.begin(), known.end(), [&](const auto& entry) {
            return folded(entry.first) == name;
        });
        if (found == known.end()) {
            std::string expected;
            for (const auto& entry : known) {
                expected += (expected.empty() ? "" : ", ") + entry.first;
            }
            // A spreadsheet set to another language may part the values with semicolons.
            const bool semicolons = names.size() == 1 && names[c].find(';') != std::string::npos;
            errors.push_back(
                {1, column,
                 "\"" + names[c] + "\" is not a column of this database (its columns: " + expected +
                     ")" + (semicolons ? "; the values of a row are parted by commas" : "")});
        } else if (!seen.insert(name).second) {
            errors.push_back({1, column, "\"" + names[c] + "\" is named twice"});
        } else {
            columns.push_back(found->second);
        }
    }
    return columns;
}

// An empty line in the file parses as a row with one empty value, and a line of commas as several.
// Both count as blank, while a cell with a space in it does not.
bool blank_row(const std::vector<std::string>& row)
{
    return std::all_of(row.begin(), row.end(), [](const std::string& v) { return v.empty(); });
}

// Reads one row's values; the conversions to the set's texts come when the records are written.
RecordValues row_values(const std::vector<ImportColumn>& columns,
                        const std::vector<std::string>& row, int row_number, Rows mode,
                        std::vector<ImportError>& errors)
{
    using Kind = ImportColumn::Kind;
    RecordValues values;
    values.row = row_number;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // The row must have at least as many values as there are columns; import_csv compares the
        // two sizes before it calls this.
        const std::string& text = row[c];
        const int column = static_cast<int>(c) + 1;
        const ImportColumn& to = columns[c];
        switch (to.kind) {
        case Kind::record: {
            if (mode != Rows::update || folded(text).empty()) {
                // This break leaves the switch, not the loop, so the remaining columns are still
                // read.
                break;  // without --update every row is a new record
            }
            const std::string number = folded(text);
            // The order of the tests matters: at most five characters, all digits, and only then
            // stoul, which therefore cannot throw. "70000" passes the first two and fails the
            // limit of 65535; "00042" is read as 42.
            if (number.size() > 5 || number.find_first_not_of("0123456789") != std::string::npos ||
                std::stoul(number) > 65535) {
                errors.push_back({row_number, column, "is not a record number"});
            } else {
                values.record = static_cast<std::uint16_t>(std::stoul(number));
            }
            break;
        }
        case Kind::field:
            // The text is kept with its row and column, so that an error found later, when it is
            // converted, can still name the cell.
            values.fields[static_cast<std::size_t>(to.index)] = Given{text, row_number, column};
            break;
        case Kind::line:
            values.lines[static_cast<std::size_t>(to.index)] = Given{text, row_number, column};
            break;
        case Kind::marked: {
            // As the export writes it, and as a spreadsheet's check column may hold it.
            static const std::set<std::string> unmarked = {"", "no", "n", "0", "false"};
            static const std::set<std::string> marked = {"yes", "y", "1", "true", "x"};
            const std::string answer = folded(text);
            if (unmarked.contains(answer) || marked.contains(answer)) {
                // An empty cell is an answer here and sets unmarked, unlike an empty date cell,
                // which sets nothing.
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

std::string export_csv(const DatabaseImage& image)
{
    std::string out;
    append_row(out, header(image));
    const std::vector<Column> columns = field_columns(image);
    // Data records count from 1, as record 0 is the header record of the data file.
    for (std::uint16_t n = 1; n <= record_count(image); ++n) {
        const StoredRecord& record = image.data[n];
        std::vector<std::string> row = {std::to_string(n)};
        for (const Column& column : columns) {
            row.push_back(platform::utf8_from_cp437(record.field(column.stored_field)));
        }
        std::vector<std::string> lines = chain_texts(image, record.link_word());
        // Each row needs the same number of line cells. A record with two lines gets blank cells
        // for the rest, so that the mark and the dates stay under their headers.
        lines.resize(extra_lines);
        for (const std::string& line : lines) {
            row.push_back(platform::utf8_from_cp437(line));
        }
        row.push_back(record.type_word() != 0 ? "yes" : "");
        row.push_back(date_or_blank(record.added_word()));
        row.push_back(date_or_blank(record.modified_word()));
        append_row(out, row);
    }
    return out;
}

// Walks the text once with two flags: quoted is true between an opening quote and its closing one,
// and field_started tells whether the current field has begun, even if it is still empty. The
// result may have rows of different lengths; comparing them with the header is left to import_csv.
std::vector<std::vector<std::string>> parse_csv(std::string_view text, bool& well_formed)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    bool field_started = false;
    well_formed = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote must be tested before a single one, or the first of the pair would
            // close the value. Skipping the second keeps it from being read again.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field.push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field.push_back(c);
            }
        } else if (c == '"' && !field_started) {
            quoted = true;
            field_started = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
            field_started = false;
        } else if (c == '\r' || c == '\n') {
            // CR LF is taken as one line end. Without the skip, the LF would add a row with one
            // empty value after each line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            field_started = false;
        } else {
            field.push_back(c);
            field_started = true;
        }
    }
    if (quoted) {
        well_formed = false;
    }
    // Keeps a last row that has no line end. "a," still has "a" in row and so gives "a" and an
    // empty value, while "a" followed by a line end leaves nothing over and adds no extra row.
    if (field_started || !row.empty()) {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

std::vector<ImportError> import_csv(DatabaseImage& image, std::string_view csv, DayCode today,
                                    Rows mode)
{
    std::vector<ImportError> errors;
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";  // as spreadsheets write it
    if (csv.starts_with(byte_order_mark)) {
        // The mark must go before parsing, or it would become part of the first column name, which
        // would then match no column.
        csv.remove_prefix(byte_order_mark.size());
    }
    bool well_formed = true;
    const auto rows = parse_csv(csv, well_formed);
    if (!well_formed) {
        // The unclosed value runs to the end of the text and its row is still added, so the number
        // of rows is the number of the row at fault. Column 0 means the error concerns the row as
        // a whole.
        errors.push_back({static_cast<int>(rows.size()), 0, "a quoted value is not closed"});
        return errors;
    }
    if (rows.empty()) {
        errors.push_back({1, 0, "the header row is missing"});
        return errors;
    }
    const std::vector<ImportColumn> columns = match_header(image, rows.front(), errors);
    if (!errors.empty()) {
        return errors;
    }
    std::vector<RecordValues> records;
    std::map<std::uint16_t, int> updated;  // record number -> the row that changes it
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        // Row numbers count the header as 1 and include blank rows, so they agree with a
        // spreadsheet. A line end inside a quoted value does not start a new number.
        const int row_number = static_cast<int>(r) + 1;
        if (blank_row(row)) {
            continue;
        }
        if (row.size() != columns.size()) {
            errors.push_back({row_number, 0,
                              "has " + std::to_string(row.size()) + " values, the header " +
                                  std::to_string(columns.size())});
            continue;
        }
        records.push_back(row_values(columns, row, row_number, mode, errors));
        // Two rows for one record: which values to keep is not for the tool to guess.
        if (const auto number = records.back().record) {
            // emplace leaves an existing entry alone, so first still holds the earlier row: if
            // rows 3 and 7 both name record 12, the error is put on row 7 and mentions row 3. When
            // appending, row_values sets no record number and this is not reached.
            const auto [first, inserted] = updated.emplace(*number, row_number);
            if (!inserted) {
                errors.push_back({row_number, 0,
                                  "names record " + std::to_string(*number) + ", as row " +
                                      std::to_string(first->second) + " does"});
            }
        }
    }
    // Every row has been read by now, so one run reports the errors of the whole file, and the
    // image has not been touched yet.
    if (!errors.empty()) {
        return errors;
    }
    return record_transfer::apply(image, records, today);
}

}  // namespace torvela::csv_transfer
