// ask and its helpers: the one dialog through which the program puts every question.
#include "ui/prompt.h"

#include <algorithm>
#include <string>

#include "platform/dos_names.h"
#include "platform/text_form.h"
#include "store/text.h"
#include "ui/command_codes.h"
#include "ui/ui_layer.h"

namespace torvela {

namespace {

// Kinds from here on stand on the bottom rows without a box of their own.
constexpr int first_bottom_kind = 100;

// Three of these kinds are numbered below 100, so draw_box has to test for the band before it
// compares with first_bottom_kind, or the record choosers would get a small box instead.
bool is_band_kind(int kind)
{
    return kind == prompt_kind::first_record || kind == prompt_kind::last_record ||
           kind == prompt_kind::record || kind == prompt_kind::long_text ||
           kind == prompt_kind::command;
}
bool is_record_kind(int kind)
{
    return kind == prompt_kind::first_record || kind == prompt_kind::last_record ||
           kind == prompt_kind::record;
}
bool is_text_kind(int kind)
{
    return kind == prompt_kind::file_name || kind == prompt_kind::text_field ||
           kind == prompt_kind::search_words || kind == prompt_kind::text ||
           kind == prompt_kind::long_text || kind == prompt_kind::command;
}

// The number a field holds: digits with blanks around them; anything else is 0.
long number_value(std::string_view text) { return std::max(number_in(text).value_or(0), 0L); }

std::uint8_t upper_case_char(std::uint8_t c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : c;
}

}  // namespace

Prompt::Prompt(UiLayer& app) : app_(app) {}

// Messages asked this way close on whatever command is read first; show_error takes the same path
// but insists on Enter or Esc.
void Prompt::ask(std::string_view message, int row, int kind)
{
    put_question(message, row, kind, Closing::any_key);
}

void Prompt::show_error(std::string_view message, int row)
{
    put_question(message, row, prompt_kind::message, Closing::enter_or_escape);
}

void Prompt::put_question(std::string_view message, int row, int kind, Closing closing)
{
    auto& screen = app_.screen;
    auto& line = app_.line_input;
    std::string text(message.substr(0, std::min<std::size_t>(message.size(), 80)));
    std::uint8_t attribute = screen.colour[5];
    // The sign only picks the colour and is dropped before any kind is compared: -13 becomes 13, a
    // message in colour 6.
    if (kind < 0) {
        attribute = screen.colour[6];
        kind = -kind;
    }

    app_.input.reset_command();
    if (kind < first_bottom_kind) {
        app_.screen.ask_redraw();
    }
    line.insert_mode = true;
    line.insert_shown = true;
    line.line_wrapped = false;

    // lay_out may replace or extend text, so it runs before the text is drawn and before its size
    // is passed on to place a text field.
    const Layout layout = lay_out(kind, text, row);
    draw_box(kind, layout);
    screen.set_cursor(layout.left + layout.width + 3, layout.row);
    // enter_number draws its field 3 columns left of answer_column_. For number_field and "Page",
    // width is 4 + 7 = 11 and left is 40 - 16 / 2 = 32; "Page:" stands in columns 34 to 38,
    // answer_column_ is 43 and the field starts at 40.
    answer_column_ = layout.left + layout.width;
    answer_row_ = layout.row;
    field_width_ = layout.field;
    if (app_.screen.redraw_needed()) {
        screen.put_text(layout.left + 2, layout.row, attribute, text);
    }
    collect_answer(kind, layout, static_cast<int>(text.size()), closing);
    // Puts back the usual frame colour and style, since draw_box may have changed the style for
    // this question.
    screen.last_frame_colour = screen.colour[1];
    screen.frame_style = 1;
}

// The range and tab_pages are swapped in for the call and put back afterwards; chosen_number is
// not restored, because it carries the offered number in and the answer out.
std::uint16_t Prompt::ask_number(std::string_view message, int row, int kind,
                                 const NumberQuestion& question)
{
    const std::int16_t kept_min = number_min;
    const std::int16_t kept_max = number_max;
    const bool kept_tab_pages = app_.line_input.tab_pages;
    number_min = question.min;
    number_max = question.max;
    chosen_number = question.offered;
    app_.line_input.tab_pages = question.tab_pages;
    ask(message, row, kind);
    number_min = kept_min;
    number_max = kept_max;
    app_.line_input.tab_pages = kept_tab_pages;
    return chosen_number;
}

// Browsing moves the store's current record, so the number is read before the starting record is
// put back. Esc does not discard the number; it only sets escaped.
RecordChoice Prompt::choose_record_number(std::string_view message, int row, int kind)
{
    auto& store = app_.store;
    const std::uint16_t found = store.current_record();
    ask(message, row, kind);
    const RecordChoice choice{store.current_record(), app_.input.cancelled()};
    store.set_current_record(found);
    return choice;
}

std::string Prompt::search_words(std::string_view search_text) const
{
    // The typed form counts only while search_text still matches it, ignoring case. Once
    // search_text has been set to something else, the comparison fails and the text is converted
    // from code page 437 instead.
    if (!typed_words_.empty() && upper_case(search_text) == typed_words_cp437_) {
        return typed_words_;
    }
    return platform::utf8_from_cp437(search_text);
}

Prompt::Layout Prompt::lay_out(int kind, std::string& text, int row)
{
    auto& run = app_.run;
    if (kind == prompt_kind::first_record) {
        text = "Start with";
    }
    Layout layout;
    layout.row = row;
    // The width is taken before the kind's words are appended, so each case below adds room for
    // both those words and the answer. "Start with" gives 10 + 7 + 16 = 33, and with the field of
    // 5 the left edge is 40 - 38 / 2 = 21.
    layout.width = static_cast<int>(text.size());
    switch (kind) {
    case prompt_kind::yes_no_or_no:
    case prompt_kind::yes_no:
        text += "? (Y/N) ";
        if (kind == prompt_kind::yes_no_or_no) {
            text += "N";
        }
        layout.width += 7;
        // No is the answer unless ask_yes_no sets it otherwise, so Esc needs no handling of its
        // own.
        answer_yes = false;
        break;
    case prompt_kind::file_name:
    case prompt_kind::text_field:
    case prompt_kind::search_words:
    case prompt_kind::text:
        layout.width += 28;
        // The two remaining kinds, text_field and text, keep whatever prompt_text already holds.
        if (kind == prompt_kind::search_words) {
            prompt_text = run.search_text;
        } else if (kind == prompt_kind::file_name) {
            prompt_text = run.current_file;
        }
        break;
    case prompt_kind::long_text:
    case prompt_kind::command: layout.width += 50; break;
    case prompt_kind::first_record:
    case prompt_kind::last_record:
    case prompt_kind::record:
    case prompt_kind::file_number:
    case prompt_kind::keyword_number: {
        std::string_view noun = "record?";
        if (kind == prompt_kind::file_number) {
            noun = "file?";
            layout.field = 12;
        } else if (kind == prompt_kind::keyword_number) {
            noun = "keyword?";
            layout.field = 3;
        }
        text += " which ";
        text += noun;
        layout.width += static_cast<int>(noun.size()) + 16;
        // The caller's row is ignored for these kinds: record choosers are fixed on row 23, file
        // and keyword numbers on row 24. info_line is emptied here, before choose_record shows it.
        if (is_record_kind(kind)) {
            app_.screen.ask_full_redraw();
            info_line.clear();
            layout.row = 23;
        } else {
            layout.row = 24;
        }
        break;
    }
    case prompt_kind::number_field:
        text += ":";
        layout.width += 7;
        break;
    case prompt_kind::notice: layout.style = 11; break;
    default: break;
    }
    layout.left = 40 - (layout.width + layout.field) / 2;
    return layout;
}

void Prompt::draw_box(int kind, const Layout& layout)
{
    auto& screen = app_.screen;
    if (is_band_kind(kind)) {
        // ask_with_history asks again for each history entry, and put_question requests no redraw
        // for its kinds, so the band is drawn only while a redraw is pending.
        if (app_.screen.redraw_needed()) {
            screen.frame_style = 2;
            screen.draw_frame(1, 19, 80, 25, 0);
            if (is_filled(prompt_text.view())) {
                screen.put_message(" \x18 \x19 PgUp and PgDn to change", 26, 24);
            }
        }
    } else if (kind < first_bottom_kind && layout.row < 25) {
        screen.frame_style = layout.style;
        screen.draw_frame(layout.left - 1, layout.row - 1,
                          layout.left + layout.width + layout.field, layout.row + 1, 0);
    }
}

// Runs the input loop that suits the kind. A notice matches no case and is no text kind, so it
// returns at once with its box left on the screen.
void Prompt::collect_answer(int kind, const Layout& layout, int text_length, Closing closing)
{
    switch (kind) {
    case prompt_kind::yes_no_or_no:
    case prompt_kind::yes_no:
        ask_yes_no(kind, static_cast<std::uint8_t>(layout.left + layout.width + 3));
        break;
    case prompt_kind::number:
    case prompt_kind::number_field:
    case prompt_kind::file_number:
    case prompt_kind::keyword_number: enter_number(); break;
    case prompt_kind::first_record:
    case prompt_kind::last_record:
    case prompt_kind::record: choose_record(kind); break;
    case prompt_kind::message:
        // The "Press <Enter>" line goes on row 23, so a message on that row or lower is shown
        // without it and simply reads one command.
        if (layout.row < 23 && closing == Closing::enter_or_escape) {
            wait_for_enter();
        } else if (layout.row < 23) {
            press_enter();
        } else {
            app_.input.read_command();
        }
        break;
    default:
        if (is_text_kind(kind)) {
            ask_text(kind, layout.left + text_length + 3);
        }
        break;
    }
}

// U counts as Y and M as N. With yes_no_or_no the first key ends the loop whatever it is; with
// yes_no other keys beep until one of the four letters or Esc comes.
void Prompt::ask_yes_no(int kind, std::uint8_t echo_column)
{
    auto& in = app_.input;
    std::uint8_t c = 0;
    for (;;) {
        in.read_key();
        c = in.extended_key ? 0 : upper_case_char(in.key_char);
        if (c == 'Y' || c == 'U') {
            answer_yes = true;
            break;
        }
        if (c == 'N' || c == 'M' || kind == prompt_kind::yes_no_or_no || app_.input.cancelled()) {
            break;
        }
        app_.files.beep();
    }
    // The echo lands on the offered N. For "Delete" the width is 13 and left is 31, so "Delete?
    // (Y/N) " fills columns 33 to 46 and the key goes to 47. Codes up to 32 echo nothing and leave
    // the N standing.
    if (in.key_code > 32) {
        app_.screen.put_text(echo_column, answer_row_, app_.screen.colour[2],
                             std::string(1, static_cast<char>(c)));
    }
}

void Prompt::ask_text(int kind, int column)
{
    // Trailing blanks are removed from the offer and from prompt_text itself, so the trimmed text
    // is also what later calls find there.
    std::string offered = prompt_text.str();
    trim_right(offered, ' ');
    prompt_text = offered;
    int width = 30;
    if (kind < first_bottom_kind) {
        show_esc_hint(answer_row_ + 2);
    } else {
        width = 50;
        if (app_.screen.redraw_needed()) {
            app_.screen.put_centered(info_line.view(), 2, 20, 78);
        }
    }
    int start = 1;
    if (kind == prompt_kind::command) {
        // The cursor may stand at most one place past the text: with 5 characters offered, 9
        // becomes 6, and 0 becomes 1. The setting serves one prompt and then falls back to 1.
        start = std::clamp<int>(command_cursor, 1, static_cast<int>(offered.size()) + 1);
        command_cursor = 1;
    }
    if (kind == prompt_kind::search_words && words_take_any_character_) {
        ask_words_with_any_character(offered, column, width);
        return;
    }
    // A Linux shell is case-sensitive, so the command prompt keeps the case that is typed.
    app_.line_input.edit_line(edit_mode::text_prompt, offered, column, answer_row_, width,
                              kind != prompt_kind::command, start);
}

// The line editor works on single-byte text, so the words are encoded through words_page_, edited,
// and decoded to UTF-8 with the same page. Both forms are kept for search_words, even after Esc;
// there the comparison with search_text decides whether they apply.
void Prompt::ask_words_with_any_character(std::string_view offered_cp437, int column, int width)
{
    auto& line_input = app_.line_input;
    words_page_.clear();
    // If the page cannot encode the words, the code page 437 text is offered unchanged.
    const std::string offered =
        words_page_.encode(search_words(offered_cp437)).value_or(std::string(offered_cp437));
    line_input.edit_line(edit_mode::text_prompt, offered, column, answer_row_, width, true, 1,
                         &words_page_);
    std::string typed = words_page_.decode(line_input.line_buffer.view());
    // Only ASCII letters are raised here; bytes of multi-byte UTF-8 characters are all above 127
    // and stay untouched.
    for (char& c : typed) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - ('a' - 'A'));
        }
    }
    typed_words_ = typed;
    typed_words_cp437_ = upper_case(platform::cp437_for_printer(typed));
    // ask_search_words copies line_buffer into search_text, so it must hold the code page 437 form
    // that search_words later compares.
    line_input.line_buffer = typed_words_cp437_;
}

// Each pass shows the current record and lets enter_number edit its number. An arrow or paging key
// ends the edit with a changed number, which becomes the record shown on the next pass; only Enter
// or Esc leaves the loop.
void Prompt::choose_record(int kind)
{
    auto& screen = app_.screen;
    if (kind == prompt_kind::first_record) {
        app_.store.set_current_record(1);
    } else if (kind == prompt_kind::last_record) {
        app_.store.set_current_record(app_.store.record_count());
    }
    if (app_.ui_calls.search_active()) {
        app_.screen.offer_search_repeat();
    }
    screen.put_centered(info_line.view(), 2, 20, 78);
    field_width_ = 4;
    // Padding to a fixed width wipes what a longer previous record left on the row; text beyond
    // the width is cut.
    auto padded = [](std::string text, std::size_t width) {
        text.resize(width, ' ');
        return text;
    };
    do {
        // number_max is a 16-bit signed value, so larger record counts are capped at 32767.
        number_max = static_cast<std::int16_t>(std::min<int>(app_.store.record_count(), 32767));
        app_.store.read_data_record();
        const auto& work = app_.store.work;
        screen.put_text(
            5, 20, screen.colour[5],
            padded(int_text(app_.store.current_record()) + ".  " + work.slot[1].str(), 74));
        screen.put_normal(padded(work.slot[2].str(), 65), 13, 21);
        screen.put_normal(padded(work.slot[3].str(), 65), 13, 22);
        chosen_number = app_.store.current_record();
        enter_number();
        // A 0, which a number_min of 0 lets through, is taken as record 1.
        app_.store.set_current_record(chosen_number == 0 ? 1 : chosen_number);
    } while (!app_.input.cancelled() && !app_.input.enter_pressed);
}

// One edit of the number field. The key that ended it may then shift the value, and the result is
// clamped into the range and left in chosen_number. Text that is no number counts as 0 before
// that.
void Prompt::enter_number()
{
    if (number_min >= 0 && chosen_number < number_min) {
        chosen_number = 1;
    }
    app_.line_input.edit_line(edit_mode::number_prompt, int_text(chosen_number), answer_column_ - 3,
                              answer_row_, field_width_, true, 1);
    long value = number_value(app_.line_input.line_buffer.view());
    switch (app_.input.command_code) {
    case command::page_down: value += 20; break;
    case command::page_up: value -= 20; break;
    case command::down: value += 1; break;
    case command::up: value -= 1; break;
    case command::ctrl_end: value = number_max; break;
    case command::ctrl_home: value = number_min; break;
    default: break;
    }
    // With a range of 1 to 50, PgDn on 45 gives 65 and then 50, while PgUp on 5 gives -15 and then
    // 1. The minimum is applied last, so it wins when the maximum lies below it: 1 and 0 give 1.
    value = std::min<long>(value, number_max);
    value = std::max<long>(value, number_min);
    chosen_number = static_cast<std::uint16_t>(value);
}

void Prompt::press_enter()
{
    app_.screen.put_message(" Press <Enter> to continue. ", 26, 23);
    app_.input.read_command();
    // Esc here also switches print_mode off, and the command is reset so that it does not carry on
    // into the caller as a cancel.
    if (app_.input.cancelled()) {
        app_.run.print_mode = 0;
        app_.input.reset_command();
    }
}

// Unlike press_enter, it beeps at other commands and keeps reading; Esc is then handled the same
// way.
void Prompt::wait_for_enter()
{
    app_.screen.put_message(" Press <Enter> to continue. ", 26, 23);
    for (;;) {
        app_.input.read_command();
        if (app_.input.enter_pressed || app_.input.cancelled()) {
            break;
        }
        app_.files.beep();
    }
    if (app_.input.cancelled()) {
        app_.run.print_mode = 0;
        app_.input.reset_command();
    }
}

void Prompt::show_esc_hint(int row) { app_.screen.put_message(" <Esc> to exit ", 33, row); }

// Asks the same question repeatedly, offering another history entry each time Up, Down, PgUp or
// PgDn ends the input. The entries run from 1 to 10 and wrap: Up from 1 gives 10, Down from 10
// gives 1. The answer stays in line_buffer.
void Prompt::ask_with_history(std::string_view message, int kind)
{
    auto& in = app_.input;
    auto& line = app_.line_input;
    std::string title = upper_case(message) + ":";
    title.resize(std::min<std::size_t>(title.size(), 30));
    // put_question requests a redraw only for kinds below 100, so the band needs this one to
    // appear on the first pass.
    app_.screen.ask_redraw();
    int index = 10;
    number_max = 10;
    int pass = 0;
    do {
        ++pass;
        if (in.page_up_pressed || index > 10) {
            index = 1;
        }
        if (in.page_down_pressed || index < 1) {
            index = 10;
        }
        info_line.clear();
        if (kind == prompt_kind::long_text) {
            if (pass == 1) {
                prompt_text = default_path;
            } else {
                // A path prompt offers default_path first, so whichever key ended that pass, the
                // second begins at entry 10.
                if (pass == 2) {
                    index = 10;
                }
                prompt_text = line.file_history[static_cast<std::size_t>(index)];
            }
            info_line = "Enter Drive:\\Directory or filename";
        } else {
            prompt_text = line.command_history[static_cast<std::size_t>(index)];
        }
        ask(title, 22, kind);
        if (in.up_pressed) {
            --index;
        }
        if (in.down_pressed) {
            ++index;
        }
    } while (!app_.input.cancelled() && !in.enter_pressed);
    // A semicolon in second place is read as the drive colon: "c;\dir" becomes "c:\dir".
    if (line.line_buffer.size() >= 2 && line.line_buffer[1] == ';') {
        line.line_buffer[1] = ':';
    }
    // After Esc callers find an empty line rather than the entry last offered.
    if (app_.input.cancelled()) {
        line.line_buffer.clear();
    }
}

void Prompt::ask_search_words(bool any_character)
{
    RunState& run = app_.run;
    // Does not ask when a cancel is already pending, since put_question would reset it and the
    // earlier Esc would be lost.
    if (!app_.input.cancelled()) {
        words_take_any_character_ = any_character;
        ask("Search word(s):", 21, prompt_kind::search_words);
        words_take_any_character_ = false;
        if (!app_.input.cancelled()) {
            run.search_text = app_.line_input.line_buffer;
        }
    }
    app_.screen.ask_redraw();
}

void Prompt::report_not_found()
{
    // Ends the repeat before the message waits for its key; the reset below keeps that key from
    // acting as a command for the caller.
    app_.screen.end_search_repeat();
    ask(app_.run.search_text.str() + " not found!", 18, prompt_kind::message);
    app_.input.reset_command();
}

}  // namespace torvela
