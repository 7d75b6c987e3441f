// The reader on the text files of the world: a UTF-8 file shows every character in its own cell
// (lines cut after 80 characters, not bytes), a code page 437 file shows its glyphs, and a search
// finds typed words in either encoding, composed or decomposed, in one file and across files.
#include <gtest/gtest.h>

#include <string>

#include "platform/text_form.h"
#include "reader/reader.h"
#include "support/app_fixture.h"
#include "support/database_builder.h"
#include "support/world_text.h"

namespace torvela {
namespace {

namespace key = platform::key;
using testing::world_lines;
using testing::world_text;

// Runs the reader on a scripted host and then checks the screen, the printer bytes or the beep
// count it left behind. A test writes its files under the host's root and queues its keys before
// it starts the read, because the reader takes keys from that queue while it runs. When the keys
// run out, an exception ends the read and the screen stays as it was, ready to be compared. Screen
// rows are read back as UTF-8.
struct ReaderText {
    testing::TestApp t;

    void file(const std::string& name, const std::string& bytes)
    {
        testing::write_host_file(t.host.root() / name, bytes);
    }
    bool read(const std::string& name)
    {
        // Running out of keys is the end the tests expect: the reader was still open, so its last
        // page can be checked. True would mean that it returned by itself.
        try {
            t.app->reader.read_file(name);
        } catch (const platform::ScriptExhausted&) {
            return false;
        }
        return true;
    }
    // F5, the words typed as a UTF-8 terminal sends them, and Enter.
    void search(const std::string& utf8_words)
    {
        t.host.press(key::f(5));
        t.host.type_utf8(utf8_words);
        t.host.press(key::enter);
    }
    // What a row shows, blanks around it dropped.
    [[nodiscard]] std::string shown(int row) const
    {
        const std::string glyphs = t.row_glyphs(row);
        const std::size_t first = glyphs.find_first_not_of(' ');
        const std::size_t last = glyphs.find_last_not_of(' ');
        // On a blank row both searches give npos, and substr from npos would throw, so a blank row
        // becomes an empty string here.
        return first == std::string::npos ? std::string() : glyphs.substr(first, last - first + 1);
    }
    // The first row of the page that shows the text, 0 when none.
    [[nodiscard]] int row_showing(const std::string& utf8) const
    {
        for (int row = 4; row <= 22; ++row) {
            if (t.row_glyphs(row).find(utf8) != std::string::npos) {
                return row;
            }
        }
        return 0;
    }
};

struct Utf8File : ::testing::TestWithParam<std::string> {};

TEST_P(Utf8File, ShowsEveryCharacterInItsOwnCell)
{
    ReaderText s;
    s.file("NOTES.TXT", world_text(GetParam()));
    EXPECT_FALSE(s.read("NOTES.TXT"));
    for (std::size_t i = 0; i < world_lines.size(); ++i) {
        // The decomposed letter is shown composed, in one cell.
        EXPECT_EQ(platform::nfc_form(world_lines[i]), s.shown(4 + static_cast<int>(i))) << i;
    }
    // Only blanks stand before the text in row 4, so this byte offset is also a number of columns.
    // Columns count from 1, which makes indent + 31 the 31st character of its row.
    const int indent = static_cast<int>(s.t.row_glyphs(4).find_first_not_of(' '));
    EXPECT_EQ(0x1F389u, s.t.app->video.text_at(indent + 31, 9).character) << "the emoji's cell";
    EXPECT_EQ(0x8A9Eu, s.t.app->video.text_at(indent + 8, 10).character) << "the CJK word";
}

INSTANTIATE_TEST_SUITE_P(LineEnds, Utf8File, ::testing::Values("\n", "\r\n"),
                         [](const auto& end) { return end.param == "\n" ? "LF" : "CRLF"; });

TEST(ReaderTextForms, AUtf8LineIsCutAfterEightyCharactersNotBytes)
{
    std::string long_line;
    for (int i = 0; i < 85; ++i) {
        long_line += "\u00e4";
    }
    ReaderText s;
    // At two bytes each, the 86 characters make 172 bytes. A cut after 80 bytes would leave 40
    // characters in the first piece; a cut after 80 characters leaves 6 for the second. The text
    // starts at column 21, so row 4 has room for 60 characters: the first letter and 59 more.
    s.file("LONG.TXT", "\u0416" + long_line + "\nnext\n");
    EXPECT_FALSE(s.read("LONG.TXT"));
    // The rows show the pieces from the indent on, as for a long code page 437 line.
    EXPECT_EQ("\u0416" + long_line.substr(0, 2 * 59), s.shown(4));
    EXPECT_EQ(long_line.substr(0, 2 * 6), s.shown(5)) << "the second piece holds 6 of 86";
    EXPECT_EQ("next", s.shown(6));
}

TEST(ReaderTextForms, ALaterByteThatIsNotUtf8ShowsAsItsCodePage437Glyph)
{
    // Windows of a few hundred bytes: the first one judges the file UTF-8.
    ReaderText s;
    s.t.app->reader.set_limits(WindowLimits{64, 600, 640, 3000, 18});
    std::string text;
    for (int i = 1; i <= 100; ++i) {
        text += i == 90 ? "stray \x82 byte, then caf\u00e9\n"
                        : "line " + std::to_string(i) + " caf\u00e9\n";
    }
    s.file("MIXED.TXT", text);
    s.t.host.press(key::end);
    EXPECT_FALSE(s.read("MIXED.TXT"));
    EXPECT_NE(0, s.row_showing("stray \u00e9 byte, then caf\u00e9")) << s.t.screen_dump();
    EXPECT_NE(0, s.row_showing("line 100 caf\u00e9")) << s.t.screen_dump();
}

TEST(ReaderTextForms, TheTitleAndLinksOfAUtf8FileAreShownAsItsCharacters)
{
    ReaderText s;
    s.file("GUIDE.TXT",
           "..Gr\u00fc\u00dfe \u2014 Guide\n.!\u00dcBER.TXT;Zur \u00dcbersicht\n"
           ".\u00dcberblick\ntext\n");
    s.file("\u00dcBER.TXT", "Der \u00dcberblick\n");
    s.t.host.press(key::character(' '));
    EXPECT_FALSE(s.read("GUIDE.TXT"));
    EXPECT_NE(std::string::npos, s.t.row_glyphs(2).find("Gr\u00fc\u00dfe ? Guide"))
        << s.t.screen_dump();
    EXPECT_EQ("\u00dcberblick", s.shown(4)) << "the heading";
    // The screen is asked for code page 437 bytes here, 0x9A for Ü. The literal is split because b
    // is a hex digit and would be read as part of the escape.
    EXPECT_TRUE(
        s.t.screen_contains("Zur \x9a"
                            "bersicht"))
        << s.t.screen_dump();

    ReaderText jump;
    jump.file("GUIDE.TXT", ".!\u00dcBER.TXT;Zur \u00dcbersicht\ntext\n");
    jump.file("\u00dcBER.TXT", "Der \u00dcberblick\n");
    // The space brings up the links and F1 follows the first, so the name taken from the UTF-8
    // text has to open the file ÜBER.TXT.
    jump.t.host.press(key::character(' ')).press(key::f(1));
    EXPECT_FALSE(jump.read("GUIDE.TXT"));
    EXPECT_NE(0, jump.row_showing("Der \u00dcberblick")) << jump.t.screen_dump();
}

TEST(ReaderTextForms, ACodePage437FileShowsItsGlyphs)
{
    ReaderText s;
    s.file("BOX.TXT", testing::cp437_box_text);
    EXPECT_FALSE(s.read("BOX.TXT"));
    EXPECT_EQ("\u2554\u2550\u2550\u2550\u2550\u2557", s.shown(4));
    EXPECT_EQ("\u2551 M\u00fcller \u00e9t\u00e9 na\u00efve \u2551", s.shown(5));
}

TEST(ReaderTextForms, APrintedPageOfAUtf8FileIsInCodePage437)
{
    ReaderText s;
    s.file("NOTES.TXT", world_text("\n"));
    // F2, the current page, the margin offered and the "Align paper" notice.
    s.t.host.press(key::f(2)).press(key::f(1)).press(key::enter).press(key::enter);
    EXPECT_FALSE(s.read("NOTES.TXT"));
    const std::string& printed = s.t.host.printer_bytes;
    // In the printed bytes ü is 0x81, ß 0xE1, ï 0x8B and é 0x82, and lines end with CR LF although
    // the file has LF. The decomposed é also has to come out as the single byte 0x82.
    EXPECT_NE(std::string::npos, printed.find("Gr\x81\xe1"
                                              "e aus M\x81nchen ? na\x8bve caf\x82\r\n"))
        << printed;
    EXPECT_NE(std::string::npos, printed.find("Decomposed: caf\x82 au lait\r\n")) << printed;
}

TEST(ReaderTextForms, SearchFindsTypedWordsComposedDecomposedAndInCodePage437)
{
    std::string text;
    for (int i = 1; i <= 60; ++i) {
        text += i == 30   ? "Decomposed: Cafe\u0301 noir\n"
                : i == 50 ? "Composed: caf\u00e9 au lait\n"
                          : "line " + std::to_string(i) + "\n";
    }
    ReaderText first;
    first.file("CAFE.TXT", text);
    first.search("caf\u00e9");
    EXPECT_FALSE(first.read("CAFE.TXT"));
    const int row = first.row_showing("Decomposed: Caf\u00e9 noir");
    ASSERT_NE(0, row) << first.t.screen_dump();
    // The label and its blank are 12 characters and columns count from 1, so column + 13 is the C
    // of the hit. The word was typed in lower case, so case does not matter.
    const int column = static_cast<int>(first.t.row_glyphs(row).find("Decomposed"));
    EXPECT_EQ(first.t.app->screen.colour[6], first.t.attr_at(column + 13, row))
        << "the hit is marked";

    ReaderText next;
    next.file("CAFE.TXT", text);
    next.search("caf\u00e9");
    next.t.host.press(key::character('s'));
    EXPECT_FALSE(next.read("CAFE.TXT"));
    EXPECT_NE(0, next.row_showing("Composed: caf\u00e9 au lait")) << next.t.screen_dump();

    ReaderText box;
    box.file("BOX.TXT", testing::cp437_box_text);
    box.search("\u00e9t\u00e9");
    EXPECT_FALSE(box.read("BOX.TXT"));
    // The text begins at column 21 and the first é is the 10th character of its row, hence column
    // 30.
    EXPECT_EQ(box.t.app->screen.colour[6], box.t.attr_at(30, 5)) << box.t.screen_dump();
}

TEST(ReaderTextForms, SearchWordsTakeAnyCharacterInAUtf8File)
{
    std::string text;
    for (int i = 1; i <= 60; ++i) {
        text +=
            i == 40 ? "Price: 12 \u20ac \u201cquoted\u201d\n" : "line " + std::to_string(i) + "\n";
    }
    ReaderText s;
    s.file("PRICE.TXT", text);
    s.search("\u20ac \u201cquoted");
    EXPECT_FALSE(s.read("PRICE.TXT"));
    // Neither the euro sign nor the curly quotes exist in code page 437; typing them must still
    // cause no beep.
    EXPECT_EQ(0, s.t.host.beeps);
    const int row = s.row_showing("Price: 12 \u20ac \u201cquoted\u201d");
    ASSERT_NE(0, row) << s.t.screen_dump();
    const int column = static_cast<int>(s.t.row_glyphs(row).find("Price"));
    EXPECT_EQ(s.t.app->screen.colour[6], s.t.attr_at(column + 11, row)) << "the hit is marked";
}

TEST(ReaderTextForms, TheSearchAcrossFilesFindsTheWordsInEitherEncoding)
{
    // No F5 is needed here: search_all_files takes the words from the queued keys itself.
    auto setup = [](ReaderText& s) {
        s.file("A.TXT", "nothing\r\n");
        s.file("B.TXT", "first\nGr\u00fc\u00dfe aus M\u00fcnchen\n");
        s.file("C.TXT",
               "Viele Gr\x81\xe1"
               "e\r\n");
        s.t.host.type_utf8("gr\u00fc\u00dfe");
        s.t.host.press(key::enter);
    };
    auto search = [](ReaderText& s) {
        try {
            s.t.app->reader.search_all_files(4);
        } catch (const platform::ScriptExhausted&) {
            return false;
        }
        return true;
    };
    ReaderText first;
    setup(first);
    EXPECT_FALSE(search(first));
    // Columns 68 to 79 hold the file name, padded with blanks to 12. The search has passed A.TXT,
    // which lacks the word, and stopped in B.TXT.
    EXPECT_EQ("B.TXT       ", first.t.row_text(2, 68, 79));
    EXPECT_NE(0, first.row_showing("Gr\u00fc\u00dfe aus M\u00fcnchen")) << first.t.screen_dump();

    ReaderText next;
    setup(next);
    next.t.host.press(key::character('S'));
    EXPECT_FALSE(search(next));
    EXPECT_EQ("C.TXT       ", next.t.row_text(2, 68, 79));
    EXPECT_NE(0, next.row_showing("Viele Gr\u00fc\u00dfe")) << next.t.screen_dump();
}

TEST(ReaderTextForms, TheSearchAcrossFilesTakesAnyCharacterAndFindsItOnlyWhereItIs)
{
    // A code page 437 file cannot hold the euro sign: its question mark is no hit.
    ReaderText s;
    // If the typed euro sign were turned into a question mark, the words would match A.TXT first
    // and row 2 would name that file.
    s.file("A.TXT", "Price 12 ? euro\r\n");
    s.file("B.TXT", "first\nPrice 12 \u20ac euro\n");
    s.t.host.type_utf8("12 \u20ac");
    s.t.host.press(key::enter);
    EXPECT_THROW(s.t.app->reader.search_all_files(4), platform::ScriptExhausted);
    EXPECT_EQ(0, s.t.host.beeps);
    EXPECT_EQ("B.TXT       ", s.t.row_text(2, 68, 79)) << s.t.screen_dump();
    EXPECT_NE(0, s.row_showing("Price 12 \u20ac euro")) << s.t.screen_dump();
}

}  // namespace
}  // namespace torvela
