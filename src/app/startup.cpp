// Program start-up and the main loop: the run state's start values, the command line, the
// database, the title screen and the welcome question, then the main menu over and over.
#include "app/app.h"
#include "app/main_menu.h"
#include "app/title.h"
#include "db/database_screens.h"
#include "editor/editor_lifetime.h"
#include "platform/dos_names.h"
#include "print/printing.h"
#include "store/text.h"
#include "util/utilities.h"

namespace torvela {

namespace {

// A run that a signal ends has the status 128 plus the signal's number.
constexpr int signal_exit_base = 128;

// The command-line argument as a DOS name. It comes from a Linux shell: a host path (with a
// folder, or a name that is no DOS name, longer than 8.3 or in UTF-8) is written as a DOS path
// on the drive whose root holds it, under the file's short name; a DOS name or path is taken
// as typed.
std::string dos_argument(platform::DosDrives& drives, const std::string& argument)
{
    const bool dos_form = argument.find('\\') != std::string::npos ||
                          argument.find(':') != std::string::npos ||
                          platform::is_valid_dos_name(argument);
    if (argument.find('/') != std::string::npos || !dos_form) {
        if (auto dos = drives.dos_path_of_host(argument)) {
            return *dos;
        }
    }
    return argument;
}

}  // namespace

void App::execute(const std::vector<std::string>& arguments)
{
    start_up(arguments);
    try {
        for (;;) {
            main_loop_pass();
        }
    } catch (const platform::ProgramExit& exit) {
        // The quit dialog (status 0) and a signal (128 and more) have saved the editor's text
        // already. Any other end after the start (a database read again that can no longer be
        // opened) saves it too before the run ends: what was typed is never lost.
        if (exit.code() == 0 || exit.code() >= signal_exit_base) {
            throw;
        }
        const std::string failed = editor_lifetime_.save_on_hangup();
        if (failed.empty()) {
            throw;
        }
        throw platform::ProgramExit(exit.code(), exit.message() + "; " + failed);
    }
}

void App::start_up(const std::vector<std::string>& arguments)
{
    // The screen, keyboard and printer are the host's, ready when the App is built.
    editor_lifetime_.clear_editor();
    popup.clear_item_list();
    // The run state's start values.
    input.hide_record_dates();
    screen.ask_redraw();
    screen.frame_style = 1;
    input.clear_key_flags();
    input.clear_cancel();
    store.read_current_directory();
    print.reset_run_settings();
    screen.colour = default_colours;
    store.set_anchor_record(0);
    run.print_mode = 0;
    db.search.end_search();
    print.restart_page_count();
    menu.selected_item = 1;
    reset_screen_state();
    // Every history level starts on the first page; the lists and histories are empty.
    for (std::size_t level = 1; level <= 10; ++level) {
        run.menu_history.at(level).page_start = 11;
        line_input.command_history[level].clear();
        line_input.file_history[level].clear();
        line_input.text_history[level].clear();
        popup.item_list[level].clear();
    }
    for (auto& entry : utilities.database_list) {
        entry.record_position = 0;
    }
    // A database name on the command line is opened; any other name is shown first.
    title.started_with_arguments = !arguments.empty();
    if (!arguments.empty()) {
        const std::string argument = dos_argument(host.drives(), arguments.front());
        run.current_title.clear();
        if (upper_case(argument).find(".MDF") != std::string::npos) {
            store.database_name = argument;
        } else {
            run.target_path = argument;
            run.read_request = true;
            db.run_pending();
        }
    }
    screen.ask_redraw();
    store.open_database();
    // Without arguments: the heading, the title box and the welcome question.
    if (arguments.empty()) {
        prompt.answer_yes = false;
        screen.show_heading();
        title.show_title();
        run.current_title = store.settings[0].slot[3];
        if (compare_text(run.current_title.view(), " ") > 0) {
            prompt.ask(run.current_title.view(), 24, prompt_kind::yes_no_or_no);
        } else {
            prompt.press_enter();
        }
        run.target_path = store.settings[0].slot[5];
        run.read_request = prompt.answer_yes;
        db.run_pending();
    }
    editor_lifetime_.clear_editor();
}

void App::main_loop_pass()
{
    db.search.end_search();
    run.read_request = false;
    menu.largest_print_value = 0;
    print.clear_page_count();
    input.stop_following_link();
    menu.main_menu();
}

void App::reset_screen_state()
{
    input.reset_command();
    line_input.insert_mode = true;
    editor_lifetime_.reset_cursor_column();
    line_input.line_wrapped = false;
    screen.ask_redraw();
    screen.clear_area(1);
}

}  // namespace torvela
