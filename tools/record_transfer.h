// What the CSV and vCard transfers share: the columns of a set (its labels in screen order),
// texts between code page 437 and UTF-8, and the one place that writes changed and new records
// into a set, all of them or none.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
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

// How an import treats what a database cannot hold as it is.
struct ImportOptions {
    bool cut = false;          // a value longer than its field is cut to it (else refused)
    bool allow_links = false;  // a value the record screen would offer as a program link
    bool strict = false;       // a character code page 437 lacks refuses the file
};

// One value that an import stored otherwise than the file gave it, for the summary.
struct Change {
    enum class Kind {
        mapped,    // characters transliterated
        squeezed,  // blanks dropped so that it fits its field
        cut,       // cut to its field
        link,      // let in as a program link
        moved,     // too long for its field, kept in the extra lines
    };
    Kind kind = Kind::mapped;
    int row = 0;
    int column = 0;      // 0 for a vCard line
    std::string where;   // the column or property
    std::string before;  // UTF-8, as the file gave it
    std::string after;   // UTF-8, as stored
};

struct Tally {
    int added = 0;
    int changed = 0;
    int unchanged = 0;
    int mapped = 0;
    int cut = 0;
};

struct ImportResult {
    std::vector<ImportError> errors;  // nothing was changed when there are any
    std::vector<std::string> notes;   // what was left out (pictures, sounds, keys)
    std::vector<Change> changes;      // in the order of the file
    Tally tally;
};

// The summary's line for a change: "row 3, column 2 (Town): mapped "a" to "b"" (a vCard change
// names its line).
[[nodiscard]] std::string summary_line(const Change& change);
// The summary's last line: "added N, changed M, unchanged K, mapped C, cut X".
[[nodiscard]] std::string summary_total(const Tally& tally);

// A set's record that holds nothing: every field and extra line blank (a deleted record, or one
// added and never saved).
[[nodiscard]] bool empty_record(const database_text::DatabaseImage& image, std::uint16_t number);

// Whether the record screen's HyperText list would offer the text (code page 437) as a program
// link: its first character other than a blank is "@".
[[nodiscard]] bool program_link(std::string_view text);

[[nodiscard]] std::uint16_t record_count(const database_text::DatabaseImage& image);
// The LineRecord numbers of a record's chain, in order, as far as the program reads it: at
// most ten, up to the end of the line file or a LineRecord passed before.
[[nodiscard]] std::vector<std::uint16_t> chain_numbers(const database_text::DatabaseImage& image,
                                                       std::uint16_t link);
// The extra lines of a record as the program reads them: at most ten, following the chain.
[[nodiscard]] std::vector<std::string> chain_texts(const database_text::DatabaseImage& image,
                                                   std::uint16_t link);

// A value read from a file, UTF-8, with where it stood.
struct Given {
    std::string text;
    int row = 0;
    int column = 0;
    std::string where{};  // the column or property, for the summary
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
// today when a value changed. Nothing is changed unless every row fits. The errors, changes and
// tally go to result, after what is there.
void apply(database_text::DatabaseImage& image, const std::vector<RecordValues>& rows,
           DayCode today, const ImportOptions& options, ImportResult& result);
// The same for rows handed over one at a time: next_row gives the next one (valid until it is
// called again), nullptr after the last; rows_expected, how many there are, makes room for them.
void apply_each(database_text::DatabaseImage& image,
                const std::function<const RecordValues*()>& next_row, std::size_t rows_expected,
                DayCode today, const ImportOptions& options, ImportResult& result);

}  // namespace torvela::record_transfer
