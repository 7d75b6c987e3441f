// Keywords and search over the database's records: the keyword list from the database's
// keyword file, the search menu, the search words, the test of one record and the step from
// record to record. A part of the database screens (db.search); the state the record screen
// shares with it (the hit's place, the view) stays in DatabaseScreens.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/record_blocks.h"
#include "store/short_string.h"

namespace torvela {

struct Subsystems;

class RecordSearch {
public:
    explicit RecordSearch(Subsystems& app);

    void keyword_list(std::string_view message);
    void search_menu();
    void ask_search_words();
    void next_match();
    void report_not_found();

    // Set up by the main menu and the record screen, read by the record view.
    std::uint16_t search_field = 1;  // the slot a field search looks in
    // The keyword list, read once per keyword file; the last one chosen is what Alt-K types.
    std::uint16_t keyword_count = 1;
    std::uint16_t last_keyword = 1;
    std::array<ShortString<25>, 61> keywords{};  // entries 1 to 60

private:
    [[nodiscard]] bool match_slot();
    [[nodiscard]] bool record_matches();
    // The search reads the data file in blocks of records. A record whose bytes show that it
    // cannot match (no line chain where the lines are searched, and the words nowhere in its
    // fields) is passed over without being decoded.
    [[nodiscard]] bool cannot_match(const std::uint8_t* bytes) const;
    void show_search_number();
    void load_record_lines();
    void load_keywords();
    void show_keywords();

    Subsystems& app_;
    // The data and line files as the search reads them, a block at a time.
    platform::RecordBlocks data_blocks_;
    platform::RecordBlocks line_blocks_;
    // The keyword file the entries were read from.
    ShortString<50> keywords_file_;
};

}  // namespace torvela
