// The PC text screen as memory: a colour page and a monochrome page of 25 x 80 cells (character
// byte, attribute byte), the video mode that chooses between them, and the hardware cursor.
// The program writes cells here; a host presents the active page on its display.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace torvela::platform {

inline constexpr int screen_columns = 80;
inline constexpr int screen_rows = 25;
inline constexpr std::size_t page_bytes = 4000;
inline constexpr std::uint8_t monochrome_mode = 7;

using ScreenPage = std::array<std::uint8_t, page_bytes>;

struct VideoMemory {
    ScreenPage colour_page{};
    ScreenPage monochrome_page{};
    std::uint8_t video_mode = 3;
    // Cursor position, 1-based as the program counts columns and rows.
    int cursor_column = 1;
    int cursor_row = 1;
    // Cursor shape as start and end scan lines; a start line of 32 hides the cursor.
    std::uint8_t cursor_start = 6;
    std::uint8_t cursor_end = 7;

    [[nodiscard]] bool monochrome() const { return video_mode == monochrome_mode; }
    [[nodiscard]] ScreenPage& active_page() { return monochrome() ? monochrome_page : colour_page; }
    [[nodiscard]] const ScreenPage& active_page() const
    {
        return monochrome() ? monochrome_page : colour_page;
    }
    [[nodiscard]] bool cursor_hidden() const { return (cursor_start & 0x20) != 0; }

    // Byte offset of the character of (column, row), both 1-based.
    [[nodiscard]] static constexpr std::size_t cell_offset(int column, int row)
    {
        return static_cast<std::size_t>((row - 1) * 160 + (column - 1) * 2);
    }
    [[nodiscard]] std::uint8_t character_at(int column, int row) const
    {
        return active_page()[cell_offset(column, row)];
    }
    [[nodiscard]] std::uint8_t attribute_at(int column, int row) const
    {
        return active_page()[cell_offset(column, row) + 1];
    }
};

}  // namespace torvela::platform
