// The database screens: record screen and commands, record view, keywords and search, record
// editing. The operations are spread over record_screen.cpp, record_commands.cpp,
// record_view.cpp, search.cpp and record_edit.cpp; the state they share lives here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/short_string.h"

namespace torvela {

struct Subsystems;

namespace record_mode {

// How record_screen starts. A command inside the screen runs as its mode plus `inside`, and
// the screen then goes on in mode `inside` (after a command) or 0 (after a start). Unscoped,
// since the mode is kept as a plain number that this arithmetic works on.
enum RecordMode : std::uint16_t {
    browse = 0,
    print = 2,
    view = 3,
    search = 5,
    modify = 6,
    add = 7,
    resume = 10,
    prepared_search = 1005,  // the main menu's database search, its words already asked
    all_fields = 5005,       // Alt-F5: a search in every field
};
inline constexpr int inside = 100;

}  // namespace record_mode

class DatabaseScreens {
public:
    explicit DatabaseScreens(Subsystems& app);

    // Record screen and record commands.
    void record_screen(std::uint16_t mode, std::uint16_t record);
    // Steps current_record by step records, kept within 1 to record_count.
    void move_current(int step);
    void run_pending();
    void start_search(int mode);

    // Record view.
    void show_record();

    // Keywords and search.
    void keyword_list(std::string_view message);
    void search_menu();
    void ask_search_words();
    void next_match();
    void report_not_found();

    // Record editing.
    void modify_record();
    void add_records();

    // The label shown for a screen position: positions 1 to 9 name a field, 10 the extra lines.
    [[nodiscard]] std::string position_label(int position) const;
    // Whether the WorkRecord holds a HyperText link line (a filled slot starting "!" or "@").
    [[nodiscard]] bool record_has_links() const;
    // The database's limits from settings record 0.
    [[nodiscard]] std::uint16_t record_limit() const;
    [[nodiscard]] std::uint16_t first_changeable_record() const;
    // Whether current_record names a record of the data file (1 to record_count).
    [[nodiscard]] bool current_record_exists() const;

    // State shared with other screens (the main menu sets up searches).
    bool single_view = true;
    std::uint16_t search_field = 1;  // the slot a field search looks in
    std::int16_t hit_column = 0;
    std::int16_t hit_row = 0;
    std::int16_t redraw_from = -10;
    std::uint16_t keyword_count = 1;
    std::uint16_t last_keyword = 1;
    std::array<ShortString<25>, 61> keywords{};  // entries 1 to 60

private:
    // record_screen.cpp
    void screen_pass();
    void run_mode();
    void show_list_page();
    void handle_command();
    void handle_choice();
    void handle_record_command();
    // In the list view, a left click on a record's row shows that record: true when it did.
    [[nodiscard]] bool open_clicked_row();
    static constexpr int list_first_row = 3;  // the list view's rows, one record each
    static constexpr int list_last_row = 22;
    void back_to_match();
    void view_command();

    // record_commands.cpp
    void print_menu();
    void print_range();
    void copy_command();
    void mark_command();
    void delete_command();
    void hypertext_command();

    // record_view.cpp
    void show_key_bars();
    void show_title_row();
    void show_single_view();
    void show_dates_line();
    void show_slot(int slot);
    [[nodiscard]] int print_page_length() const;

    // search.cpp
    [[nodiscard]] bool match_slot();
    [[nodiscard]] bool record_matches();
    // The search reads the data file in blocks of records. A record whose bytes show that it
    // cannot match (no line chain where the lines are searched, and the words nowhere in its
    // fields) is passed over without being decoded.
    [[nodiscard]] const std::uint8_t* block_record(std::uint16_t n);
    [[nodiscard]] bool cannot_match(const std::uint8_t* bytes) const;
    void show_search_number();
    void load_record_lines();
    void load_keywords();
    void show_keywords();

    // record_edit.cpp
    void edit_loop();
    void edit_slot(bool& wrapped);
    void move_slot();
    void edit_command();
    void insert_keyword();
    void attach_hyperlink();
    void copy_buffer_to_slots();
    [[nodiscard]] bool position_hidden(int position) const;
    [[nodiscard]] int position_capacity(int position) const;

    Subsystems& app_;

    // One run of the record screen.
    int mode_ = 0;
    bool record_given_ = false;
    bool search_done_ = false;
    bool print_again_ = false;
    std::uint16_t print_carry_ = 0;
    std::vector<std::uint8_t> search_block_;
    std::uint32_t block_first_ = 0;  // the first record in search_block_
    std::uint32_t block_count_ = 0;  // how many whole records it holds
    std::uint16_t remembered_record_ = 1;
    std::int16_t remembered_hit_column_ = 0;
    std::int16_t remembered_hit_row_ = 0;
    std::uint16_t range_start_ = 1;
    std::uint16_t range_end_ = 1;

    // Record view.
    bool has_links_ = false;
    ShortString<15> f3_word_;
    ShortString<50> title_;

    // Copy and the record editor: the 19 slots of a record.
    std::array<ShortString<70>, 20> buffer_{};
    int edit_slot_ = 1;
    bool stop_asking_ = false;
    bool edit_escaped_ = false;

    // The keyword file the entries were read from.
    ShortString<50> keywords_file_;
};

}  // namespace torvela
