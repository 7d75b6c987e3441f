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
using record_transfer::ImportResult;

// Records that hold nothing (deleted, or added and never saved) are left out unless all is set;
// every row carries its record number.
[[nodiscard]] std::string export_csv(const database_text::DatabaseImage& image, bool all = false);

enum class Rows {
    plain,   // every row is a new record; a Record column that numbers rows refuses the file
    append,  // every row is a new record, whatever its Record says
    update,  // a row whose Record names a record changes it; a row without one is appended
};

struct Options {
    Rows rows = Rows::plain;
    std::string map;   // "Column=Label,...": a column of the file to a column of the set
    std::string skip;  // "Column,...": columns of the file left out
    record_transfer::ImportOptions import;
};

// Reads the records of the CSV into the set. The header names the columns as the export does,
// in any order and any subset (or as the map renames them). Nothing is changed unless every
// row fits: the errors say which value, row and column did not. today stamps rows without
// dates.
[[nodiscard]] ImportResult import_csv(database_text::DatabaseImage& image, std::string_view csv,
                                      DayCode today, const Options& options = {});

// RFC 4180 rows: fields separated by commas, quoted fields with doubled quotes and line ends
// inside, rows ended by CR LF or LF.
[[nodiscard]] std::vector<std::vector<std::string>> parse_csv(std::string_view text,
                                                              bool& well_formed);

}  // namespace torvela::csv_transfer
