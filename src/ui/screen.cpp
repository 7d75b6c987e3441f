// Screen writer. Nothing here scrolls; only draw_frame (and set_cursor) move the cursor.
#include "ui/screen.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "ui/command_codes.h"
#include "ui/ui_layer.h"

namespace torvela {

namespace {

// The looks below are filled by position, so their values must follow this member order.
// single_sides and double_lines share the horizontal cell 205 and differ in corners and sides.
struct FrameLook {
    std::uint8_t top_left, top_right, bottom_left, bottom_right, vertical, horizontal;
};

constexpr FrameLook single_sides{213, 184, 212, 190, 179, 205};
constexpr FrameLook double_lines{201, 187, 200, 188, 186, 205};
constexpr FrameLook blanks{32, 32, 32, 32, 32, 32};

constexpr std::size_t max_text = 80;

std::string_view cut(std::string_view text)
{
    return text.substr(0, std::min(text.size(), max_text));
}

}  // namespace

Screen::Screen(UiLayer& app) : app_(app) {}

void Screen::put_text(int column, int row, std::uint8_t attribute, std::string_view text)
{
    text = cut(text);
    auto& page = app_.video.active_page();
    // Column and row are bytes on the PC, and callers keep texts on the screen; a cell that
    // would fall outside the page is dropped rather than written past it.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int c = static_cast<std::uint8_t>(column + static_cast<int>(i));
        const int r = static_cast<std::uint8_t>(row);
        const std::size_t offset = platform::VideoMemory::cell_offset(c, r);
        if (c < 1 || r < 1 || offset + 1 >= page.size()) {
            continue;
        }
        page.set_byte(offset, static_cast<std::uint8_t>(text[i]), attribute);
    }
}

void Screen::put_text_of(platform::TextEncoding encoding, int column, int row,
                         std::uint8_t attribute, std::string_view text)
{
    if (encoding != platform::TextEncoding::utf8) {
        put_text(column, row, attribute, text);
        return;
    }
    const std::vector<platform::TextCell> cells = platform::utf8_cells(text);
    auto& page = app_.video.active_page();
    const std::size_t shown = std::min(cells.size(), max_text);
    for (std::size_t i = 0; i < shown; ++i) {
        const int c = column + static_cast<int>(i);
        if (c < 1 || c > platform::screen_columns || row < 1 || row > platform::screen_rows) {
            continue;
        }
        write_cell(page, platform::VideoMemory::cell_offset(c, row), cells[i], attribute);
    }
}

void Screen::put_text_in(const platform::TextPage& page, int column, int row,
                         std::uint8_t attribute, std::string_view codes)
{
    auto& video_page = app_.video.active_page();
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int c = column + static_cast<int>(i);
        if (c < 1 || c > platform::screen_columns || row < 1 || row > platform::screen_rows) {
            continue;
        }
        const auto code = static_cast<std::uint8_t>(codes[i]);
        write_cell(video_page, platform::VideoMemory::cell_offset(c, row), page.cell(code),
                   attribute);
    }
}

// A character that has a code page 437 byte is written as that byte, so the cell reads as it
// does for a code page 437 text; any other keeps its character with a stand-in byte.
void Screen::write_cell(platform::ScreenPage& page, std::size_t offset,
                        const platform::TextCell& cell, std::uint8_t attribute)
{
    const char32_t c = cell.character;
    if (cell.mark == 0) {
        if (c < 0x20 || c == 0x7F) {
            page.set_byte(offset, static_cast<std::uint8_t>(c), attribute);
            return;
        }
        if (const std::optional<std::uint8_t> byte = platform::cp437_from_unicode(c)) {
            page.set_byte(offset, *byte, attribute);
            return;
        }
    }
    page.set_character(offset, {c, cell.mark, stand_in_byte}, attribute);
}

void Screen::put_normal(std::string_view text, int column, int row)
{
    put_text(column, row, colour[1], text);
}

void Screen::put_message(std::string_view text, int column, int row)
{
    put_text(column, row, colour[6], text);
}

// Blanks the whole field first, so a shorter text leaves nothing of a longer one. A text of 10 in
// a field of 78 from column 2 starts at 2 + 34 = 36. The clamp keeps a negative width from
// becoming a huge string size.
void Screen::put_centered(std::string_view text, int column, int row, int width)
{
    text = cut(text);
    const int field = std::clamp(width, 0, 80);
    put_normal(std::string(static_cast<std::size_t>(field), ' '), column, row);
    const int length = static_cast<int>(text.size());
    put_text(column + (width - length) / 2, row, colour[5], text);
}

// Overwrites the inside of the frame with blanks, so contents must be written afterwards.
// frame_style picks look and colour for one frame only: it is back at 1 on return, so a caller
// wanting another style sets it before each call.
void Screen::draw_frame(int left, int top, int right, int bottom, std::int16_t separator)
{
    FrameLook look = double_lines;
    std::uint8_t attribute = colour[1];
    switch (frame_style) {
    case 1: look = single_sides; break;
    case 6: attribute = colour[4]; break;
    case 8: attribute = colour[2]; break;
    case 11: attribute = colour[3]; break;
    case 13: look = blanks; break;
    default: break;
    }
    const int inner = std::clamp(right - left - 1, 0, 80);
    const std::string horizontal(static_cast<std::size_t>(inner),
                                 static_cast<char>(look.horizontal));
    std::string side(1, static_cast<char>(look.vertical));
    side.append(static_cast<std::size_t>(inner), ' ');
    side.push_back(static_cast<char>(look.vertical));

    std::string edge(1, static_cast<char>(look.top_left));
    edge += horizontal;
    edge.push_back(static_cast<char>(look.top_right));
    put_text(left, top, attribute, edge);
    for (int r = top + 1; r <= bottom - 1; ++r) {
        put_text(left, r, attribute, side);
    }
    edge.assign(1, static_cast<char>(look.bottom_left));
    edge += horizontal;
    edge.push_back(static_cast<char>(look.bottom_right));
    put_text(left, bottom, attribute, edge);
    // A separator at or above the top row means none, which is why 0 serves for a plain frame.
    // Starting one column in keeps the side lines whole.
    if (separator > top) {
        put_text(left + 1, separator, attribute, horizontal);
    }
    last_frame_colour = attribute;
    if (frame_style < 13) {
        set_cursor(right, bottom);
    }
    frame_style = 1;
}

void Screen::clear_area(int kind)
{
    frame_style = 13;
    switch (kind) {
    case 1: draw_frame(1, 1, 80, 25, 0); break;
    case 2:
    // These bounds lie just inside the frame of draw_list_frame, which therefore survives.
    case 3: draw_frame(2, 3, 79, 22, 0); break;
    case 21: draw_frame(1, 21, 80, 25, 0); break;
    case 23: draw_frame(1, 24, 80, 25, 0); break;
    // Nothing is drawn for an unknown kind, so the style has to be put back here; otherwise the
    // next frame would come out blank.
    default: frame_style = 1; break;
    }
}

void Screen::draw_rule(int row)
{
    draw_bare_rule(row);
    if (search_repeatable_ && row == 23) {
        put_message(" <S> to repeat search ", 30, 23);
    }
}

void Screen::draw_bare_rule(int row)
{
    std::uint8_t attribute = colour[1];
    switch (frame_style) {
    case 6: attribute = colour[4]; break;
    case 8: attribute = colour[2]; break;
    case 11: attribute = colour[3]; break;
    default: break;
    }
    put_text(2, row, attribute, std::string(78, static_cast<char>(205)));
    last_frame_colour = attribute;
    frame_style = 1;
}

void Screen::show_end_of_file(int row)
{
    if (!search_repeatable_) {
        put_message(" End of File ", 34, row);
    }
}

void Screen::show_key_bar(std::string_view line24, std::string_view line25)
{
    // An empty line24 leaves row 24 as it is, whereas an empty line25 blanks row 25.
    if (!line24.empty()) {
        put_centered(line24, 1, 24, 80);
    }
    put_centered(line25, 1, 25, 80);
}

void Screen::show_heading()
{
    const auto& heading = app_.store.settings[0];
    put_centered(heading.slot[1].view(), 2, 2, 78);
    put_centered(heading.slot[8].view(), 2, 3, 78);
    put_centered(heading.slot[2].view(), 25, 4, 30);
    put_normal(heading.slot[4].view(), 6, 4);
    const std::string date = day_text(app_.store.settings[1].modified);
    if (is_filled(heading.slot[4].view())) {
        // Right-aligned to end at column 74: a date of 10 characters starts at 65.
        put_normal(date, 75 - static_cast<int>(date.size()), 4);
    }
}

void Screen::draw_list_frame()
{
    clear_area(1);
    frame_style = 1;
    draw_frame(1, 2, 80, 23, 2);
    ask_full_redraw();
}

// There is one buffer, so a second save replaces the first and saves cannot be nested. The cursor
// position is not kept.
void Screen::save_screen() { save_buffer_ = app_.video.active_page(); }

void Screen::restore_screen() { app_.video.active_page() = save_buffer_; }

void Screen::force_escape()
{
    app_.input.cancel();
    app_.input.command_code = command::escape;
    app_.input.choice_code = command::escape;
    app_.input.stop_following_link();
    app_.popup.chosen_item = 0;
    app_.run.print_mode = 0;
    ask_redraw();
    app_.ui_calls.reader_wait_for_keys();
    app_.run.read_request = false;
}

void Screen::set_cursor(int column, int row)
{
    if (column < 1 || column > platform::screen_columns || row < 1 || row > platform::screen_rows) {
        return;
    }
    app_.video.cursor_column = column;
    app_.video.cursor_row = row;
}

}  // namespace torvela
