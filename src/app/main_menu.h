// The main menu: the home screen showing one page of the menu file as lettered items, the
// actions of the items by their type word, the main commands of the function keys, the
// ten-level menu history, linked items, and the search of the menus.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "store/record.h"
#include "store/short_string.h"

namespace torvela {

class App;
class EditorEntry;

class MainMenu {
public:
    MainMenu(App& app, EditorEntry& editor);

    void main_menu();
    void menu_back(int levels);

    std::uint8_t selected_item = 1;
    std::int16_t print_command = 0;
    std::int16_t largest_print_value = 0;
    std::uint16_t search_position = 0;  // record of the last menu-search hit, 0 = none

private:
    struct RecordScreenRequest {
        bool wanted = false;
        std::uint16_t mode = 0;
        std::uint16_t record = 0;
    };

    // What an item's action hands to the commands that carry it out later in the same pass: the
    // item's parameters (its slot 5) travel as this value and end with the pass.
    struct ItemHandOver {
        ShortString<50> editor_parameter;  // a command-code item's, for the editor it opens
        std::optional<ShortString<50>> link_parameters;  // a show-file item's, for its links
    };

    void pass(bool first);
    void draw_main_screen();
    void fill_item_list();
    [[nodiscard]] ItemHandOver run_action(int chosen);
    void show_file_action();
    void print_request(std::uint16_t file_print_mode);
    void search_database_action();
    void cancel_search();
    void command_action();
    void sub_menu_action(int chosen);
    void program_action();
    void command_code_action();
    void act_on_choice(const ItemHandOver& hand_over);
    void search();
    void menu_search(bool repeating);
    [[nodiscard]] bool menu_record_matches();
    void show_search_hit(std::uint16_t hit);
    void request_record_screen(std::uint16_t mode, std::uint16_t record);
    [[nodiscard]] std::uint16_t first_menu_record() const;
    [[nodiscard]] std::uint16_t last_menu_record();

    App& app_;
    EditorEntry& editor_;
    bool main_redraw_ = true;
    bool redraw_requested_ = false;  // the pass asks main_menu for another pass
    std::uint16_t linked_record_ = 0;
    // The menu records a chain of linked items has run, so that one coming back stops it.
    std::vector<std::uint16_t> chain_run_;
    StoredRecord linked_buffer_;
    RecordScreenRequest record_screen_request_;
    bool shown_file_ = false;
};

// Reads a slot that holds a decimal number (blanks around it allowed); false when it holds none.
[[nodiscard]] bool slot_number(std::string_view text, int& value);

}  // namespace torvela
