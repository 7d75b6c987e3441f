// The editor's command loop: the start rules, one pass per edited line (joins, wraps, Enter,
// movement), and the dispatch of the function keys and the Alt and Ctrl keys (their commands
// are in commands.cpp).
#include <algorithm>
#include <array>
#include <string>

#include "editor/editor.h"
#include "editor/editor_keys.h"
#include "store/text.h"
#include "ui/command_codes.h"
#include "ui/ui_layer.h"
#include "util/utilities.h"

namespace torvela {

namespace {

using namespace editor_keys;

// The columns of a text line on the screen; the cursor stops at the last.
constexpr int line_columns = 80;

}  // namespace

void Editor::run_editor(std::string_view item_parameter)
{
    item_parameter_ = item_parameter;
    start_editor();
    while (editor_pass()) {
    }
    item_parameter_.clear();
}

void Editor::run_editor_from_reader(std::string_view file_shown)
{
    reader_file_ = ShortString<50>(file_shown);
    run_editor();
    reader_file_.reset();
}

void Editor::start_editor()
{
    auto& run = app_.run;
    auto& input = app_.input;
    auto& line_input = app_.line_input;
    if (right_margin_ < 20 || right_margin_ > 80) {
        right_margin_ = 60;
    }
    block_begin_ = 0;
    block_end_ = 0;
    block_operation_ = 0;
    line_input.insert_mode = true;
    line_input.insert_shown = false;
    app_.screen.ask_full_redraw();
    cursor_column_ = resume_column;
    cursor_row = std::clamp<std::int16_t>(resume_row_, first_row, last_row - 1);
    load_choice_ = 0;

    const std::string parameter = item_parameter_.str();
    if (parameter == "!") {
        open_journal();
    } else if (input.command_code == reader_load_command || is_filled(parameter)) {
        if (input.command_code != reader_load_command) {
            run.current_file = parameter;
        }
        if (!app_.input.cancelled()) {
            load_file();
            document_name_ = run.current_file;
        }
    }
    if (input.choice_code == letter_choice) {
        build_quick_letter(LetterTo::current_record);
        load_chosen_file();
        input.reset_command();
        app_.screen.ask_full_redraw();
    } else {
        line_input.backspace_at_start = false;
        line_move_ = 0;
        input.extended_key = false;
    }
}

// One pass: refresh, edit the cursor's line, act on how the input ended. False when the pass
// leaves the editor.
bool Editor::editor_pass()
{
    auto& input = app_.input;
    auto& line_input = app_.line_input;

    cursor_column_ = std::clamp<std::int16_t>(cursor_column_, 1, 80);
    refresh_editor();

    editor_extract_line(cursor_row);
    buffer_full_ = false;
    resume_row_ = cursor_row;
    insert_point = next_line_start;
    const std::string line = start_line_edit();

    line_input.editor_active = true;
    if (found) {
        const std::optional<std::size_t> at = find_search_words(screen_line);
        cursor_column_ = at ? static_cast<std::int16_t>(*at + 1) : std::int16_t{1};
    }
    line_in_edit_ = true;
    line_input.edit_line(edit_mode::editor_line, line, 1, cursor_row, right_margin_, false,
                         cursor_column_, edit_page());
    line_in_edit_ = false;
    found = false;
    cursor_column_ = line_input.end_position;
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

    if (!move_to_click()) {
        act_on_line_end(row3_backspace);
    }
    request_movement();

    const std::int16_t command = input.command_code;
    if (command < command::f9 || command > command::none) {
        run_command();
        if (input.command_code != delete_line_command) {
            app_.popup.clear_item_list();
            utilities_.run_utility_command();
            input.reset_command();
            app_.screen.ask_full_redraw();
        }
    }

    rows_stale_ = true;
    app_.screen.last_frame_colour = app_.screen.colour[1];
    if (app_.input.cancelled()) {
        resume_column = cursor_column_;
        input.reset_command();
        app_.screen.ask_redraw();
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
    --line_number_;
    --cursor_row;
    editor_extract_line(cursor_row);
    cursor_column_ = static_cast<std::int16_t>(screen_line.size() + 1);
    format_paragraph(paragraph_limit);
}

// What the key that ended the line input asks for: a block operation, a word wrap, Enter, or
// the storing of a changed line.
void Editor::act_on_line_end(bool row3_backspace)
{
    auto& input = app_.input;
    auto& line_input = app_.line_input;
    const bool changed = line_changed();

    if (block_operation_ != 0) {
        run_block_operation();
        return;
    }
    if (line_input.line_wrapped && !input.enter_pressed) {
        store_line(cursor_row);
        ++line_number_;
        ++cursor_row;
        insert_codes(edited_codes(line_input.wrap_carry.view()) + TextCode{carriage_return});
        cursor_column_ = static_cast<std::int16_t>(line_input.wrap_carry.size() + 1);
        return;
    }
    if (input.enter_pressed) {
        found = false;
        const int end_position = line_input.end_position;
        // The cursor cannot pass the last column: on a full line it stands there for the place
        // after the text, which Enter then keeps whole.
        const bool after_text =
            end_position > line_input.text_length ||
            (line_input.text_length >= line_columns && end_position >= line_columns);
        if (!line_input.insert_mode) {
            store_line(cursor_row);
            ++cursor_row;
            ++line_number_;
            cursor_column_ = 1;
        } else if (after_text) {
            store_line(cursor_row);
            ++cursor_row;
            ++line_number_;
            insert_blank_line();
            cursor_column_ = 1;
        } else if (end_position == 1) {
            // A line changed before Enter in column 1 keeps its change.
            if (changed) {
                store_line(cursor_row);
            }
            insert_point = line_starts[static_cast<std::size_t>(cursor_row)];
            insert_blank_line();
            ++line_number_;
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
    if ((app_.input.cancelled() && changed) ||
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

// A click on the text rows places the cursor rather than being the Enter it arrives as: on the
// clicked line, at most just after its text, and on the last line for a click below the text.
// A click on the row being edited never gets here: the line input places it itself.
bool Editor::move_to_click()
{
    auto& input = app_.input;
    const auto cell = input.clicked_cell;  // a copy: the input state is cleared below
    if (!input.enter_pressed || !cell || cell->row < first_row || cell->row > last_row ||
        block_operation_ != 0) {
        return false;
    }
    input.enter_pressed = false;
    input.clicked_cell.reset();
    found = false;
    if (line_changed()) {
        store_line(cursor_row);
        if (buffer_full_) {
            return true;  // refused with a beep: the cursor stays, as for the arrow keys
        }
        refresh_editor();  // the rows below start elsewhere now
    }
    int row = cell->row;
    const int column = cell->column;
    while (row > first_row && line_starts[static_cast<std::size_t>(row)] >= text_end) {
        --row;  // below the text
    }
    editor_extract_line(row);
    const int after_text = static_cast<int>(screen_line.size()) + 1;
    cursor_row = static_cast<std::int16_t>(row);
    cursor_column_ = static_cast<std::int16_t>(std::clamp(column, 1, after_text));
    return true;
}

// Enter inside the text: the part before the cursor stays, the rest goes to a new line below.
void Editor::split_line_at_cursor()
{
    auto& line_input = app_.line_input;
    const std::string line = line_input.line_buffer.str();
    const std::size_t cut = static_cast<std::size_t>(line_input.end_position - 1);
    const std::string rest = line.substr(std::min(cut, line.size()));
    line_input.wrap_carry = rest;
    cursor_column_ = 1;
    // The second carriage return that storing adds leaves an empty line after the first part.
    store_text(cursor_row,
               edited_codes(std::string_view(line).substr(0, std::min(cut, line.size()))) +
                   TextCode{carriage_return});
    refresh_editor();
    line_input.line_buffer = rest;
    ++line_number_;
    ++cursor_row;
    store_line(cursor_row);
}

void Editor::request_movement()
{
    const auto& input = app_.input;
    const auto row =
        static_cast<std::size_t>(std::clamp<std::int16_t>(cursor_row, first_row, last_row));
    if (input.up_pressed) {
        line_move_ = -1;
    }
    if (input.down_pressed) {
        // A next line exists when the cursor's line ends before the end of the text; taken
        // from the text as it is now, so a line just stored counts.
        const std::uint16_t keep = next_line_start;
        const bool end_of_file = at_text_end_;
        editor_extract_line(static_cast<int>(row));
        if (next_line_start > line_starts[row]) {
            line_move_ = 1;
        }
        next_line_start = keep;
        at_text_end_ = end_of_file;
    }
    if (input.page_up_pressed) {
        line_move_ = -20;
    }
    if (input.page_down_pressed) {
        line_move_ = 20;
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

}  // namespace torvela
