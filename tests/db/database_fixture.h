// A small database written straight into the virtual host's drive C: for the scenarios of the
// database screens, and readers for what the screens wrote back: data records, the header's
// count, line records and chains.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/record.h"
#include "support/app_fixture.h"

namespace torvela::testing {

struct DataRecordSpec {
    std::array<std::string, 10> fields{};  // stored fields 1 to 9 (index 0 unused)
    std::vector<std::string> lines;        // extra lines, chained in order
    std::uint16_t type = 0;
    std::uint16_t added = 35001;  // 2024-01-01
    std::uint16_t modified = 35001;
};

struct DatabaseSpec {
    std::string name = "TEST";                                           // base name on C:\ .
    std::array<std::uint8_t, 11> map{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};  // positions 1..10
    std::array<std::string, 11> labels{"",      "Name", "First",    "Company", "Phone", "Town",
                                       "Group", "Code", "Keywords", "Remark",  "Notes"};
    std::uint16_t record_limit = 1000;       // type word of settings record 0
    std::uint16_t first_changeable = 1;      // added word of settings record 0
    std::uint16_t heading_date = 0;          // modified word of settings record 1
    std::vector<DataRecordSpec> records;     // records 1, 2, ...
    std::vector<std::string> keyword_lines;  // the .KEY file; none when empty
    std::string help_title;                  // help item 1 (settings record 1)
    std::string help_file;
    bool keyword_file = false;
};

// Writes the four files and opens the database in the test application.
void write_database(TestApp& t, const DatabaseSpec& spec);
// Writes the files only.
void write_database_files(TestApp& t, const DatabaseSpec& spec);

// A record whose stored fields 1, 2, 3 hold the given texts.
DataRecordSpec record_with(std::string f1, std::string f2 = "", std::string f3 = "");

// Readers of the files as they are on disk.
StoredRecord stored_record_on_disk(TestApp& t, const std::string& name, std::uint16_t n);
std::uint16_t header_count_on_disk(TestApp& t, const std::string& name);
LineRecord line_record_on_disk(TestApp& t, const std::string& name, std::uint16_t n);
// The texts of the chain that starts at LineRecord first.
std::vector<std::string> line_chain_on_disk(TestApp& t, const std::string& name,
                                            std::uint16_t first);
std::size_t data_file_records(TestApp& t, const std::string& name);

// Runs the record screen until it returns (true) or the key script runs out (false).
bool run_record_screen(TestApp& t, std::uint16_t mode, std::uint16_t record);

// A fresh application on the database, the script, and the record screen run on it.
std::unique_ptr<TestApp> run_scenario(const DatabaseSpec& spec,
                                      const std::function<void(platform::VirtualHost&)>& script,
                                      std::uint16_t mode, std::uint16_t record);

}  // namespace torvela::testing
