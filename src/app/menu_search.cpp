// The main menu's Search (F5): its menu, and the search of the menu file for the search words,
// from the first menu record or on from the last hit.
#include <algorithm>

#include "app/app.h"
#include "app/main_menu.h"
#include "db/database_screens.h"
#include "reader/reader.h"
#include "store/text.h"
#include "ui/command_codes.h"

namespace torvela {

void MainMenu::search()
{
    auto& popup = app_.popup;
    app_.screen.save_screen();
    int choice = 0;
    const bool repeating = app_.input.key_code == 83 && search_position > 0;
    if (repeating) {
        choice = 1;
    } else {
        app_.popup.clear_item_list();
        choice = popup.popup_menu(
            {"menu system", "all files in menu system", "the database", "all files in directory"},
            "Search", "", "Search Menu", popup_mode::search, 7);
    }
    switch (choice) {
    case 1: menu_search(repeating); break;
    case 3:
        app_.screen.restore_screen();
        request_record_screen(record_mode::search, 0);
        break;
    case 2:
    case 4: app_.reader.search_all_files(choice); break;
    default: break;
    }
    main_redraw_ = true;
    app_.input.stop_following_link();
    app_.screen.ask_redraw();
    redraw_requested_ = true;
}

bool MainMenu::menu_record_matches()
{
    const std::string wanted = upper_case(app_.run.search_text.view());
    for (std::size_t i = 1; i <= 9; ++i) {
        if (upper_case(app_.store.work.slot[i].view()).find(wanted) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The search of the menu file: from the first menu record, for the stored search words,
// without regard to case; S goes on from the last hit, new words start again from the top.
void MainMenu::menu_search(bool repeating)
{
    auto& run = app_.run;
    if (!repeating) {
        const std::string previous = upper_case(run.search_text.view());
        app_.screen.save_screen();
        app_.prompt.ask_search_words();
        app_.screen.restore_screen();
        if (app_.input.cancelled() || !is_filled(run.search_text.view())) {
            return;
        }
        if (search_position == 0 || upper_case(run.search_text.view()) != previous) {
            search_position = static_cast<std::uint16_t>(first_menu_record() - 1);
        }
    }
    const std::uint16_t last = last_menu_record();
    app_.input.reset_command();
    while (search_position < last && !app_.input.cancelled()) {
        ++search_position;
        app_.store.read_menu_record(search_position);
        if (app_.files.io_ok() && menu_record_matches()) {
            show_search_hit(search_position);
            return;
        }
        app_.input.poll_command();
    }
    search_position = 0;
    if (!app_.input.cancelled()) {
        app_.prompt.report_not_found();
    }
}

void MainMenu::show_search_hit(std::uint16_t hit)
{
    auto& run = app_.run;
    run.menu_history.current().selected_item = selected_item;
    const std::uint16_t page = static_cast<std::uint16_t>(hit - (hit - 1) % 10);
    int position = 0;
    // Counted wider than a record number, so that a hit on the last number still ends it.
    for (std::uint32_t n = page; n <= hit; ++n) {
        app_.store.read_menu_record(static_cast<std::uint16_t>(n));
        if (is_filled(app_.store.work.slot[1].view())) {
            ++position;
        }
    }
    run.menu_history.descend();
    run.menu_history.current().title = ("Search for " + run.search_text.str()).substr(0, 30);
    app_.store.show_menu_page(page);
    selected_item = static_cast<std::uint8_t>(std::max(position, 1));
    app_.screen.offer_search_repeat();
    app_.screen.draw_rule(23);
}

}  // namespace torvela
