// The PC text screen as memory: a colour page and a monochrome page of 25 x 80 cells (character
// byte, attribute byte, and the character of a UTF-8 text that a byte cannot hold), the video mode
// that chooses between them, and the hardware cursor. The program writes cells here; a host
// presents the active page on its display.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace torvela::platform {

inline constexpr int screen_columns = 80;
inline constexpr int screen_rows = 25;
inline constexpr std::size_t page_bytes = 4000;
inline constexpr std::uint8_t monochrome_mode = 7;

inline constexpr std::size_t page_cells = page_bytes / 2;

// A character that a cell shows instead of the glyph of its byte: a character of a UTF-8 text
// that code page 437 lacks, and the combining mark drawn with it. The cell's byte then holds a
// stand-in (what printing and snapshots of the screen take); the character is shown only while
// the byte is still that stand-in, so writing a byte into the cell always shows the byte.
struct CellCharacter {
    char32_t character = 0;  // 0: the cell shows its byte
    char32_t mark = 0;       // a combining mark drawn in the same cell, or 0
    std::uint8_t stand_in = 0;

    friend bool operator==(const CellCharacter&, const CellCharacter&) = default;
};

// One page of the screen memory: character byte and attribute byte for each of the 2000 cells,
// indexed as the PC's page is, and the characters beyond code page 437 that cells show.
class ScreenPage {
public:
    [[nodiscard]] std::uint8_t& operator[](std::size_t offset) { return bytes_[offset]; }
    [[nodiscard]] std::uint8_t operator[](std::size_t offset) const { return bytes_[offset]; }
    [[nodiscard]] static constexpr std::size_t size() { return page_bytes; }
    [[nodiscard]] auto begin() const { return bytes_.begin(); }
    [[nodiscard]] auto end() const { return bytes_.end(); }
    void fill(std::uint8_t byte)
    {
        bytes_.fill(byte);
        characters_.fill(CellCharacter{});
    }

    // Writes a cell (offset of its character byte) with a code page 437 byte.
    void set_byte(std::size_t offset, std::uint8_t byte, std::uint8_t attribute)
    {
        bytes_[offset] = byte;
        bytes_[offset + 1] = attribute;
        characters_[offset / 2] = CellCharacter{};
    }
    // Writes a cell with a character beyond code page 437, the byte stand_in in its place.
    void set_character(std::size_t offset, CellCharacter character, std::uint8_t attribute)
    {
        bytes_[offset] = character.stand_in;
        bytes_[offset + 1] = attribute;
        characters_[offset / 2] = character;
    }
    // What the cell at the offset shows beyond its byte; character 0 when it shows the byte.
    [[nodiscard]] CellCharacter character_of(std::size_t offset) const
    {
        const CellCharacter& c = characters_[offset / 2];
        return c.character != 0 && c.stand_in == bytes_[offset] ? c : CellCharacter{};
    }

    friend bool operator==(const ScreenPage& a, const ScreenPage& b)
    {
        if (a.bytes_ != b.bytes_) {
            return false;
        }
        for (std::size_t offset = 0; offset < page_bytes; offset += 2) {
            if (a.character_of(offset) != b.character_of(offset)) {
                return false;
            }
        }
        return true;
    }

private:
    std::array<std::uint8_t, page_bytes> bytes_{};
    std::array<CellCharacter, page_cells> characters_{};
};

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
    // The character beyond code page 437 that the cell shows; character 0 when it shows its byte.
    [[nodiscard]] CellCharacter text_at(int column, int row) const
    {
        return active_page().character_of(cell_offset(column, row));
    }
};

}  // namespace torvela::platform
