// CSV export and import of data records.
#include "csv_transfer.h"

#include <algorithm>
#include <set>

#include "platform/cp437.h"

namespace torvela::csv_transfer {

namespace {

using database_text::DatabaseImage;
using database_text::LineBytes;

constexpr int extra_lines = 10;
constexpr std::uint16_t marked_type = 10000;

// The screen positions of the set (1..9) and the stored field each shows, in screen order.
struct Column {
    int stored_field = 0;  // 1..9
    std::string label;
};

std::vector<Column> field_columns(const DatabaseImage& image)
{
    std::vector<Column> columns;
    for (std::size_t position = 1; position <= 9; ++position) {
        if (position >= image.menu.size()) {
            break;
        }
        const int field = image.menu[position].type_word() & 0xFF;
        if (field < 1 || field > 9) {
            continue;
        }
        std::string label(image.menu[static_cast<std::size_t>(field)].field(6).substr(0, 12));
        while (!label.empty() && (label.back() == ' ' || label.back() == ':')) {
            label.pop_back();
        }
        columns.push_back({field, label.empty() ? "Field " + std::to_string(field) : label});
    }
    return columns;
}

std::string line_label(const DatabaseImage& image)
{
    std::string label =
        image.menu.size() > 10 ? std::string(image.menu[10].field(6).substr(0, 12)) : "";
    while (!label.empty() && (label.back() == ' ' || label.back() == ':')) {
        label.pop_back();
    }
    return label.empty() ? "Line" : label;
}

std::vector<std::string> header(const DatabaseImage& image)
{
    std::vector<std::string> row;
    for (const Column& column : field_columns(image)) {
        row.push_back(column.label);
    }
    const std::string lines = line_label(image);
    for (int n = 1; n <= extra_lines; ++n) {
        row.push_back(lines + " " + std::to_string(n));
    }
    row.insert(row.end(), {"Marked", "Added", "Modified"});
    return row;
}

std::string to_utf8(std::string_view cp437)
{
    std::string out;
    for (char c : cp437) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 128) {
            out.push_back(c);
        } else {
            platform::append_utf8(out, platform::cp437_glyph(byte));
        }
    }
    return out;
}

// UTF-8 back to code page 437; false when a character has no byte there.
bool to_cp437(std::string_view utf8, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        const auto code = platform::decode_utf8(utf8, i);
        if (!code) {
            return false;
        }
        if (*code < 0x80) {
            out.push_back(static_cast<char>(*code));
            continue;
        }
        const auto byte = platform::cp437_from_unicode(*code);
        if (!byte) {
            return false;
        }
        out.push_back(static_cast<char>(*byte));
    }
    return true;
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

// The extra lines of a record, following its chain as the program does: at most ten, ending at
// a number beyond the file or a record already seen.
std::vector<std::string> chain_texts(const DatabaseImage& image, std::uint16_t link)
{
    std::vector<std::string> texts;
    std::set<std::uint16_t> seen;
    while (link != 0 && link < image.lines.size() && texts.size() < extra_lines &&
           seen.insert(link).second) {
        const LineRecord line = decode_line_record(image.lines[link]);
        texts.push_back(line.text.str());
        link = line.next;
    }
    return texts;
}

std::string date_or_blank(DayCode code)
{
    return code == 0 ? std::string() : database_text::date_text(code);
}

std::uint16_t record_count(const DatabaseImage& image)
{
    const std::uint16_t counted = image.data.empty() ? 0 : image.data[0].link_word();
    return static_cast<std::uint16_t>(
        std::min<std::size_t>(counted, image.data.empty() ? 0 : image.data.size() - 1));
}

}  // namespace

std::string export_csv(const DatabaseImage& image)
{
    std::string out;
    append_row(out, header(image));
    const std::vector<Column> columns = field_columns(image);
    for (std::uint16_t n = 1; n <= record_count(image); ++n) {
        const StoredRecord& record = image.data[n];
        std::vector<std::string> row;
        for (const Column& column : columns) {
            row.push_back(to_utf8(record.field(column.stored_field)));
        }
        std::vector<std::string> lines = chain_texts(image, record.link_word());
        lines.resize(extra_lines);
        for (const std::string& line : lines) {
            row.push_back(to_utf8(line));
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

std::vector<ImportError> import_csv(DatabaseImage& image, std::string_view csv, DayCode today)
{
    std::vector<ImportError> errors;
    bool well_formed = true;
    const auto rows = parse_csv(csv, well_formed);
    if (!well_formed) {
        errors.push_back({static_cast<int>(rows.size()), 0, "a quoted value is not closed"});
        return errors;
    }
    const std::vector<std::string> expected = header(image);
    if (rows.empty() || rows.front() != expected) {
        errors.push_back({1, 0, "the header row must name the columns as the export does"});
        return errors;
    }
    const std::vector<Column> columns = field_columns(image);
    if (image.data.empty()) {
        image.data.resize(1);
    }
    if (image.lines.empty()) {
        image.lines.resize(1);
    }
    DatabaseImage result = image;
    std::uint16_t count = record_count(result);
    const std::uint16_t limit = result.menu.empty() ? 0 : result.menu[0].type_word();
    std::uint32_t last_line = read_word(&result.lines[0][2]);

    for (std::size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        const int row_number = static_cast<int>(r) + 1;
        if (row.size() == 1 && row[0].empty()) {
            continue;  // a blank line
        }
        if (row.size() != expected.size()) {
            errors.push_back({row_number, 0,
                              "has " + std::to_string(row.size()) + " values, the header " +
                                  std::to_string(expected.size())});
            continue;
        }
        // As the record screen does: a record numbered at or beyond the limit is refused.
        if (count >= 65535 || count + 1 >= limit) {
            errors.push_back({row_number, 0,
                              "the database holds no more records (its limit is " +
                                  std::to_string(limit) + ")"});
            break;
        }
        StoredRecord record;
        std::size_t c = 0;
        auto text_of = [&](std::size_t capacity, std::string& out) {
            if (!to_cp437(row[c], out)) {
                errors.push_back(
                    {row_number, static_cast<int>(c) + 1, "holds a character code page 437 lacks"});
                return false;
            }
            if (out.size() > capacity) {
                errors.push_back({row_number, static_cast<int>(c) + 1,
                                  "is longer than " + std::to_string(capacity) + " characters"});
                return false;
            }
            return true;
        };
        std::string value;
        for (const Column& column : columns) {
            if (text_of(field_capacity[static_cast<std::size_t>(column.stored_field)], value)) {
                record.set_field(column.stored_field, value);
            }
            ++c;
        }
        std::vector<std::string> lines;
        for (int n = 0; n < extra_lines; ++n, ++c) {
            if (text_of(70, value) && !value.empty()) {
                lines.push_back(value);
            }
        }
        record.set_type_word(row[c].empty() || row[c] == "no" ? 0 : marked_type);
        ++c;
        DayCode dates[2] = {today, today};
        for (int d = 0; d < 2; ++d, ++c) {
            if (row[c].empty()) {
                continue;
            }
            const auto code = database_text::parse_date(row[c]);
            if (!code) {
                errors.push_back(
                    {row_number, static_cast<int>(c) + 1, "is not a date (YYYY-MM-DD)"});
                continue;
            }
            dates[d] = *code;
        }
        record.set_added_word(dates[0]);
        record.set_modified_word(std::max(dates[0], dates[1]));
        ++count;
        if (!lines.empty()) {
            if (last_line + lines.size() > 65535) {
                errors.push_back({row_number, 0, "the line file holds no more lines"});
                break;
            }
            record.set_link_word(static_cast<std::uint16_t>(last_line + 1));
            for (std::size_t k = 0; k < lines.size(); ++k) {
                LineRecord line;
                line.owner = count;
                line.next = k + 1 < lines.size() ? static_cast<std::uint16_t>(last_line + 2) : 0;
                line.text = lines[k];
                ++last_line;
                result.lines.resize(std::max<std::size_t>(result.lines.size(), last_line + 1));
                result.lines[last_line] = encode_line_record(line);
            }
        }
        if (count < result.data.size()) {
            result.data[count] = record;  // a record beyond the count was never in use
        } else {
            result.data.push_back(record);
        }
    }
    if (!errors.empty()) {
        return errors;
    }
    result.data[0].set_link_word(count);
    write_word(&result.lines[0][2], static_cast<std::uint16_t>(last_line));
    image = std::move(result);
    return errors;
}

}  // namespace torvela::csv_transfer
