// Screen writer: cells, centring, frames, areas, rules, notices and the save buffer.
#include <gtest/gtest.h>

#include "reader/reader.h"
#include "support/app_fixture.h"

namespace torvela {
namespace {

using testing::TestApp;

TEST(ScreenWriter, EmptyTextChangesNothingAndLongTextIsCutTo80)
{
    TestApp t;
    // A copy of the whole page is compared, so a change of a single attribute would show as well
    // as a change of text.
    auto before = t.app->video.colour_page;
    t.app->screen.put_text(5, 5, 0x1F, "");
    EXPECT_EQ(before, t.app->video.colour_page);

    t.app->screen.put_text(1, 3, 0x1F, std::string(85, 'x'));
    EXPECT_EQ(std::string(80, 'x'), t.row_text(3));
    EXPECT_EQ(0, t.char_at(1, 4)) << "nothing spills onto the next row";
}

TEST(ScreenWriter, AUtf8TextTakesACellForEachCharacter)
{
    TestApp t;
    // "Grüße — €5 中 q́" with e + combining acute: every character in its own cell, the
    // ones with a code page 437 form as their bytes.
    const std::string text =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x80\x94 \xE2\x82\xAC"
        "5 \xE4\xB8\xAD q\xCC\x81 e\xCC\x81!";
    // The text starts at column 3 and fills 17 cells up to column 19. The last e and its combining
    // acute share a cell as one composed character, which is why the expected text ends in that
    // form; q has no composed form, so its cell keeps the mark beside the letter.
    t.app->screen.put_text_of(platform::TextEncoding::utf8, 3, 5, 0x1F, text);
    EXPECT_EQ(t.row_glyphs(5, 3, 19), text.substr(0, text.size() - 4) + "\xC3\xA9!");
    EXPECT_EQ(t.char_at(5, 5), 0x81) << "u-diaeresis is its code page 437 byte";
    EXPECT_EQ(t.char_at(9, 5), '?') << "the em dash's byte is the stand-in";
    EXPECT_EQ(t.app->video.text_at(9, 5).character, U'\u2014');
    EXPECT_EQ(t.app->video.text_at(16, 5).mark, U'\u0301');
    EXPECT_EQ(t.char_at(20, 5), 0) << "nothing after the text";
    EXPECT_EQ(t.attr_at(9, 5), 0x1F);

    // Cut after 80 cells, never after 80 bytes.
    std::string long_line;
    // The 85 letters take 170 bytes. A cut after 80 bytes would end at column 40, so the letter
    // found at column 80 shows that cells are counted.
    for (int i = 0; i < 85; ++i) {
        long_line += "\xD0\x96";  // Cyrillic Zhe, two bytes each
    }
    t.app->screen.put_text_of(platform::TextEncoding::utf8, 1, 6, 0x1F, long_line);
    EXPECT_EQ(t.app->video.text_at(80, 6).character, U'\u0416');
    EXPECT_EQ(t.char_at(1, 7), 0) << "nothing spills onto the next row";

    // Code page 437 texts keep their bytes, whatever they would mean in UTF-8.
    t.app->screen.put_text_of(platform::TextEncoding::cp437, 1, 8, 0x1F, "\xC3\xA9");
    EXPECT_EQ(t.char_at(1, 8), 0xC3);
    EXPECT_EQ(t.char_at(2, 8), 0xA9);
    // A byte written over a character cell shows the byte.
    t.app->screen.put_text(9, 5, 0x1F, "x");
    // A character of 0 marks a cell that holds a plain byte. The em dash written here earlier must
    // be gone, or it would go on showing in place of the x.
    EXPECT_EQ(t.app->video.text_at(9, 5).character, 0U);
}

// The 80 cells less 10 characters leave 70 blanks, 35 on each side, so the text covers columns 36
// to 45. The blanks around it keep attribute 23.
TEST(ScreenWriter, PutCenteredBlanksTheFieldAndCentresInColour5)
{
    TestApp t;
    t.app->screen.put_centered("0123456789", 1, 2, 80);
    EXPECT_EQ(std::string(35, ' ') + "0123456789" + std::string(35, ' '), t.row_text(2));
    EXPECT_EQ(23, t.attr_at(1, 2));
    EXPECT_EQ(30, t.attr_at(36, 2));
    EXPECT_EQ(23, t.attr_at(46, 2));

    // A text longer than its field starts left of it by half the excess.
    t.app->screen.put_centered(std::string(33, 'a'), 20, 3, 30);
    EXPECT_EQ(0, t.char_at(18, 3));
    EXPECT_EQ('a', t.char_at(19, 3));
}

// The last argument asks for a separator on row 5. It runs between the sides without joining them:
// the side cells of that row are still 179. The inside is blanked, and the cursor ends on the
// lower right corner.
TEST(ScreenWriter, MainFrameInStyle1)
{
    TestApp t;
    t.app->screen.draw_frame(1, 1, 80, 23, 5);
    EXPECT_EQ(213, t.char_at(1, 1));
    EXPECT_EQ(184, t.char_at(80, 1));
    EXPECT_EQ(212, t.char_at(1, 23));
    EXPECT_EQ(190, t.char_at(80, 23));
    for (int r = 2; r <= 22; ++r) {
        EXPECT_EQ(179, t.char_at(1, r));
        EXPECT_EQ(179, t.char_at(80, r));
    }
    for (int row : {1, 5, 23}) {
        EXPECT_EQ(std::string(78, static_cast<char>(205)), t.row_text(row, 2, 79)) << row;
    }
    EXPECT_EQ(std::string(78, ' '), t.row_text(10, 2, 79));
    EXPECT_EQ(80, t.app->video.cursor_column);
    EXPECT_EQ(23, t.app->video.cursor_row);
    EXPECT_EQ(1, t.app->screen.frame_style);
}

// The style decides the corner, the colour and whether the cursor moves. Style 13 draws its frame
// in blanks and leaves the cursor at column 3; the others take it to the right edge. A style
// serves one frame, and each call sets it back to 1.
TEST(ScreenWriter, FrameStylesChooseCharactersColoursAndCursor)
{
    struct Case {
        std::uint16_t style;
        std::uint8_t corner;
        std::uint8_t attribute;
        bool moves_cursor;
    };
    const Case cases[] = {{1, 213, 23, true}, {2, 201, 23, true},  {6, 201, 32, true},
                          {8, 201, 27, true}, {11, 201, 28, true}, {13, 32, 23, false}};
    for (const Case& c : cases) {
        TestApp t;
        t.app->screen.set_cursor(3, 3);
        t.app->screen.frame_style = c.style;
        t.app->screen.draw_frame(10, 10, 20, 15, 10);  // separator on the top row: none
        EXPECT_EQ(c.corner, t.char_at(10, 10)) << "style " << c.style;
        EXPECT_EQ(c.attribute, t.attr_at(10, 10)) << "style " << c.style;
        EXPECT_EQ(c.attribute, t.app->screen.last_frame_colour) << "style " << c.style;
        EXPECT_EQ(c.moves_cursor ? 20 : 3, t.app->video.cursor_column) << "style " << c.style;
        EXPECT_EQ(' ', t.char_at(15, 11)) << "style " << c.style;
        EXPECT_EQ(1, t.app->screen.frame_style);
    }
}

// clear_area works from the given row down to the bottom of the screen. With 23 the text on row 24
// goes and row 1 stays; with 1 the first row goes too.
TEST(ScreenWriter, ClearAreaBlanksInColour1WithoutMovingTheCursor)
{
    TestApp t;
    t.app->screen.put_text(1, 1, 0x4F, std::string(80, 'z'));
    t.app->screen.put_text(1, 24, 0x4F, std::string(80, 'z'));
    t.app->screen.set_cursor(7, 7);
    t.app->screen.clear_area(23);
    EXPECT_EQ(std::string(80, ' '), t.row_text(24));
    EXPECT_EQ(23, t.attr_at(40, 25));
    EXPECT_EQ(std::string(80, 'z'), t.row_text(1));
    EXPECT_EQ(7, t.app->video.cursor_column);
    t.app->screen.clear_area(1);
    EXPECT_EQ(std::string(80, ' '), t.row_text(1));
}

// The offer is made before both rules are drawn, and the rule on row 19 must still be unbroken. On
// row 23 the notice covers columns 30 to 51.
TEST(ScreenWriter, RuleShowsTheRepeatSearchNoticeOnlyOnRow23)
{
    TestApp t;
    t.app->screen.offer_search_repeat();
    t.app->screen.draw_rule(19);
    EXPECT_EQ(std::string(78, static_cast<char>(205)), t.row_text(19, 2, 79));
    t.app->screen.draw_rule(23);
    EXPECT_EQ(" <S> to repeat search ", t.row_text(23, 30, 51));
    EXPECT_EQ(120, t.attr_at(30, 23));
}

// Both notices belong on row 23 and their columns overlap. When a repeat is on offer,
// show_end_of_file writes nothing, as the untouched cell shows.
TEST(ScreenWriter, EndOfFileNoticeGivesWayToTheRepeatSearchNotice)
{
    TestApp t;
    t.app->screen.show_end_of_file(23);
    EXPECT_EQ(" End of File ", t.row_text(23, 34, 46));

    TestApp s;
    s.app->screen.offer_search_repeat();
    s.app->screen.show_end_of_file(23);
    EXPECT_EQ(0, s.char_at(34, 23));
}

// An empty first line means that row 24 is left as it is, not that it is blanked.
TEST(ScreenWriter, KeyBarWithEmptyFirstLineKeepsRow24)
{
    TestApp t;
    t.app->screen.put_text(1, 24, 23, "old");
    t.app->screen.show_key_bar("", "F1 Help");
    EXPECT_EQ("old", t.row_text(24, 1, 3));
    EXPECT_NE(std::string::npos, t.row_text(25).find("F1 Help"));
}

// There is one save buffer and no stack: the second save replaces the first copy, so nested saves
// cannot be undone one by one. "third!" has six letters so that it covers "second" completely.
TEST(ScreenWriter, SaveTwiceRestoreOnceGivesTheSecondCopy)
{
    TestApp t;
    t.app->screen.put_text(1, 1, 23, "first");
    t.app->screen.save_screen();
    t.app->screen.put_text(1, 1, 23, "second");
    t.app->screen.save_screen();
    t.app->screen.put_text(1, 1, 23, "third!");
    t.app->screen.restore_screen();
    EXPECT_EQ("second", t.row_text(1, 1, 6));
}

TEST(ScreenWriter, Mode7WritesGoToTheMonochromePage)
{
    TestApp t;
    // The page is chosen by video_mode at the time of writing. Element 0 of a page is the cell at
    // column 1, row 1.
    t.app->video.video_mode = 7;
    t.app->screen.put_text(1, 1, 7, "mono");
    EXPECT_EQ('m', t.app->video.monochrome_page[0]);
    EXPECT_EQ(0, t.app->video.colour_page[0]);
}

// A request of each sort is left pending first: a print, a read, a display without waiting and a
// link. force_escape has to clear them together with setting both key codes to 27; one left over
// would carry on after the user has backed out.
TEST(ScreenWriter, ForceEscapeUnwindsThePendingRequests)
{
    TestApp t;
    t.app->run.print_mode = 5;
    t.app->run.read_request = true;
    t.app->reader.show_without_waiting();
    t.app->input.follow_link();
    t.app->screen.force_escape();
    EXPECT_TRUE(t.app->input.cancelled());
    EXPECT_EQ(27, t.app->input.command_code);
    EXPECT_EQ(27, t.app->input.choice_code);
    EXPECT_EQ(0, t.app->run.print_mode);
    EXPECT_FALSE(t.app->run.read_request);
    EXPECT_FALSE(t.app->reader.shows_without_waiting());
    EXPECT_FALSE(t.app->input.following_link());
}

}  // namespace
}  // namespace torvela
