// A whole database set in memory as its files hold it, for the database tool: the records of
// the menu, data and line files and the bytes of the keyword file, with their text description
// (the format that torvela-db builds from and dumps to). Nothing here touches the file system:
// the caller reads and writes the file bytes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/record.h"

namespace torvela::database_text {

using LineBytes = std::array<std::uint8_t, line_record_size>;

struct DatabaseImage {
    std::string name = "TORVELA";         // base name of the four files
    std::vector<StoredRecord> menu;       // menu file records from 0 (0 to 10: settings)
    std::vector<StoredRecord> data;       // data file records from 0 (0: the header)
    std::vector<LineBytes> lines;         // line file records from 0 (0: the header)
    std::optional<std::string> keywords;  // the keyword file's bytes, when there is one
};

// The files of a set, named NAME.MDF, NAME.DTA, NAME.LIN and (when there is one) NAME.KEY.
[[nodiscard]] std::map<std::string, std::string> file_bytes(const DatabaseImage& image);

// A set from the bytes of its files; a file that is missing is given as nullopt. A partial
// record at the end of a file is left out (truncated_tail says how many bytes were dropped).
struct FileContents {
    std::string menu;
    std::optional<std::string> data;
    std::optional<std::string> lines;
    std::optional<std::string> keywords;
};
[[nodiscard]] DatabaseImage image_from_bytes(std::string_view name, const FileContents& files);
// The same from the bytes of each file wherever they are held (nullopt: the file is missing).
[[nodiscard]] DatabaseImage image_from_bytes(std::string_view name, std::string_view menu,
                                             std::optional<std::string_view> data,
                                             std::optional<std::string_view> lines,
                                             std::optional<std::string_view> keywords);

// The bytes of a record that carry meaning: each field's length byte (a length above the
// capacity taken as the capacity) and its characters, and the four words. The bytes after a
// text are leftovers that no reader looks at.
[[nodiscard]] std::string significant_bytes(const StoredRecord& record);
[[nodiscard]] std::string significant_bytes(const LineBytes& record);
// The significant bytes of a whole set, file by file, for comparing two sets.
[[nodiscard]] std::map<std::string, std::string> significant_files(const DatabaseImage& image);

struct TextError {
    int line = 0;  // 1-based line of the description
    std::string message;
};

struct ParseResult {
    DatabaseImage image;
    std::vector<TextError> errors;  // empty when the description is valid
};

// The text description of a set, and the set it describes.
[[nodiscard]] std::string describe(const DatabaseImage& image);
[[nodiscard]] ParseResult parse(std::string_view text);

// Texts of the description: CP437 bytes below 32, 127 and 255 as \xHH, the other bytes as
// themselves; a backslash as itself unless it could be read as an escape; quotes around texts
// with blanks at either end.
[[nodiscard]] std::string quote_text(std::string_view text);
[[nodiscard]] std::optional<std::string> unquote_text(std::string_view value);

// Dates: a DayCode that is a real calendar date as YYYY-MM-DD, any other code as its number.
[[nodiscard]] std::string date_text(DayCode code);
// Whether date_text writes the code as a calendar date.
[[nodiscard]] bool is_calendar_date(DayCode code);
[[nodiscard]] std::optional<DayCode> parse_date(std::string_view text);

}  // namespace torvela::database_text
