// The record screen's commands on records: the print menu and a printed range, Copy, Mark,
// Delete and the HyperText popup.
#include <algorithm>

#include "db/database_screens.h"
#include "print/printing.h"
#include "store/text.h"
#include "ui/command_codes.h"
#include "ui/ui_layer.h"

namespace torvela {

// The menu comes round again only after Setup, since each other choice clears print_again_ and a
// cancel ends the loop. One record and a range are printed inside the loop; a search is only
// started here, and its print mode is handed on in print_carry_ when the loop is over.
void DatabaseScreens::print_menu()
{
    RunState& run = app_.run;
    PopupMenus& popup = app_.popup;
    bool search_chosen = false;
    do {
        app_.screen.restore_screen();
        print_again_ = true;
        const int choice = popup.popup_menu({"a record", "a range", "a search"}, "", "",
                                            " Database", popup_mode::print, 7);
        // After Setup the menu offers Setup first.
        popup.popup_highlight = static_cast<std::int16_t>(choice == 4 ? 104 : 0);
        app_.screen.save_screen();
        print_.restart_page_count();
        if (app_.input.cancelled()) {
            break;
        }
        switch (choice) {
        case 1:
            app_.store.set_current_record(
                app_.prompt.choose_record_number("Print", 13, prompt_kind::record).number);
            if (!app_.input.cancelled()) {
                // Printing a record means showing it with print_mode set: prepare_print goes
                // before show_record, and afterwards the mode returns to 0 and the output is
                // closed, so later drawing is not in print mode.
                run.print_mode = print_mode::one_record;
                print_.prepare_print();
                if (!app_.input.cancelled()) {
                    single_view_ = true;
                    app_.screen.ask_redraw();
                    show_record();
                }
                run.print_mode = 0;
                app_.files.close_output();
            }
            print_again_ = false;
            break;
        case 2:
            print_range();
            print_again_ = false;
            break;
        case 3:
            start_search(record_mode::print);
            search_chosen = true;
            // The kind is read after start_search has run. A kind of 2 gives mode 20; a nonzero
            // mode outlasts the loop, unlike the mode of a single record or a range.
            run.print_mode = static_cast<std::uint16_t>(search.kind() * 10);
            print_again_ = false;
            break;
        case 4: print_.print_setup(); break;
        default: print_again_ = false; break;
        }
    } while (print_again_ && !app_.input.cancelled());
    if (run.print_mode != 0) {
        print_.prepare_print();
    }
    // This test follows prepare_print, so a cancel there also counts, as does one in the menu or a
    // prompt. The mode goes back to 0 before it is carried, and a search begun from this menu is
    // ended with it.
    if (app_.input.cancelled()) {
        app_.input.reset_command();
        run.print_mode = 0;
        if (search_chosen) {
            search.end_search();
        }
    }
    print_carry_ = run.print_mode;
}

// Asks for the first and last record, then shows each in turn in print mode. A cancelled prompt
// returns with the cancel still set, which print_menu then clears.
void DatabaseScreens::print_range()
{
    RunState& run = app_.run;
    app_.store.set_anchor_record(app_.store.current_record());
    app_.store.set_current_record(
        app_.prompt.choose_record_number("", 12, prompt_kind::first_record).number);
    if (app_.input.cancelled()) {
        return;
    }
    range_start_ = std::max<std::uint16_t>(app_.store.current_record(), 1);
    // The prompt's number is preset to the last record before the end of the range is asked.
    app_.prompt.chosen_number = app_.store.record_count();
    app_.store.set_current_record(
        app_.prompt.choose_record_number("Finish with", 16, prompt_kind::last_record).number);
    if (app_.input.cancelled()) {
        return;
    }
    // The end is capped at the record count: 250 typed for a file of 200 records gives 200.
    range_end_ = std::min(app_.store.current_record(), app_.store.record_count());
    app_.screen.ask_redraw();
    show_record();
    run.print_mode = print_mode::one_record;
    print_.prepare_print();
    // An int, so that counting on past record 65535 gives 65536 and ends the loop, where a 16-bit
    // number would wrap to 0.
    int record = range_start_;
    while (!app_.input.cancelled()) {
        app_.store.set_current_record(static_cast<std::uint16_t>(record));
        run.print_mode = print_mode::one_record;
        app_.store.read_data_record();
        app_.store.load_lines();
        single_view_ = true;
        show_record();
        ++record;
        if (record > range_end_) {
            break;
        }
    }
    run.print_mode = 0;
    app_.files.close_output();
}

// Fills the empty slots of the current record from another record the user chooses. The target's
// number is kept first, because the choice replaces the current record.
void DatabaseScreens::copy_command()
{
    RecordStore& store = app_.store;
    const std::uint16_t target = app_.store.current_record();
    if (store.refuse_when_read_only()) {
        app_.input.reset_command();
        return;
    }
    app_.store.set_current_record(
        app_.prompt.choose_record_number("Copy", 12, prompt_kind::record).number);
    if (app_.input.cancelled()) {
        app_.input.reset_command();
        return;
    }
    if (!app_.store.holds_record(app_.store.current_record())) {
        return;
    }
    store.read_data_record();
    store.load_lines();
    // The source's texts wait in the editor's slots, since reading the target next reuses
    // store.work. modify_record refills those slots from its own record before editing.
    for (int i = 1; i <= 19; ++i) {
        editing.slots[static_cast<std::size_t>(i)] = store.work.slot[static_cast<std::size_t>(i)];
    }
    // Only the target is held to the changeable range, because the source is just read.
    if (target < layout_.first_changeable_record() || target < 1 ||
        target > app_.store.record_count()) {
        return;
    }
    app_.store.set_current_record(target);
    store.read_data_record();
    store.load_lines();
    for (int i = 1; i <= 19; ++i) {
        auto& slot = store.work.slot[static_cast<std::size_t>(i)];
        // Text already in the target wins: if slot 2 is filled and slot 3 is empty, only slot 3
        // takes the source's text.
        if (!is_filled(slot.view())) {
            slot = editing.slots[static_cast<std::size_t>(i)];
        }
    }
    store.save_lines(app_.store.current_record());
    app_.screen.ask_redraw();
    show_record();
}

void DatabaseScreens::mark_command()
{
    RecordStore& store = app_.store;
    back_to_match();
    if (store.refuse_when_read_only()) {
        app_.input.reset_command();
        return;
    }
    if (!single_view_) {
        app_.store.set_current_record(
            app_.prompt.choose_record_number("Mark", 12, prompt_kind::record).number);
        if (app_.input.cancelled()) {
            app_.input.reset_command();
            return;
        }
        show_record();
    }
    if (!app_.store.holds_record(app_.store.current_record())) {
        // An empty data file has no record to mark; a write here would lie past its count.
        app_.files.beep();
        return;
    }
    store.read_data_record();
    // Any nonzero type counts as marked, not just the 10000 written below, so the command works as
    // a toggle: 0 becomes 10000 and the next yes makes it 0 again.
    const bool marked = store.work.type != 0;
    app_.prompt.ask(marked ? "Un-Mark this record" : "Mark this record", 16, prompt_kind::yes_no);
    if (!app_.prompt.answer_yes) {
        if (app_.input.cancelled()) {
            app_.input.reset_command();
            back_to_match();
        }
        return;
    }
    store.work.type = marked ? 0 : 10000;
    store.work.link = store.work.stored_link;
    store.encode_record();
    store.write_data_record(app_.store.current_record());
}

// Overwrites the record in place with an empty one; later records keep their numbers and the count
// is not changed here. Once past the read-only and empty-file checks, a cancel runs on to the end,
// so the search state below is still updated.
void DatabaseScreens::delete_command()
{
    RecordStore& store = app_.store;
    if (store.refuse_when_read_only()) {
        app_.input.reset_command();
        return;
    }
    if (!single_view_) {
        app_.store.set_current_record(
            app_.prompt.choose_record_number("Delete", 12, prompt_kind::record).number);
        if (!app_.input.cancelled()) {
            show_record();
        }
    }
    if (!app_.input.cancelled() && !app_.store.holds_record(app_.store.current_record())) {
        app_.files.beep();
        return;
    }
    if (!app_.input.cancelled()) {
        app_.prompt.ask("DELETE record", 14, prompt_kind::yes_no);
        store.clear_record();
        if (app_.prompt.answer_yes) {
            // The refusal sets a cancel to share the clean-up that Esc gets below.
            if (app_.store.current_record() < layout_.first_changeable_record()) {
                store.report_refused(false);
                app_.input.cancel();
            } else {
                store.write_data_record(app_.store.current_record());
                // The emptied record is shown as it now is, with no match highlighted on it.
                search.forget_hit();
            }
        }
    }
    if (app_.input.cancelled()) {
        // A refusal or Esc abandons the command; the screen stays.
        app_.input.reset_command();
    }
    // With a search active, the screen is to come back to this record, whether it was deleted or
    // kept.
    if (search.active()) {
        search_done_ = true;
        remembered_record = app_.store.current_record();
    }
}

void DatabaseScreens::hypertext_command()
{
    RunState& run = app_.run;
    app_.popup.clear_item_list();
    PopupMenus& popup = app_.popup;
    popup.show_hypertext_menu();
    const int chosen = popup.chosen_item;
    // Items count from 1, and the range is tested before the list is indexed: with three links, a
    // choice of 0 or 4 never reaches it. A pending read request is left as it is.
    if (!run.read_request && chosen >= 1 && chosen <= popup.hyperlink_count &&
        popup.hyperlinks[static_cast<std::size_t>(chosen)].kind == 2) {
        // A program link runs through the DOS command with the target in target_path.
        app_.input.command_code = command::dos_command;
    }
    // Runs whatever the menu or the lines above left pending, before the screen goes back to the
    // match.
    run_pending();
    back_to_match();
}

}  // namespace torvela
