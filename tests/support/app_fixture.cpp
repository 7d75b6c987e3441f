/*
 * Reads the virtual screen back as strings, either as stored bytes or as UTF-8 glyphs. The search
 * and the dump both go row by row through row_text, so they work on stored bytes, not UTF-8.
 */
#include "support/app_fixture.h"

#include "platform/cp437.h"

namespace torvela::testing {

std::string TestApp::row_text(int row, int from, int to) const
{
    std::string text;
    for (int c = from; c <= to; ++c) {
        text.push_back(static_cast<char>(char_at(c, row)));
    }
    return text;
}

std::string TestApp::row_glyphs(int row, int from, int to) const
{
    std::string text;
    for (int c = from; c <= to; ++c) {
        const platform::CellCharacter shown = app->video.text_at(c, row);
        // A zero character means the cell has only its stored byte to show. A mark follows its
        // base character, the order UTF-8 text needs.
        if (shown.character != 0) {
            platform::append_utf8(text, shown.character);
            if (shown.mark != 0) {
                platform::append_utf8(text, shown.mark);
            }
        } else {
            platform::append_utf8(text, platform::cp437_glyph(char_at(c, row)));
        }
    }
    return text;
}

bool TestApp::screen_contains(const std::string& text) const
{
    // Rows are searched one at a time, so text running over a row's end is not found.
    for (int r = 1; r <= 25; ++r) {
        if (row_text(r).find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string TestApp::screen_dump() const
{
    std::string dump;
    for (int r = 1; r <= 25; ++r) {
        dump += row_text(r) + "\n";
    }
    return dump;
}

}  // namespace torvela::testing
