// The screen page as terminal output. Pure: it turns the page and what the terminal already
// shows into the bytes that bring the terminal up to date, so tests can read every byte. The
// terminal host writes what it returns, in one write.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/video.h"

namespace torvela::platform {

struct RenderSettings {
    bool utf8 = true;    // glyphs as UTF-8; otherwise ASCII stand-ins
    bool colour = true;  // false: NO_COLOR, or a terminal without colour
    int columns = 80;    // terminal size
    int rows = 25;
};

// How one attribute byte looks on the terminal.
struct CellStyle {
    std::int8_t foreground = -1;  // SGR code less 30 (0-7, 60-67); -1 the terminal's own
    std::int8_t background = -1;  // SGR code less 40 (0-7); -1 the terminal's own
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    bool blink = false;
    bool invisible = false;  // shown as a blank

    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// PC colour (bits 0-3 foreground, 4-6 background, BGR order) to terminal colours (RGB order);
// bit 7 is blink.
[[nodiscard]] CellStyle colour_style(std::uint8_t attribute);
// The monochrome adapter's attributes: blank, underline, normal, bold, reverse, blink.
[[nodiscard]] CellStyle monochrome_style(std::uint8_t attribute);
// A colour attribute on a terminal without colour: reverse when the background is the brighter,
// bold for a bright foreground, blank when both are the same colour.
[[nodiscard]] CellStyle colour_as_monochrome_style(std::uint8_t attribute);

// The SGR sequence that changes the terminal from one style to another; empty when they are the
// same. known = false: the terminal's state is not known, everything is set.
[[nodiscard]] std::string sgr_change(const CellStyle& from, const CellStyle& to, bool known);

// What one cell shows, as the renderer remembers it: the byte (bits 0-7), the attribute (8-15),
// and a character beyond code page 437 (16-36) with its combining mark (37-57).
using ShownCell = std::uint64_t;
[[nodiscard]] inline ShownCell shown_cell(const ScreenPage& page, std::size_t offset)
{
    const CellCharacter c = page.character_of(offset);
    return static_cast<ShownCell>(page[offset]) | (static_cast<ShownCell>(page[offset + 1]) << 8) |
           (static_cast<ShownCell>(c.character) << 16) | (static_cast<ShownCell>(c.mark) << 37);
}
[[nodiscard]] inline std::uint8_t byte_of(ShownCell cell)
{
    return static_cast<std::uint8_t>(cell & 0xFF);
}
[[nodiscard]] inline std::uint8_t attribute_of(ShownCell cell)
{
    return static_cast<std::uint8_t>((cell >> 8) & 0xFF);
}
[[nodiscard]] inline char32_t character_of(ShownCell cell)
{
    return static_cast<char32_t>((cell >> 16) & 0x1FFFFF);
}
[[nodiscard]] inline char32_t mark_of(ShownCell cell)
{
    return static_cast<char32_t>((cell >> 37) & 0x1FFFFF);
}
[[nodiscard]] inline bool beyond_byte(ShownCell cell) { return character_of(cell) != 0; }

class TerminalRenderer {
public:
    explicit TerminalRenderer(RenderSettings settings = {});

    // A new terminal size; the next render repaints in full.
    void resize(int columns, int rows);
    // The terminal's content is lost (a program ran, the terminal was taken back): the next
    // render repaints in full.
    void invalidate();

    // The bytes that make the terminal show the video memory's active page and cursor. Empty
    // when nothing changed.
    [[nodiscard]] std::string render(const VideoMemory& video);

    [[nodiscard]] const RenderSettings& settings() const { return settings_; }
    // The terminal is smaller than the screen: render shows the size notice instead.
    [[nodiscard]] bool too_small() const;

    // The glyphs of one row (0-based) of the active page as plain text, without colours and
    // without the blanks at its end: for a line written below a program's output.
    [[nodiscard]] std::string row_text(const VideoMemory& video, int row) const;

private:
    struct Cursor {
        int row = -1;  // 0-based; -1 unknown
        int column = -1;
    };

    [[nodiscard]] std::string render_notice();
    [[nodiscard]] CellStyle style_of(std::uint8_t attribute) const;
    void append_glyph(std::string& out, ShownCell cell, const CellStyle& style) const;
    void append_character(std::string& out, char32_t character, char32_t mark) const;
    void append_move(std::string& out, int row, int column);
    void append_cursor(std::string& out, const VideoMemory& video);
    int append_changed_cells(std::string& body, const ScreenPage& page, bool full);
    template <typename WriteCell>
    bool shift_row(std::string& body, const ScreenPage& page, int row, const WriteCell& write_cell);
    [[nodiscard]] int glyph_bytes(ShownCell cell, const CellStyle& style) const;

    RenderSettings settings_;
    std::array<ShownCell, screen_rows * screen_columns> shown_{};
    bool valid_ = false;
    bool shown_monochrome_ = false;
    bool notice_shown_ = false;
    CellStyle style_{};
    bool style_known_ = false;
    Cursor cursor_{};
    int cursor_visible_ = -1;  // -1 unknown
};

// Sent once when the program takes the terminal: alternate screen, no automatic wrap, steady
// underline cursor, bracketed paste and (with mouse) the mouse reports.
[[nodiscard]] std::string terminal_take_sequence(bool mouse);
// Gives it back: reports off, colours and cursor reset, wrap on, main screen.
[[nodiscard]] std::string terminal_reset_sequence();

}  // namespace torvela::platform
