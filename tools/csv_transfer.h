// The data records of a database set as CSV (RFC 4180) and back: one row per record, a header
// row of the field labels in screen order, then the extra lines, the mark and both dates as
// ISO dates. Texts are code page 437 in the set and UTF-8 in the CSV.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/database_image.h"

namespace torvela::csv_transfer {

[[nodiscard]] std::string export_csv(const database_text::DatabaseImage& image);

struct ImportError {
    int row = 0;     // 1-based CSV row (the header is row 1)
    int column = 0;  // 1-based column, 0 for the whole row
    std::string message;
};

// Appends the records of the CSV to the set. Nothing is changed unless every row fits: the
// errors say which value, row and column did not. today stamps rows without dates.
[[nodiscard]] std::vector<ImportError> import_csv(database_text::DatabaseImage& image,
                                                  std::string_view csv, DayCode today);

// RFC 4180 rows: fields separated by commas, quoted fields with doubled quotes and line ends
// inside, rows ended by CR LF or LF.
[[nodiscard]] std::vector<std::vector<std::string>> parse_csv(std::string_view text,
                                                              bool& well_formed);

}  // namespace torvela::csv_transfer
