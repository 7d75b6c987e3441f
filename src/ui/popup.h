// The popup menu and item picker: the ItemList shown as a list of up to ten items, the
// HyperText list, and the Help, Utilities and Snapshot popups.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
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

namespace popup_mode {

// How popup_menu shows its list. Modes below 1000 get an Exit item; modes below 100 show the
// " <Esc> to exit " notice when the list is full.
enum PopupMode : int {
    plain = 0,
    help = 1,             // the Help and Snapshot lists
    print = 7,            // "Print" before every item, a Setup item, "Print" before the title
    search = 10,          // the search menus
    file_exists = 12,     // the editor's choice when a file to save exists
    hyperlink_file = 31,  // what kind of link to attach
    keep_list = 44,       // the ItemList survives the call
    main_menu = 1000,     // no frame, letters choose at once, the menu record described
    exit_menu = 2000,     // no Exit item
};

}  // namespace popup_mode

class PopupMenus {
public:
    explicit PopupMenus(UiLayer& app);

    // Shows the ItemList as a list; returns the chosen item (0 for none). The mode is a
    // popup_mode.
    int popup_menu(std::string_view prefix, std::string_view suffix, std::string_view title,
                   int mode, int top_row);
    // The same with ItemList entries 1 to n set to the items first; entries after them stay as
    // they are.
    int popup_menu(std::initializer_list<std::string_view> items, std::string_view prefix,
                   std::string_view suffix, std::string_view title, int mode, int top_row);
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
    // The item under the left click that gave this Enter, 0 when it landed on none.
    [[nodiscard]] int clicked_item() const;

    UiLayer& app_;
    // The composed text of each shown item, entries 1 to 10, and where they stand.
    std::array<std::string, 11> item_lines_{};
    int line_column_ = 1;
    int first_row_ = 1;
    int shown_count_ = 0;
    int frame_left_ = 1;  // the columns of the list's frame
    int frame_right_ = 80;
    std::uint8_t plain_colour_ = 0;
};

}  // namespace torvela
