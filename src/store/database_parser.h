// The parser of the database description, shared by database_parse.cpp (lines and sections)
// and database_assemble.cpp (the records put together into the files' images). Internal to the
// description format: the rest of the program calls database_text::parse.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "store/database_image.h"

namespace torvela::database_text::parsing {

struct Entry {
    std::string key;
    // Empty when the key had no number after it. The writer puts a number only on a "line" key
    // whose line does not simply follow the one before.
    std::optional<int> index;  // "line 17"
    std::string value;
    int line = 0;
};

struct Section {
    std::string kind;
    std::optional<int> number;
    int line = 0;
    std::vector<Entry> entries;
};

struct ExtraLine {
    // May be empty, because describe leaves the number out when a line directly follows the last
    // one written.
    std::optional<int> number;
    std::string text;
    int line = 0;
};

struct DataRecord {
    StoredRecord record;
    std::vector<ExtraLine> lines;
    // describe gives a record either one link or its line entries, never both.
    bool raw_link = false;
    int line = 0;
};

class Parser {
public:
    ParseResult run(std::string_view text);

private:
    void error(int line, std::string message)
    {
        // Only adds to the list and returns, so a caller that must stop after an error has to
        // return by itself. Errors stay in the order they were reported.
        result_.errors.push_back({line, std::move(message)});
    }
    void read_sections(std::string_view text);
    void read_line(std::string_view line, int number);
    std::optional<int> parse_number(std::string_view text, long low, long high, int line,
                                    std::string_view what);
    // No value is different from an empty text, so the caller has to test the optional before
    // using the string.
    std::optional<std::string> text_value(const Entry& entry, std::size_t capacity);
    bool record_entry(StoredRecord& record, const Entry& entry, std::string_view section,
                      int number);
    void database_section(const Section& section);
    void settings_section(const Section& section);
    void menu_section(const Section& section);
    void data_section(const Section& section);
    void record_section(const Section& section);
    void lines_section(const Section& section);
    void line_section(const Section& section);
    void keywords_section(const Section& section);
    void assemble();
    void assemble_menu();
    void assemble_lines();
    void assemble_data();

    ParseResult result_;
    std::vector<Section> sections_;
    // An absent count differs from a count of 0: describe omits a count that follows from the
    // sections, but writes data_records = 0 for a file without even a header.
    std::optional<int> menu_records_, data_records_, line_records_;
    int records_line_ = 0;  // the line of the [database] section, for the counts' errors
    std::map<int, StoredRecord> settings_;
    std::map<int, StoredRecord> menu_;
    StoredRecord data_header_;
    bool count_given_ = false;
    // Keyed by record number, so walking the map goes in ascending order whatever the order of the
    // sections.
    std::map<int, DataRecord> records_;
    std::optional<int> last_line_;
    std::optional<int> line_header_owner_;
    std::string line_header_text_;
    std::map<int, LineBytes> raw_lines_;
    std::set<std::string> seen_sections_;
    bool name_given_ = false;
    bool menu_start_given_ = false;
};

}  // namespace torvela::database_text::parsing
