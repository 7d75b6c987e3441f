// CSV export and import of data records.
#include "csv_transfer.h"

#include <algorithm>
#include <map>
#include <set>

#include "import_text.h"

namespace torvela::csv_transfer {

namespace {

using database_text::DatabaseImage;
using database_text::LineBytes;

using namespace record_transfer;

constexpr const char* record_header = "Record";
const char* const flag_headers[] = {"Marked", "Added", "Modified"};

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

std::string date_or_blank(DayCode code)
{
    return code == 0 ? std::string() : database_text::date_text(code);
}

// What a column of an imported CSV holds.
struct ImportColumn {
    enum class Kind { record, field, line, marked, added, modified, skipped } kind = Kind::field;
    int index = 0;     // the stored field 1..9, or the line slot 0..9
    std::string name;  // as the file's header names it
};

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
        const std::string& text = row[c];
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
            values.fields[static_cast<std::size_t>(to.index)] =
                Given{text, row_number, column, to.name};
            break;
        case Kind::line:
            values.lines[static_cast<std::size_t>(to.index)] =
                Given{text, row_number, column, to.name};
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

std::string export_csv(const DatabaseImage& image, bool all)
{
    std::string out;
    append_row(out, header(image));
    const std::vector<Column> columns = field_columns(image);
    // Counted wider than a record number: a set may hold record 65,535.
    const std::uint32_t count = record_count(image);
    for (std::uint32_t n = 1; n <= count; ++n) {
        const auto number = static_cast<std::uint16_t>(n);
        if (!all && empty_record(image, number)) {
            continue;
        }
        const StoredRecord& record = image.data[number];
        std::vector<std::string> row = {std::to_string(n)};
        for (const Column& column : columns) {
            row.push_back(import_text::from_cp437(record.field(column.stored_field)));
        }
        std::vector<std::string> lines = chain_texts(image, record.link_word());
        lines.resize(extra_lines);
        for (const std::string& line : lines) {
            row.push_back(import_text::from_cp437(line));
        }
        row.push_back(record.type_word() != 0 ? "yes" : "");
        row.push_back(date_or_blank(record.added_word()));
        row.push_back(date_or_blank(record.modified_word()));
        append_row(out, row);
    }
    return out;
}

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
    if (field_started || !row.empty()) {
        row.push_back(field);
        rows.push_back(row);
    }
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
    bool well_formed = true;
    const auto rows = parse_csv(csv, well_formed);
    if (!well_formed) {
        errors.push_back({static_cast<int>(rows.size()), 0, "a quoted value is not closed"});
        return result;
    }
    if (rows.empty()) {
        errors.push_back({1, 0, "the header row is missing"});
        return result;
    }
    const std::vector<ImportColumn> columns = match_header(image, rows.front(), options, errors);
    if (!errors.empty()) {
        return result;
    }
    const auto record_column =
        std::find_if(columns.begin(), columns.end(),
                     [](const ImportColumn& c) { return c.kind == ImportColumn::Kind::record; });
    std::vector<RecordValues> records;
    std::map<std::uint16_t, int> updated;  // record number -> the row that changes it
    std::vector<int> numbered;             // rows with a Record, when that is not wanted
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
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
        if (options.rows == Rows::plain && record_column != columns.end() &&
            !folded(row[static_cast<std::size_t>(record_column - columns.begin())]).empty()) {
            numbered.push_back(row_number);
        }
        records.push_back(row_values(columns, row, row_number, options.rows, errors));
        // Two rows for one record: which values to keep is not for the tool to guess.
        if (const auto number = records.back().record) {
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
    record_transfer::apply(image, records, today, options.import, result);
    return result;
}

}  // namespace torvela::csv_transfer
