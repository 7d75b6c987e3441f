// Fixture databases for tests, written from the same text description that torvela-db builds
// from (see docs/database-format.md). A test writes the description of exactly what it needs:
//
//     testing::build_database(t.host.root(), R"(
//     [database]
//     name = TORVELA
//     [menu 11]
//     field1 = Read the notes
//     type = 1
//     )");
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "store/database_image.h"

namespace torvela::testing {

// Writes NAME.MDF, NAME.DTA, NAME.LIN and (with a [keywords] section) NAME.KEY into the host
// directory dir. A description with errors fails the test by throwing std::runtime_error with
// every error and its line.
void build_database(const std::filesystem::path& dir, std::string_view text);

// The set described by the text, without writing it; throws like build_database.
[[nodiscard]] database_text::DatabaseImage database_image(std::string_view text);

// The set whose menu file is dir/NAME.MDF, as its files hold it now.
[[nodiscard]] database_text::DatabaseImage read_database(const std::filesystem::path& dir,
                                                         const std::string& name);

// The description of settings records `first` to 9 with the identity field map ("[settings n]",
// "field_map = n"): each record-screen field shows the record field of the same number.
[[nodiscard]] std::string identity_settings(int first = 1);

// Whole host files, for checking what the program wrote.
[[nodiscard]] std::string read_host_file(const std::filesystem::path& path);
void write_host_file(const std::filesystem::path& path, std::string_view bytes);
// Every plain file of a directory, by name, with its bytes.
using HostFiles = std::map<std::string, std::string>;
[[nodiscard]] HostFiles host_files_in(const std::filesystem::path& directory);

}  // namespace torvela::testing
