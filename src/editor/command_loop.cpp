// The editor's command loop: the start rules, one pass per edited line (joins, wraps, Enter,
// movement), and the commands of the function keys and the Alt and Ctrl keys.
#include <algorithm>
#include <array>
#include <string>

#include "editor/editor.h"
#include "store/text.h"
#include "subsystems/subsystems.h"
#include "ui/command_codes.h"

namespace torvela {

namespace {

constexpr int first_row = 3;
constexpr int last_row = 22;

// The editor's meaning of the keys' CommandCodes.
constexpr std::int16_t delete_line_command = command::f7;
constexpr std::int16_t bottom_command = command::ctrl_end;
constexpr std::int16_t top_command = command::ctrl_home;
constexpr std::int16_t save_replace_command = command::alt_f10;
constexpr std::int16_t center_command = command::alt_c;
constexpr std::int16_t hypertext_command = command::alt_a;
constexpr std::int16_t margin_command = command::ctrl_r;
constexpr std::int16_t reader_load_command = command::alt_e;
constexpr std::int16_t letter_choice = command::alt_f4;

constexpr std::array<const char*, 18> help_lines = {
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD"
    " Editor Help "
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
    "\xBA"
    "  CURSOR MOVEMENT:              \xB3"
    "  DELETE:                          \xBA",
    "\xBA"
    "     Char left      <Ctrl-S>    \xB3"
    "   Char left     <Ctrl-H> or <BS>  \xBA",
    "\xBA"
    "     Char right     <Ctrl-D>    \xB3"
    "   Under cursor  <Del>             \xBA",
    "\xBA"
    "  Word left  <Ctrl-A> or <F9>   \xB3"
    "   Word right    <Ctrl-T>          \xBA",
    "\xBA"
    "  Word right <Ctrl-F> or <F10>  \xB3"
    "   Line          <Ctrl-Y> or <F7>  \xBA",
    "\xBA"
    "  "
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "  \xBA",
    "\xBA"
    " SPECIAL CONTROL KEYS           \xB3"
    "  ALTERNATE KEYS:                  \xBA",
    "\xBA"
    "   Top of editor    <Ctrl-PgUp> \xB3"
    "     Snapshot Feature   <Alt-S>    \xBA",
    "\xBA"
    "   Bottom of editor <Ctrl-PgDn> \xB3"
    "     Insert date        <Alt-D>    \xBA",
    "\xBA"
    "   Format paragraph <Ctrl-B>    \xB3"
    "     Insert name        <Alt-N>    \xBA",
    "\xBA"
    "   Block functions  <Ctrl-K>    \xB3"
    "     Insert filename    <Alt-F>    \xBA",
    "\xBA"
    "   Insert/Overwrite ^V or <Ins> \xB3"
    "     Printer page eject <Alt-L>    \xBA",
    "\xBA"
    "   Insert Form Feed <Ctrl-L>    \xB3"
    "     HyperText format   <Alt-A>    \xBA",
    "\xBA"
    "   Un-Delete line   <Ctrl-U>    \xB3"
    "     Center line        <Alt-C>    \xBA",
    "\xBA"
    "   Right Margin Set <Ctrl-R>    \xB3"
    "     Save & replace     <Alt-F10>  \xBA",
    "\xBA"
    "   Quick exit       <Ctrl-C>    \xB3"
    "     Delete a file      <Alt-H>    \xBA",
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xBC",
};

}  // namespace

void Editor::run_editor()
{
    start_editor();
    while (editor_pass()) {
    }
}

void Editor::start_editor()
{
    auto& run = app_.run;
    auto& input = app_.input;
    auto& line_input = app_.line_input;
    if (run.right_margin < 20 || run.right_margin > 80) {
        run.right_margin = 60;
    }
    block_begin = 0;
    block_end = 0;
    block_operation = 0;
    line_input.insert_mode = true;
    line_input.insert_shown = false;
    run.modify_mode = false;
    run.full_redraw = true;
    cursor_column = resume_column;
    cursor_row = std::clamp<std::int16_t>(resume_row, first_row, last_row - 1);
    load_choice = 0;

    const std::string parameter = run.action_parameter.str();
    if (parameter == "!") {
        open_journal();
    } else if (input.command_code == reader_load_command || is_filled(parameter)) {
        if (input.command_code != reader_load_command) {
            run.current_file = parameter;
        }
        if (!run.escape_pending) {
            load_file();
            document_name = run.current_file;
        }
    }
    if (input.choice_code == letter_choice) {
        letter_from_record = true;
        build_quick_letter();
        load_chosen_file();
        input.reset_command();
        run.full_redraw = true;
    } else {
        line_input.backspace_at_start = false;
        line_move = 0;
        input.extended_key = false;
    }
}

// One pass: refresh, edit the cursor's line, act on how the input ended. False when the pass
// leaves the editor.
bool Editor::editor_pass()
{
    auto& run = app_.run;
    auto& input = app_.input;
    auto& line_input = app_.line_input;

    cursor_column = std::clamp<std::int16_t>(cursor_column, 1, 80);
    refresh_editor();

    editor_extract_line(cursor_row);
    buffer_full = false;
    resume_row = cursor_row;
    insert_point = next_line_start;
    old_line_ = screen_line;
    line_input.line_buffer = screen_line;

    line_input.editor_active = true;
    if (found) {
        const std::string upper = upper_case(line_input.line_buffer.view());
        const std::size_t at = upper.find(run.search_text.view());
        cursor_column = at == std::string::npos ? 1 : static_cast<std::int16_t>(at + 1);
    }
    line_in_edit_ = true;
    line_input.edit_line(31, old_line_.view(), 1, cursor_row, run.right_margin, false,
                         cursor_column);
    line_in_edit_ = false;
    found = false;
    cursor_column = line_input.end_position;
    line_input.editor_active = false;
    if (input.extended_key) {
        input.enter_pressed = false;
    }

    // Taken before the join moves the cursor up: a join on row 4 must not count as a
    // Backspace on row 3, whose changed line would then be stored over the joined one.
    const bool backspace_at_start = line_input.backspace_at_start;
    const bool row3_backspace = backspace_at_start && cursor_row == first_row;
    if (backspace_at_start && cursor_row > first_row) {
        join_with_line_above();
    }
    line_input.backspace_at_start = false;
    line_input.text_length = static_cast<std::int16_t>(line_input.line_buffer.size());

    act_on_line_end(row3_backspace);
    request_movement();

    const std::int16_t command = input.command_code;
    if (command < command::f9 || command > command::none) {
        run_command();
        if (input.command_code != delete_line_command) {
            app_.popup.clear_item_list();
            app_.utilities.run_utility_command();
            input.reset_command();
            run.full_redraw = true;
        }
    }

    rows_stale = true;
    app_.screen.last_frame_colour = app_.screen.colour[1];
    if (run.escape_pending) {
        resume_column = cursor_column;
        input.reset_command();
        run.redraw_needed = true;
        return false;
    }
    return true;
}

void Editor::join_with_line_above()
{
    auto& line_buffer = app_.line_input.line_buffer;
    const auto row = static_cast<std::size_t>(cursor_row);
    if (is_filled(line_buffer.view())) {
        store_line(cursor_row);
    } else {
        delete_range(line_starts[row], line_starts[row + 1]);
    }
    editor_extract_line(cursor_row);
    const std::uint16_t paragraph_limit = next_line_start;
    --line_number;
    --cursor_row;
    editor_extract_line(cursor_row);
    cursor_column = static_cast<std::int16_t>(screen_line.size() + 1);
    format_paragraph(paragraph_limit);
}

// What the key that ended the line input asks for: a block operation, a word wrap, Enter, or
// the storing of a changed line.
void Editor::act_on_line_end(bool row3_backspace)
{
    auto& run = app_.run;
    auto& input = app_.input;
    auto& line_input = app_.line_input;
    const bool changed = !(line_input.line_buffer == old_line_);

    if (block_operation != 0) {
        run_block_operation();
        return;
    }
    if (line_input.line_wrapped && !input.enter_pressed) {
        store_line(cursor_row);
        ++line_number;
        ++cursor_row;
        std::string carried = line_input.wrap_carry.str();
        insert_text(carried + carriage_return);
        cursor_column = static_cast<std::int16_t>(line_input.wrap_carry.size() + 1);
        return;
    }
    if (input.enter_pressed) {
        found = false;
        const int end_position = line_input.end_position;
        if (!line_input.insert_mode) {
            store_line(cursor_row);
            ++cursor_row;
            ++line_number;
            cursor_column = 1;
        } else if (end_position > line_input.text_length) {
            store_line(cursor_row);
            ++cursor_row;
            ++line_number;
            insert_blank_line();
            cursor_column = 1;
        } else if (end_position == 1) {
            // A line changed before Enter in column 1 keeps its change.
            if (changed) {
                store_line(cursor_row);
            }
            insert_point = line_starts[static_cast<std::size_t>(cursor_row)];
            insert_blank_line();
            ++line_number;
            ++cursor_row;
        } else {
            split_line_at_cursor();
        }
        return;
    }
    // The line input clears key_char for the commands that move (Ctrl-X gives Down's command),
    // so Ctrl-E and Ctrl-X are recognised by their key code as well.
    const bool leaves_line = input.extended_key || input.key_char == 5 || input.key_char == 24 ||
                             input.key_code == 5 || input.key_code == 24;
    const std::int16_t command = input.command_code;
    // Esc keeps a changed line; an unchanged one is left as it is, so that leaving on the
    // empty row after the text does not add a line.
    if ((run.escape_pending && changed) ||
        (leaves_line && changed && command != center_command && command != delete_line_command) ||
        (row3_backspace && changed)) {
        store_line(cursor_row);
    } else if (input.key_char == 25) {
        input.command_code = delete_line_command;
    } else if (input.key_char == 2) {
        store_line(cursor_row);
        format_paragraph(text_end);
    }
}

// Enter inside the text: the part before the cursor stays, the rest goes to a new line below.
void Editor::split_line_at_cursor()
{
    auto& line_input = app_.line_input;
    const std::string line = line_input.line_buffer.str();
    const std::size_t cut = static_cast<std::size_t>(line_input.end_position - 1);
    const std::string rest = line.substr(std::min(cut, line.size()));
    line_input.wrap_carry = rest;
    cursor_column = 1;
    // The second carriage return that storing adds leaves an empty line after the first part.
    store_text(cursor_row, line.substr(0, cut) + carriage_return);
    refresh_editor();
    line_input.line_buffer = rest;
    ++line_number;
    ++cursor_row;
    store_line(cursor_row);
}

void Editor::request_movement()
{
    const auto& input = app_.input;
    const auto row =
        static_cast<std::size_t>(std::clamp<std::int16_t>(cursor_row, first_row, last_row));
    if (input.up_pressed) {
        line_move = -1;
    }
    if (input.down_pressed) {
        // A next line exists when the cursor's line ends before the end of the text; taken
        // from the text as it is now, so a line just stored counts.
        const std::uint16_t keep = next_line_start;
        const bool end_of_file = app_.run.end_of_file_flag;
        editor_extract_line(static_cast<int>(row));
        if (next_line_start > line_starts[row]) {
            line_move = 1;
        }
        next_line_start = keep;
        app_.run.end_of_file_flag = end_of_file;
    }
    if (input.page_up_pressed) {
        line_move = -20;
    }
    if (input.page_down_pressed) {
        line_move = 20;
    }
}

void Editor::run_command()
{
    auto& input = app_.input;
    switch (input.command_code) {
    case command::f1: show_help(); break;
    case command::f2: save_text(); break;
    case command::f3: print_menu(); break;
    case command::f4: load_menu(); break;
    case command::f5: search_text_below(); break;
    case command::f6: ask_clear_editor(); break;
    case delete_line_command: {
        const auto row = static_cast<std::size_t>(cursor_row);
        delete_range(line_starts[row], line_starts[row + 1]);
        break;
    }
    case command::f8: input.command_code = command::alt_d; break;
    case bottom_command: go_to_bottom(); break;
    case top_command: go_to_top(); break;
    case save_replace_command: save_text(); break;
    case center_command: center_line(); break;
    case hypertext_command: hypertext_format(); break;
    case margin_command: set_right_margin(); break;
    default: break;
    }
}

void Editor::show_help()
{
    auto& screen = app_.screen;
    screen.put_centered("", 4, 3, 72);
    for (std::size_t i = 0; i < help_lines.size(); ++i) {
        screen.put_centered(help_lines[i], 4, static_cast<int>(3 + i), 72);
    }
    screen.set_cursor(75, 22);
    app_.prompt.press_enter();
}

void Editor::print_menu()
{
    auto& run = app_.run;
    auto& popup = app_.popup;
    while (!run.escape_pending) {
        app_.screen.save_screen();
        const int choice =
            popup.popup_menu({"Editor", "Paragraph"}, "", "", " Editor", popup_mode::print, 8);
        if (choice == 1) {
            print_text();
            run.escape_pending = true;
        } else if (choice == 2) {
            paragraph_print = true;
            next_line_start = line_starts[static_cast<std::size_t>(cursor_row)];
            print_text();
            run.escape_pending = true;
        } else if (choice == 3) {
            app_.print.print_setup();
        } else {
            // Nothing chosen: the menu was left.
            run.escape_pending = true;
        }
        app_.screen.restore_screen();
    }
}

void Editor::load_menu()
{
    auto& run = app_.run;
    auto& popup = app_.popup;
    const ShortString<50> first = run.reader_active ? run.current_file : document_name;
    run.reader_active = false;
    load_choice = popup.popup_menu(
        {first.view(), "Quick Letter", "Today's Journal", "Load any file", "Load any record"}, "",
        "", "Load Text", popup_mode::keep_list, 3);
    switch (load_choice) {
    case 1: run.current_file = popup.item_list[1]; break;
    case 2: build_quick_letter(); break;
    case 3: open_journal(); break;
    case 4: run.current_file.clear(); break;
    case 5: import_record(); break;
    default: break;
    }
    load_chosen_file();
}

// Loads current_file after the load menu's choices that name a file: the named document (1),
// the form letter of a quick letter (3) and any file (4).
void Editor::load_chosen_file()
{
    if ((load_choice == 1 || load_choice == 3 || load_choice == 4) && !app_.run.escape_pending) {
        load_file();
    }
    load_choice = 0;
}

void Editor::search_text_below()
{
    auto& run = app_.run;
    run.redraw_needed = true;
    app_.db.ask_search_words();
    if (run.escape_pending) {
        return;
    }
    found = false;
    editor_extract_line(cursor_row);
    line_starts[0] = next_line_start;
    const std::string wanted = run.search_text.str();
    while (!found && next_line_start < text_end) {
        editor_extract_line(0);
        if (upper_case(screen_line.view()).find(wanted) != std::string::npos) {
            found = true;
        } else {
            line_starts[0] = next_line_start;
        }
    }
    run.end_of_file_flag = false;
    if (found) {
        line_starts[first_row] = line_starts[0];
        rows_stale = true;
        cursor_row = first_row;
        recount_line_number();
    } else {
        app_.db.report_not_found();
    }
}

// Joins the lines from the cursor's line to the end of the paragraph and breaks them again at
// the right margin.
void Editor::format_paragraph(std::uint16_t paragraph_limit)
{
    const auto row = static_cast<std::size_t>(cursor_row);
    insert_point = line_starts[row];
    line_starts[0] = line_starts[row];
    for (;;) {
        editor_extract_line(0);
        const std::string head =
            screen_line.str().substr(0, std::min<std::size_t>(10, screen_line.size()));
        const bool blank_head = head.find_first_not_of(' ') == std::string::npos;
        const bool dot_line = !screen_line.empty() && screen_line[0] == '.';
        if (next_line_start >= paragraph_limit || next_line_start >= text_end || blank_head ||
            dot_line) {
            break;
        }
        line_starts[0] = next_line_start;
    }
    app_.run.end_of_file_flag = false;

    std::uint16_t stop = static_cast<std::uint16_t>(next_line_start - 1);
    if (at(stop) == '.') {
        --stop;
    }
    const int margin = app_.run.right_margin;
    int col = 0;
    std::uint16_t last_break = 0;
    std::uint16_t q = line_starts[row];
    while (q < stop) {
        ++col;
        ++q;
        if (at(q) == carriage_return && q + 2 < stop) {
            if (at(static_cast<std::uint16_t>(q - 1)) == ' ') {
                // A line that ends in a blank keeps its break: the blank goes, the carriage
                // return stays, and the next line starts a new count.
                delete_range(static_cast<std::uint16_t>(q - 1), q);
                --q;
                --stop;
                col = 0;
            } else {
                text_buffer[q] = ' ';
            }
            last_break = q;
        } else if (at(q) == ' ') {
            last_break = q;
        }
        if (col > margin) {
            if (last_break > 0 && last_break < stop) {
                text_buffer[last_break] = carriage_return;
            }
            col = 0;
        }
    }
    rows_stale = true;
}

void Editor::center_line()
{
    auto& line_buffer = app_.line_input.line_buffer;
    std::string text = line_buffer.str();
    const bool dot = !text.empty() && text[0] == '.';
    trim_right(text, ' ');
    if (dot) {
        text.erase(0, 1);
    }
    text = trim_left(text);
    const auto margin = static_cast<std::size_t>(app_.run.right_margin);
    while (text.size() < margin) {
        text = " " + text + " ";
    }
    trim_right(text, ' ');
    if (dot) {
        text.insert(0, 1, '.');
    }
    line_buffer = text;
    cursor_column = static_cast<std::int16_t>(line_buffer.size() + 1);
    store_line(cursor_row);
    app_.input.command_code = delete_line_command;
}

void Editor::hypertext_format()
{
    auto& run = app_.run;
    app_.input.reset_command();
    line_starts[0] = 1;
    const std::uint16_t kept_insert_point = insert_point;
    int count = 1;
    while (!run.escape_pending && line_starts[0] < text_end) {
        editor_extract_line(0);
        if (!screen_line.empty() && screen_line[0] == '.') {
            count = 1;
        }
        if (count > 16 && !is_filled(screen_line.view())) {
            insert_point = line_starts[0];
            insert_text(".\r");
            count = 0;
            next_line_start = static_cast<std::uint16_t>(next_line_start + 2);
        }
        ++count;
        line_starts[0] = next_line_start;
        app_.input.poll_command();
    }
    run.end_of_file_flag = false;
    insert_point = kept_insert_point;
}

namespace {

constexpr std::int16_t largest_typed_margin = 9999;  // four digits in the number field

}  // namespace

void Editor::set_right_margin()
{
    auto& run = app_.run;
    auto& prompt = app_.prompt;
    auto& input = app_.input;
    // The field takes any number it can show, so that one out of range reaches the check below
    // and leaves the margin as it was, instead of arriving cut to the largest margin.
    std::uint16_t offered = run.right_margin;
    store_line(cursor_row);
    do {
        offered = prompt.ask_number("Right margin", 12, prompt_kind::number_field,
                                    {.min = 1, .max = largest_typed_margin, .offered = offered});
    } while (!input.enter_pressed && !run.escape_pending);
    if (!input.enter_pressed || prompt.chosen_number < 20 || prompt.chosen_number > 80) {
        return;
    }
    run.right_margin = prompt.chosen_number;
    prompt.ask("Make permanent", 15, prompt_kind::yes_no_or_no);
    if (!prompt.answer_yes) {
        return;
    }
    auto& store = app_.store;
    store.settings_stored[9].set_link_word(run.right_margin);
    store.settings[9].link = run.right_margin;
    // The write's own result decides, not a flag left by some earlier file operation: a margin
    // that did not reach the menu file is reported.
    run.last_io_result = store.menu_file.is_open() ? store.menu_file.replace_record(
                                                         9, store.settings_stored[9].bytes.data())
                                                   : platform::dos_error::file_not_open;
    store.report_io_error(store.menu_file_name.view());
}

void Editor::go_to_bottom()
{
    line_move = 1500;
    refresh_editor();
    while (cursor_row < last_row &&
           line_starts[static_cast<std::size_t>(cursor_row + 1)] < text_end) {
        ++cursor_row;
        ++line_number;
    }
    editor_extract_line(cursor_row);
    cursor_column = static_cast<std::int16_t>(screen_line.size() + 1);
}

void Editor::go_to_top()
{
    cursor_row = first_row;
    cursor_column = 1;
    line_number = 1;
    line_starts[first_row] = 1;
}

}  // namespace torvela
