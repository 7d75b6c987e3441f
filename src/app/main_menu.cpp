// main_menu: one or more passes of the home screen, each drawing the page, letting the user
// choose an item or a command, and running it. The search of the menu file is in
// menu_search.cpp.
#include "app/main_menu.h"

#include <algorithm>

#include "app/app.h"
#include "db/database_screens.h"
#include "editor/editor_entry.h"
#include "print/printing.h"
#include "reader/reader.h"
#include "store/text.h"
#include "ui/command_codes.h"
#include "util/dos_command.h"
#include "util/utilities.h"

namespace torvela {

namespace {

// Both key bars are exactly 80 characters and start their five labels at the same columns, so F1
// stands above F6 and F5 above F10. A changed label has to keep its padding.
constexpr std::string_view key_bar_24 =
    " F1 - Help       F2 - Print File  F3 - Database      F4 - Editor   F5 - Search  ";
constexpr std::string_view key_bar_25 =
    " F6 - Utilities  F7 - Read File   F8 - DOS Command   F9 - Change   F10 - Exit   ";

// The chosen value that stands for a linked menu record. It lies above the page items 1 to 10, so
// run_action takes the record from linked_buffer_ instead of indexing menu_page, and leaves
// selected_item alone.
constexpr int linked_item = 21;

}  // namespace

bool slot_number(std::string_view text, int& value)
{
    const auto number = number_in(text);
    // The range covers signed and unsigned 16-bit values together, because slots hold both record
    // numbers and signed codes. "70000" is refused and leaves value untouched; callers that narrow
    // the result must expect 65535 to become -1 in an int16_t.
    if (!number || *number < -32768 || *number > 65535) {
        return false;
    }
    value = static_cast<int>(*number);
    return true;
}

namespace {

int number_or(std::string_view text, int fallback)
{
    int value = 0;
    return slot_number(text, value) ? value : fallback;
}

}  // namespace

MainMenu::MainMenu(App& app, EditorEntry& editor) : app_(app), editor_(editor) {}

std::uint16_t MainMenu::first_menu_record() const { return app_.store.settings[0].link; }

// The last menu record is named by settings record 10; a menu file that leaves it 0 ends at
// its last record.
std::uint16_t MainMenu::last_menu_record()
{
    const std::uint16_t named = app_.store.settings[10].link;
    if (named != 0) {
        return named;
    }
    const std::uint32_t records = app_.store.menu_file.record_count();
    // Records count from 0, so 200 records end at 199. An empty file gives 0 instead of wrapping
    // below zero, and a larger file is cut to what a 16-bit record number can hold.
    return static_cast<std::uint16_t>(
        std::min<std::uint32_t>(records > 0 ? records - 1 : 0, 65535));
}

// Runs at least one pass, and more while a link is followed, a search asks for a fresh screen or a
// search hit can be repeated. Otherwise it returns to App::main_loop_pass, which resets the
// search, link and print state and calls it again with first true.
void MainMenu::main_menu()
{
    bool first = true;
    do {
        pass(first);
        first = false;
    } while (app_.input.following_link() || redraw_requested_ || app_.screen.search_repeatable());
}

void MainMenu::draw_main_screen()
{
    auto& screen = app_.screen;
    screen.draw_frame(1, 1, 80, 23, 5);
    screen.show_heading();
    screen.show_key_bar(key_bar_24, key_bar_25);
    screen.draw_rule(23);
    screen.draw_rule(19);
    // The asked redraw stays: the screen a menu action opens next (the record screen, the
    // reader) starts by clearing what the main menu left.
    app_.reader.wait_for_keys();
}

// The list is shared with the Search menu, which clears it, so every pass copies the ten item
// names in again.
void MainMenu::fill_item_list()
{
    for (std::size_t i = 1; i <= 10; ++i) {
        app_.popup.item_list[i] = app_.store.menu_page[i].field(1);
    }
}

// One pass goes in a fixed order: reload if asked, draw, choose an item or take the linked one,
// run its action, turn the resulting choice into a command, run what is pending, and open a
// requested record screen last. Actions rely on this order, since several of them only leave a
// request for a later step.
void MainMenu::pass(bool first)
{
    // Cleared before anything can set it, or one search would keep main_menu looping.
    redraw_requested_ = false;
    auto& run = app_.run;
    auto& store = app_.store;
    auto& input = app_.input;
    if (store.take_reload_request()) {
        store.set_reloading(true);
        store.open_database();
        store.show_menu_page(store.page_start());
        store.set_reloading(false);
    }
    // main_redraw_ is false for one pass after a move between menu levels, which keeps the frame
    // and key bar as they stand, even when that pass is the first of a new main_menu call.
    if ((first || app_.screen.redraw_needed()) && !app_.input.following_link() && main_redraw_) {
        draw_main_screen();
    }
    main_redraw_ = true;
    app_.screen.end_search_repeat();
    run.read_request = false;
    run.target_path.clear();
    fill_item_list();
    app_.popup.popup_highlight = static_cast<std::int16_t>(selected_item + 100);
    input.reset_command();
    record_screen_request_ = {};
    shown_file_ = false;

    if (app_.input.following_link()) {
        // A chain runs without keys; a hang-up or termination still ends it at once.
        (void)app_.host.key_waiting();
        // A chain that comes back to an item it has run would run for ever: it stops there.
        if (std::find(chain_run_.begin(), chain_run_.end(), linked_record_) != chain_run_.end()) {
            // With the link stopped here, following_link below reads false and the same pass goes
            // on to the popup menu.
            app_.input.stop_following_link();
            app_.files.beep();
        } else {
            chain_run_.push_back(linked_record_);
        }
    } else {
        // A pass without a link ends the chain, so a later chain may run the same records again.
        chain_run_.clear();
    }
    const bool following_link = app_.input.following_link();
    int chosen = 0;
    if (following_link) {
        store.read_menu_record(linked_record_);
        if (app_.files.io_ok()) {
            app_.input.follow_link();
        } else {
            // After a failed read chosen is still linked_item, but taken below asks
            // following_link() again, gets false, and no action runs.
            app_.input.stop_following_link();
        }
        // Copied now because run_action clears the record before it loads the item.
        linked_buffer_ = store.stored;
        chosen = linked_item;
    } else {
        chosen = app_.popup.popup_menu("", "", "", popup_mode::main_menu, 5);
        if (chosen > 0) {
            selected_item = static_cast<std::uint8_t>(chosen);
        }
        if (input.choice_code <= command::f10) {
            run.target_path.clear();
        }
        // Blanks the rows between the rules on 19 and 23; 78 characters from column 2 leave the
        // frame in columns 1 and 80 intact.
        for (int row = 20; row <= 22; ++row) {
            app_.screen.put_normal(std::string(78, ' '), 2, row);
        }
        app_.reader.wait_for_keys();
    }

    ItemHandOver hand_over;
    // Esc below the top level goes up one level and runs no item. At the top it falls through to
    // act_on_choice, where command::escape means quit.
    if (app_.input.cancelled() && !run.menu_history.at_top()) {
        menu_back(-1);
    } else {
        // With four items on the page the last valid letter is 'A' - 1 + 4, which is 'D'.
        const int key = input.key_code;
        // Only an item's letter runs it; the keys before "A" (":" to "@") do not.
        const bool by_letter = !app_.input.cancelled() && !input.extended_key && chosen > 0 &&
                               chosen <= store.menu_page_items() && key >= 'A' &&
                               key <= 'A' - 1 + store.menu_page_items();
        const bool taken = following_link ? app_.input.following_link()
                                          : (input.enter_pressed || key == 13 || by_letter);
        if (taken && chosen > 0) {
            hand_over = run_action(chosen);
        }
    }
    // Called even when no item was taken, because a function key arrives in choice_code alone;
    // hand_over is then empty.
    act_on_choice(hand_over);
    if (!app_.screen.search_repeatable()) {
        // The optional tells a show-file item with empty parameters from no show-file item at all.
        if (hand_over.link_parameters) {
            app_.db.run_pending(hand_over.link_parameters->view());
        } else {
            app_.db.run_pending();
        }
        if (shown_file_ && !app_.input.following_link()) {
            app_.reader.wait_for_keys();
        }
    }
    if (record_screen_request_.wanted) {
        app_.db.record_screen(record_screen_request_.mode, record_screen_request_.record);
    }
    app_.files.close_output();
}

// Loads the item into store.work, notes its link and dispatches on its type. An action either does
// its work here or leaves a choice_code or a record screen request for pass to carry out.
MainMenu::ItemHandOver MainMenu::run_action(int chosen)
{
    auto& run = app_.run;
    auto& store = app_.store;
    if (chosen < linked_item) {
        selected_item = static_cast<std::uint8_t>(chosen);
    }
    store.clear_record();
    store.stored =
        chosen < linked_item ? store.menu_page[static_cast<std::size_t>(chosen)] : linked_buffer_;
    // A menu record's slots are in stored order, also in a database whose FieldMap is not the
    // identity.
    store.decode_record_direct();
    const WorkRecord& item = store.work;
    app_.files.split_path(item.slot[2].view(), item.slot[3].view());
    app_.input.stop_following_link();
    // The modified field holds the number of the next record in a chain. A value of 25 makes
    // main_menu run another pass for record 25; 10 or less ends the chain.
    linked_record_ = item.modified;
    if (linked_record_ > 10) {
        app_.input.follow_link();
    }
    store.enter_current_directory();
    ItemHandOver hand_over;
    // Returns before choice_code is cleared, so a function key pressed on an item keeps its own
    // command and the item's action does not run.
    if (app_.input.extended_key) {
        return hand_over;
    }
    // Slot 5 goes with the item's own action only, cut as a parameter is.
    const ShortString<50> parameters(item.slot[5].view());
    // Drops the choice that selected the item; act_on_choice then sees only what the action itself
    // sets.
    app_.input.choice_code = 0;
    switch (item.type) {
    case 1:
        show_file_action();
        hand_over.link_parameters = parameters;
        break;
    case 5: search_database_action(); break;
    case 2:
        app_.host.drives().change_directory(item.slot[6].view());
        // The command runs now with the item's parameters, as F8 runs target_path.
        app_.utilities.run_item_command(run.target_path.view(), parameters.view());
        break;
    case 3: command_action(); break;
    case 4: sub_menu_action(chosen); break;
    case 6:
    case 61:
    case 63:
    case 64: program_action(); break;
    // act_on_choice answers '7' by opening the record screen to add a record.
    case 7: app_.input.choice_code = '7'; break;
    case 8:
        request_record_screen(record_mode::resume,
                              static_cast<std::uint16_t>(number_or(item.slot[3].view(), 0)));
        break;
    case 9:
        request_record_screen(record_mode::modify,
                              static_cast<std::uint16_t>(number_or(item.slot[3].view(), 0)));
        break;
    case 10: app_.input.choice_code = command::f9; break;
    case 62:
        command_code_action();
        hand_over.editor_parameter = parameters;
        break;
    default: break;
    }
    return hand_over;
}

// The print request of a show-file or search item: slot 6 a count of pages or records, slot 5
// a print file.
void MainMenu::print_request(std::uint16_t file_print_mode)
{
    auto& run = app_.run;
    const WorkRecord& item = app_.store.work;
    int requested = 0;
    const bool valid = slot_number(item.slot[6].view(), requested);
    run.print_mode = static_cast<std::uint16_t>(valid ? requested : 0);
    // Keeps the largest count until main_loop_pass resets it, so one item can affect the later
    // ones of a chain. The cap matters because slot_number lets through 40000, which does not fit
    // an int16_t.
    if (valid && requested > largest_print_value) {
        largest_print_value = static_cast<std::int16_t>(std::min(requested, 32767));
    }
    const bool print_file = !item.slot[5].empty();
    if (print_file) {
        app_.print.set_print_file_name(item.slot[5].view().substr(0, 30));
        app_.files.output_file_name = item.slot[5].view().substr(0, 30);
        app_.print.set_print_to_file(true);
        run.print_mode = file_print_mode;
    }
    // With no print file in slot 5 and no larger earlier count, 5 sets print_mode to 5 and
    // restarts the page count, 1200 switches to file_print_mode, and 2500 also sends the print to
    // a file.
    if (largest_print_value >= 1000) {
        run.print_mode = file_print_mode;
        if (largest_print_value > 1999) {
            // Without an output file named, the print goes to the print file.
            if (app_.files.output_file_name.empty()) {
                app_.files.output_file_name = app_.print.print_file_name();
            }
            app_.print.set_print_to_file(true);
        }
    } else if (!print_file) {
        app_.print.restart_page_count();
    }
    if (run.print_mode != 0 && app_.print.page_number() == 1) {
        app_.print.prepare_print();
    }
}

// Only prepares the request; the file is shown when pass calls run_pending, and shown_file_ then
// makes pass wait for keys unless a link follows.
void MainMenu::show_file_action()
{
    auto& run = app_.run;
    const WorkRecord& item = app_.store.work;
    run.read_request = true;
    run.current_title = item.slot[1];
    print_request(print_mode::shown_file);
    if (compare_text(item.slot[7].view(), " ") > 0) {
        app_.reader.show_without_waiting();
    }
    shown_file_ = true;
}

// Esc at a search item's words: nothing is searched or printed, and the main menu comes back
// drawn anew, as after Esc in the Search menu.
void MainMenu::cancel_search()
{
    auto& run = app_.run;
    run.print_mode = 0;
    app_.db.search.end_search();
    app_.screen.end_search_repeat();
    app_.input.reset_command();
    // All three settings are needed: the next pass has first false, so it draws only if a redraw
    // is asked and main_redraw_ is true, and redraw_requested_ is what brings that pass about.
    main_redraw_ = true;
    app_.screen.ask_redraw();
    redraw_requested_ = true;
}

// Slot 3 packs three things: 100 added means always ask for words, a rest above 10 names a field,
// and any other rest is the search kind. "115" asks for words, then searches field 5 with kind 1;
// "12" searches field 2 and asks only if slot 2 is blank. No number counts as 5.
void MainMenu::search_database_action()
{
    auto& run = app_.run;
    const WorkRecord& item = app_.store.work;
    print_request(print_mode::search_item);
    int kind = number_or(item.slot[3].view(), 5);
    // The words are compared with the upper-cased fields, as typed search words are.
    run.search_text = upper_case(item.slot[2].view().substr(0, 30));
    const bool words_needed = kind > 99 || !is_filled(run.search_text.view());
    if (words_needed && kind != 2 && kind != 3 && kind != 4) {
        app_.prompt.ask_search_words();
        if (app_.input.cancelled()) {
            cancel_search();
            return;
        }
    }
    if (kind > 99) {
        kind -= 100;
    }
    // Field 0 is set first so that a field chosen by an earlier search does not carry over.
    app_.db.search.search_in_field(0);
    if (kind > 10) {
        app_.db.search.search_in_field(static_cast<std::uint16_t>(kind - 10));
        kind = 1;
    }
    // A menu file may store any number here: one that names no search finds nothing.
    app_.db.search.set_kind(static_cast<search_kind::SearchKind>(kind));
    run.read_request = false;
    request_record_screen(record_mode::prepared_search, 1);
}

void MainMenu::command_action()
{
    auto& run = app_.run;
    const WorkRecord& item = app_.store.work;
    if (upper_case(trim_left(item.slot[2].view())) == "EXIT") {
        app_.input.choice_code = command::f10;
        return;
    }
    // Joins slots 2 and 3 with a carriage return and a blank: "DIR" and "/W" become "DIR\r /W". A
    // blank slot 2 leaves slot 3 alone.
    std::string text = trim_left(item.slot[2].view());
    if (is_filled(text)) {
        text += "\r ";
    }
    text += item.slot[3].view();
    run.target_path = text;
    app_.prompt.command_cursor = static_cast<std::int16_t>(number_or(item.slot[5].view(), 0));
    if (app_.prompt.command_cursor > 1) {
        app_.line_input.remember_input(run.target_path.view(), history_kind::command_line);
    }
    app_.input.choice_code = command::f8;
}

void MainMenu::sub_menu_action(int chosen)
{
    auto& run = app_.run;
    const WorkRecord& item = app_.store.work;
    if (app_.input.following_link()) {
        return;
    }
    // A link below 10 is a number of levels to go up, so 2 calls menu_back(-2); from 10 on it is
    // the page to open one level down.
    if (item.link < 10) {
        menu_back(-static_cast<int>(item.link));
    } else {
        // Saved before descending, since menu_back reads it to highlight the same item on return.
        run.menu_history.current().selected_item = static_cast<std::uint8_t>(chosen);
        run.menu_history.descend();
        run.menu_history.current().title = item.slot[5].view().substr(0, 30);
        app_.store.show_menu_page(item.link);
        selected_item = 1;
    }
    main_redraw_ = false;
}

void MainMenu::program_action()
{
    auto& run = app_.run;
    const WorkRecord& item = app_.store.work;
    app_.screen.save_screen();
    run.current_file = run.target_path;
    const ShortString<50> parameter(item.slot[5].view());
    print_command = static_cast<std::int16_t>(number_or(item.slot[6].view(), 0));
    const std::string program = upper_case(trim_left(item.slot[3].view()));
    // Matches EDITOR with any extension, while PRINT.CHN must match whole. Anything else runs as a
    // DOS command from target_path.
    if (program.rfind("EDITOR.", 0) == 0) {
        editor_.run_editor(parameter.view());
    } else if (program == "PRINT.CHN") {
        app_.print.print_job(print_command, parameter.view());
    } else {
        app_.dos.dos_command(run.target_path.view());
    }
}

void MainMenu::command_code_action()
{
    auto& run = app_.run;
    const WorkRecord& item = app_.store.work;
    const int code = number_or(item.slot[6].view(), 0);
    app_.input.choice_code = static_cast<std::int16_t>(code);
    run.home_directory = item.slot[2];
    // A code above command::none goes straight to command_code, and choice_code is cleared so that
    // act_on_choice does not act on it too. Other codes stay in choice_code for act_on_choice.
    if (code > command::none) {
        app_.input.command_code = static_cast<std::int16_t>(code);
        app_.input.choice_code = 0;
    }
}

// Holds one request, so a later call in the pass replaces an earlier one; pass opens the screen
// after the pending work.
void MainMenu::request_record_screen(std::uint16_t mode, std::uint16_t record)
{
    record_screen_request_ = {true, mode, record};
}

void MainMenu::act_on_choice(const ItemHandOver& hand_over)
{
    auto& input = app_.input;
    auto& store = app_.store;
    switch (input.choice_code) {
    case command::f1: app_.popup.help_action(); break;
    case command::f2:
    case 'P': input.command_code = command::print_file; break;
    case command::f3:
        if (input.key_code != 3) {
            request_record_screen(record_mode::view, app_.store.current_record());
        }
        break;
    case command::f4: editor_.run_editor(hand_over.editor_parameter.view()); break;
    case command::f5:
    // S continues from the last menu hit when there is one, because search() looks at the key
    // code; F5 brings up the Search menu.
    case 'S': search(); break;
    case command::f6:
    case 'U': input.command_code = command::alt_u; break;
    case command::f7:
    case 'R': input.command_code = command::read_file; break;
    case command::f8: input.command_code = command::dos_command; break;
    case command::f9: input.command_code = command::alt_f9; break;
    case command::f10:
    case command::escape: input.command_code = command::quit; break;
    case '7':
    case command::alt_a: request_record_screen(record_mode::add, 0); break;
    case 'M': request_record_screen(record_mode::modify, 0); break;
    case 'V': request_record_screen(record_mode::view, 0); break;
    case 'T':
    case command::alt_r:
        app_.run.menu_history.go_to_top();
        store.show_menu_page(0);
        break;
    // A menu page is ten records, so these two move by one page without changing the menu level.
    case command::ctrl_end: store.show_menu_page(store.page_start() + 10); break;
    case command::ctrl_home: store.show_menu_page(store.page_start() - 10); break;
    case command::alt_f5: request_record_screen(record_mode::all_fields, 0); break;
    default: break;
    }
}

void MainMenu::menu_back(int levels)
{
    auto& run = app_.run;
    run.menu_history.move_by(levels);
    auto& level = run.menu_history.current();
    if (run.menu_history.at_top()) {
        // start_up gives every level the same starting page, so the top level takes its real one
        // from the settings record here.
        level.page_start = first_menu_record();
    }
    app_.store.show_menu_page(level.page_start);
    selected_item = level.selected_item;
    // Pass still calls act_on_choice after this; without the reset, the Esc that went up a level
    // would be taken there as quit.
    app_.input.reset_command();
    main_redraw_ = false;
}

}  // namespace torvela
