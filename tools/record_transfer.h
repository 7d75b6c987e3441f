// What the CSV and vCard transfers share: the columns of a set (its labels in screen order),
// texts between code page 437 and UTF-8, and the one place that writes changed and new records
// into a set, all of them or none.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database_image.h"

namespace torvela::record_transfer {

inline constexpr int extra_lines = 10;
inline constexpr std::size_t line_capacity = 70;

struct ImportError {
    int row = 0;     // 1-based CSV row or vCard line
    int column = 0;  // 1-based column, 0 for the whole row or line
    std::string message;
};

// A screen field of the set: the stored field it shows and its label (blanks and colons cut).
struct Column {
    int stored_field = 0;  // 1..9
    std::string label;
};

[[nodiscard]] std::vector<Column> field_columns(const database_text::DatabaseImage& image);
// The label of the extra lines ("Line" when the set has none): the columns are "Line 1" ...
[[nodiscard]] std::string line_label(const database_text::DatabaseImage& image);

// UTF-8 back to code page 437. On a character the code page lacks (or a broken sequence) it
// returns false and sets bad_column to the 1-based character position.
[[nodiscard]] bool to_cp437(std::string_view utf8, std::string& out, int& bad_column);

[[nodiscard]] std::uint16_t record_count(const database_text::DatabaseImage& image);
// The extra lines of a record as the program reads them: at most ten, following the chain.
[[nodiscard]] std::vector<std::string> chain_texts(const database_text::DatabaseImage& image,
                                                   std::uint16_t link);

// A value read from a file, UTF-8, with where it stood.
struct Given {
    std::string text;
    int row = 0;
    int column = 0;
    // Added to a character's place in text gives its place in the line it came from (a piece
    // of a vCard line that went to the extra lines).
    int character_offset = 0;
};

// One row or card: the values it gives. A value not given keeps the record's (on an update)
// or is blank (on a new record).
struct RecordValues {
    int row = 0;                                  // where the row or card starts
    std::optional<std::uint16_t> record;          // update this record, else append
    std::array<std::optional<Given>, 10> fields;  // by stored field 1..9
    std::array<std::optional<Given>, extra_lines> lines;
    std::optional<bool> marked;
    std::optional<DayCode> added;
    std::optional<DayCode> modified;
};

// Writes the rows into the set: updates in place, new records after the last. Dates not given
// are today's on a new record; an updated record keeps its dates, and its Modified becomes
// today when a value changed. Nothing is changed unless every row fits.
[[nodiscard]] std::vector<ImportError> apply(database_text::DatabaseImage& image,
                                             const std::vector<RecordValues>& rows, DayCode today);

}  // namespace torvela::record_transfer
