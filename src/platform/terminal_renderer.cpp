// Terminal output of the screen page: attribute mapping, glyphs, and the update that writes only
// the cells that changed.
#include "platform/terminal_renderer.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/text_form.h"

namespace torvela::platform {

namespace {

// PC colour numbers are BGR, the terminal's RGB: bits 0 and 2 swap.
constexpr std::int8_t rgb_of[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Brightness of a PC colour, from its usual palette (brown is dark yellow).
int brightness(int colour)
{
    constexpr int r[16] = {0, 0, 0, 0, 170, 170, 170, 170, 85, 85, 85, 85, 255, 255, 255, 255};
    constexpr int g[16] = {0, 0, 170, 170, 0, 0, 85, 170, 85, 85, 255, 255, 85, 85, 255, 255};
    constexpr int b[16] = {0, 170, 0, 170, 0, 170, 0, 170, 85, 255, 85, 255, 85, 255, 85, 255};
    return 3 * r[colour] + 6 * g[colour] + b[colour];
}

constexpr const char* sync_begin = "\x1b[?2026h";
constexpr const char* sync_end = "\x1b[?2026l";

void append_number(std::string& out, int n) { out += std::to_string(n); }

CellStyle drawn(CellStyle style)
{
    style.invisible = false;
    return style;
}

}  // namespace

CellStyle colour_style(std::uint8_t attribute)
{
    CellStyle s;
    const int fg = attribute & 0x0F;
    s.foreground = static_cast<std::int8_t>(rgb_of[fg & 7] + ((fg & 8) != 0 ? 60 : 0));
    s.background = rgb_of[(attribute >> 4) & 7];
    s.blink = (attribute & 0x80) != 0;
    return s;
}

CellStyle monochrome_style(std::uint8_t attribute)
{
    CellStyle s;
    s.blink = (attribute & 0x80) != 0;
    switch (attribute & 0x77) {
    case 0x00: s.invisible = true; return s;
    case 0x70:
    case 0x77: s.reverse = true; return s;
    default: break;
    }
    s.bold = (attribute & 0x08) != 0;
    s.underline = (attribute & 0x07) == 0x01;
    return s;
}

CellStyle colour_as_monochrome_style(std::uint8_t attribute)
{
    CellStyle s;
    const int fg = attribute & 0x0F;
    const int bg = (attribute >> 4) & 0x07;
    s.blink = (attribute & 0x80) != 0;
    if (fg == bg) {
        s.invisible = true;
        return s;
    }
    s.reverse = brightness(bg) > brightness(fg);
    s.bold = !s.reverse && (fg & 8) != 0;
    s.underline = fg == 1 && bg == 0;
    return s;
}

std::string sgr_change(const CellStyle& from_style, const CellStyle& to_style, bool known)
{
    // A blank cell is drawn as a blank; the terminal has no such attribute.
    const CellStyle from = drawn(from_style);
    const CellStyle to = drawn(to_style);
    if (known && from == to) {
        return {};
    }
    auto full = [&] {
        std::string p = "0";
        if (to.foreground >= 0) {
            p += ";" + std::to_string(30 + to.foreground);
        }
        if (to.background >= 0) {
            p += ";" + std::to_string(40 + to.background);
        }
        if (to.bold) {
            p += ";1";
        }
        if (to.underline) {
            p += ";4";
        }
        if (to.blink) {
            p += ";5";
        }
        if (to.reverse) {
            p += ";7";
        }
        return p;
    };
    std::string params = full();
    if (known) {
        std::string p;
        auto add = [&p](int code) {
            if (!p.empty()) {
                p += ';';
            }
            p += std::to_string(code);
        };
        if (from.foreground != to.foreground) {
            add(to.foreground < 0 ? 39 : 30 + to.foreground);
        }
        if (from.background != to.background) {
            add(to.background < 0 ? 49 : 40 + to.background);
        }
        if (from.bold != to.bold) {
            add(to.bold ? 1 : 22);
        }
        if (from.underline != to.underline) {
            add(to.underline ? 4 : 24);
        }
        if (from.blink != to.blink) {
            add(to.blink ? 5 : 25);
        }
        if (from.reverse != to.reverse) {
            add(to.reverse ? 7 : 27);
        }
        if (p.size() < params.size()) {
            params = p;
        }
    }
    return "\x1b[" + params + "m";
}

TerminalRenderer::TerminalRenderer(RenderSettings settings) : settings_(settings) {}

void TerminalRenderer::resize(int columns, int rows)
{
    settings_.columns = columns;
    settings_.rows = rows;
    invalidate();
}

void TerminalRenderer::invalidate()
{
    valid_ = false;
    notice_shown_ = false;
    style_known_ = false;
    cursor_ = Cursor{};
    cursor_visible_ = -1;
}

bool TerminalRenderer::too_small() const
{
    return settings_.columns < screen_columns || settings_.rows < screen_rows;
}

std::string TerminalRenderer::render_notice()
{
    if (notice_shown_) {
        return {};
    }
    std::string text = "TORVELA needs a terminal of 80 x 25; this one is " +
                       std::to_string(settings_.columns) + " x " + std::to_string(settings_.rows) +
                       ".";
    text.resize(std::min(text.size(), static_cast<std::size_t>(std::max(settings_.columns, 0))));
    std::string out = sync_begin;
    out += "\x1b[0m\x1b[2J\x1b[H\x1b[?25l";
    out += text;
    out += sync_end;
    notice_shown_ = true;
    valid_ = false;
    style_known_ = false;
    cursor_ = Cursor{};
    cursor_visible_ = 0;
    return out;
}

CellStyle TerminalRenderer::style_of(std::uint8_t attribute) const
{
    if (shown_monochrome_) {
        return monochrome_style(attribute);
    }
    return settings_.colour ? colour_style(attribute) : colour_as_monochrome_style(attribute);
}

void TerminalRenderer::append_glyph(std::string& out, ShownCell cell, const CellStyle& style) const
{
    if (style.invisible) {
        out.push_back(' ');
    } else if (beyond_byte(cell)) {
        append_character(out, character_of(cell), mark_of(cell));
    } else if (settings_.utf8) {
        append_utf8(out, cp437_glyph(byte_of(cell)));
    } else {
        out.push_back(cp437_ascii_fallback(byte_of(cell)));
    }
}

// A character of a UTF-8 text in one cell: a wide one as the stand-in glyph, so that it takes
// one column; a combining mark after it. Without UTF-8 on the terminal a question mark.
void TerminalRenderer::append_character(std::string& out, char32_t character, char32_t mark) const
{
    if (!settings_.utf8) {
        out.push_back('?');
        return;
    }
    // Nothing of the text may reach the terminal as a control: what it cannot draw in one
    // column is the stand-in glyph.
    if (wide_character(character) || !drawable_character(character)) {
        append_utf8(out, wide_stand_in);
        return;
    }
    append_utf8(out, character);
    if (mark != 0 && combining_mark(mark) && !wide_character(mark)) {
        append_utf8(out, mark);
    }
}

std::string TerminalRenderer::row_text(const VideoMemory& video, int row) const
{
    const ScreenPage& page = video.active_page();
    auto cell = [&page, row](int column) {
        return shown_cell(page, VideoMemory::cell_offset(column + 1, row + 1));
    };
    int end = screen_columns;
    while (end > 0 && !beyond_byte(cell(end - 1)) &&
           (byte_of(cell(end - 1)) == ' ' || byte_of(cell(end - 1)) == 0)) {
        --end;
    }
    std::string out;
    for (int column = 0; column < end; ++column) {
        append_glyph(out, cell(column), CellStyle{});
    }
    return out;
}

int TerminalRenderer::glyph_bytes(ShownCell cell, const CellStyle& style) const
{
    std::string s;
    append_glyph(s, cell, style);
    return static_cast<int>(s.size());
}

// Moves the terminal cursor by the shortest of the sequences that get there.
void TerminalRenderer::append_move(std::string& out, int row, int column)
{
    if (cursor_.row == row && cursor_.column == column) {
        return;
    }
    std::string best = "\x1b[";
    if (row > 0 || column > 0) {
        append_number(best, row + 1);
        if (column > 0) {
            best += ';';
            append_number(best, column + 1);
        }
    }
    best += 'H';
    if (cursor_.row == row && cursor_.column >= 0) {
        std::string horizontal = "\x1b[";
        const int distance = column - cursor_.column;
        if (distance > 0) {
            if (distance > 1) {
                append_number(horizontal, distance);
            }
            horizontal += 'C';
        } else {
            append_number(horizontal, column + 1);
            horizontal += 'G';
        }
        if (horizontal.size() < best.size()) {
            best = horizontal;
        }
        if (column == 0 && best.size() > 1) {
            best = "\r";
        }
    }
    // A row or two further down: carriage return and line feeds, then forward. The cursor is
    // above the screen's last row there, so a line feed never scrolls.
    const int rows_down = row - cursor_.row;
    if (cursor_.row >= 0 && rows_down >= 1 && rows_down <= 2) {
        std::string down = "\r";
        down.append(static_cast<std::size_t>(rows_down), '\n');
        if (column == 1) {
            down += "\x1b[C";
        } else if (column > 1) {
            down += "\x1b[";
            append_number(down, column);
            down += 'C';
        }
        if (down.size() < best.size()) {
            best = down;
        }
    }
    out += best;
    cursor_.row = row;
    cursor_.column = column;
}

void TerminalRenderer::append_cursor(std::string& out, const VideoMemory& video)
{
    if (video.cursor_hidden()) {
        if (cursor_visible_ != 0) {
            out += "\x1b[?25l";
            cursor_visible_ = 0;
        }
        return;
    }
    const int row = std::clamp(video.cursor_row, 1, screen_rows) - 1;
    const int column = std::clamp(video.cursor_column, 1, screen_columns) - 1;
    append_move(out, row, column);
    if (cursor_visible_ != 1) {
        out += "\x1b[?25h";
        cursor_visible_ = 1;
    }
}

// Writes the cells that differ from what the terminal shows (all of them when full) and
// records them as shown. Returns the number of rows that had changes.
// A character typed or deleted in the middle of a row moves the rest of the row by one cell:
// the terminal moves it itself (insert or delete one character) and only the new cell is
// written. Returns whether the row was changed so.
template <typename WriteCell>
bool TerminalRenderer::shift_row(std::string& body, const ScreenPage& page, int row,
                                 const WriteCell& write_cell)
{
    if (settings_.columns != screen_columns) {
        return false;  // on a wider terminal the row's end is not the terminal line's end
    }
    auto cell_at = [&page, row](int column) {
        return shown_cell(page, VideoMemory::cell_offset(column + 1, row + 1));
    };
    ShownCell* shown = &shown_[static_cast<std::size_t>(row * screen_columns)];
    int first = 0;
    while (first < screen_columns && shown[first] == cell_at(first)) {
        ++first;
    }
    int last = screen_columns - 1;
    while (last > first && shown[last] == cell_at(last)) {
        --last;
    }
    constexpr int shortest_shift = 5;  // fewer changed cells are cheaper to write again
    if (first >= screen_columns || last - first + 1 < shortest_shift) {
        return false;
    }
    bool inserted = true;
    bool deleted = true;
    for (int c = first; c < screen_columns; ++c) {
        inserted = inserted && (c == first || cell_at(c) == shown[c - 1]);
        deleted = deleted && (c == screen_columns - 1 || cell_at(c) == shown[c + 1]);
    }
    if (!inserted && !deleted) {
        return false;
    }
    append_move(body, row, first);
    if (inserted) {
        body += "\x1b[@";
        std::copy_backward(shown + first, shown + screen_columns - 1, shown + screen_columns);
        write_cell(row, first);
    } else {
        body += "\x1b[P";
        std::copy(shown + first + 1, shown + screen_columns, shown + first);
        write_cell(row, screen_columns - 1);  // the cell that came in at the end
    }
    return true;
}

int TerminalRenderer::append_changed_cells(std::string& body, const ScreenPage& page, bool full)
{
    auto cell_at = [&page](int row, int column) {
        return shown_cell(page, VideoMemory::cell_offset(column + 1, row + 1));
    };
    auto changed = [&](int row, int column) {
        return full || shown_[static_cast<std::size_t>(row * screen_columns + column)] !=
                           cell_at(row, column);
    };

    auto shown_at = [this](int row, int column) -> ShownCell& {
        return shown_[static_cast<std::size_t>(row * screen_columns + column)];
    };
    // Sets the style of a cell, as the next glyph is written in it.
    auto set_style = [&](ShownCell cell) {
        const CellStyle style = style_of(attribute_of(cell));
        body += sgr_change(style_, style, style_known_);
        style_ = drawn(style);
        style_known_ = true;
        return style;
    };
    auto write_cell = [&](int row, int column) {
        const ShownCell cell = cell_at(row, column);
        append_move(body, row, column);
        append_glyph(body, cell, set_style(cell));
        shown_at(row, column) = cell;
        cursor_.column = column + 1 < settings_.columns ? column + 1 : -1;
    };
    // A blank in a colour that erasing can paint: the terminal erases with the background of
    // the current colours and without underline or reverse.
    auto erasable_blank = [&](ShownCell cell) {
        const std::uint8_t character = byte_of(cell);
        const CellStyle style = style_of(attribute_of(cell));
        return (character == ' ' || character == 0) && !beyond_byte(cell) && !style.underline &&
               !style.reverse;
    };
    constexpr int erase_saving = 4;  // changed cells that make erasing cheaper than writing

    int rows_touched = 0;
    for (int row = 0; row < screen_rows; ++row) {
        bool touched = false;
        if (!full) {
            touched = shift_row(body, page, row, write_cell);
        }
        for (int column = 0; column < screen_columns; ++column) {
            if (!changed(row, column)) {
                continue;
            }
            // The rest of the row blank in one colour, with several of its cells changed: it
            // is erased to the end of the line instead of written.
            if (erasable_blank(cell_at(row, column))) {
                const ShownCell blank = cell_at(row, column);
                int changed_cells = 0;
                int end = column;
                while (end < screen_columns && cell_at(row, end) == blank) {
                    changed_cells += changed(row, end) ? 1 : 0;
                    ++end;
                }
                if (end == screen_columns && changed_cells >= erase_saving &&
                    settings_.columns == screen_columns) {
                    // Blanks of the same kind just before it, already shown, are erased with
                    // it rather than moved over.
                    int from = column;
                    if (cursor_.row == row && cursor_.column >= 0 && cursor_.column < column) {
                        from = cursor_.column;
                        for (int c = cursor_.column; c < column; ++c) {
                            from = cell_at(row, c) == blank ? from : column;
                        }
                    }
                    append_move(body, row, from);
                    set_style(blank);
                    body += "\x1b[K";
                    for (int c = column; c < screen_columns; ++c) {
                        shown_at(row, c) = blank;
                    }
                    touched = true;
                    break;
                }
            }
            // A short gap of unchanged cells in the current style is cheaper to write again
            // than to move over.
            if (cursor_.row == row && cursor_.column >= 0 && cursor_.column < column) {
                int gap_cost = 0;
                for (int c = cursor_.column; c < column && gap_cost < 8; ++c) {
                    const ShownCell cell = cell_at(row, c);
                    const CellStyle s = style_of(attribute_of(cell));
                    gap_cost = drawn(s) == style_ ? gap_cost + glyph_bytes(cell, s) : 8;
                }
                std::string move;
                const Cursor saved = cursor_;
                append_move(move, row, column);
                cursor_ = saved;
                if (gap_cost < static_cast<int>(move.size())) {
                    for (int c = cursor_.column; c < column; ++c) {
                        const ShownCell cell = cell_at(row, c);
                        append_glyph(body, cell, style_of(attribute_of(cell)));
                    }
                    cursor_.column = column;
                }
            }
            append_move(body, row, column);
            const ShownCell cell = cell_at(row, column);
            const CellStyle style = style_of(attribute_of(cell));
            body += sgr_change(style_, style, style_known_);
            style_ = drawn(style);
            style_known_ = true;
            append_glyph(body, cell, style);
            shown_[static_cast<std::size_t>(row * screen_columns + column)] = cell;
            // Writing the terminal's last column leaves the cursor there or in a pending wrap.
            cursor_.column = column + 1 < settings_.columns ? column + 1 : -1;
            touched = true;
        }
        rows_touched += touched ? 1 : 0;
    }
    return rows_touched;
}

std::string TerminalRenderer::render(const VideoMemory& video)
{
    if (too_small()) {
        return render_notice();
    }
    notice_shown_ = false;
    if (video.monochrome() != shown_monochrome_) {
        shown_monochrome_ = video.monochrome();
        valid_ = false;
    }

    std::string body;
    const bool full = !valid_;
    if (full) {
        body += "\x1b[0m\x1b[2J\x1b[4 q";
        style_ = CellStyle{};
        style_known_ = true;
        cursor_ = Cursor{};
    }
    const int rows_touched = append_changed_cells(body, video.active_page(), full);
    valid_ = true;

    std::string cursor;
    append_cursor(cursor, video);
    if (body.empty() && cursor.empty()) {
        return {};
    }
    // Several rows at once are framed as one synchronized update, so the terminal never shows
    // half of it; a change within one row is drawn whole anyway and the marks would double it.
    if (full || rows_touched > 1) {
        return sync_begin + body + cursor + sync_end;
    }
    return body + cursor;
}

std::string terminal_take_sequence(bool mouse)
{
    std::string s = "\x1b[?1049h\x1b[?7l\x1b[4 q\x1b[?2004h";
    if (mouse) {
        s += "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
    }
    return s;
}

std::string terminal_reset_sequence()
{
    return "\x1b[?2026l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?2004l\x1b[0m\x1b[0 q"
           "\x1b[?25h\x1b[?7h\x1b[?1049l";
}

}  // namespace torvela::platform
