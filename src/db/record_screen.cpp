// The record screen: its passes, the list view's rows, the dispatch of its keys, the start of a
// search, and run_pending, through which every screen hands special commands and read requests
// on. The commands that act on records are in record_commands.cpp.
#include <algorithm>

#include "db/database_screens.h"
#include "editor/editor_entry.h"
#include "print/printing.h"
#include "reader/reader.h"
#include "store/text.h"
#include "ui/command_codes.h"
#include "ui/ui_layer.h"
#include "util/utilities.h"

namespace torvela {

namespace {

// Alt-R and "T": back to the top of the main menu.
constexpr std::int16_t leave_screen = command::alt_r;

}  // namespace

DatabaseScreens::DatabaseScreens(UiLayer& app, EditorEntry& editor, Reader& reader, Printing& print,
                                 Utilities& utilities, DirectoryBrowser& browser)
    : layout_(app.store),
      search(app, print, layout_),
      editing(app, *this, layout_, search, editor, browser),
      app_(app),
      editor_(editor),
      reader_(reader),
      print_(print),
      utilities_(utilities)
{
}

// Runs passes until Esc or leave_screen ends the loop. A record above 0 opens in the single view,
// 0 starts in the list. If the data files do not open, it returns before the view or the mode
// changes.
void DatabaseScreens::record_screen(std::uint16_t mode, std::uint16_t record)
{
    RunState& run = app_.run;
    app_.store.open_data_files();
    if (!app_.store.data_files_open()) {
        app_.screen.end_search_repeat();
        return;
    }
    record_given_ = record > 0;
    if (record_given_) {
        app_.store.set_current_record(record);
        single_view_ = true;
    } else {
        single_view_ = false;
    }
    mode_ = mode;
    search_done_ = false;
    database_shown_ = app_.store.databases_opened();
    while (!app_.input.cancelled() && app_.input.command_code != leave_screen) {
        screen_pass();
    }
    const bool to_top_menu = app_.input.command_code == leave_screen;
    app_.input.reset_command();
    print_carry_ = 0;
    app_.screen.end_search_repeat();
    if (to_top_menu) {
        // "T" and Alt-R return to the first page of the main menu.
        run.menu_history.go_to_top();
        app_.store.show_menu_page(0);
    }
}

// Record numbers of one database mean nothing in another, so the position, the anchor, the
// remembered record, a running search and its carried print are all reset. screen_pass calls this
// when databases_opened differs from the value noted before.
void DatabaseScreens::take_new_database()
{
    database_shown_ = app_.store.databases_opened();
    app_.store.open_data_files();
    app_.store.set_current_record(1);
    app_.store.set_anchor_record(1);
    remembered_record = 1;
    search.end_search();
    app_.screen.end_search_repeat();
    search_done_ = false;
    print_carry_ = 0;
    mode_ = record_mode::browse;
    redraw_bars_and_record();
    app_.screen.ask_redraw();
}

// One turn of the loop: carry out the chosen mode, step an active search, draw the list or the
// record, read a key, then hand pending commands on.
void DatabaseScreens::screen_pass()
{
    RunState& run = app_.run;
    if (database_shown_ != app_.store.databases_opened()) {
        take_new_database();
        if (!app_.store.data_files_open()) {
            app_.input.cancel();
            return;
        }
    }
    print_again_ = false;
    if (app_.store.current_record() > app_.store.record_count()) {
        app_.store.set_current_record(app_.store.record_count());
    }
    app_.screen.save_screen();

    run_mode();
    // Once run, a mode on either side of resume is folded to browse or inside, so that the command
    // is not carried out again on the next pass.
    if (mode_ > record_mode::resume) {
        mode_ = record_mode::inside;
    } else if (mode_ < record_mode::resume) {
        mode_ = record_mode::browse;
    }

    // Set by back_to_match during the pass before: the search must not step on now, or the command
    // would lose the match it was given on. The flag is cleared below, so it holds for one pass.
    const bool command_kept_match = search_done_;
    if (!search_done_ && search.active()) {
        // The notice must not decide whether the screen is redrawn, so the state from before it is
        // put back.
        const bool redraw = app_.screen.redraw_needed();
        app_.prompt.ask("Searching Record:     ", 15, prompt_kind::notice);
        if (redraw) {
            app_.screen.ask_redraw();
        } else {
            app_.screen.redraw_done();
        }
        if (!search.next_match(search_direction_)) {
            print_carry_ = 0;  // the search has ended, and its print with it
        }
        search_direction_ = 1;
    }
    search_done_ = false;

    // A carried print goes on without waiting for a command: while print_mode is set the pass
    // skips read_command, and the search goes from match to match until next_match fails and
    // print_carry_ is cleared.
    if (print_carry_ != 0) {
        run.print_mode = print_carry_;
        mode_ = record_mode::browse;
    }

    if (!single_view_) {
        show_list_page();
    } else {
        if (command_kept_match) {
            app_.store.set_current_record(remembered_record);
        }
        show_record();
    }

    if (run.print_mode == 0) {
        app_.input.read_command();
        if (!open_clicked_row()) {
            handle_command();
        }
    }
    if (app_.input.cancelled() && search.active()) {
        // The first Esc ends the search, the second leaves the screen. S no longer repeats it.
        app_.input.reset_command();
        search.end_search();
        app_.screen.end_search_repeat();
    }
    app_.popup.clear_item_list();
    run_pending();
}

// Modes with inside added come from the keys in handle_choice, plain ones can come from the caller
// of record_screen. Both reach the same command, but view_command uses the caller's record only
// for the plain form.
void DatabaseScreens::run_mode()
{
    switch (mode_) {
    case record_mode::print:
    case record_mode::print + record_mode::inside: print_menu(); break;
    case record_mode::view:
    case record_mode::view + record_mode::inside: view_command(); break;
    case record_mode::search:
    case record_mode::search + record_mode::inside:
    case record_mode::prepared_search:
    case record_mode::all_fields: start_search(mode_); break;
    case record_mode::modify:
    case record_mode::modify + record_mode::inside: editing.modify_record(); break;
    case record_mode::add:
    case record_mode::add + record_mode::inside: editing.add_records(); break;
    default: break;
    }
}

// The given record serves once: record_given_ is cleared, so a later V asks for a number. Esc in
// the chooser is taken back and ends the question, not the screen.
void DatabaseScreens::view_command()
{
    single_view_ = true;
    if (mode_ != record_mode::view || !record_given_) {
        app_.store.set_current_record(
            app_.prompt.choose_record_number("View", 12, prompt_kind::record).number);
        if (app_.input.cancelled()) {
            app_.input.reset_command();
        }
    }
    record_given_ = false;
    remembered_record = app_.store.current_record();
    app_.screen.ask_redraw();
}

// Rows are read through the store's current record, so the top of the page is kept in the anchor
// and put back at the end; open_clicked_row counts from it. After listing, the work record holds
// the last row read, not the top one.
void DatabaseScreens::show_list_page()
{
    Screen& screen = app_.screen;
    show_record();
    app_.store.set_anchor_record(app_.store.current_record());
    app_.input.flush_keys();
    screen.clear_area(2);
    // An int, so that counting past record 65,535 ends the loop instead of wrapping to 0.
    int current = app_.store.current_record();
    for (int row = list_first_row; row <= list_last_row && current <= app_.store.record_count();
         ++row, ++current) {
        app_.store.set_current_record(static_cast<std::uint16_t>(current));
        app_.store.read_data_record();
        const WorkRecord& work = app_.store.work;
        std::string number = "[" + int_text(app_.store.current_record()) + "] ";
        const std::uint8_t colour = work.type != 0 ? screen.colour[5] : screen.colour[1];
        screen.put_text(2, row, colour, number);
        const int column = static_cast<int>(number.size()) + 2;
        screen.put_normal(work.slot[1].view(), column, row);
        // The second field is cut to end at column 78. For record 7, "[7] " has 4 characters, so
        // field 1 starts in column 6 and field 2 in column 56 with room for 23 characters; record
        // 12345 leaves 19.
        const int second = column + 50;
        const std::string_view text = work.slot[2].view();
        screen.put_normal(text.substr(0, static_cast<std::size_t>(std::max(0, 79 - second))),
                          second, row);
    }
    if (current > app_.store.record_count()) {
        screen.show_end_of_file(23);
    } else {
        screen.draw_rule(23);
    }
    app_.store.set_current_record(app_.store.anchor_record());
}

// With record 41 on top, a click on the third row opens 41 + 2 = 43. A click off the rows or below
// the last record changes nothing and returns false. After a hit screen_pass skips handle_command,
// so the click's Enter does not page on as well.
bool DatabaseScreens::open_clicked_row()
{
    Input& input = app_.input;
    if (single_view_ || !input.enter_pressed || !input.clicked_cell || search.active()) {
        return false;
    }
    const int row = input.clicked_cell->row;
    const int record = app_.store.current_record() + row - list_first_row;
    if (row < list_first_row || row > list_last_row || record > app_.store.record_count()) {
        return false;
    }
    app_.store.set_current_record(static_cast<std::uint16_t>(record));
    app_.store.set_anchor_record(app_.store.current_record());
    remembered_record = app_.store.current_record();
    input.reset_command();
    single_view_ = true;  // the next pass shows it, as B and V switch the views
    redraw_bars_and_record();
    app_.screen.ask_redraw();
    return true;
}

// During a search this does nothing, as next_match does the stepping. Otherwise it uses up the
// key, so that handle_choice does not act on it again. The lower limit comes last: from record 10
// a step of -19 gives -9 and then 1, and an empty file gives 1 too.
void DatabaseScreens::move_current(int step)
{
    if (search.active()) {
        return;
    }
    int record = static_cast<int>(app_.store.current_record()) + step;
    record = std::min(record, static_cast<int>(app_.store.record_count()));
    record = std::max(record, 1);
    app_.store.set_current_record(static_cast<std::uint16_t>(record));
    app_.store.set_anchor_record(app_.store.current_record());
    app_.input.choice_code = 0;
}

// The order matters: move, note the record and the hit, then act on the key. back_to_match needs
// the note from before the command could change the record.
void DatabaseScreens::handle_command()
{
    // End and Home reach the last and the first record in one step, however many there are.
    const int count = app_.store.record_count();
    switch (app_.input.command_code) {
    case command::down: move_current(1); break;
    case command::end:
    case command::ctrl_end: move_current(count); break;
    case command::home:
    case command::ctrl_home: move_current(-count); break;
    case command::up:
        move_current(-1);
        // move_current did nothing here, so Up becomes F9, which turns the search backward.
        if (search.active()) {
            app_.input.choice_code = command::f9;
        }
        break;
    case command::page_up: move_current(-19); break;
    case command::page_down: move_current(19); break;
    default: break;
    }
    remembered_record = app_.store.current_record();
    remembered_hit_ = search.hit();
    handle_choice();
}

// Keys that set mode_ take effect in run_mode on the next pass, those that set command_code in
// run_pending at the end of this one. back_to_match follows commands that may leave another record
// current.
void DatabaseScreens::handle_choice()
{
    Input& input = app_.input;
    switch (input.choice_code) {
    case command::f1:
    case 'H':
        app_.popup.help_action();
        run_pending();
        back_to_match();
        break;
    case command::f2:
    case 'P': mode_ = record_mode::print + record_mode::inside; break;
    case command::f3:
        if (single_view_) {
            single_view_ = false;
        } else {
            single_view_ = true;
            mode_ = record_mode::view + record_mode::inside;
        }
        redraw_bars_and_record();
        break;
    case 'V':
        single_view_ = true;
        mode_ = record_mode::view + record_mode::inside;
        break;
    case 'B':
        single_view_ = false;
        redraw_bars_and_record();
        break;
    case command::f4:
    case command::alt_f4:
        editor_.run_editor();
        app_.screen.ask_redraw();
        back_to_match();
        break;
    case command::f5: mode_ = record_mode::search + record_mode::inside; break;
    case 'S':
        if (!search.active()) {
            mode_ = record_mode::search + record_mode::inside;
        }
        break;
    case command::alt_f5: mode_ = record_mode::all_fields; break;
    case command::f6:
    case 'E':
        mode_ = record_mode::modify + record_mode::inside;
        if (single_view_) {
            app_.screen.redraw_done();
        }
        back_to_match();
        break;
    case command::f7:
    case 'A': mode_ = record_mode::add + record_mode::inside; break;
    case command::f8: input.command_code = command::alt_d; break;
    default: handle_record_command(); break;
    }
}

// The keys that step through the records or act on the record shown.
void DatabaseScreens::handle_record_command()
{
    Input& input = app_.input;
    switch (input.choice_code) {
    // Without a search F9 goes back one record, or 1 + 18 = 19 in the list. During a search the
    // moves do nothing and the direction turns the next step backward; screen_pass then sets it
    // forward again.
    case command::f9:
        search_direction_ = -1;
        move_current(-1);
        if (!single_view_) {
            move_current(-18);
        }
        break;
    case command::f10:
    case '\r':  // Enter, and End after handle_command has moved
        move_current(1);
        if (!single_view_) {
            move_current(18);
        }
        break;
    case command::space:
        if (single_view_ && has_links_) {
            hypertext_command();
        } else {
            move_current(1);
        }
        break;
    case 'C': copy_command(); break;
    case 'M': mark_command(); break;
    case 'D': delete_command(); break;
    case 'R':
        input.command_code = command::read_file;
        back_to_match();
        break;
    case 'T': input.command_code = leave_screen; break;
    case 'U': input.command_code = command::alt_u; break;
    default: break;
    }
}

void DatabaseScreens::remember_current_record() { remembered_record = app_.store.current_record(); }

// Puts a running search back on the match noted by handle_command. search_done_ keeps the next
// pass from stepping on, and clear_cancel keeps an Esc given inside the command from ending the
// search.
void DatabaseScreens::back_to_match()
{
    if (!search.active()) {
        return;
    }
    app_.input.clear_cancel();
    search_done_ = true;
    app_.store.set_current_record(std::max<std::uint16_t>(remembered_record, 1));
    remembered_record = app_.store.current_record();
    search.return_to_hit(remembered_hit_);
}

// The utility command goes first, so a read request it raises is served in the same call. The
// command code is then cleared, except leave_screen, which must last until the loop in
// record_screen sees it.
void DatabaseScreens::run_pending(std::optional<std::string_view> item_parameters)
{
    RunState& run = app_.run;
    if (app_.input.command_code > command::none) {
        utilities_.run_utility_command();
    }
    if (run.read_request) {
        run.current_file = run.target_path;
        reader_.read_file(run.current_file.view(), item_parameters);
        run.read_request = false;
    }
    if (app_.input.command_code != leave_screen) {
        app_.input.command_code = 0;
    }
}

// The ordinary modes ask through the menu, all_fields asks only for the words and starts at record
// 1, and prepared_search uses the search already set. This only fixes the starting point; the
// testing is left to next_match, called from screen_pass.
void DatabaseScreens::start_search(int mode)
{
    RunState& run = app_.run;
    app_.screen.end_search_repeat();
    if (mode < record_mode::prepared_search) {
        search.end_search();
        run.print_mode = 0;
        app_.input.reset_command();
        search.search_menu();
    } else if (mode == record_mode::all_fields) {
        search.set_kind(search_kind::all_fields);
        app_.prompt.ask_search_words();
        app_.store.set_current_record(1);
    }
    if (run.print_mode != 0) {
        print_.new_page();
    }
    if (app_.input.cancelled() || !search.active()) {
        abandon_search();
        return;
    }
    if (mode < record_mode::prepared_search) {
        single_view_ = false;
        redraw_bars_and_record();
        show_record();
    }
    single_view_ = true;
    // The limit is a signed 16-bit number, so with 40,000 records it is 32,767.
    app_.prompt.number_max =
        static_cast<std::int16_t>(std::min<int>(app_.store.record_count(), 32767));
    search_direction_ = 1;
    if (mode < record_mode::prepared_search) {
        app_.store.set_current_record(
            app_.prompt.choose_record_number("", 12, prompt_kind::first_record).number);
        if (app_.input.cancelled()) {
            // Esc at the start record abandons the search like Esc in its menu.
            abandon_search();
            return;
        }
    }
    app_.screen.ask_redraw();
    show_record();
    // next_match returns to the anchor when nothing is found. It steps before it tests, so the
    // current record is set one lower: a start at 5 gives 4 and record 5 is tested first, and a
    // start at 1 gives 0.
    app_.store.set_anchor_record(app_.store.current_record());
    app_.store.set_current_record(static_cast<std::uint16_t>(app_.store.current_record() - 1));
    app_.screen.ask_redraw();
}

void DatabaseScreens::abandon_search()
{
    app_.input.reset_command();
    search.end_search();
    // The record chooser offered to repeat the search; with none active, S repeats nothing.
    app_.screen.end_search_repeat();
    app_.screen.ask_redraw();
}

}  // namespace torvela
