// The data records of a database set as CSV (RFC 4180) and back: one row per record, a header
// row of the record number, the field labels in screen order, the extra lines, the mark and
// both dates as ISO dates. Texts are code page 437 in the set and UTF-8 in the CSV.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "record_transfer.h"
#include "store/database_image.h"

namespace torvela::csv_transfer {

using record_transfer::ImportError;

[[nodiscard]] std::string export_csv(const database_text::DatabaseImage& image);

enum class Rows {
    append,  // every row is a new record
    update,  // a row whose Record names a record changes it; a row without one is appended
};

// Reads the records of the CSV into the set. The header names the columns as the export does,
// in any order and any subset. Nothing is changed unless every row fits: the errors say which
// value, row and column did not. today stamps rows without dates.
[[nodiscard]] std::vector<ImportError> import_csv(database_text::DatabaseImage& image,
                                                  std::string_view csv, DayCode today,
                                                  Rows rows = Rows::append);

// RFC 4180 rows: fields separated by commas, quoted fields with doubled quotes and line ends
// inside, rows ended by CR LF or LF.
[[nodiscard]] std::vector<std::vector<std::string>> parse_csv(std::string_view text,
                                                              bool& well_formed);

}  // namespace torvela::csv_transfer
