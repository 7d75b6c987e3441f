// The popup menu and item picker: the ItemList shown as a list of up to ten items, the
// HyperText list, and the Help, Utilities and Snapshot popups.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "store/short_string.h"

namespace torvela {

class App;

class PopupMenus {
public:
    explicit PopupMenus(App& app);

    // Returns the chosen item (0 for none).
    int popup_menu(std::string_view prefix, std::string_view suffix, std::string_view title,
                   int mode, int top_row);
    void collect_hyperlinks();
    void show_hypertext_menu();
    int show_info_menu(int kind);
    void help_action();

    // ItemList entries 0 to 10 (1 to 10 shown).
    std::array<ShortString<80>, 11> item_list{};
    std::int16_t chosen_item = 0;     // the item chosen in the popup menu
    std::int16_t popup_highlight = 0;

private:
    App& app_;
};

}  // namespace torvela
