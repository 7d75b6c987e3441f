// run_utility_command and change_database.
#include "util/utilities.h"

#include <string>

#include "print/printing.h"
#include "store/text.h"
#include "ui/command_codes.h"
#include "ui/ui_layer.h"
#include "util/directory_browser.h"
#include "util/dos_command.h"

namespace torvela {

// Carries out the special command waiting in the input state: it picks one utility by command
// code, with the screen saved before and the cancel mark cleared after. The utilities pass their
// subject along in app_.run.target_path: a menu, the file browser or the exit menu fills it, and
// the DOS command, the file commands and the change of database read it. Some finish their work
// here, while reading a file only leaves a request flag behind. A change of database first notes
// the one being left in database_list, from which the exit menu later offers the way back.
Utilities::Utilities(UiLayer& app, Printing& print, DosCommand& dos, DirectoryBrowser& browser,
                     MenuCalls& menu)
    : app_(app), print_(print), dos_(dos), browser_(browser), menu_(menu)
{
}

void Utilities::run_utility_command()
{
    const std::int16_t code = app_.input.command_code;
    if (code <= command::none) {
        return;
    }
    // The screen is saved before the switch because most utilities draw over it. A code that
    // matches no case still passes through here and through clear_cancel at the end.
    app_.screen.ask_redraw();
    app_.screen.save_screen();
    switch (code) {
    case command::alt_d:
        // The path is emptied so that this key hands over an empty line; the two cases below hand
        // over whatever the path already holds.
        app_.run.target_path.clear();
        dos_.dos_command(app_.run.target_path.view());
        break;
    case command::dos_command:
    case command::menu_dos_command: dos_.dos_command(app_.run.target_path.view()); break;
    case command::alt_f8: dos_.dos_command(shell_program()); break;
    case command::alt_u: utilities_menu(); break;
    case command::print_file:
    case command::read_file:
    case command::alt_h: file_command(code); break;
    case command::alt_s: snapshot(); break;
    case command::alt_f2: print_.print_setup(); break;
    case command::alt_m: configuration_program(); break;
    case command::quit: exit_menu(); break;
    case command::alt_f9: change_database(); break;
    default:
        if (code >= command::ctrl_f1 && code <= command::ctrl_f10) {
            // Turns the key code into a settings record number: ctrl_f1 itself gives 1, the code
            // two above it gives 3.
            edit_function_key_text(code - command::ctrl_f1 + 1);
        }
        break;
    }
    // A cancel inside a utility ends that utility only; left set, it would still be seen by the
    // screen that called it.
    app_.input.clear_cancel();
}

// Keeps the same frame as the dispatcher, but takes its command from the arguments, so target_path
// is neither read nor changed.
void Utilities::run_item_command(std::string_view command_line, std::string_view parameters)
{
    app_.screen.ask_redraw();
    app_.screen.save_screen();
    dos_.dos_command(command_line, parameters);
    app_.input.clear_cancel();
}

// The shell of Alt-I: COMSPEC, else the user's login shell, else /bin/sh.
std::string Utilities::shell_program()
{
    for (const char* name : {"COMSPEC", "SHELL"}) {
        const auto value = app_.host.environment(name);
        // A variable that is set but empty counts as unset, and the next name is tried.
        if (value && !value->empty()) {
            return *value;
        }
    }
    return "/bin/sh";
}

// The command comes from slot 4 of the settings record with the chosen number, cut to 20
// characters. The path is cleared first, so a choice above 10 runs with an empty line instead of
// an older path.
void Utilities::utilities_menu()
{
    app_.run.target_path.clear();
    menu_.clear_print_command();
    const int chosen = app_.popup.show_info_menu(2);
    if (chosen >= 1 && chosen <= 10) {
        app_.run.target_path =
            app_.store.settings[static_cast<std::size_t>(chosen)].slot[4].view().substr(0, 20);
    }
    if (!app_.input.cancelled() && chosen > 0) {
        dos_.dos_command(app_.run.target_path.view());
    }
}

void Utilities::file_command(std::int16_t code)
{
    app_.run.print_mode = 0;
    // While the reader is showing, the command ends here, with the print mode already reset.
    if (app_.ui_calls.reader_showing()) {
        return;
    }
    const std::string verb = code == command::print_file ? "PRINT"
                             : code == command::alt_h    ? "DELETE"
                                                         : "READ";
    browser_.browse_directory(verb + " A FILE", verb);
    if (app_.input.cancelled()) {
        app_.input.clear_cancel();
        return;
    }
    // The name enters the history before any question is asked, so a deletion answered with no is
    // remembered too.
    app_.line_input.remember_input(app_.run.target_path.view(), history_kind::file_name);
    app_.run.current_title.clear();
    // Set for all three commands; reading needs nothing more, printing adds its mode and page
    // count, and deleting takes the request back below.
    app_.run.read_request = true;
    if (code == command::alt_h) {
        app_.prompt.ask("DELETE " + app_.run.target_path.str(), 18, prompt_kind::yes_no);
        if (app_.prompt.answer_yes) {
            app_.files.delete_file(app_.run.target_path.view());
        }
        app_.run.read_request = false;
    } else if (code == command::print_file) {
        app_.run.print_mode = print_mode::whole_file;
        print_.restart_page_count();
        print_.prepare_print();
    }
}

void Utilities::snapshot()
{
    const int chosen = app_.popup.show_info_menu(3);
    if (app_.input.cancelled() || chosen <= 0) {
        return;
    }
    auto& files = app_.files;
    files.output_file_name = "editor";
    // The editor's entry is the first blank one among 1 to 5, or 6 when all five are filled. With
    // entries 1 and 2 filled and 3 blank, it is 3.
    int snap_to_editor = 6;
    for (int k = 1; k <= 6; ++k) {
        const auto& record = app_.store.settings[static_cast<std::size_t>(k)];
        const std::string item =
            k <= 5 ? record.slot[1].str() + "  " + record.slot[2].str() : std::string();
        if (!is_filled(item)) {
            snap_to_editor = k;
            break;
        }
    }
    // Only a choice of a file entry replaces the name "editor" and opens an output file; choosing
    // the editor's entry goes straight to copying the rows.
    if (chosen != snap_to_editor && chosen <= 5) {
        files.output_file_name = app_.store.settings[static_cast<std::size_t>(chosen)].slot[2];
        app_.line_input.remember_input(files.output_file_name.view(), history_kind::file_name);
        app_.store.enter_current_directory();
        print_.set_print_to_file(true);
        files.open_output();
    }
    app_.prompt.ask("Snapping to " + files.output_file_name.str(), 21, prompt_kind::notice);
    print_.copy_screen_rows(0, 1, 22);
    files.close_output();
    files.output_file_name.clear();
}

void Utilities::configuration_program()
{
    // With database DEMO.MDF and page start 11 the line is "CONFIG.EXE DEMO.MDF 11". The reload is
    // requested afterwards whatever the program did, since the settings held in memory may no
    // longer match the file.
    dos_.dos_command("CONFIG.EXE " + app_.store.database_name.str() + " " +
                     int_text(app_.store.page_start()));
    app_.store.request_reload();
}

void Utilities::exit_menu()
{
    app_.popup.clear_item_list();
    int items = 0;
    for (std::size_t k = 1; k <= 9; ++k) {
        const auto& entry = database_list[k];
        // Empty entries are skipped, so menu numbers can differ from list positions: with entries
        // 1 and 3 in use, the menu shows them as 1 and 2, and "Exit to DOS" becomes 3.
        if (entry.record_position != 0) {
            ++items;
            app_.popup.item_list[static_cast<std::size_t>(items)] =
                (entry.heading.str() + " " + entry.name.str()).substr(0, 50);
        }
    }
    const int listed = items;
    app_.popup.item_list[static_cast<std::size_t>(items + 1)] = " Exit to DOS";
    int chosen = 0;
    if (listed > 0) {
        app_.input.reset_command();
        chosen = app_.popup.popup_menu("", "", "Exit Menu", popup_mode::exit_menu, 7);
    }
    if (chosen >= 1 && chosen <= listed && !app_.input.cancelled()) {
        int seen = 0;
        for (std::size_t k = 1; k <= 9; ++k) {
            // A copy, not a reference: change_database shifts the list, and the name and record
            // position are still needed after it. Counting used entries with seen undoes the
            // packing above, so choice 2 in that example finds entry 3.
            const DatabaseListEntry entry = database_list[k];
            if (entry.record_position != 0 && ++seen == chosen) {
                app_.run.target_path = entry.name;
                change_database();
                app_.store.open_data_files();
                app_.store.set_current_record(entry.record_position);
                break;
            }
        }
    } else {
        // Reached by the last item, by a cancel, and directly when no database has been left yet.
        app_.ui_calls.quit_dialog();
    }
    app_.screen.ask_redraw();
}

void Utilities::edit_function_key_text(int n)
{
    auto& record = app_.store.settings[static_cast<std::size_t>(n)];
    if (app_.store.refuse_when_read_only()) {
        return;
    }
    app_.screen.draw_frame(7, 20, 73, 22, 0);
    app_.line_input.edit_line(edit_mode::field, record.slot[8].view(), 8, 21, 65, false, 1);
    if (app_.input.cancelled()) {
        return;
    }
    record.slot[8] = app_.line_input.line_buffer.view().substr(0, 65);
    // Only field 8 of the stored record changes before its bytes are written, so other differences
    // between the working settings and the stored ones do not reach the file.
    auto& stored = app_.store.settings_stored[static_cast<std::size_t>(n)];
    stored.set_field(8, record.slot[8].view());
    // The menu file is replaced whole, so that a failure leaves it as it was; a text that did
    // not reach it is reported.
    app_.files.record_io_result(
        app_.store.menu_file.replace_record(static_cast<std::uint32_t>(n), stored.bytes.data()));
    app_.store.report_io_error(app_.store.menu_file_name().view());
}

void Utilities::remember_database_left()
{
    auto& list = database_list;
    // Leaving the database that already heads the list refreshes entry 1 in place; otherwise all
    // entries move down one and the ninth drops out. Only the head is compared, so leaving A, B
    // and then A gives A, B, A.
    if (!(list[1].record_position != 0 && list[1].name == app_.store.database_name)) {
        for (std::size_t k = 9; k >= 2; --k) {
            list[k] = list[k - 1];
        }
    }
    list[1].name = app_.store.database_name;
    list[1].heading = app_.store.settings_stored[0].field(1).substr(0, 20);
    list[1].menu_position = app_.store.page_start();
    // An entry is marked as used by its record position, which is never 0 for a database left.
    list[1].record_position = std::max<std::uint16_t>(app_.store.current_record(), 1);
}

// The database stays: the reason is shown and the change ends.
void Utilities::refuse_database_change(const std::string& reason)
{
    app_.prompt.ask(reason, 21, prompt_kind::message);
    // The callers return right after a refusal, so the clean-up at the end of change_database is
    // repeated here.
    app_.line_input.last_file_name.clear();
    app_.popup.clear_item_list();
}

void Utilities::change_database()
{
    app_.line_input.last_file_name = ".MDF";
    // A path filled beforehand, as the exit menu does, skips the browser.
    if (!is_filled(app_.run.target_path.view())) {
        browser_.browse_directory("CHANGE DATABASE", "Change to");
    }
    // A view into target_path, so the path must not be reassigned while target is in use.
    const std::string_view target = app_.run.target_path.view();
    // A cancel or a file that does not exist changes nothing and shows no message here; only the
    // clean-up below runs.
    if (!app_.input.cancelled() && app_.files.file_exists(target)) {
        // A file that names no database (a text picked in the browser) never ends the
        // program: it is said, and the current database stays open.
        if (const std::uint16_t result = app_.store.menu_file_result(target); result != 0) {
            const bool missing = result == platform::dos_error::file_not_found ||
                                 result == platform::dos_error::path_not_found;
            refuse_database_change(RecordStore::menu_file_of(target) +
                                   (missing ? " not found" : " (I/O Error)"));
            return;
        }
        // A database that another program has open stays with it; this one stays open.
        if (!app_.store.reserve_database(target)) {
            refuse_database_change(std::string(target) + " in use");
            return;
        }
        // Must come before database_name is replaced and the new database opened, because it reads
        // the name, heading, page and record of the one being left. Both refusals come earlier, so
        // a refused change leaves the list untouched.
        remember_database_left();
        app_.line_input.remember_input(target, history_kind::file_name);
        app_.store.database_name = app_.run.target_path;
        menu_.select_first_item();
        app_.prompt.ask("Changing to " + app_.store.database_name.str(), 21, prompt_kind::notice);
        app_.store.open_database();
    }
    app_.line_input.last_file_name.clear();
    app_.popup.clear_item_list();
}

}  // namespace torvela
