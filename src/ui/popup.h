// The popup menu and item picker: the ItemList shown as a list of up to ten items, the
// HyperText list, and the Help, Utilities and Snapshot popups.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/short_string.h"

namespace torvela {

struct UiLayer;

// One link line of the current record: "!" names a text file, "@" a program.
struct Hyperlink {
    int kind = 0;  // 1 text file, 2 program
    ShortString<50> target;
};

class PopupMenus {
public:
    explicit PopupMenus(UiLayer& app);

    // Returns the chosen item (0 for none). Modes: 1000 main menu, 2000 exit menu, 7 print
    // menus, 44 keeps the ItemList, others (0, 1, 10, 12, 31) ordinary lists.
    int popup_menu(std::string_view prefix, std::string_view suffix, std::string_view title,
                   int mode, int top_row);
    void collect_hyperlinks();
    void show_hypertext_menu();
    int show_info_menu(int kind);
    void help_action();
    // Empties ItemList entries 0 to 10.
    void clear_item_list();

    // ItemList entries 0 to 10 (1 to 10 shown).
    std::array<ShortString<80>, 11> item_list{};
    std::int16_t chosen_item = 0;  // the item chosen in the popup menu
    std::int16_t popup_highlight = 0;

    // The hyperlink list of the current record, entries 1 to hyperlink_count.
    std::array<Hyperlink, 11> hyperlinks{};
    int hyperlink_count = 0;
    bool has_hyperlinks = false;

private:
    [[nodiscard]] int count_items(int mode, int& width) const;
    void draw_list(std::string_view prefix, std::string_view suffix, std::string_view title,
                   int mode, int row, int width);
    void pick_item(int mode);
    [[nodiscard]] int finish_choice(int mode);
    void show_line(int item, std::uint8_t attribute);
    void describe_menu_record(int item);

    UiLayer& app_;
    // The composed text of each shown item, entries 1 to 10, and where they stand.
    std::array<std::string, 11> item_lines_{};
    int line_column_ = 1;
    int first_row_ = 1;
    int shown_count_ = 0;
    std::uint8_t plain_colour_ = 0;
};

}  // namespace torvela
