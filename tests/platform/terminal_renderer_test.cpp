// The terminal renderer: its output is played on a small terminal model and the model's screen
// compared with the page; colour and monochrome mapping, glyphs, no control characters from
// content, changed cells only, the cursor, the too-small notice.
#include "platform/terminal_renderer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/text_form.h"

namespace torvela::platform {
namespace {

// Plays the sequences the renderer uses on a grid, as a terminal would.
class TerminalModel {
public:
    // One position on the terminal. The glyph is a string because a character takes up to four
    // bytes in UTF-8.
    struct Cell {
        std::string glyph = " ";
        CellStyle style{};
    };

    // The cells lie row after row in one vector, all blank in the default style, with the cursor
    // at the top left.
    explicit TerminalModel(int columns = 80, int rows = 25)
        : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows))
    {
    }

    // Cursor, style and cells stay from one call to the next, so the outputs of successive renders
    // must be played in order and without gaps. A failed ASSERT leaves only this function: the
    // rest of the bytes is not played, and the calling test goes on.
    void play(const std::string& bytes)
    {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1B) {
                i = sequence(bytes, i);
            } else if (b == '\r') {
                column_ = 0;
                ++i;
            } else if (b == '\n' && i > 0 && (bytes[i - 1] == '\r' || bytes[i - 1] == '\n')) {
                // A move to the start of a row below: line feeds right after a carriage
                // return, never on the last row (where it would scroll).
                ASSERT_LT(row_ + 1, rows_) << "a line feed scrolls at " << i;
                // The column is already 0 from the carriage return. A line feed anywhere else
                // falls into the branch below and fails there as a control byte.
                ++row_;
                ++i;
            } else {
                ASSERT_GE(b, 0x20) << "control byte " << int(b) << " at " << i;
                ASSERT_NE(b, 0x7F) << "DEL at " << i;
                // The lead byte gives the length of the UTF-8 sequence. The frame corner U+2554 is
                // E2 95 94: 0xE2 is not below 0xE0 but is below 0xF0, so three bytes are taken as
                // one glyph.
                std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
                const std::string glyph = bytes.substr(i, length);
                if (length == 2) {
                    // C1 controls take two bytes in UTF-8 and would pass the byte checks above, so
                    // they are decoded here. C2 85 gives (0x02 << 6) | 0x05 = 0x85, which is
                    // refused.
                    const int c = ((b & 0x1F) << 6) | (bytes[i + 1] & 0x3F);
                    ASSERT_FALSE(c >= 0x80 && c < 0xA0) << "C1 control " << c;
                }
                // Every code point takes one cell here, even a combining mark or a wide character.
                // A test that draws such marks can compare only the cells before the first of
                // them.
                at(row_, column_) = Cell{glyph, style_};
                // At the last column the cursor stays and does not wrap, so a further glyph would
                // overwrite that cell.
                if (column_ + 1 < columns_) {
                    ++column_;
                }
                i += length;
            }
        }
    }

    // Row and column count from 0, while VideoMemory counts from 1. There is no range check.
    Cell& at(int row, int column)
    {
        return cells_[static_cast<std::size_t>(row * columns_ + column)];
    }
    [[nodiscard]] int cursor_row() const { return row_; }
    [[nodiscard]] int cursor_column() const { return column_; }
    [[nodiscard]] bool cursor_visible() const { return cursor_visible_; }
    // Goes up by one when a synchronized update begins and down by one when it ends, so 0 after a
    // render means that the two are balanced.
    int sync_depth = 0;

private:
    // Plays the one sequence whose ESC stands at i and returns the index just after its final
    // byte. For ESC[12;40H the parameters become {12, 40}, the cursor goes to row 11 and column
    // 39, and play goes on behind the H.
    std::size_t sequence(const std::string& bytes, std::size_t i)
    {
        // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to
        // return an index.
        EXPECT_EQ(bytes[i + 1], '[');
        std::size_t j = i + 2;
        std::string params;
        // Everything below 0x40 is gathered, also the question mark of private modes and the space
        // in ESC[4 q; the first byte from 0x40 up is the final byte.
        while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) < 0x40) {
            params += bytes[j++];
        }
        const char final_byte = bytes[j];
        std::vector<int> n;
        bool priv = !params.empty() && params[0] == '?';
        std::string digits = priv ? params.substr(1) : params;
        int value = 0;
        bool any = false;
        for (char c : digits) {
            if (c == ';') {
                n.push_back(any ? value : 0);
                value = 0;
                any = false;
            } else if (c >= '0' && c <= '9') {
                value = value * 10 + (c - '0');
                any = true;
            }
        }
        // The last parameter has no semicolon after it, so it is added here. A sequence without
        // parameters gives {0}, which makes ESC[m a reset.
        n.push_back(any ? value : 0);
        // An absent parameter and a 0 both mean the fallback: ESC[C moves by one column, and ESC[H
        // goes to the first row and column.
        auto arg = [&n](std::size_t k, int fallback) {
            return k < n.size() && n[k] != 0 ? n[k] : fallback;
        };
        if (priv) {
            // Only the cursor's visibility (25) and synchronized updates (2026) are followed;
            // other private modes are passed over without a failure.
            if (n[0] == 25) {
                cursor_visible_ = final_byte == 'h';
            } else if (n[0] == 2026) {
                sync_depth += final_byte == 'h' ? 1 : -1;
            }
            return j + 1;
        }
        switch (final_byte) {
        case 'H':
            row_ = arg(0, 1) - 1;
            column_ = arg(1, 1) - 1;
            break;
        case 'G': column_ = arg(0, 1) - 1; break;
        // Stops at the last column, as a terminal does, and never enters the next row.
        case 'C': column_ = std::min(columns_ - 1, column_ + arg(0, 1)); break;
        // Clears the whole grid whatever the parameter is, and leaves the cursor where it was.
        case 'J':
            for (auto& c : cells_) {
                c = Cell{" ", style_};
            }
            break;
        case 'm':
            // Parameters work from left to right: in 0;93;44 the reset comes first and the two
            // colours then stay.
            for (int p : n) {
                apply_sgr(p);
            }
            break;
        case 'K':  // erase to the end of the line, in the current background
            for (int c = column_; c < columns_; ++c) {
                at(row_, c) = erased();
            }
            break;
        case '@':  // insert blanks; the row's last cells fall off its end
            // Goes from right to left, so that each cell is read before it is overwritten.
            // Inserting one blank at column 1 of a four-cell row "abcd" gives "a bc".
            for (int c = columns_ - 1; c >= column_; --c) {
                at(row_, c) = c - arg(0, 1) >= column_ ? at(row_, c - arg(0, 1)) : erased();
            }
            break;
        case 'P':  // delete characters; blanks come in at the end
            // Goes from left to right for the same reason in the other direction. Deleting one
            // cell at column 1 of a four-cell row "abcd" gives "acd" and a blank.
            for (int c = column_; c < columns_; ++c) {
                at(row_, c) = c + arg(0, 1) < columns_ ? at(row_, c + arg(0, 1)) : erased();
            }
            break;
        case 'q': break;  // cursor shape
        // A sequence the model does not know is a failure, so a new kind of sequence in the
        // renderer has to be added here first.
        default: ADD_FAILURE() << "unexpected final " << final_byte;
        }
        return j + 1;
    }

    // A cell that erasing leaves: a blank in the current background, the terminal's own
    // foreground, no other attribute.
    [[nodiscard]] Cell erased() const
    {
        CellStyle blank;
        blank.background = style_.background;
        return Cell{" ", blank};
    }

    // Changes the one property that p names and leaves the others, so the style builds up over
    // many sequences, as on a terminal.
    void apply_sgr(int p)
    {
        if (p == 0) {
            style_ = CellStyle{};
        } else if (p == 1) {
            style_.bold = true;
        } else if (p == 22) {
            style_.bold = false;
        } else if (p == 4) {
            style_.underline = true;
        } else if (p == 24) {
            style_.underline = false;
        } else if (p == 5) {
            style_.blink = true;
        } else if (p == 25) {
            style_.blink = false;
        } else if (p == 7) {
            style_.reverse = true;
        } else if (p == 27) {
            style_.reverse = false;
        } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) {
            // Gives 0 to 7 for the normal colours and 60 to 67 for the bright ones, the numbering
            // of CellStyle: 93 becomes 63, and 30 + 63 is 93 again.
            style_.foreground = static_cast<std::int8_t>(p - 30);
        } else if (p == 39) {
            // -1 stands for the terminal's own colour, which is also what the monochrome mappings
            // give.
            style_.foreground = -1;
        } else if (p >= 40 && p <= 47) {
            style_.background = static_cast<std::int8_t>(p - 40);
        } else if (p == 49) {
            style_.background = -1;
        } else {
            // Bright backgrounds, 100 to 107, end here too: a PC background has only eight
            // colours, so the renderer has no need of them.
            ADD_FAILURE() << "unexpected SGR " << p;
        }
    }

    int columns_;
    int rows_;
    std::vector<Cell> cells_;
    int row_ = 0;
    int column_ = 0;
    CellStyle style_{};
    bool cursor_visible_ = true;
};

// Column and row count from 1. The character sits at the cell's offset and its attribute in the
// byte after it.
void put(VideoMemory& video, int column, int row, std::uint8_t character, std::uint8_t attribute)
{
    auto& page = video.active_page();
    page[VideoMemory::cell_offset(column, row)] = character;
    page[VideoMemory::cell_offset(column, row) + 1] = attribute;
}

std::string glyph_of(std::uint8_t c)
{
    std::string s;
    append_utf8(s, cp437_glyph(c));
    return s;
}

// The renderer shows an invisible cell as a space and sends no attribute for it, so the model's
// style never has this flag and the expected style must lose it.
CellStyle without_invisible(CellStyle s)
{
    s.invisible = false;
    return s;
}

// The model's screen shows the page, cell by cell, with the style the mapping gives.
void expect_model_shows(TerminalModel& model, const VideoMemory& video, bool colour = true,
                        const std::string& context = {})
{
    for (int row = 1; row <= 25; ++row) {
        // The page counts from 1 and the model from 0. The first cell that differs ends the
        // comparison, so one fault gives one message and not up to 2000.
        for (int column = 1; column <= 80; ++column) {
            const std::uint8_t c = video.character_at(column, row);
            const std::uint8_t a = video.attribute_at(column, row);
            const CellStyle style = video.monochrome() ? monochrome_style(a)
                                    : colour           ? colour_style(a)
                                                       : colour_as_monochrome_style(a);
            const auto& cell = model.at(row - 1, column - 1);
            ASSERT_EQ(cell.glyph, style.invisible ? " " : glyph_of(c))
                << context << " at " << column << "," << row << " byte " << int(c);
            // A blank shows its background only: its foreground, bold and blink are not seen.
            CellStyle seen = without_invisible(style);
            // An unseen difference on a blank is left out by setting both sides to the default
            // foreground. The underline and reverse of the shown cell are kept, so a blank that
            // wrongly has either still fails.
            CellStyle shown = cell.style;
            if (cell.glyph == " " && !seen.underline && !seen.reverse) {
                seen = CellStyle{-1, seen.background};
                shown = CellStyle{-1, shown.background, false, shown.underline, shown.reverse};
            }
            ASSERT_EQ(shown, seen)
                << context << " at " << column << "," << row << " attribute " << int(a);
        }
    }
}

// Gives the tests a full page with many colour changes, on blanks of 0x17.
VideoMemory screen_of_frames()
{
    VideoMemory video;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            put(video, column, row, ' ', 0x17);
        }
    }
    // Nested frames in different colours fill the screen.
    const std::uint8_t colours[] = {0x17, 0x1B, 0x1C, 0x20, 0x1E, 0x78};
    for (int k = 0; k < 12; ++k) {
        // Each frame is three columns and one row further in on every side. The first spans
        // columns 1 to 80 and rows 1 to 25; the last, k = 11, spans columns 34 to 47 and rows 12
        // to 14. One more would have its top and bottom both on row 13.
        const int left = 1 + k * 3, top = 1 + k, right = 80 - k * 3, bottom = 25 - k;
        if (left >= right || top >= bottom) {
            break;
        }
        const std::uint8_t a = colours[k % 6];
        // The lines leave out the four corners, which are put last with glyphs of their own.
        for (int c = left + 1; c < right; ++c) {
            put(video, c, top, 205, a);
            put(video, c, bottom, 205, a);
        }
        for (int r = top + 1; r < bottom; ++r) {
            put(video, left, r, 186, a);
            put(video, right, r, 186, a);
        }
        put(video, left, top, 201, a);
        put(video, right, top, 187, a);
        put(video, left, bottom, 200, a);
        put(video, right, bottom, 188, a);
    }
    return video;
}

TEST(TerminalRenderer, FullRepaintShowsEveryCellWithItsGlyphAndColour)
{
    VideoMemory video;
    // 2000 cells are 80 by 25. Both values run through all 256 bytes, as 7 has no common factor
    // with 256. Cell 40 holds character 40 and attribute 280 % 256 = 24.
    for (int i = 0; i < 2000; ++i) {
        video.colour_page[static_cast<std::size_t>(i * 2)] = static_cast<std::uint8_t>(i % 256);
        video.colour_page[static_cast<std::size_t>(i * 2 + 1)] =
            static_cast<std::uint8_t>((i * 7) % 256);
    }
    TerminalRenderer renderer;
    TerminalModel model;
    const std::string out = renderer.render(video);
    model.play(out);
    expect_model_shows(model, video);
    // rfind with position 0 looks only at the start, so this asks whether the output begins with
    // the sequence.
    EXPECT_EQ(out.rfind("\x1b[?2026h", 0), 0U) << "a full repaint is one synchronized update";
    // The closing sequence is 8 bytes long and must be the last thing sent, or the terminal might
    // hold back what follows.
    EXPECT_EQ(out.substr(out.size() - 8), "\x1b[?2026l");
    EXPECT_EQ(model.sync_depth, 0);
}

TEST(TerminalRenderer, PcColoursMapToTerminalColours)
{
    // Indexed by PC colour, where blue is 1 and red is 4; terminals number them the other way
    // round. So PC 1 becomes 34 and PC 4 becomes 31, and 3 and 6, cyan and brown, change places
    // too.
    const int foreground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
    const int background[8] = {40, 44, 42, 46, 41, 45, 43, 47};
    for (int fg = 0; fg < 16; ++fg) {
        for (int bg = 0; bg < 8; ++bg) {
            for (int blink : {0, 0x80}) {
                // The foreground is in bits 0 to 3, the background in bits 4 to 6 and blink in bit
                // 7. 0x1E is foreground 14 on background 1, which gives codes 93 and 44.
                const auto a = static_cast<std::uint8_t>(fg | (bg << 4) | blink);
                const CellStyle s = colour_style(a);
                EXPECT_EQ(30 + s.foreground, foreground[fg]) << "attribute " << int(a);
                EXPECT_EQ(40 + s.background, background[bg]) << "attribute " << int(a);
                EXPECT_EQ(s.blink, blink != 0) << "attribute " << int(a);
                EXPECT_FALSE(s.bold || s.underline || s.reverse || s.invisible);
            }
        }
    }
    // With false the sequence begins with a reset and names both colours. With true only the
    // difference is sent: 0x17 to 0x1E keeps the background, so 93 is enough, and 0x17 to 0x97
    // adds only blink.
    EXPECT_EQ(sgr_change(CellStyle{}, colour_style(0x1E), false), "\x1b[0;93;44m");
    EXPECT_EQ(sgr_change(colour_style(0x17), colour_style(0x1E), true), "\x1b[93m");
    EXPECT_EQ(sgr_change(colour_style(0x17), colour_style(0x97), true), "\x1b[5m");
    EXPECT_EQ(sgr_change(colour_style(0x17), colour_style(0x17), true), "");
}

// An attribute and the looks expected of it. The tables fill the members by position, so the order
// of the flags matters.
struct MonochromeCase {
    std::uint8_t attribute;
    bool bold, underline, reverse, blink, invisible;
};

TEST(TerminalRenderer, MonochromeAttributesMapToNormalBoldUnderlineReverse)
{
    // Bit 3 adds bold and bit 7 adds blink: 0x09 is the underline of 0x01 with bold, and 0x87 is
    // 0x07 blinking.
    const MonochromeCase mode7[] = {
        {0x07, false, false, false, false, false}, {0x0F, true, false, false, false, false},
        {0x01, false, true, false, false, false},  {0x09, true, true, false, false, false},
        {0x70, false, false, true, false, false},  {0x00, false, false, false, false, true},
        {0x87, false, false, false, true, false},  {0xF0, false, false, true, true, false},
    };
    for (const auto& c : mode7) {
        const CellStyle s = monochrome_style(c.attribute);
        EXPECT_EQ(s.bold, c.bold) << int(c.attribute);
        EXPECT_EQ(s.underline, c.underline) << int(c.attribute);
        EXPECT_EQ(s.reverse, c.reverse) << int(c.attribute);
        EXPECT_EQ(s.blink, c.blink) << int(c.attribute);
        EXPECT_EQ(s.invisible, c.invisible) << int(c.attribute);
        // Neither colour may be set, so that text keeps the terminal's own.
        EXPECT_EQ(s.foreground, -1);
        EXPECT_EQ(s.background, -1);
    }
    // The default colours without colour: text normal, highlights bold, notices reverse.
    const MonochromeCase no_colour[] = {
        {0x17, false, false, false, false, false}, {0x1E, true, false, false, false, false},
        {0x78, false, false, true, false, false},  {0x20, false, false, true, false, false},
        {0x11, false, false, false, false, true},  {0x01, false, true, false, false, false},
        {0x9F, true, false, false, true, false},
    };
    // 0x1E has a foreground above 7 and turns bold. 0x78 and 0x20 are dark on a lighter background
    // and turn reverse, without bold even for 0x78, whose foreground is 8. 0x11 has one colour for
    // both and is invisible.
    for (const auto& c : no_colour) {
        const CellStyle s = colour_as_monochrome_style(c.attribute);
        EXPECT_EQ(s.bold, c.bold) << int(c.attribute);
        EXPECT_EQ(s.underline, c.underline) << int(c.attribute);
        EXPECT_EQ(s.reverse, c.reverse) << int(c.attribute);
        EXPECT_EQ(s.blink, c.blink) << int(c.attribute);
        EXPECT_EQ(s.invisible, c.invisible) << int(c.attribute);
    }
}

// Any SGR parameter that sets a colour.
bool has_colour_code(const std::string& out)
{
    for (std::size_t i = out.find("\x1b["); i != std::string::npos; i = out.find("\x1b[", i + 1)) {
        std::size_t j = i + 2;
        while (j < out.size() && static_cast<unsigned char>(out[j]) < 0x40) {
            ++j;
        }
        // Only a sequence that ends in m carries colours; the numbers of a cursor position such as
        // ESC[12;40H must not count.
        if (j >= out.size() || out[j] != 'm') {
            continue;
        }
        std::string params = out.substr(i + 2, j - i - 2);
        std::size_t k = 0;
        // The end itself is included, so an empty list is still looked at once. min turns a search
        // that finds no semicolon into the end of the list.
        while (k <= params.size()) {
            const std::size_t end = std::min(params.find(';', k), params.size());
            // stoi throws on an empty string; the leading 0 makes an empty parameter count as 0
            // and changes no other value.
            const int p = std::stoi("0" + params.substr(k, end - k));
            // The ranges take in 39 and 49 as well, so even going back to the default colours
            // counts as a colour code.
            if ((p >= 30 && p <= 49) || (p >= 90 && p <= 107)) {
                return true;
            }
            k = end + 1;
        }
    }
    return false;
}

TEST(TerminalRenderer, MonochromeModeShowsTheMonochromePageWithoutColours)
{
    VideoMemory video;
    // Has to come before the puts, which write to the page that is active.
    video.video_mode = monochrome_mode;
    put(video, 1, 1, 'X', 0x00);
    put(video, 2, 1, 'B', 0x0F);
    put(video, 3, 1, 'R', 0x70);
    // Written to the other page on purpose: this C must not show up at the top left.
    video.colour_page[0] = 'C';
    TerminalRenderer renderer;
    TerminalModel model;
    const std::string out = renderer.render(video);
    model.play(out);
    expect_model_shows(model, video);
    EXPECT_EQ(model.at(0, 0).glyph, " ") << "attribute 0 is blank on the monochrome screen";
    EXPECT_FALSE(has_colour_code(out));

    // Without colour the colour page maps to the same four looks.
    VideoMemory colour;
    put(colour, 1, 1, 'N', 0x78);
    // The settings are UTF-8, colour, columns and rows. Colour is off here, so the comparison
    // below is told false as well.
    TerminalRenderer plain(RenderSettings{true, false, 80, 25});
    TerminalModel plain_model;
    const std::string plain_out = plain.render(colour);
    plain_model.play(plain_out);
    expect_model_shows(plain_model, colour, false);
    EXPECT_FALSE(has_colour_code(plain_out));
}

TEST(TerminalRenderer, NoContentByteReachesTheTerminalAsAControlCharacter)
{
    for (bool utf8 : {true, false}) {
        VideoMemory video;
        for (int i = 0; i < 2000; ++i) {
            video.colour_page[static_cast<std::size_t>(i * 2)] = static_cast<std::uint8_t>(i % 256);
            video.colour_page[static_cast<std::size_t>(i * 2 + 1)] = 0x07;
        }
        TerminalRenderer renderer(RenderSettings{utf8, true, 80, 25});
        const std::string out = renderer.render(video);
        // Every control byte in the output belongs to a sequence of the renderer's own: an
        // ESC starting CSI, or CR and the line feeds right after it.
        for (std::size_t i = 0; i < out.size(); ++i) {
            const auto b = static_cast<unsigned char>(out[i]);
            if (b == '\r') {
                // Only line feeds directly after a carriage return are passed over; a lone one
                // reaches the check below and fails.
                while (i + 1 < out.size() && out[i + 1] == '\n') {
                    ++i;
                }
                continue;
            }
            if (b == 0x1B) {
                ASSERT_EQ(out[i + 1], '[') << "at " << i;
                // Steps over ESC and the bracket, then to the final byte, which the outer loop's
                // own increment passes.
                i += 2;
                while (static_cast<unsigned char>(out[i]) < 0x40) {
                    ++i;
                }
                continue;
            }
            ASSERT_TRUE(b >= 0x20 && b != 0x7F) << "control byte " << int(b) << " at " << i;
            if (!utf8) {
                ASSERT_LT(b, 0x80) << "without UTF-8 only ASCII";
            }
        }
        TerminalModel model;
        model.play(out);  // fails on any control byte or C1 character outside a sequence
    }
    for (int c = 0; c < 256; ++c) {
        const char32_t g = cp437_glyph(static_cast<std::uint8_t>(c));
        // The no-break space of byte 255 is U+00A0, the first value after the C1 range, so it
        // passes.
        EXPECT_FALSE(g < 0x20 || (g >= 0x7F && g < 0xA0)) << "byte " << c;
        const char a = cp437_ascii_fallback(static_cast<std::uint8_t>(c));
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "byte " << c;
    }
    EXPECT_EQ(cp437_glyph(0), U' ');
    EXPECT_EQ(cp437_glyph(1), U'\u263A');
    EXPECT_EQ(cp437_glyph(127), U'\u2302');
    EXPECT_EQ(cp437_glyph(255), U'\u00A0');
    EXPECT_EQ(cp437_glyph(201), U'\u2554');
    EXPECT_EQ(cp437_ascii_fallback(201), '+');
    EXPECT_EQ(cp437_ascii_fallback(205), '=');
    EXPECT_EQ(cp437_ascii_fallback(179), '|');
    EXPECT_EQ(cp437_ascii_fallback(196), '-');
    EXPECT_EQ(cp437_ascii_fallback(177), '#');
}

TEST(TerminalRenderer, OnlyChangedCellsAreWritten)
{
    VideoMemory video = screen_of_frames();
    // With the cursor hidden the output holds only what the cells need, and an unchanged page can
    // give an empty string.
    video.cursor_start = 32;  // hidden
    TerminalRenderer renderer;
    TerminalModel model;
    model.play(renderer.render(video));
    EXPECT_EQ(renderer.render(video), "") << "nothing changed, nothing written";

    put(video, 40, 12, 'X', 0x4F);
    const std::string one = renderer.render(video);
    model.play(one);
    expect_model_shows(model, video);
    // A position like ESC[12;40H is 8 bytes, colours like ESC[97;41m are 8 and the X is 1, 17 in
    // all. The limit leaves some room, but none for writing the row again.
    EXPECT_LT(one.size(), 32U) << one;
    EXPECT_NE(one.find('X'), std::string::npos);
    EXPECT_EQ(one.find("\x1b[2J"), std::string::npos);

    // Two cells on different rows come as one synchronized update.
    put(video, 2, 3, 'a', 0x17);
    put(video, 5, 20, 'b', 0x17);
    const std::string two = renderer.render(video);
    model.play(two);
    expect_model_shows(model, video);
    EXPECT_EQ(two.rfind("\x1b[?2026h", 0), 0U);
    EXPECT_EQ(model.sync_depth, 0);
}

// Neither wraps nor cuts: the caller has to see that the text ends by column 80.
void put_text(VideoMemory& video, int column, int row, std::string_view text,
              std::uint8_t attribute)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        put(video, column + static_cast<int>(i), row, static_cast<std::uint8_t>(text[i]),
            attribute);
    }
}

// A new page of text over the old one (the reader's page forward): each row after the first
// is reached by a carriage return and a line feed, not by a cursor position.
TEST(TerminalRenderer, ANewPageOfRowsMovesDownByLineFeeds)
{
    VideoMemory video;
    video.cursor_start = 32;  // hidden
    TerminalRenderer renderer;
    TerminalModel model;
    for (int row = 4; row <= 22; ++row) {
        put_text(video, 1, row, "an old line of the text, row " + std::to_string(row), 0x07);
    }
    model.play(renderer.render(video));
    for (int row = 4; row <= 22; ++row) {
        // The new text differs from the old one at column 1, so every row has to be written from
        // its start.
        put_text(video, 1, row, "Quite another line here now " + std::to_string(row * 7), 0x07);
    }
    const std::string page = renderer.render(video);
    model.play(page);
    expect_model_shows(model, video);
    std::size_t positions = 0;
    for (std::size_t at = page.find("\x1b["); at != std::string::npos;
         at = page.find("\x1b[", at + 1)) {
        std::size_t end = at + 2;
        // Stops at a question mark, so private modes are not taken for positions. Of the 19 rows
        // only the first may need an H.
        while (end < page.size() &&
               (std::isdigit(static_cast<unsigned char>(page[end])) != 0 || page[end] == ';')) {
            ++end;
        }
        positions += end < page.size() && page[end] == 'H' ? 1U : 0U;
    }
    EXPECT_EQ(1U, positions) << page;
    EXPECT_NE(std::string::npos, page.find("\r\nQuite another")) << page;
}

// Blank row ends are erased, not written; a character typed into or deleted from the middle
// of a row moves the rest of the row on the terminal itself.
TEST(TerminalRenderer, RowEndsAreErasedAndRowsShiftForATypedOrDeletedCharacter)
{
    const std::string line = "The quick brown fox jumps over the lazy dog near the river.";
    struct Case {
        const char* what;
        std::string before;
        std::string after;
        const char* sequence;  // expected in the output
        std::size_t at_most;   // bytes
    };
    const Case cases[] = {
        {"typed in the middle", line, line.substr(0, 30) + "x" + line.substr(30), "\x1b[@", 16},
        {"deleted in the middle", line, line.substr(0, 30) + line.substr(31), "\x1b[P", 20},
        {"typed at the start", line, "x" + line, "\x1b[@", 16},
        {"a shorter text over a long one", line, "Short", "\x1b[K", 24},
        {"a blank row over text", line, "", "\x1b[K", 16},
    };
    for (const Case& c : cases) {
        VideoMemory video;
        for (int row = 1; row <= 25; ++row) {
            // The whole row has attribute 0x17 first, so the cells after the text have the same
            // background as the text, and erasing can produce them.
            put_text(video, 1, row, std::string(80, ' '), 0x17);
        }
        put_text(video, 1, 3, c.before, 0x17);
        put_text(video, 1, 4, "unchanged row below", 0x1E);
        video.cursor_start = 32;  // hidden
        TerminalRenderer renderer;
        TerminalModel model;
        model.play(renderer.render(video));
        // Wipes the old text, or a shorter one would leave its tail. Both writes come before the
        // next render, so the renderer sees only the final row.
        put_text(video, 1, 3, std::string(80, ' '), 0x17);
        put_text(video, 1, 3, c.after, 0x17);
        const std::string out = renderer.render(video);
        model.play(out);
        expect_model_shows(model, video, true, c.what);
        EXPECT_NE(out.find(c.sequence), std::string::npos) << c.what << ": " << out;
        // The limits rule out writing the rest of the row again. A character typed at column 31
        // needs ESC[3;31H, ESC[@ and the x, 7 + 3 + 1 = 11 bytes, while the x and the 29
        // characters after it alone take 30.
        EXPECT_LE(out.size(), c.at_most) << c.what << ": " << out;
    }
}

TEST(TerminalRenderer, RandomChangesKeepTheTerminalEqualToThePage)
{
    // The seed is fixed, so the generator gives the same numbers on each run and a failing round
    // can be reached again.
    std::mt19937 random(2026);
    VideoMemory video = screen_of_frames();
    TerminalRenderer renderer;
    TerminalModel model;
    model.play(renderer.render(video));
    for (int round = 0; round < 300; ++round) {
        const int changes = static_cast<int>(random() % 40);
        // Now and then a row moves by one cell or ends in blanks of one colour.
        const int moved_row = 1 + static_cast<int>(random() % 25);
        const int from = 1 + static_cast<int>(random() % 70);
        auto& page = video.active_page();
        const auto offset = [moved_row](int column) {
            return VideoMemory::cell_offset(column, moved_row);
        };
        switch (random() % 4) {
        case 0:
            // Moves columns from to 79 one cell right, two bytes a cell; with from = 70 that is 20
            // bytes. The ranges overlap, so memmove is needed. The cell at from keeps its content
            // and now stands there twice.
            std::memmove(&page[offset(from + 1)], &page[offset(from)],
                         static_cast<std::size_t>(2 * (80 - from)));
            break;
        case 1:
            // The opposite move: columns from + 1 to 80 go one cell left, and column 80 keeps what
            // it had.
            std::memmove(&page[offset(from)], &page[offset(from + 1)],
                         static_cast<std::size_t>(2 * (80 - from)));
            break;
        case 2:
            for (int column = from; column <= 80; ++column) {
                put(video, column, moved_row, ' ', 0x1E);
            }
            break;
        default: break;
        }
        // Scattered changes come on top of the moved row, so the renderer also meets rows that are
        // only nearly shifted.
        for (int k = 0; k < changes; ++k) {
            const int column = 1 + static_cast<int>(random() % 80);
            const int row = 1 + static_cast<int>(random() % 25);
            const std::uint8_t attributes[] = {0x17, 0x1E, 0x78, 0x17, 0x9C};
            put(video, column, row, static_cast<std::uint8_t>(random() % 256),
                attributes[random() % 5]);
        }
        video.cursor_column = 1 + static_cast<int>(random() % 80);
        video.cursor_row = 1 + static_cast<int>(random() % 25);
        video.cursor_start = (random() % 3 == 0) ? 32 : 6;
        model.play(renderer.render(video));
        expect_model_shows(model, video, true, "round " + std::to_string(round));
        ASSERT_EQ(model.cursor_visible(), !video.cursor_hidden()) << "round " << round;
        // The place is compared only while the cursor shows; a hidden one may rest wherever the
        // last output left it.
        if (!video.cursor_hidden()) {
            ASSERT_EQ(model.cursor_row(), video.cursor_row - 1) << "round " << round;
            ASSERT_EQ(model.cursor_column(), video.cursor_column - 1) << "round " << round;
        }
    }
}

TEST(TerminalRenderer, CursorIsPlacedAndShownOrHidden)
{
    VideoMemory video;
    TerminalRenderer renderer;
    TerminalModel model;
    video.cursor_column = 10;
    video.cursor_row = 5;
    model.play(renderer.render(video));
    EXPECT_TRUE(model.cursor_visible());
    EXPECT_EQ(model.cursor_row(), 4);
    EXPECT_EQ(model.cursor_column(), 9);

    video.cursor_column = 11;
    const std::string moved = renderer.render(video);
    // No cell has changed, so the whole output is the cursor's move.
    EXPECT_EQ(moved, "\x1b[C") << "a move of one column is the shortest sequence";

    video.cursor_start = 32;
    EXPECT_EQ(renderer.render(video), "\x1b[?25l");
    EXPECT_EQ(renderer.render(video), "");
    video.cursor_start = 6;
    const std::string shown_again = renderer.render(video);
    // Searched for and not compared whole, since the cursor may also be placed again when it comes
    // back.
    EXPECT_NE(shown_again.find("\x1b[?25h"), std::string::npos);
    EXPECT_NE(terminal_take_sequence(false).find("\x1b[4 q"), std::string::npos)
        << "steady underline cursor";
}

TEST(TerminalRenderer, TooSmallTerminalShowsANoticeUntilLargeEnough)
{
    VideoMemory video = screen_of_frames();
    TerminalRenderer renderer(RenderSettings{true, true, 60, 20});
    const std::string notice = renderer.render(video);
    EXPECT_NE(notice.find("80 x 25"), std::string::npos) << notice;
    EXPECT_NE(notice.find("60 x 20"), std::string::npos) << notice;
    // These three bytes are U+2554, the frame corner that screen_of_frames puts on the page.
    EXPECT_EQ(notice.find("\xe2\x95\x94"), std::string::npos) << "no page content";
    EXPECT_EQ(renderer.render(video), "") << "the notice is written once";

    // 30 rows are enough but 40 columns are not, so one side too small is enough for the notice.
    renderer.resize(40, 30);
    const std::string narrow = renderer.render(video);
    const std::size_t text_start = narrow.find("TORVELA");
    ASSERT_NE(text_start, std::string::npos);
    // Measures the text from the name to the next escape sequence. If none followed, the
    // difference would be huge and the check would fail.
    EXPECT_LE(narrow.find("\x1b", text_start) - text_start, 40U) << "cut to the width";

    renderer.resize(100, 40);
    // A new model that has seen none of the earlier output, so the repaint has to build the page
    // alone. Only its top left 80 by 25 cells are compared.
    TerminalModel model(100, 40);
    const std::string full = renderer.render(video);
    model.play(full);
    expect_model_shows(model, video);
    EXPECT_NE(full.find("\x1b[2J"), std::string::npos);
}

TEST(TerminalRenderer, InvalidateRepaintsInFull)
{
    VideoMemory video = screen_of_frames();
    TerminalRenderer renderer;
    (void)renderer.render(video);
    renderer.invalidate();
    // Made after the first render, so it lacks that output. Without invalidate the second render
    // of the same page would be empty and leave it blank.
    TerminalModel model;
    const std::string again = renderer.render(video);
    model.play(again);
    expect_model_shows(model, video);
    EXPECT_GT(again.size(), 2000U);
}

TEST(TerminalRenderer, TakeAndResetSequences)
{
    const std::string take = terminal_take_sequence(true);
    EXPECT_NE(take.find("\x1b[?1049h"), std::string::npos);
    EXPECT_NE(take.find("\x1b[?2004h"), std::string::npos);
    // The mouse modes are asked for only with true: 1000, 1002 and 1003 choose which events are
    // reported, and 1006 the form of the reports.
    for (const char* mode : {"1000", "1002", "1003", "1006"}) {
        EXPECT_NE(take.find(std::string("\x1b[?") + mode + "h"), std::string::npos) << mode;
    }
    EXPECT_EQ(terminal_take_sequence(false).find("\x1b[?1000h"), std::string::npos);
    const std::string reset = terminal_reset_sequence();
    // The reset takes no argument, so it turns the mouse modes off whether or not they were asked
    // for. It also gives back the cursor with its default shape, and line wrapping.
    for (const char* undo : {"\x1b[?1049l", "\x1b[?2004l", "\x1b[?1000l", "\x1b[?1006l", "\x1b[0m",
                             "\x1b[?25h", "\x1b[0 q", "\x1b[?7h"}) {
        EXPECT_NE(reset.find(undo), std::string::npos);
    }
}

TEST(TerminalRenderer, RowTextIsTheRowsGlyphsWithoutColoursOrTrailingBlanks)
{
    VideoMemory video;
    const std::string text = "Press <enter>";
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The 13 characters fill columns 5 to 17. Column 18 is left alone and gives the one blank
        // before the arrow in the expected text.
        put(video, static_cast<int>(i) + 5, 25, static_cast<std::uint8_t>(text[i]), 0x4e);
    }
    put(video, 19, 25, 27, 0x07);    // ESC shows as its arrow
    put(video, 20, 25, 0xc9, 0x07);  // a frame corner
    put(video, 21, 25, ' ', 0x07);
    const TerminalRenderer renderer(RenderSettings{true, true, 80, 25});
    // row_text counts rows from 0, so 24 is the row written as 25 above. Blanks before the text
    // are kept, and the one at column 21 is dropped.
    EXPECT_EQ("    Press <enter> " + glyph_of(27) + glyph_of(0xc9), renderer.row_text(video, 24));
    EXPECT_EQ("", renderer.row_text(video, 0));
    const TerminalRenderer ascii(RenderSettings{false, true, 80, 25});
    EXPECT_EQ(std::string::npos, ascii.row_text(video, 24).find('\x1b'));
}

}  // namespace
}  // namespace torvela::platform

namespace torvela::platform {
namespace {

// Stores a character, with a combining mark if mark is not 0, together with a question mark as the
// byte that stands in for it.
void put_character(VideoMemory& video, int column, int row, char32_t character, char32_t mark = 0)
{
    video.active_page().set_character(VideoMemory::cell_offset(column, row), {character, mark, '?'},
                                      0x07);
}

std::string utf8_of(char32_t c)
{
    std::string s;
    append_utf8(s, c);
    return s;
}

TEST(TerminalRenderer, CharactersOfUtf8TextsTakeOneCellEach)
{
    VideoMemory video;
    put_character(video, 1, 1, U'\u20AC');      // euro
    put_character(video, 2, 1, U'\u4E2D');      // a CJK ideograph, two columns wide
    put_character(video, 3, 1, U'\U0001F389');  // an emoji
    put_character(video, 4, 1, U'\u0416');      // Cyrillic Zhe
    put_character(video, 5, 1, U'q', U'\u0301');
    put_character(video, 6, 1, U'\u0085');  // a C1 control must never reach the terminal
    put_character(video, 7, 1, U'\u202E');  // nor a direction override
    put(video, 8, 1, 'x', 0x07);
    TerminalRenderer renderer(RenderSettings{true, true, 80, 25});
    TerminalModel model;
    const std::string out = renderer.render(video);
    model.play(out);
    EXPECT_EQ(model.at(0, 0).glyph, utf8_of(U'\u20AC'));
    EXPECT_EQ(model.at(0, 1).glyph, utf8_of(wide_stand_in));
    EXPECT_EQ(model.at(0, 2).glyph, utf8_of(wide_stand_in));
    EXPECT_EQ(model.at(0, 3).glyph, utf8_of(U'\u0416'));
    // Looked for in the output, because the model would give the mark a cell of its own.
    EXPECT_NE(out.find("q\xCC\x81"), std::string::npos) << "the mark is drawn with its base";
    // C2 85 is U+0085 in UTF-8, and E2 80 AE below is U+202E. The model's own check covers only
    // the first of them.
    EXPECT_EQ(out.find("\xC2\x85"), std::string::npos);
    EXPECT_EQ(out.find("\xE2\x80\xAE"), std::string::npos);
    EXPECT_EQ(renderer.row_text(video, 0).substr(0, 6),
              utf8_of(U'\u20AC') + utf8_of(wide_stand_in));

    // Without UTF-8 on the terminal a character beyond code page 437 is a question mark.
    TerminalRenderer ascii(RenderSettings{false, true, 80, 25});
    const std::string ascii_out = ascii.render(video);
    for (const char c : ascii_out) {
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    }
    EXPECT_EQ(ascii.row_text(video, 0), "???????x");
}

TEST(TerminalRenderer, ACellWrittenWithAByteShowsTheByteAgain)
{
    VideoMemory video;
    put_character(video, 1, 1, U'\u20AC');
    TerminalRenderer renderer(RenderSettings{true, true, 80, 25});
    TerminalModel model;
    model.play(renderer.render(video));
    EXPECT_EQ(model.at(0, 0).glyph, utf8_of(U'\u20AC'));
    put(video, 1, 1, 'E', 0x07);  // a plain byte write over the character
    model.play(renderer.render(video));
    EXPECT_EQ(model.at(0, 0).glyph, "E");
    // 0 means that the cell holds no character beyond its byte, so the byte decides what is shown.
    // Without this the euro sign would stay after the write.
    EXPECT_EQ(video.text_at(1, 1).character, 0U);
    video.active_page().set_byte(VideoMemory::cell_offset(1, 1), '?', 0x07);
    EXPECT_EQ(video.text_at(1, 1).character, 0U) << "writing the stand-in byte clears it too";
    put_character(video, 2, 1, U'\u2014');
    model.play(renderer.render(video));
    EXPECT_EQ(model.at(0, 0).glyph, "?");
    EXPECT_EQ(model.at(0, 1).glyph, utf8_of(U'\u2014'));
    EXPECT_EQ(renderer.render(video), "") << "an unchanged character is not written again";
}

}  // namespace
}  // namespace torvela::platform
