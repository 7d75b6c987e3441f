// The editor's commands: help, the print and load menus, search, paragraph formatting,
// centring, the HyperText format, the right margin, and the top and bottom of the text.
#include <algorithm>
#include <array>
#include <string>

#include "editor/editor.h"
#include "editor/editor_keys.h"
#include "print/printing.h"
#include "store/text.h"
#include "ui/command_codes.h"
#include "ui/ui_layer.h"

namespace torvela {

namespace {

using namespace editor_keys;

// Carries out the commands that run_command picks, working directly on the text buffer that the
// editing loop shares. Positions in the text count from 1, and line_starts holds the position at
// which each screen row begins. Slot 0 belongs to no row: searching, paragraph formatting and the
// HyperText pass put a position there, call editor_extract_line(0), and read the line from
// screen_line and the following position from next_line_start. After a command editor_pass marks
// the rows stale, so changed text or row starts show at the next refresh; only going to the bottom
// refreshes for itself.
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

void Editor::show_help()
{
    auto& screen = app_.screen;
    screen.put_centered("", 4, 3, 72);
    // The 18 entries fill rows 3 to 20. The array's size is fixed, so removing an entry without
    // lowering it would leave a null pointer for this loop to draw.
    for (std::size_t i = 0; i < help_lines.size(); ++i) {
        screen.put_centered(help_lines[i], 4, static_cast<int>(3 + i), 72);
    }
    screen.set_cursor(75, 22);
    app_.prompt.press_enter();
}

// Print setup returns to the menu, while printing or leaving cancels the input, which is what ends
// the loop. The screen is saved and restored on each turn, so the menu is always drawn over the
// same picture.
void Editor::print_menu()
{
    auto& popup = app_.popup;
    while (!app_.input.cancelled()) {
        app_.screen.save_screen();
        print_.restart_page_count();
        const int choice =
            popup.popup_menu({"Editor", "Paragraph"}, "", "", " Editor", popup_mode::print, 8);
        if (choice == 1) {
            print_text();
            app_.input.cancel();
        } else if (choice == 2) {
            paragraph_print = true;
            // Paragraph printing is given its starting point through next_line_start, here the
            // beginning of the cursor's line.
            next_line_start = line_starts[static_cast<std::size_t>(cursor_row)];
            print_text();
            app_.input.cancel();
        } else if (choice == 3) {
            print_.print_setup();
        } else {
            // Nothing chosen: the menu was left.
            app_.input.cancel();
        }
        app_.screen.restore_screen();
    }
}

void Editor::load_menu()
{
    auto& run = app_.run;
    auto& popup = app_.popup;
    const ShortString<50> first = reader_file_ ? *reader_file_ : document_name_;
    // The reader's file is offered once; after that the first entry is the editor's own document
    // name again.
    reader_file_.reset();
    load_choice_ = popup.popup_menu(
        {first.view(), "Quick Letter", "Today's Journal", "Load any file", "Load any record"}, "",
        "", "Load Text", popup_mode::keep_list, 3);
    switch (load_choice_) {
    // The name is taken from the popup's list now, because editor_pass clears that list once the
    // command has run.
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
    if ((load_choice_ == 1 || load_choice_ == 3 || load_choice_ == 4) && !app_.input.cancelled()) {
        load_file();
    }
    // Cleared even when the input was cancelled, so that an old choice cannot start a load later.
    load_choice_ = 0;
}

void Editor::search_text_below()
{
    app_.screen.ask_redraw();
    app_.prompt.ask_search_words(holds_any_character());
    if (app_.input.cancelled()) {
        return;
    }
    found = false;
    editor_extract_line(cursor_row);
    // The search starts on the line after the cursor's, so repeating it moves on from the last
    // match. From the last line the loop does not run at all, and the words are reported as not
    // found.
    line_starts[0] = next_line_start;
    while (!found && next_line_start < text_end) {
        editor_extract_line(0);
        if (find_search_words(screen_line)) {
            found = true;
        } else {
            line_starts[0] = next_line_start;
        }
    }
    at_text_end_ = false;
    if (found) {
        // The matching line becomes the first text row. found stays set for the next editor_pass,
        // which searches the line again to place the cursor: a match at offset 4 gives column 5.
        // When nothing matches, the rows and the cursor stay where they were.
        line_starts[first_row] = line_starts[0];
        rows_stale_ = true;
        cursor_row = first_row;
        recount_line_number();
    } else {
        app_.prompt.report_not_found();
    }
}

// Joins the lines from the cursor's line to the end of the paragraph and breaks them again at
// the right margin.
void Editor::format_paragraph(std::uint16_t paragraph_limit)
{
    const auto row = static_cast<std::size_t>(cursor_row);
    insert_point = line_starts[row];
    // Slot 0 walks down the paragraph while the row's own entry keeps its beginning, which the dot
    // line test and the second loop still need.
    line_starts[0] = line_starts[row];
    bool ends_before_dot_line = false;
    for (;;) {
        editor_extract_line(0);
        const TextCodesView head =
            TextCodesView(screen_line).substr(0, std::min<std::size_t>(10, screen_line.size()));
        // Only the first ten characters are looked at, so a line indented by ten blanks or more
        // ends the paragraph just as an empty one does.
        const bool blank_head = head.find_first_not_of(U' ') == TextCodesView::npos;
        const bool dot_line = !screen_line.empty() && screen_line[0] == '.';
        // A line beginning with "." after the first is a link, a heading or a title: the
        // paragraph ends before it, as before an empty line, and it stays a line of its own.
        ends_before_dot_line = dot_line && line_starts[0] != line_starts[row];
        if (next_line_start >= paragraph_limit || next_line_start >= text_end || blank_head ||
            dot_line) {
            break;
        }
        line_starts[0] = next_line_start;
    }
    at_text_end_ = false;

    // next_line_start is already past the line that ended the walk, so this is that line's last
    // position. Before a dot line, stop is the dot itself instead.
    std::uint16_t stop = static_cast<std::uint16_t>(next_line_start - 1);
    if (ends_before_dot_line) {
        stop = line_starts[0];
    } else if (at(stop) == '.') {
        --stop;
    }
    const int margin = right_margin_;
    int col = 0;
    std::uint16_t last_break = 0;
    std::uint16_t q = line_starts[row];
    while (q < stop) {
        ++col;
        ++q;
        // The margin of two keeps the paragraph's closing carriage return. With "ab", "cd" and an
        // empty line from position 1, the returns are at 3, 6 and 7 and stop is 7: the one at 3
        // becomes a blank (5 < 7), the one at 6 stays (8 is not below 7).
        if (at(q) == carriage_return && q + 2 < stop) {
            if (at(static_cast<std::uint16_t>(q - 1)) == ' ') {
                // A line that ends in a blank keeps its break: the blank goes, the carriage
                // return stays, and the next line starts a new count.
                delete_range(static_cast<std::uint16_t>(q - 1), q);
                // The deletion moved the carriage return and all that follows down by one, so q
                // and stop must follow.
                --q;
                --stop;
                col = 0;
            } else {
                text_buffer_[q] = ' ';
            }
            last_break = q;
        } else if (at(q) == ' ') {
            last_break = q;
        }
        if (col > margin) {
            // Zero means that no blank has been met yet. Breaks only replace a blank, so a word
            // longer than the margin is never cut.
            if (last_break > 0 && last_break < stop) {
                text_buffer_[last_break] = carriage_return;
            }
            col = 0;
        }
    }
    rows_stale_ = true;
}

// act_on_line_end does not store a changed line for this command on leaving it, so the text is
// taken from the line buffer and stored here. A leading dot is set aside and put back in column 1.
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
    const auto margin = static_cast<std::size_t>(right_margin_);
    // A blank goes on both sides each time: 11 characters with margin 60 grow to 61, which leaves
    // 25 blanks in front once the right side is trimmed.
    while (text.size() < margin) {
        text = " " + text + " ";
    }
    trim_right(text, ' ');
    if (dot) {
        text.insert(0, 1, '.');
    }
    line_buffer = text;
    cursor_column_ = static_cast<std::int16_t>(line_buffer.size() + 1);
    store_line(cursor_row);
    // run_command has already chosen its case, so nothing is deleted in this pass. The code makes
    // editor_pass skip the utility command, the reset and the full redraw.
    app_.input.command_code = delete_line_command;
}

// Puts a line holding only a dot before a blank line once enough lines have passed without one.
// Input is polled after each line, so the user can cancel; dots already inserted remain.
void Editor::hypertext_format()
{
    app_.input.reset_command();
    line_starts[0] = 1;
    const std::uint16_t kept_insert_point = insert_point;
    int count = 1;
    while (!app_.input.cancelled() && line_starts[0] < text_end) {
        editor_extract_line(0);
        if (!screen_line.empty() && screen_line[0] == '.') {
            count = 1;
        }
        if (count > 16 && !is_filled_line(screen_line)) {
            insert_point = line_starts[0];
            insert_codes(U".\r");
            count = 0;
            // The two inserted codes push the rest of the text along, so the following line now
            // begins two positions later.
            next_line_start = static_cast<std::uint16_t>(next_line_start + 2);
        }
        ++count;
        line_starts[0] = next_line_start;
        app_.input.poll_command();
    }
    at_text_end_ = false;
    insert_point = kept_insert_point;
}

namespace {

constexpr std::int16_t largest_typed_margin = 9999;  // four digits in the number field

}  // namespace

void Editor::set_right_margin()
{
    auto& prompt = app_.prompt;
    auto& input = app_.input;
    // The field takes any number it can show, so that one out of range reaches the check below
    // and leaves the margin as it was, instead of arriving cut to the largest margin.
    std::uint16_t offered = right_margin_;
    // The edited line goes into the text before the prompts take over the input.
    store_line(cursor_row);
    do {
        offered = prompt.ask_number("Right margin", 12, prompt_kind::number_field,
                                    {.min = 1, .max = largest_typed_margin, .offered = offered});
    } while (!input.enter_pressed && !app_.input.cancelled());
    if (!input.enter_pressed || prompt.chosen_number < 20 || prompt.chosen_number > 80) {
        return;
    }
    // The margin applies from here on, whatever is answered about keeping it and whether or not
    // the write succeeds.
    right_margin_ = prompt.chosen_number;
    prompt.ask("Make permanent", 15, prompt_kind::yes_no_or_no);
    if (!prompt.answer_yes) {
        return;
    }
    auto& store = app_.store;
    if (store.refuse_when_read_only()) {
        return;
    }
    // Record 9 is held both as stored bytes and as a decoded setting; both must change together.
    store.settings_stored[9].set_link_word(right_margin_);
    store.settings[9].link = right_margin_;
    // The write's own result decides, not a flag left by some earlier file operation: a margin
    // that did not reach the menu file is reported.
    app_.files.record_io_result(
        store.menu_file.is_open()
            ? store.menu_file.replace_record(9, store.settings_stored[9].bytes.data())
            : platform::dos_error::file_not_open);
    store.report_io_error(store.menu_file_name().view());
}

void Editor::go_to_bottom()
{
    line_move_ = 1500;
    // The refresh must come before the loop, which reads the row starts of the last screenful.
    refresh_editor();
    while (cursor_row < last_row &&
           line_starts[static_cast<std::size_t>(cursor_row + 1)] < text_end) {
        ++cursor_row;
        ++line_number_;
    }
    editor_extract_line(cursor_row);
    cursor_column_ = static_cast<std::int16_t>(screen_line.size() + 1);
}

void Editor::go_to_top()
{
    cursor_row = first_row;
    cursor_column_ = 1;
    line_number_ = 1;
    // Text begins at position 1; the rows below are worked out again at the next refresh.
    line_starts[first_row] = 1;
}

}  // namespace torvela
