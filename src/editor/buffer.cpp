// The editor's text buffer and line index: clearing, inserting and deleting, taking and storing
// lines, drawing the editor screen, writing the text to a file and the safety copy EDITOR.TMP.
#include <algorithm>
#include <cstring>
#include <string>

#include "editor/editor.h"
#include "editor/editor_keys.h"
#include "print/printing.h"
#include "store/text.h"
#include "ui/ui_layer.h"

namespace torvela {

namespace {

using editor_keys::first_row;
using editor_keys::last_row;

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// A failed write's DOS result in words, for the line on standard error.
std::string write_failure_text(std::uint16_t code)
{
    switch (code) {
    case platform::dos_error::path_not_found: return "path not found";
    case platform::dos_error::too_many_open_files: return "too many open files";
    case platform::dos_error::access_denied: return "access denied";
    case platform::dos_error::disk_write_error: return "disk full or write error";
    default: return "DOS error " + std::to_string(code);
    }
}

}  // namespace

Editor::Editor(UiLayer& app, Printing& print, Utilities& utilities, DirectoryBrowser& browser)
    : app_(app),
      print_(print),
      utilities_(utilities),
      browser_(browser),
      text_buffer_(std::make_unique_for_overwrite<TextCode[]>(text_buffer_size))
{
    clear_editor();
}

void Editor::clear_editor()
{
    text_buffer_[0] = end_of_text;
    text_buffer_[1] = end_of_text;
    for (std::size_t r = 1; r < line_starts.size(); ++r) {
        line_starts[r] = 1;
    }
    text_end = 1;
    insert_point = 1;
    line_number_ = 1;
    resume_row_ = first_row;
    cursor_row = first_row;
    cursor_column_ = 1;
    block_begin_ = 0;
    block_end_ = 0;
    // An empty editor holds the text of a new file, in the form of a new file.
    text_form_ = platform::new_text_form(in_utf8_locale());
    characters_.clear();
    cut_file_.clear();
}

void Editor::ask_clear_editor()
{
    if (text_end < 3) {
        clear_editor();
        return;
    }
    if (app_.screen.full_redraw_needed()) {
        refresh_editor();
    }
    app_.prompt.ask("Clear the Editor", 16, prompt_kind::yes_no);
    if (app_.prompt.answer_yes) {
        clear_editor();
    }
}

bool Editor::empty() const
{
    if (line_in_edit_ && line_changed() && !app_.line_input.line_buffer.empty()) {
        return false;  // the line being typed counts, as EDITOR.TMP will hold it
    }
    return text_end <= 2;
}

// Replaces the characters from..to (to not included) by the text, keeping the end marker in
// place. Refused, with the text unchanged, when the result would reach the limit.
bool Editor::replace_range(std::uint16_t from, std::uint16_t to, TextCodesView text)
{
    from = std::clamp<std::uint16_t>(from, 1, text_end);
    to = std::clamp<std::uint16_t>(to, from, text_end);
    const std::size_t old_length = to - from;
    if (text_end - old_length + text.size() >= text_limit) {
        buffer_full_ = true;
        app_.files.beep();
        return false;
    }
    // Move the tail with its end marker, then copy the new text in.
    const std::size_t tail = static_cast<std::size_t>(text_end - to) + 1;
    std::memmove(&text_buffer_[from + text.size()], &text_buffer_[to], tail * sizeof(TextCode));
    std::copy(text.begin(), text.end(), &text_buffer_[from]);
    text_end = static_cast<std::uint16_t>(text_end - old_length + text.size());
    text_buffer_[text_end] = end_of_text;
    return true;
}

void Editor::insert_text(std::string_view cp437) { insert_codes(from_cp437(cp437)); }

void Editor::insert_codes(TextCodesView text)
{
    // An insertion point left beyond the text (by a deletion since it was set) inserts at the
    // end, never into the stale bytes behind the marker.
    insert_point = std::clamp<std::uint16_t>(insert_point, 1, text_end);
    if (replace_range(insert_point, insert_point, text)) {
        insert_point = static_cast<std::uint16_t>(insert_point + text.size());
    }
}

void Editor::delete_range(std::uint16_t from, std::uint16_t to)
{
    if (from < 1 || from >= to || to > text_end) {
        return;
    }
    std::memmove(&text_buffer_[from], &text_buffer_[to], (text_end - to) * sizeof(TextCode));
    text_end = static_cast<std::uint16_t>(text_end - (to - from));
    text_buffer_[text_end] = end_of_text;
}

void Editor::editor_extract_line(int r)
{
    at_text_end_ = false;
    const std::uint16_t start = line_starts[static_cast<std::size_t>(r)];
    std::uint16_t p = line_end_from(start);
    std::size_t count = p > start ? p - start : 0;
    if (at(p) == carriage_return && p < text_end) {
        ++p;  // the carriage return belongs to this line
    }
    next_line_start = p;
    if (start >= text_end || at(start) == end_of_text) {
        at_text_end_ = true;
        count = 0;
    }
    // Trailing blanks and the control characters 13 to 32 are dropped; tab, line feed and form
    // feed stay.
    while (count > 0) {
        const TextCode last = at(static_cast<std::uint16_t>(start + count - 1));
        if (last < 13 || last > 32) {
            break;
        }
        --count;
    }
    screen_line.assign(codes(start, count));
}

void Editor::store_text(int r, TextCodesView text)
{
    const auto row = static_cast<std::size_t>(r);
    if (line_starts[row] > text_end) {
        line_starts[row] = text_end;
    }
    insert_point = line_starts[row];
    TextCodes line(text);
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    line += carriage_return;
    if (replace_range(line_starts[row], line_starts[row + 1], line)) {
        insert_point = static_cast<std::uint16_t>(line_starts[row] + line.size());
    }
}

void Editor::store_line(int r) { store_text(r, edited_codes(app_.line_input.line_buffer.view())); }

void Editor::insert_blank_line() { insert_codes(U" \r"); }

bool Editor::append_row(std::string_view row, platform::TextEncoding encoding)
{
    if (text_end > 31918) {
        app_.files.beep();
        return false;
    }
    TextCodes line =
        encoding == platform::TextEncoding::utf8 ? characters_.encode(row) : from_cp437(row);
    line.resize(std::min<std::size_t>(line.size(), 80));
    line.resize(80, ' ');
    line += carriage_return;
    std::copy(line.begin(), line.end(), &text_buffer_[text_end]);
    text_end = static_cast<std::uint16_t>(text_end + line.size());
    text_buffer_[text_end] = end_of_text;
    return true;
}

// The position after the characters of row r, before its carriage return.
std::uint16_t Editor::row_end(int r) const
{
    return line_end_from(line_starts[static_cast<std::size_t>(r)]);
}

std::uint16_t Editor::line_end_from(std::uint16_t start) const
{
    if (start >= text_end) {
        return start;
    }
    const auto limit = static_cast<std::uint16_t>(std::min<int>(text_end, start + 80));
    const TextCode* first = &text_buffer_[start];
    const TextCode* last = &text_buffer_[limit];
    const TextCode* end = std::find(first, last, TextCode{carriage_return});
    return static_cast<std::uint16_t>(start + (end - first));
}

// The cursor's line number counted again from the start of the text: one per screen line, as
// the rows show them and write_text writes them. Scrolling up over a line longer than 80
// characters and jumping to a search match would otherwise leave it wrong.
void Editor::recount_line_number()
{
    const std::uint16_t target = line_starts[static_cast<std::size_t>(cursor_row)];
    std::uint16_t p = 1;
    int n = 1;
    while (p < target && p < text_end) {
        p = line_end_from(p);
        if (p < text_end && at(p) == carriage_return) {
            ++p;
        }
        ++n;
    }
    line_number_ = static_cast<std::int16_t>(std::min(n, 32767));
}

void Editor::draw_frame()
{
    auto& screen = app_.screen;
    screen.clear_area(1);
    const std::string name = upper_case(document_name_.view());
    screen.put_text(1, 1, screen.colour[5],
                    std::string_view(name).substr(0, std::min<std::size_t>(name.size(), 30)));
    screen.put_text(34, 1, screen.colour[5], "Page:     Line:       Col:        Free: ");
    screen.draw_rule(2);
    const std::string rule(80, '\xCD');
    screen.put_text(1, 2, screen.colour[1], rule);
    screen.put_text(1, 23, screen.colour[1], rule);
    screen.put_text(right_margin_, 2, screen.colour[5], "\x19");
    if (!load_notice_.empty()) {
        const std::string notice = " " + load_notice_.substr(0, 76) + " ";
        screen.put_message(notice, static_cast<int>(81 - notice.size()) / 2 + 1, 23);
        load_notice_.clear();
    }
    screen.show_key_bar(
        "F1 - Help   F2 - Save  F3 - Print  F4 - Load text  F5 - Search  <esc> = exit",
        "F6 - Clear  F7 - Delete   F8 - DOS    F9 - Word left   F10 - Word right");
    app_.screen.full_redraw_done();
    rows_stale_ = true;
    // The rule covers the Insert/Overwrite indicator: have the line input draw it again.
    app_.line_input.insert_shown = !app_.line_input.insert_mode;
}

void Editor::move_for_refresh()
{
    auto shift_rows_up = [this] {
        for (int r = first_row; r < last_row; ++r) {
            line_starts[static_cast<std::size_t>(r)] = line_starts[static_cast<std::size_t>(r + 1)];
        }
        line_starts[last_row] = line_starts[23];
    };
    if (line_move_ < 0) {
        if (cursor_row + line_move_ >= first_row) {
            cursor_row = static_cast<std::int16_t>(cursor_row + line_move_);
            line_number_ = static_cast<std::int16_t>(line_number_ + line_move_);
            line_move_ = 0;
        } else {
            while (line_move_ < 0 && line_starts[first_row] > 1) {
                std::uint16_t p =
                    static_cast<std::uint16_t>(std::max(1, line_starts[first_row] - 2));
                while (p > 1 && at(p) != carriage_return) {
                    --p;
                }
                line_starts[first_row] =
                    p > 1 ? static_cast<std::uint16_t>(p + 1) : std::uint16_t{1};
                rows_stale_ = true;
                ++line_move_;
                --line_number_;
            }
        }
    }
    if (line_move_ > 0) {
        if (cursor_row + line_move_ <= last_row) {
            cursor_row = static_cast<std::int16_t>(cursor_row + line_move_);
            line_number_ = static_cast<std::int16_t>(line_number_ + line_move_);
            line_move_ = 0;
        } else {
            while (line_move_ > 0 && line_starts[last_row] < text_end) {
                editor_extract_line(last_row);
                line_starts[23] = next_line_start;
                shift_rows_up();
                --line_move_;
                ++line_number_;
            }
            rows_stale_ = true;
        }
    }
    if (cursor_row >= last_row) {
        rows_stale_ = true;
        --cursor_row;
        shift_rows_up();
    }
    // Page keys and moves asked for by commands go on within the screen; after Up or Down
    // alone, a move that cannot scroll is dropped.
    const auto& input = app_.input;
    if (input.up_pressed == input.down_pressed) {
        while (line_move_ < 0 && cursor_row > first_row) {
            --cursor_row;
            --line_number_;
            ++line_move_;
        }
        while (line_move_ > 0 && cursor_row < last_row &&
               line_starts[static_cast<std::size_t>(cursor_row + 1)] >
                   line_starts[static_cast<std::size_t>(cursor_row)]) {
            ++cursor_row;
            ++line_number_;
            --line_move_;
        }
    }
}

void Editor::draw_rows(int first)
{
    auto& screen = app_.screen;
    std::uint16_t p = line_starts[static_cast<std::size_t>(first)];
    for (int r = first; r <= last_row; ++r) {
        const auto row = static_cast<std::size_t>(r);
        if (p <= text_end) {
            line_starts[row] = p;
            editor_extract_line(r);
            // Rows at or below the end of the text show empty lines.
            std::string shown = at_text_end_ ? std::string() : line_bytes(screen_line, draw_page_);
            shown.resize(80, ' ');
            if (holds_any_character()) {
                screen.put_text_in(draw_page_, 1, r, screen.colour[1], shown);
            } else {
                screen.put_normal(shown, 1, r);
            }
            if (block_begin_ != 0) {
                for (const std::uint16_t m : {block_begin_, block_end_}) {
                    if (m >= line_starts[row] && m <= line_starts[row] + screen_line.size()) {
                        const int column = m - line_starts[row] + 1;
                        const TextCode c = at(m);
                        const std::string mark =
                            line_bytes(TextCodes(1, c < 32 ? TextCode{' '} : c), draw_page_);
                        if (column <= 80 && holds_any_character()) {
                            screen.put_text_in(draw_page_, column, r, screen.colour[6], mark);
                        } else if (column <= 80) {
                            screen.put_message(mark, column, r);
                        }
                    }
                }
            }
            p = next_line_start;
        } else if (r > cursor_row) {
            screen.put_normal(blanks(80), 1, r);
        }
        line_starts[row + 1] = p < text_end ? p : text_end;
    }
    at_text_end_ = false;
}

void Editor::show_status()
{
    auto& screen = app_.screen;
    // A page length below 1 counts as 1, so the count always ends.
    const int page_length = std::max<int>(1, print_.page_length());
    int n = line_number_;
    int page = 1;
    if (n > page_length) {
        page = 1 + (n - 1) / page_length;
        n = (n - 1) % page_length + 1;
    }
    const std::uint8_t attribute = screen.colour[5];
    screen.put_text(40, 1, attribute, std::to_string(page) + " ");
    screen.put_text(50, 1, attribute, std::to_string(n) + "  ");
    screen.put_text(74, 1, attribute, blanks(5));
    screen.put_text(74, 1, attribute, std::to_string(text_limit - text_end));
}

void Editor::refresh_editor()
{
    if (app_.screen.full_redraw_needed()) {
        draw_frame();
    }
    if (!buffer_full_) {
        move_for_refresh();
    }
    line_move_ = 0;
    if (cursor_row < first_row) {
        cursor_row = first_row;
        app_.files.beep();
    }
    if (cursor_row > last_row) {
        cursor_row = last_row;
    }
    int first = cursor_row - 1;
    if (rows_stale_ || first < first_row) {
        first = first_row;
    }
    draw_rows(first);
    rows_stale_ = false;
    recount_line_number();
    show_status();
}

void Editor::write_text(platform::TextOutput::Owner owner, Write mode)
{
    auto& files = app_.files;
    write_failed_ = false;
    write_error = 0;
    auto note_failure = [this] {
        if (!app_.files.io_ok() && !write_failed_) {
            write_failed_ = true;
            write_error = app_.files.last_io_result() != 0 ? app_.files.last_io_result()
                                                           : platform::dos_error::disk_write_error;
        }
    };
    // A replaced file keeps its old contents until the new text is wholly on disk.
    files.output_file_name = app_.run.current_file;
    files.open_output(mode == Write::replace, owner);
    note_failure();
    while (next_line_start < text_end) {
        line_starts[0] = next_line_start;
        editor_extract_line(0);
        write_file_line(screen_line);
        note_failure();
        if (block_operation_ != 0 && next_line_start > block_end_) {
            break;
        }
    }
    if (const auto closed = files.close_output(FileHelpers::Failure::left_to_caller);
        closed != 0 && !write_failed_) {
        write_failed_ = true;
        write_error = closed;
    }
    at_text_end_ = false;
}

// The quit dialog and the hang-up hook can end the program while the cursor's line is being
// edited; its changes go into the text first so that EDITOR.TMP holds them.
void Editor::keep_line_in_edit()
{
    if (!line_in_edit_ || !line_changed()) {
        return;
    }
    const std::uint16_t end_before = text_end;
    store_line(cursor_row);
    old_line_ = edited_codes(app_.line_input.line_buffer.view());
    // The rows below moved with the stored line. The edit goes on (a quit that could not save,
    // a block mark): when the line is stored again it must replace itself, not come twice.
    const int shift = text_end - end_before;
    for (std::size_t r = static_cast<std::size_t>(cursor_row) + 1; r < line_starts.size(); ++r) {
        line_starts[r] = static_cast<std::uint16_t>(line_starts[r] + shift);
    }
}

void Editor::write_temporary_file()
{
    app_.run.current_file = "EDITOR.TMP";
    next_line_start = 1;
    block_operation_ = 0;  // the whole text, never a block
    write_text(platform::TextOutput::Owner::program, Write::replace);
}

bool Editor::save_editor_on_exit()
{
    keep_line_in_edit();
    if (text_end > 2) {
        write_temporary_file();
        if (write_failed_) {
            report_write_failure();
            return false;
        }
    }
    return true;
}

void Editor::end_after_save()
{
    if (text_end > 2) {
        app_.screen.put_centered("Saving editor to EDITOR.TMP", 1, 21, 80);
    }
    app_.screen.set_cursor(1, 22);
    app_.files.close_output();
    // The screen is otherwise sent only while a key is awaited: the title and the notice would
    // never be seen.
    app_.host.present(app_.video);
    throw platform::ProgramExit(0);
}

std::string Editor::save_on_hangup()
{
    // No question may wait for a key now: an output left open is closed without one.
    app_.files.close_output(FileHelpers::Failure::left_to_caller);
    keep_line_in_edit();
    if (text_end <= 2) {
        return {};
    }
    write_temporary_file();
    app_.files.close_output();
    if (!write_failed_) {
        return {};
    }
    return "the editor's text is not saved: EDITOR.TMP could not be written (" +
           write_failure_text(write_error) + ")";
}

}  // namespace torvela
