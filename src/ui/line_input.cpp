// edit_line, the one field editor of the program, and remember_input with its histories.
#include "ui/line_input.h"

#include <algorithm>

#include "platform/dos_names.h"
#include "platform/text_form.h"
#include "store/text.h"
#include "ui/command_codes.h"
#include "ui/ui_layer.h"

namespace torvela {

namespace {

constexpr int max_field = 80;
constexpr char shade = static_cast<char>(176);
constexpr int editor_mode = edit_mode::editor_line;
constexpr int wrap_mode = edit_mode::wrapping_line;
constexpr std::uint8_t backspace_key = 8;

// Characters below "0" separate words; everything from "0" upward is a word character.
bool is_word_character(unsigned char c) { return c >= '0'; }

// The characters a field takes as text: the printable ASCII characters with "~", and every code
// page character from 128 up, the no-break space (255) included, so that a pasted one is kept.
// Codes below 32 and 127 are commands.
bool is_typed_character(std::uint8_t c) { return c >= 32 && c != 127; }

bool is_prompt_mode(int mode)
{
    return mode == edit_mode::number_prompt || mode == edit_mode::text_prompt;
}

std::uint8_t upper_case_char(std::uint8_t c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : c;
}

}  // namespace

LineInput::LineInput(UiLayer& app) : app_(app) {}

void LineInput::remember_input(std::string_view text, int kind)
{
    if (kind == history_kind::line_text) {
        remember_line_text(platform::utf8_from_cp437(text));
        return;
    }
    const std::string entry(text.substr(0, std::min<std::size_t>(text.size(), max_field)));
    if (!is_filled(entry)) {
        return;
    }
    // The ItemList is the scratch space of the shift, as it is of every list of ten; it is
    // left empty afterwards.
    auto& scratch = app_.popup.item_list;
    auto copy_in = [&scratch](const auto& list) {
        for (std::size_t i = 1; i <= 10; ++i) {
            scratch[i] = list[i].view().substr(0, std::min<std::size_t>(list[i].size(), 50));
        }
    };
    auto copy_out = [&scratch](auto& list) {
        for (std::size_t i = 1; i <= 10; ++i) {
            list[i] = scratch[i].view();
        }
    };
    if (kind == history_kind::command_line) {
        copy_in(command_history);
    } else {
        copy_in(file_history);
    }
    if (kind == history_kind::file_name) {
        app_.files.split_path("", entry);
        last_file_name = app_.files.split_name;
    }
    const std::string_view newest =
        std::string_view(entry).substr(0, std::min<std::size_t>(entry.size(), 50));
    if (!app_.input.cancelled() && scratch[10].view() != newest) {
        for (std::size_t i = 1; i < 10; ++i) {
            scratch[i] = scratch[i + 1];
        }
        scratch[10] = newest;
    }
    if (kind == history_kind::command_line) {
        copy_out(command_history);
    } else {
        copy_out(file_history);
    }
    if (app_.input.key_char == 23) {
        app_.files.beep();
    }
    for (auto& item : scratch) {
        item.clear();
    }
}

void LineInput::remember_line_text(std::string_view utf8)
{
    // Entries hold up to 50 characters, as the lists of ten that the other histories shift in.
    std::size_t end = 0;
    for (std::size_t count = 0; end < utf8.size() && count < 50; ++count) {
        do {
            ++end;
        } while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80);
    }
    const std::string_view entry = utf8.substr(0, end);
    if (!is_filled(entry)) {
        return;
    }
    if (!app_.input.cancelled() && text_history[10] != entry) {
        std::move(text_history.begin() + 2, text_history.end(), text_history.begin() + 1);
        text_history[10] = entry;
    }
    if (app_.input.key_char == 23) {
        app_.files.beep();
    }
}

void LineInput::show_insert_state()
{
    // The PC also wrote the keyboard status word here (Insert on, the lock keys off); on a
    // terminal that word has no effect, so the indicator alone shows the state.
    app_.screen.put_message(insert_mode ? "   Insert   " : " Overwrite ", 35, 2);
    insert_shown = insert_mode;
}

void LineInput::draw_field(const Field& field, std::uint8_t attribute, char pad)
{
    std::string cells = line_buffer.str().substr(0, static_cast<std::size_t>(field.max_length));
    if (field.mode == editor_mode) {
        // The editor's line: the text and 32 blanks after it.
        cells.append(32, ' ');
    } else {
        // The free part of the field shows the pad up to the maximum length.
        cells.resize(static_cast<std::size_t>(field.max_length), pad);
    }
    // A field never runs past the right edge of the screen into the next row.
    const int room = std::max(0, platform::screen_columns + 1 - field.column);
    if (static_cast<int>(cells.size()) > room) {
        cells.resize(static_cast<std::size_t>(room));
    }
    if (field.page != nullptr) {
        app_.screen.put_text_in(*field.page, field.column, field.row, attribute, cells);
    } else {
        app_.screen.put_text(field.column, field.row, attribute, cells);
    }
    text_length = static_cast<std::int16_t>(line_buffer.size());
}

void LineInput::clear_field(Field& field)
{
    remember_line_text(history_text(field));
    line_buffer.clear();
    field.cursor = 1;
    draw_field(field, app_.screen.colour[5], field.mode == editor_mode ? ' ' : shade);
}

void LineInput::edit_line(int mode, std::string_view text, int column, int row, int max_length,
                          bool upper_case, int start_position, platform::TextPage* page)
{
    edit_field(field_for(mode, column, row, max_length, start_position, page), text, upper_case);
}

void LineInput::edit_record_slot(int mode, std::string_view text, int column, int row,
                                 int max_length, int start_position)
{
    Field field = field_for(mode, column, row, max_length, start_position, nullptr);
    field.record_slot = true;
    edit_field(field, text, false);
}

LineInput::Field LineInput::field_for(int mode, int column, int row, int max_length,
                                      int start_position, platform::TextPage* page) const
{
    Field field;
    field.mode = mode;
    field.column = column;
    field.row = row;
    field.replace_first = is_prompt_mode(mode);
    field.page = page;
    field.max_length = std::clamp(max_length, 1, max_field);
    field.wrap_column = field.max_length;
    if (mode == editor_mode) {
        field.max_length = max_field;  // wrapped at max_length, typed on up to 80
    }
    field.cursor = std::max(1, start_position);
    field.recall_index = 10;
    return field;
}

void LineInput::edit_field(Field field, std::string_view text, bool upper_case)
{
    auto& in = app_.input;
    const int mode = field.mode;
    line_buffer = text;
    wrap_carry.clear();
    in.input_done = false;
    line_wrapped = false;
    // A Backspace belongs to the field it was typed in: one in a dialog opened from the editor
    // (a name, search words, a margin) must not join the editor's lines on its next pass.
    backspace_at_start = false;

    const char pad = mode == editor_mode ? ' ' : shade;
    draw_field(field, app_.screen.colour[5], pad);

    do {
        if (insert_mode != insert_shown) {
            show_insert_state();
        }
        field.cursor = std::clamp(field.cursor, 1, field.max_length);
        if (field.cursor > 1) {
            field.recall_index = 10;
        }
        app_.screen.set_cursor(field.column + field.cursor - 1, field.row);
        if (mode == editor_mode) {
            app_.screen.put_text(61, 1, app_.screen.colour[5],
                                 int_text(static_cast<std::uint16_t>(field.cursor)) + "  ");
        }
        in.read_key(field.page != nullptr);
        if (place_cursor_at_click(field)) {
            continue;
        }
        if (upper_case) {
            in.key_char = upper_case_char(in.key_char);
        }
        if (field.replace_first && !in.extended_key && insert_mode && field.cursor == 1) {
            if (in.key_char > 26) {
                clear_field(field);
                in.input_done = false;
            } else if (in.key_char == backspace_key) {
                // The offered text stands for a choice that the first key replaces; a Backspace
                // there clears it too, rather than doing nothing at position 1 and leaving the
                // next letters to go in front of the old text.
                clear_field(field);
                in.key_char = 0;
            }
        }
        field.replace_first = false;
        act_on_command(field);
        act_on_key(field);
    } while (!in.input_done && in.command_code <= command::alt_f);
    if (is_prompt_mode(mode) && in.enter_pressed) {
        drop_rest_of_paste();
    }

    std::string result = line_buffer.str();
    trim_right(result, ' ');
    line_buffer = result;
    in.input_done = false;
    end_position = static_cast<std::int16_t>(field.cursor);
    draw_field(field, app_.screen.colour[1], ' ');
}

// A prompt holds one line: pasted text that goes on after its line end is no answer to the
// screens that follow, where its letters would act as commands. It is dropped, with one beep.
void LineInput::drop_rest_of_paste()
{
    if (app_.host.discard_rest_of_paste() > 0) {
        app_.files.beep();
    }
}

int clicked_position(int column, int first_column, int width, std::string_view text)
{
    const int position = column - first_column + 1;
    if (position < 1 || position > width) {
        return 0;
    }
    const int after_text = static_cast<int>(text.size()) + 1;
    return std::min(position, after_text);
}

bool LineInput::place_cursor_at_click(Field& field)
{
    auto& in = app_.input;
    if (!in.enter_pressed || !in.clicked_cell || in.clicked_cell->row != field.row) {
        return false;
    }
    const int position = clicked_position(in.clicked_cell->column, field.column, field.max_length,
                                          line_buffer.view());
    if (position == 0) {
        return false;
    }
    field.cursor = position;
    field.replace_first = false;
    in.reset_command();
    return true;
}

void LineInput::act_on_command(Field& field)
{
    auto& in = app_.input;
    const std::int16_t command = in.command_code;
    switch (command) {
    case command::f1:
    case command::f2:
    case command::f3:
    case command::f4:
    case command::f5:
    case command::f6:
        in.input_done = true;
        in.fkey_ended = true;
        break;
    case command::page_down:
    case command::page_up:
    case command::down:
    case command::up:
    case command::ctrl_end:
    case command::ctrl_home:
        in.input_done = true;
        in.key_char = 0;
        break;
    case command::f7:
        if (field.record_slot || editor_active) {
            clear_field(field);
            in.input_done = true;
        }
        break;
    case command::f8:
        if (field.record_slot || editor_active) {
            in.input_done = true;
        }
        break;
    case command::f9:
    case command::ctrl_left: in.key_char = 1; break;
    case command::f10:
    case command::ctrl_right: in.key_char = 6; break;
    case command::alt_n: insert_cp437(field, app_.store.settings[1].slot[5].view()); break;
    case command::alt_d: insert_cp437(field, day_text(app_.run.today)); break;
    case command::alt_k: {
        // The keyword last chosen from the keyword list, once the list has been read.
        if (const auto keyword = app_.ui_calls.current_keyword()) {
            insert_cp437(field, *keyword);
        }
        break;
    }
    case command::alt_f: insert_cp437(field, app_.run.current_file.view()); break;
    default:
        if (command >= command::ctrl_f1 && command <= command::ctrl_f10) {
            // Ctrl-F1 to Ctrl-F10 type the texts of settings records 1 to 10 and go on as
            // PgDn and up (11 to 20).
            const int n = command - command::ctrl_f1 + 1;
            in.command_code = static_cast<std::int16_t>(command::page_down + n - 1);
            insert_cp437(field, app_.store.settings[static_cast<std::size_t>(n)].slot[8].view());
        }
        break;
    }
}

void LineInput::act_on_key(Field& field)
{
    auto& in = app_.input;
    const int length = static_cast<int>(line_buffer.size());
    const std::uint8_t colour = app_.screen.colour[5];
    const char pad = field.mode == editor_mode ? ' ' : shade;
    switch (in.key_char) {
    case 1: word_left(field); break;
    case 2:
        if (field.mode == editor_mode) {
            in.input_done = true;
        }
        break;
    case 4:
        ++field.cursor;
        if (field.cursor > length + 1 && field.cursor <= field.max_length) {
            --field.cursor;
        }
        break;
    case 5:
    case 24:
    case 13:
    case control_key::escape:
    case control_key::ctrl_z:  // cancels like Esc, so the input ends cancelled
        in.input_done = true;
        break;
    case 6: word_right(field); break;
    case 7: field.cursor = 1; break;
    case 8: backspace(field); break;
    case 9:
        if (tab_pages) {
            in.command_code = command::tab;
        } else {
            insert_text(field, "     ");
        }
        break;
    case 10:
    case 12: insert_text(field, std::string(1, static_cast<char>(in.key_char))); break;
    case 11:
        if (field.mode == editor_mode) {
            // The block prompt sets input_done when it leaves an operation to carry out.
            app_.ui_calls.block_prompt(field.cursor);
        }
        break;
    case 15: go_to_end(field); break;
    case 19:
        if (field.cursor > 1) {
            --field.cursor;
        }
        break;
    case 20: delete_word(field); break;
    case 21: recall_line(field); break;
    case 22: insert_mode = !insert_mode; break;
    case 23: remember_line_text(history_text(field)); break;
    case 25:
        if (field.mode == editor_mode) {
            in.input_done = true;
        } else {
            clear_field(field);
        }
        break;
    case 127:
        delete_at(field.cursor);
        draw_field(field, colour, pad);
        break;
    default:
        if (!in.input_done && !in.extended_key && is_typed_character(in.key_char)) {
            insert_typed_character(field);
        }
        break;
    }
}

void LineInput::backspace(Field& field)
{
    if (field.cursor <= 1) {
        backspace_at_start = true;
        if (field.mode == editor_mode) {
            app_.input.input_done = true;
        }
        return;
    }
    --field.cursor;
    delete_at(field.cursor);
    draw_field(field, app_.screen.colour[5], field.mode == editor_mode ? ' ' : shade);
}

void LineInput::go_to_end(Field& field)
{
    const int length = static_cast<int>(line_buffer.size());
    field.cursor = length + 1;
    if (field.mode == editor_mode) {
        // The editor's line may end in blanks; End stops after the last word.
        while (field.cursor > 1 && line_buffer[static_cast<std::size_t>(field.cursor - 2)] == ' ') {
            --field.cursor;
        }
    } else if (field.cursor > field.max_length) {
        field.cursor = field.max_length;
    }
}

void LineInput::recall_line(Field& field)
{
    // Each Ctrl-U steps one entry older; after the oldest it starts again at the newest.
    const std::string& recalled = text_history[static_cast<std::size_t>(field.recall_index)];
    line_buffer.clear();
    if (field.page != nullptr) {
        std::optional<std::string> codes = field.page->encode(recalled);
        if (!codes) {
            field.page->keep_only(wrap_carry.view());
            codes = field.page->encode(recalled);
        }
        line_buffer = codes.value_or(std::string());
    } else if (const std::optional<std::string> exact = platform::exact_cp437(recalled)) {
        line_buffer = *exact;
    } else {
        // A code page 437 field takes the characters that have a form; the others are left
        // out with one beep.
        std::string held = platform::cp437_for_printer(recalled, '\0');
        std::erase(held, '\0');
        line_buffer = held;
        app_.files.beep();
        app_.screen.put_centered("Not in code page 437.", 1, 21, 80);
    }
    --field.recall_index;
    if (field.recall_index < 1) {
        field.recall_index = 10;
    }
    field.cursor = 1;
    draw_field(field, app_.screen.colour[5], field.mode == editor_mode ? ' ' : shade);
}

void LineInput::delete_at(int position)
{
    std::string text = line_buffer.str();
    if (position >= 1 && position <= static_cast<int>(text.size())) {
        text.erase(static_cast<std::size_t>(position - 1), 1);
        line_buffer = text;
    }
}

void LineInput::word_left(Field& field)
{
    // Positions beyond the end of the text count as blanks.
    auto at = [this](int position) -> unsigned char {
        return position <= static_cast<int>(line_buffer.size())
                   ? line_buffer.byte(static_cast<std::size_t>(position - 1))
                   : ' ';
    };
    while (field.cursor > 1 && !is_word_character(at(field.cursor))) {
        --field.cursor;
    }
    while (field.cursor > 1 && is_word_character(at(field.cursor))) {
        --field.cursor;
    }
}

void LineInput::word_right(Field& field)
{
    const int length = static_cast<int>(line_buffer.size());
    auto at = [this](int position) {
        return line_buffer.byte(static_cast<std::size_t>(position - 1));
    };
    while (field.cursor <= length && !is_word_character(at(field.cursor))) {
        ++field.cursor;
    }
    while (field.cursor <= length && is_word_character(at(field.cursor))) {
        ++field.cursor;
    }
    if (field.cursor > length) {
        field.cursor = length + 1;
    }
}

void LineInput::delete_word(Field& field)
{
    const std::string text = line_buffer.str();
    if (field.cursor < 1 || field.cursor > static_cast<int>(text.size())) {
        return;
    }
    const std::string head = text.substr(0, static_cast<std::size_t>(field.cursor - 1));
    std::string tail = text.substr(static_cast<std::size_t>(field.cursor - 1));
    if (tail[0] == ' ') {
        tail = trim_left(tail);
    } else {
        do {
            tail.erase(0, 1);
            if (tail.empty()) {
                tail = " ";
            }
        } while (is_word_character(static_cast<unsigned char>(tail[0])));
    }
    line_buffer = head + tail;
    draw_field(field, app_.screen.colour[5], field.mode == editor_mode ? ' ' : shade);
}

bool LineInput::wrap_line(Field& field, const std::string& kept, std::string_view text)
{
    std::string line = kept;
    std::string carry(text);
    int count = static_cast<int>(line.size());
    auto move_last = [&line, &carry, &count] {
        carry.insert(carry.begin(), line.back());
        line.pop_back();
        --count;
    };
    while (count > field.wrap_column) {
        move_last();
    }
    while (count > 0 && line[static_cast<std::size_t>(count - 1)] != ' ') {
        move_last();
    }
    if (line.empty()) {
        // One word longer than the line: no wrap.
        wrap_carry.clear();
        return false;
    }
    app_.input.input_done = true;
    line_wrapped = true;
    if (carry[0] == ' ') {
        trim_right(carry, ' ');
    }
    wrap_carry = carry;
    line_buffer = line;
    return true;
}

void LineInput::insert_text(Field& field, std::string_view text)
{
    text = text.substr(0, std::min<std::size_t>(text.size(), max_field));
    std::string line = line_buffer.str();
    const auto cursor = static_cast<std::size_t>(field.cursor);
    if (field.mode == wrap_mode || field.mode == editor_mode) {
        if (cursor - 1 > line.size()) {
            line.append(cursor - 1 - line.size(), ' ');
        }
        while (line.size() >= cursor && line.back() == ' ') {
            line.pop_back();
        }
    }
    const std::size_t n = text.size() + line.size();
    const bool wraps = field.mode == wrap_mode || (field.mode == editor_mode && text == " ");
    if (insert_mode && wraps && n >= static_cast<std::size_t>(std::max(field.wrap_column, 0)) &&
        cursor > line.size()) {
        if (wrap_line(field, line, text)) {
            draw_field(field, app_.screen.colour[5], field.mode == editor_mode ? ' ' : shade);
            return;
        }
    }
    if (n > static_cast<std::size_t>(field.max_length)) {
        app_.files.beep();
        return;
    }
    if (!insert_mode && cursor <= line.size()) {
        line.erase(cursor - 1, 1);
    }
    const std::size_t at = std::min(cursor - 1, line.size());
    line.insert(at, text);
    line_buffer = line;
    field.cursor = static_cast<int>(at + text.size()) + 1;
    draw_field(field, app_.screen.colour[5], field.mode == editor_mode ? ' ' : shade);
}

void LineInput::insert_cp437(Field& field, std::string_view text)
{
    if (field.page == nullptr) {
        insert_text(field, text);
    } else if (const std::optional<std::string> codes = encode_cp437_in_page(field, text)) {
        insert_text(field, *codes);
    } else {
        app_.files.beep();
    }
}

void LineInput::insert_typed_character(Field& field)
{
    auto& in = app_.input;
    if (field.page == nullptr) {
        insert_text(field, std::string(1, static_cast<char>(in.key_char)));
        return;
    }
    const char32_t typed = in.typed_character != 0 ? in.typed_character : in.key_char;
    std::optional<std::uint8_t> code = field.page->code_for(typed);
    if (!code) {
        // Every byte of the page stands for a character typed before: those no longer in the
        // line make room.
        field.page->keep_only(line_buffer.str() + wrap_carry.str());
        code = field.page->code_for(typed);
    }
    if (code) {
        insert_text(field, std::string(1, static_cast<char>(*code)));
    } else {
        app_.files.beep();
    }
}

std::optional<std::string> LineInput::encode_cp437_in_page(Field& field, std::string_view text)
{
    if (std::optional<std::string> codes = field.page->encode_cp437(text)) {
        return codes;
    }
    field.page->keep_only(line_buffer.str() + wrap_carry.str());
    return field.page->encode_cp437(text);
}

std::string LineInput::history_text(const Field& field) const
{
    if (field.page == nullptr) {
        return platform::utf8_from_cp437(line_buffer.view());
    }
    return field.page->decode(line_buffer.view());
}

}  // namespace torvela
