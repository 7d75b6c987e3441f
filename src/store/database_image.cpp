// A database set as file bytes, its significant bytes, and the texts and dates of its
// description.
#include "store/database_image.h"

#include <algorithm>
#include <cstdio>

namespace torvela::database_text {

namespace {

// Turns the record vectors of a set into one byte string per file and cuts such strings back into
// fixed-size records, 302 bytes for menu and data, 75 for lines. A second path reduces each record
// to length-prefixed texts plus its words, so two sets can be compared without their leftover
// bytes. The text and date functions come in pairs: what quote_text and date_text write,
// unquote_text and parse_date read back to the same bytes or code. The functions share no state
// and need no order of calls.
template <typename Record>
std::string join_records(const std::vector<Record>& records)
{
    std::string bytes;
    bytes.reserve(records.size() *
                  (std::is_same_v<Record, StoredRecord> ? stored_record_size : line_record_size));
    for (const auto& record : records) {
        if constexpr (std::is_same_v<Record, StoredRecord>) {
            bytes.append(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size());
        } else {
            bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
        }
    }
    return bytes;
}

// The integer division drops a partial record at the end: 700 bytes give 2 records, and the last
// 96 bytes are ignored.
std::vector<StoredRecord> stored_records(std::string_view bytes)
{
    std::vector<StoredRecord> records(bytes.size() / stored_record_size);
    for (std::size_t n = 0; n < records.size(); ++n) {
        std::copy_n(bytes.data() + n * stored_record_size, stored_record_size,
                    reinterpret_cast<char*>(records[n].bytes.data()));
    }
    return records;
}

std::vector<LineBytes> line_records(std::string_view bytes)
{
    std::vector<LineBytes> records(bytes.size() / line_record_size);
    for (std::size_t n = 0; n < records.size(); ++n) {
        std::copy_n(bytes.data() + n * line_record_size, line_record_size,
                    reinterpret_cast<char*>(records[n].data()));
    }
    return records;
}

bool is_hex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The caller must have checked c with is_hex; any character that is neither a digit nor a to f is
// taken as A to F here.
int hex_value(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return c - 'A' + 10;
}

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, since it indexes the table unchecked; callers test the month first and
// rely on short-circuit evaluation.
int days_in_month(int year, int month)
{
    static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

}  // namespace

// The .MDF, .DTA and .LIN entries are made even when their vectors are empty, so a data or line
// file that was missing comes back as an empty one. Only the keyword file keeps the difference
// between missing and empty.
std::map<std::string, std::string> file_bytes(const DatabaseImage& image)
{
    std::map<std::string, std::string> files;
    files[image.name + ".MDF"] = join_records(image.menu);
    files[image.name + ".DTA"] = join_records(image.data);
    files[image.name + ".LIN"] = join_records(image.lines);
    if (image.keywords) {
        files[image.name + ".KEY"] = *image.keywords;
    }
    return files;
}

DatabaseImage image_from_bytes(std::string_view name, const FileContents& files)
{
    // Takes the optional by reference because the views point into the strings of files; they stay
    // valid for the call below, which copies the bytes into the image.
    const auto view = [](const std::optional<std::string>& bytes) {
        return bytes ? std::optional<std::string_view>(*bytes) : std::nullopt;
    };
    return image_from_bytes(name, files.menu, view(files.data), view(files.lines),
                            view(files.keywords));
}

DatabaseImage image_from_bytes(std::string_view name, std::string_view menu,
                               std::optional<std::string_view> data,
                               std::optional<std::string_view> lines,
                               std::optional<std::string_view> keywords)
{
    DatabaseImage image;
    image.name = std::string(name);
    image.menu = stored_records(menu);
    if (data) {
        image.data = stored_records(*data);
    }
    if (lines) {
        image.lines = line_records(*lines);
    }
    if (keywords) {
        image.keywords = std::string(*keywords);
    }
    return image;
}

std::string significant_bytes(const StoredRecord& record)
{
    std::string bytes;
    for (int k = 1; k <= 9; ++k) {
        const std::string_view text = record.field(k);
        // The length byte keeps field boundaries apart: without it, "AB" followed by an empty
        // field would equal "A" followed by "B". No capacity exceeds 65, so the length fits one
        // byte.
        bytes += static_cast<char>(text.size());
        bytes += text;
    }
    // The four words lie side by side from offset 294 to the record's end at 302, so they are
    // copied as stored, without decoding.
    bytes.append(reinterpret_cast<const char*>(&record.bytes[294]), 8);
    return bytes;
}

std::string significant_bytes(const LineBytes& record)
{
    const LineRecord line = decode_line_record(record);
    // The 4 bytes ahead of the text are taken as stored; only the text goes through the decoder,
    // which gives its length.
    std::string bytes(reinterpret_cast<const char*>(record.data()), 4);
    bytes += static_cast<char>(line.text.size());
    bytes += line.text.view();
    return bytes;
}

std::map<std::string, std::string> significant_files(const DatabaseImage& image)
{
    std::map<std::string, std::string> files;
    // This reference stays good while the other files are added, as a std::map never moves its
    // elements on insertion.
    std::string& menu = files[image.name + ".MDF"];
    for (const auto& record : image.menu) {
        menu += significant_bytes(record);
    }
    std::string& data = files[image.name + ".DTA"];
    for (const auto& record : image.data) {
        data += significant_bytes(record);
    }
    std::string& lines = files[image.name + ".LIN"];
    for (const auto& record : image.lines) {
        lines += significant_bytes(record);
    }
    if (image.keywords) {
        files[image.name + ".KEY"] = *image.keywords;
    }
    return files;
}

namespace {

// Control codes, 127 and 255 (a no-break space, which would read as a blank) are written as
// \xHH. Letters with accents, box and line characters stay bytes of their own, which the tool
// writes as their UTF-8 form.
bool written_as_escape(unsigned char c) { return c < 32 || c == 127 || c == 255; }

}  // namespace

std::string quote_text(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            // A backslash is written as itself unless the next characters would make it an
            // escape; DOS paths therefore read as they are typed.
            const unsigned char next =
                i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
            // A control code after the backslash counts too, because it will itself start with
            // one: backslash plus byte 1 would come out as \\x01 and be read back as a backslash
            // and the letters x01. Doubled, it is \\\x01, which reads back correctly.
            const bool escape_like =
                i + 1 < text.size() && (next == '\\' || next == 'x' || written_as_escape(next));
            out += escape_like ? "\\\\" : "\\";
        } else if (written_as_escape(c)) {
            // Holds the backslash, the x, two digits and the terminating zero; a byte never needs
            // more than two hex digits.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    // A leading quote forces an outer pair so that the reader strips that pair and not the text's
    // own. Quotes inside need no escape, since only the outermost pair is removed.
    const bool needs_quotes =
        text.empty() || text.front() == ' ' || text.back() == ' ' || text.front() == '"';
    return needs_quotes ? "\"" + out + "\"" : out;
}

std::optional<std::string> unquote_text(std::string_view value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Doubled backslashes must be tested before \xHH: \\x41 then gives the four characters
        // \x41, not the letter A. A backslash that fits neither form falls through and is kept, as
        // in C:\ETC.
        if (c == '\\' && i + 1 < value.size() && value[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (c == '\\' && i + 3 < value.size() && value[i + 1] == 'x' &&
                   is_hex(value[i + 2]) && is_hex(value[i + 3])) {
            out += static_cast<char>(hex_value(value[i + 2]) * 16 + hex_value(value[i + 3]));
            // The cast matters where char is signed: accented letters above 127 would otherwise be
            // negative and be refused as control characters.
            i += 3;
        } else if (static_cast<unsigned char>(c) < 32 && c != '\t') {
            return std::nullopt;  // raw control characters are not part of a description
        } else {
            out += c;
        }
    }
    return out;
}

// A code is (year - 1989) * 1000 + (month - 1) * 50 + day. 35115 has remainder 115, so month 114 /
// 50 + 1 = 3 and day 114 % 50 + 1 = 15: 2024-03-15. Each month has 50 places, so codes such as
// 35032 (day 32 of January) are no date.
bool is_calendar_date(DayCode code)
{
    const int remainder = code % 1000;
    // Without this test, remainder 0 would work out as day 0 of January and pass the check below.
    if (remainder == 0) {
        return false;
    }
    const int month = (remainder - 1) / 50 + 1;
    const int day = (remainder - 1) % 50 + 1;
    return month <= 12 && day <= days_in_month(1989 + code / 1000, month);
}

std::string date_text(DayCode code)
{
    // The plain number keeps such a code, 0 included, readable by parse_date without loss.
    if (!is_calendar_date(code)) {
        return std::to_string(code);
    }
    // Written digit by digit: an export writes two dates a record, tens of thousands of times.
    const int remainder = code % 1000;
    const int year = 1989 + code / 1000;
    const int month = (remainder - 1) / 50 + 1;
    const int day = (remainder - 1) % 50 + 1;
    const auto digit = [](int value) { return static_cast<char>('0' + value); };
    const char text[10] = {digit(year / 1000),
                           digit(year / 100 % 10),
                           digit(year / 10 % 10),
                           digit(year % 10),
                           '-',
                           digit(month / 10),
                           digit(month % 10),
                           '-',
                           digit(day / 10),
                           digit(day % 10)};
    // The array has no terminating zero, so its length is passed along.
    return std::string(text, sizeof text);
}

std::optional<DayCode> parse_date(std::string_view text)
{
    if (text.empty()) {
        return std::nullopt;
    }
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Five digits are enough for 65535, and the limit keeps stoul from overflowing on a long
        // run of digits.
        if (text.size() > 5) {
            return std::nullopt;
        }
        const unsigned long value = std::stoul(std::string(text));
        return value <= 0xFFFF ? std::optional<DayCode>(static_cast<DayCode>(value)) : std::nullopt;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    char end = 0;
    if (text.size() != 10) {
        return std::nullopt;
    }
    // YYYY-MM-DD of digits, as an export writes it, is read directly; any other text of ten
    // characters as the scan reads it.
    const auto digits = [text](std::size_t from, std::size_t count, int& value) {
        value = 0;
        for (std::size_t k = from; k < from + count; ++k) {
            if (text[k] < '0' || text[k] > '9') {
                return false;
            }
            value = value * 10 + (text[k] - '0');
        }
        return true;
    };
    // A failed attempt may leave some of the numbers set; that does no harm, as the scan must then
    // fill all three or the text is refused.
    const bool plain = text[4] == '-' && text[7] == '-' && digits(0, 4, year) &&
                       digits(5, 2, month) && digits(8, 2, day);
    // The count must be exactly 3: a fourth conversion means a character was left after the day,
    // as in "2024-3-15x". The scan skips blanks before a number, so " 2024-3-15" is accepted.
    if (!plain &&
        std::sscanf(std::string(text).c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &end) != 3) {
        return std::nullopt;
    }
    if (year < 1989 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) {
        return std::nullopt;
    }
    const long code = (year - 1989) * 1000L + 50L * (month - 1) + day;
    // The last date that fits 16 bits is 2054-11-30, code 65530; 2054-12-01 would need 65551.
    if (code > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<DayCode>(code);
}

}  // namespace torvela::database_text
