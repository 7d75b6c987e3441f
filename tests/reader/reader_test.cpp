// Scenarios of the file reader on the virtual host: paging, search, hypertext jumps and the file
// stack, printing, the editor hand-over, big files in small windows and the search across files.
#include "reader/reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "support/database_builder.h"

namespace torvela {
namespace {

namespace key = platform::key;
using testing::TestApp;

std::string numbered_lines(int count, int from = 1)
{
    std::string text;
    for (int i = from; i < from + count; ++i) {
        text += "line " + std::to_string(i) + "\r\n";
    }
    return text;
}

// One run of the program with its scripted keys. Files and keys have to be put in place before
// read(), since read() works through the whole script at once; to look at the screen at an earlier
// point, a test builds another scenario with a shorter script.
struct ReaderScenario {
    TestApp t;

    void file(const std::string& name, const std::string& bytes)
    {
        testing::write_host_file(t.host.root() / name, bytes);
    }
    // Reads the file until the script runs out; true when the reader returned by itself.
    bool read(const std::string& name)
    {
        // A reader that wants a key when none is left ends in ScriptExhausted, which leaves the
        // screen as it stood at that wait. So false means that the reader was still waiting, and
        // the checks after it look at that last screen.
        try {
            t.app->reader.read_file(name);
        } catch (const platform::ScriptExhausted&) {
            return false;
        }
        return true;
    }
    // Only queues the key; nothing acts on it before the next read(). Returning the scenario lets
    // a test write its keys as one chain in the order they are taken.
    ReaderScenario& press(platform::KeyPress k)
    {
        t.host.press(k);
        return *this;
    }
    // The text of a page row from the indent of a file of short lines (column 21) on.
    [[nodiscard]] std::string text_row(int row, int length = 8) const
    {
        return t.row_text(row, 21, 20 + length);
    }
    // Queues F5, the words and Enter: a search from the page shown.
    ReaderScenario& search(const std::string& words)
    {
        // The order matters: F5 has to open the prompt before the words are typed, or the reader
        // would take the letters as commands, such as S or T.
        press(key::f(5));
        t.host.type(words);
        return press(key::enter);
    }
    // Columns 68 to 79 are twelve characters, room for a name of eight, a dot and three; shorter
    // names are compared with their trailing blanks.
    [[nodiscard]] std::string entry_name() const { return t.row_text(2, 68, 79); }
};

// With no key queued, read() stops at the first wait, so the checks see the first page untouched.
// The text area is rows 4 to 22, 19 rows, and line n of the file stands in row n + 3.
TEST(ReaderPaging, TheFirstPageShowsTheFrameTitleAndNineteenRows)
{
    ReaderScenario s;
    s.file("TEST.TXT", numbered_lines(100));
    EXPECT_FALSE(s.read("TEST.TXT"));
    EXPECT_EQ("line 1  ", s.text_row(4));
    EXPECT_EQ("line 19 ", s.text_row(22));
    EXPECT_EQ("(File 1)", s.t.row_text(2, 3, 10));
    EXPECT_EQ("TEST.TXT    ", s.entry_name());
    EXPECT_NE(std::string::npos, s.t.row_text(2, 16, 65).find("TEST.TXT"));
    EXPECT_NE(std::string::npos, s.t.row_text(24).find("F1 - Help  F2 - Print  F4 - Editor"));
    // char_at and attr_at take the column first, here column 40 of row 23, while row_text takes
    // the row first.
    EXPECT_EQ(205, s.t.char_at(40, 23));
    EXPECT_EQ(std::string(20, ' '), s.t.row_text(4, 1, 20)) << "short lines sit at column 21";
    EXPECT_TRUE(s.t.app->reader.showing());
}

// A notch of the wheel scrolls the text three lines, every notch counted however many came at
// once; up at the top stays on line 1.
TEST(ReaderPaging, EachNotchOfTheWheelMovesThreeLines)
{
    struct Case {
        const char* what;
        // An element is one call of turn_wheel: {4} is four notches in a single event, {4, -1} two
        // events one after the other.
        std::vector<int> turns;  // notches turned at once, down positive
        std::string row4;
    };
    const Case cases[] = {
        {"one notch down", {1}, "line 4  "},
        {"four notches at once", {4}, "line 13 "},
        {"four, then one back", {4, -1}, "line 10 "},
        {"two down, five up", {2, -5}, "line 1  "},
    };
    for (const Case& c : cases) {
        ReaderScenario s;
        s.file("TEST.TXT", numbered_lines(100));
        for (int notches : c.turns) {
            s.t.host.turn_wheel(notches);
        }
        EXPECT_FALSE(s.read("TEST.TXT"));
        EXPECT_EQ(c.row4, s.text_row(4)) << c.what;
    }
}

TEST(ReaderPaging, PageKeysMoveByScreensAndToTheEnds)
{
    struct Case {
        const char* what;
        std::vector<platform::KeyPress> keys;
        std::string row4;
        // Checked both ways: the mark has to be in the lower frame when this is true and absent
        // when it is false.
        bool end_of_file;
    };
    const Case cases[] = {
        {"PgDn", {key::page_down}, "line 20 ", false},
        {"PgDn twice, PgUp", {key::page_down, key::page_down, key::page_up}, "line 21 ", false},
        {"Down moves one line", {key::down}, "line 2  ", false},
        {"Up at the top keeps line 1", {key::up, key::page_up}, "line 1  ", false},
        {"End shows the last screen", {key::end}, "line 85 ", true},
        {"Ctrl-End too", {key::extended(platform::scan::ctrl_end)}, "line 85 ", true},
        {"End, then Home", {key::end, key::home}, "line 1  ", false},
        {"End, then PgUp", {key::end, key::page_up}, "line 67 ", false},
        {"PgDn on the last page shows its last 18 lines again",
         {key::end, key::page_down},
         "line 84 ",
         true},
        {"Enter and the full stop page on", {key::enter, key::character('.')}, "line 39 ", false},
    };
    for (const Case& c : cases) {
        ReaderScenario s;
        s.file("TEST.TXT", numbered_lines(100));
        for (const auto& k : c.keys) {
            s.press(k);
        }
        EXPECT_FALSE(s.read("TEST.TXT")) << c.what;
        EXPECT_EQ(c.row4, s.text_row(4)) << c.what << "\n" << s.t.screen_dump();
        EXPECT_EQ(c.end_of_file, s.t.row_text(23, 34, 46) == " End of File ") << c.what;
    }
}

TEST(ReaderPaging, EnterAtTheEndLeavesAndPgDnOnAShortFileStartsAgain)
{
    ReaderScenario s;
    s.file("TEST.TXT", numbered_lines(100));
    // Enter pages on elsewhere, as the table above shows, but on the page with the end mark it
    // returns from the reader; hence true here, and showing() is false afterwards.
    s.press(key::end).press(key::enter);
    EXPECT_TRUE(s.read("TEST.TXT")) << "Enter on the End of File page leaves";
    EXPECT_FALSE(s.t.app->reader.showing());

    ReaderScenario short_file;
    short_file.file("SHORT.TXT", numbered_lines(10));
    short_file.press(key::page_down);
    EXPECT_FALSE(short_file.read("SHORT.TXT"));
    EXPECT_EQ("line 1  ", short_file.text_row(4));
    EXPECT_EQ(" End of File ", short_file.t.row_text(23, 34, 46));
}

// A file of no bytes is not treated like a missing one: the reader opens it, shows a blank page
// that already carries the end mark, and waits for a key.
TEST(ReaderPaging, AnEmptyFileShowsTwoEmptyRowsAndTheEnd)
{
    ReaderScenario s;
    s.file("EMPTY.TXT", "");
    EXPECT_FALSE(s.read("EMPTY.TXT"));
    EXPECT_EQ(std::string(80, ' '), s.t.row_text(4));
    EXPECT_EQ(" End of File ", s.t.row_text(23, 34, 46));
}

TEST(ReaderFiles, AnEmptyNameReturnsAtOnceAndAMissingFileIsReported)
{
    // A name of blanks counts as empty. The zero presents show that the reader returned before it
    // put anything on the screen.
    ReaderScenario s;
    EXPECT_TRUE(s.read(""));
    EXPECT_TRUE(s.read("   "));
    EXPECT_EQ(0, s.t.host.presents);

    ReaderScenario missing;
    // This Enter answers the notice about the missing file. Without it the script would run out at
    // the notice and read() would give false instead of true.
    missing.press(key::enter);
    EXPECT_TRUE(missing.read("NOPE.TXT"));
    EXPECT_TRUE(missing.t.screen_contains("NOPE.TXT not found!"));
    EXPECT_FALSE(missing.t.app->reader.showing());
}

TEST(ReaderFiles, ControlAndEscapeBytesShowAsTheirGlyphs)
{
    ReaderScenario s;
    // The escape sequences must come out as plain characters, never take effect. Up to the BEL the
    // line has 14 characters, which is the width read back from columns 21 to 34.
    std::string bytes = "A\x1b[2J\x1b]0;title\x07";
    for (int c = 14; c < 32; ++c) {
        bytes += static_cast<char>(c);
    }
    bytes += "\x7f\xff\xb0\r\n\x01x\x02y";
    s.file("CTRL.TXT", bytes);
    EXPECT_FALSE(s.read("CTRL.TXT"));
    const std::string row4 = s.t.row_text(4, 21, 34);
    EXPECT_EQ(std::string("A\x1b[2J\x1b]0;title"), row4) << "BEL ends the line";
    // The BEL is not dropped: it ends row 4 and is itself the first character of row 5. The bytes
    // 14 to 31 follow it, so byte c stands at index c - 13: 14 at index 1 and 31 at index 18, then
    // 0x7f at 19 and 0xff at 20.
    const std::string row5 = s.t.row_text(5, 21, 43);
    EXPECT_EQ(7, static_cast<unsigned char>(row5[0]));
    for (int c = 14; c < 32; ++c) {
        EXPECT_EQ(c, static_cast<unsigned char>(row5[static_cast<std::size_t>(c - 13)]));
    }
    EXPECT_EQ(0x7f, static_cast<unsigned char>(row5[19]));
    // The cast is needed because plain char may be signed; 0xff would then compare as -1.
    EXPECT_EQ(0xff, static_cast<unsigned char>(row5[20]));
    EXPECT_EQ(std::string("\x01x"), s.t.row_text(6, 21, 22));
    // Byte 2 stands in the middle of the same source line as byte 1, yet begins a row of its own,
    // so it breaks the line as BEL does and stays visible.
    EXPECT_EQ(std::string("\x02y"), s.t.row_text(7, 21, 22));
}

TEST(ReaderSearch, F5FindsOnThePageShownAndSFindsTheNextOnALaterPage)
{
    std::string text;
    for (int i = 1; i <= 80; ++i) {
        text += (i == 5 || i == 50 ? "a needle in line " : "line ") + std::to_string(i) + "\r\n";
    }
    ReaderScenario s;
    s.file("HAY.TXT", text);
    s.search("needle");
    EXPECT_FALSE(s.read("HAY.TXT"));
    EXPECT_EQ("NEEDLE", s.t.app->run.search_text.str());
    EXPECT_EQ("a needle in line 5", s.text_row(8, 18));
    // Column 23 of row 8 is the "n" of "needle", after "a" and a blank in columns 21 and 22.
    // Column 22 is checked as well, so that marking the whole line would fail.
    EXPECT_EQ(s.t.app->screen.colour[6], s.t.attr_at(23, 8)) << "the hit is marked";
    EXPECT_NE(s.t.app->screen.colour[6], s.t.attr_at(22, 8));
    EXPECT_EQ(" <S> to repeat search ", s.t.row_text(23, 30, 51));

    ReaderScenario again;
    again.file("HAY.TXT", text);
    again.search("needle").press(key::character('s'));
    EXPECT_FALSE(again.read("HAY.TXT"));
    EXPECT_EQ("line 33 ", again.text_row(4));
    EXPECT_EQ("a needle in line 50", again.text_row(21, 19));
}

TEST(ReaderSearch, AWordFoundNowhereShowsTheLastScreenAndSaysSo)
{
    ReaderScenario s;
    s.file("HAY.TXT", numbered_lines(60));
    s.search("absent");
    EXPECT_FALSE(s.read("HAY.TXT"));
    EXPECT_TRUE(s.t.screen_contains("ABSENT not found!")) << s.t.screen_dump();
    s.t.host.press(key::enter);
    ReaderScenario esc;
    esc.file("HAY.TXT", numbered_lines(60));
    esc.press(key::page_down).press(key::f(5)).press(key::escape);
    EXPECT_FALSE(esc.read("HAY.TXT"));
    EXPECT_EQ("line 20 ", esc.text_row(4)) << "Esc at the prompt keeps the page";
}

std::string linked_file()
{
    return numbered_lines(36) + ".!B.TXT;Go to B\r\n" + numbered_lines(10, 37);
}

TEST(ReaderLinks, ALinkOpensTheFileAndEscReturnsToTheSameLine)
{
    ReaderScenario s;
    s.file("A.TXT", linked_file());
    s.file("B.TXT", "..Bee\r\nthe b text\r\n");
    s.press(key::page_down).press(key::page_down);
    EXPECT_FALSE(s.read("A.TXT"));
    EXPECT_EQ(" <space> = HyperText ", s.t.row_text(3, 30, 50));
    EXPECT_EQ(1, s.t.app->reader.links_on_page());

    ReaderScenario jump;
    jump.file("A.TXT", linked_file());
    jump.file("B.TXT", "..Bee\r\nthe b text\r\n");
    // The space goes to the links of the page and Enter opens the link chosen; one key alone does
    // not jump.
    jump.press(key::page_down).press(key::page_down).press(key::character(' ')).press(key::enter);
    EXPECT_FALSE(jump.read("A.TXT"));
    EXPECT_EQ(2, jump.t.app->reader.level());
    EXPECT_EQ("(File 2)", jump.t.row_text(2, 3, 10));
    // The line starting with ".." gives the title in the top box and takes no text row, so the
    // second line of B.TXT stands in row 4.
    EXPECT_NE(std::string::npos, jump.t.row_text(2, 16, 65).find("Bee"));
    EXPECT_EQ("the b text", jump.t.row_text(4, 21, 30));

    ReaderScenario back;
    back.file("A.TXT", linked_file());
    back.file("B.TXT", "..Bee\r\nthe b text\r\n");
    back.press(key::page_down).press(key::page_down).press(key::character(' ')).press(key::enter);
    back.press(key::escape);
    EXPECT_FALSE(back.read("A.TXT"));
    EXPECT_EQ(1, back.t.app->reader.level());
    EXPECT_EQ(37, back.t.app->reader.current_line());
    EXPECT_EQ("line 37 ", back.text_row(4));
    EXPECT_EQ(" <space> = HyperText ", back.t.row_text(3, 30, 50));
}

// A file has its link right after the title, on the first page, so a space and an Enter are enough
// for a jump. The last file links to one that is not written: with a count of 12, no test may jump
// more than 11 times from F1.
void chain_of_files(ReaderScenario& s, int count)
{
    for (int n = 1; n <= count; ++n) {
        s.file("F" + std::to_string(n) + ".TXT", "..File " + std::to_string(n) + "\r\n.!F" +
                                                     std::to_string(n + 1) + ".TXT;Next\r\ntext " +
                                                     std::to_string(n) + "\r\n");
    }
}

// Nine jumps from F1 fill the ten levels, with F10 at level 10. The jumps after that go on but
// stay at level 10 and overwrite it, first with F11 and then with F12; level 9 keeps F9.
TEST(ReaderLinks, TheStackHoldsTenFilesAndTheEleventhJumpReplacesTheTenth)
{
    ReaderScenario s;
    chain_of_files(s, 12);
    for (int jump = 1; jump <= 11; ++jump) {
        s.press(key::character(' ')).press(key::enter);
    }
    EXPECT_FALSE(s.read("F1.TXT"));
    EXPECT_EQ(10, s.t.app->reader.level());
    EXPECT_EQ("F12.TXT     ", s.entry_name());
    EXPECT_EQ("(File 10)", s.t.row_text(2, 3, 11));
    EXPECT_EQ("F9.TXT", s.t.app->reader.file_level(9).file_name.str());
}

TEST(ReaderLinks, EscFromTheReplacedTenthReturnsToTheNinthAndTReturnsToTheFirst)
{
    ReaderScenario s;
    chain_of_files(s, 12);
    for (int jump = 1; jump <= 11; ++jump) {
        s.press(key::character(' ')).press(key::enter);
    }
    // F10 and F11 were overwritten at level 10, so Esc from F12 goes to F9 and not to the file the
    // jump came from.
    s.press(key::escape);
    EXPECT_FALSE(s.read("F1.TXT"));
    EXPECT_EQ(9, s.t.app->reader.level());
    EXPECT_EQ("F9.TXT      ", s.entry_name());

    ReaderScenario t;
    chain_of_files(t, 6);
    for (int jump = 1; jump <= 4; ++jump) {
        t.press(key::character(' ')).press(key::enter);
    }
    // Four jumps lead to F5 at level 5. T drops the levels between in one step, where Esc goes
    // back one level at a time.
    t.press(key::character('t'));
    EXPECT_FALSE(t.read("F1.TXT"));
    EXPECT_EQ(1, t.t.app->reader.level());
    EXPECT_EQ("F1.TXT      ", t.entry_name());
    // The script was used up, so this key belongs to the next read(), which opens F1 at level 1
    // again.
    t.press(key::character('t'));
    EXPECT_TRUE(t.read("F1.TXT")) << "T at level 1 leaves the reader";
}

TEST(ReaderPrinting, ThePrintMenuOverTheReaderKeepsRowTwentyThreeBlank)
{
    ReaderScenario s;
    s.file("TEST.TXT", numbered_lines(30));
    s.press(key::f(2));  // the script ends while the print menu waits
    EXPECT_FALSE(s.read("TEST.TXT"));
    EXPECT_EQ(std::string(80, ' '), s.t.row_text(23));
    EXPECT_EQ(std::string(80, ' '), s.t.row_text(24)) << "the key-bar rows are cleared";
    // Blank rows alone would not show that the frame is gone in colour too, so the attribute at
    // column 1 of row 23 is checked as well.
    EXPECT_EQ(s.t.app->screen.colour[1], s.t.attr_at(1, 23));
}

TEST(ReaderPrinting, EveryPageHeadingOfTheEntireFileIsFollowedByItsTitle)
{
    ReaderScenario s;
    s.file("TEST.TXT", numbered_lines(120));
    // Set before the file is read: TEST.TXT has no title line of its own, and the print takes this
    // title for its headings.
    s.t.app->run.current_title = "Guide";
    // The second F2 chooses the entire file in the print menu; the two Enters then accept the left
    // margin and answer the notice to align the paper.
    s.press(key::f(2)).press(key::f(2)).press(key::enter).press(key::enter);
    (void)s.read("TEST.TXT");
    const std::string& printed = s.t.host.printer_bytes;
    EXPECT_NE(std::string::npos, printed.find("\fPage 2\r\nGuide\r\n\r\n\r\n")) << printed;
}

TEST(ReaderPrinting, TheCurrentPageAndTheEntireFileGoToThePrinterWithoutTheIndent)
{
    ReaderScenario s;
    s.file("TEST.TXT", numbered_lines(30));
    s.press(key::f(2)).press(key::f(1)).press(key::enter).press(key::enter);
    EXPECT_FALSE(s.read("TEST.TXT"));
    const std::string& page = s.t.host.printer_bytes;
    EXPECT_NE(std::string::npos, page.find("line 1\r\n")) << page;
    EXPECT_NE(std::string::npos, page.find("line 19\r\n"));
    EXPECT_EQ(std::string::npos, page.find("line 20"));
    EXPECT_EQ(0, s.t.app->run.print_mode);

    // Files whose last page ends just before the empty end rows are not printed twice over.
    for (int lines : {50, 19, 38}) {
        // Files of 19 and 38 lines fill one and two pages of 19 rows exactly, which leaves the end
        // rows to a page of their own; 50 lines end in the middle of a page.
        ReaderScenario all;
        all.file("TEST.TXT", numbered_lines(lines));
        all.press(key::page_down).press(key::f(2)).press(key::f(2));
        all.press(key::enter).press(key::enter);
        EXPECT_TRUE(all.read("TEST.TXT"))
            << "printing the entire file leaves the reader at its end";
        const std::string& file = all.t.host.printer_bytes;
        std::size_t at = 0;
        for (int i = 1; i <= lines; ++i) {
            const std::string wanted = "line " + std::to_string(i) + "\r\n";
            const std::size_t found = file.find(wanted, at);
            ASSERT_NE(std::string::npos, found) << lines << ": " << i << "\n" << file;
            EXPECT_EQ(std::string::npos, file.find(wanted, found + 1))
                << lines << " lines, printed once: " << i;
            // Searching on from the last hit checks the order of the lines, and the search from
            // found + 1 to the end checks that none comes twice.
            at = found;
        }
        EXPECT_EQ(0, all.t.app->run.print_mode);
    }
}

// A print ends for the printer when its last page is out: the spooler gets the job, and the
// first print of a run that went to LPT1.PRN says so at once, not after the next key.
TEST(ReaderPrinting, ThePrintOfAPageEndsTheJobAndTellsWhereItWentAtOnce)
{
    for (const bool entire_file : {false, true}) {
        ReaderScenario s;
        s.t.host.printer_fallback = "/home/ann/work/LPT1.PRN";
        s.file("TEST.TXT", numbered_lines(30));
        s.press(key::f(2)).press(entire_file ? key::f(2) : key::f(1));
        s.press(key::enter).press(key::enter);
        s.press(key::enter);  // answers the notice
        (void)s.read("TEST.TXT");
        // One job, not one per page: the end is told to the spooler once, after the last page.
        EXPECT_EQ(1, s.t.host.printer_jobs_ended) << entire_file;
        // The notice has been answered by the time read() ends and may be gone from the screen, so
        // it is looked for among the screens that were shown while the host waited for a key.
        const auto& shown = s.t.host.waited_screens;
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                                [](const std::string& screen) {
                                    return screen.find("Printed to LPT1.PRN in /home/ann/work") !=
                                           std::string::npos;
                                }))
            << entire_file << "\n"
            << s.t.screen_dump();
        // An empty script shows that the last Enter was taken as well.
        EXPECT_EQ(0u, s.t.host.script_left()) << entire_file;
    }
}

// Esc at the left margin or at the align-paper notice cancels the print of either item: nothing
// reaches the printer, and the page stays shown.
TEST(ReaderPrinting, EscAtTheMarginOrTheAlignPaperNoticePrintsNothing)
{
    struct Case {
        const char* name;
        std::vector<platform::KeyPress> keys;
    };
    // The margin is asked before the align-paper notice, so Esc as the third key meets the first
    // question, and after one Enter it meets the second.
    const Case cases[] = {
        {"Current page, Esc at the margin", {key::f(2), key::f(1), key::escape}},
        {"Current page, Esc at align paper", {key::f(2), key::f(1), key::enter, key::escape}},
        {"Entire file, Esc at the margin", {key::f(2), key::f(2), key::escape}},
        {"Entire file, Esc at align paper", {key::f(2), key::f(2), key::enter, key::escape}},
    };
    for (const Case& c : cases) {
        ReaderScenario s;
        s.file("TEST.TXT", numbered_lines(30));
        for (const auto k : c.keys) {
            s.press(k);
        }
        // Printing the entire file leaves the reader when it succeeds; a cancelled print must not,
        // so false is expected for both items.
        EXPECT_FALSE(s.read("TEST.TXT")) << c.name << ": the reader stays";
        EXPECT_EQ("", s.t.host.printer_bytes) << c.name;
        EXPECT_EQ(0, s.t.app->run.print_mode) << c.name;
        EXPECT_EQ("line 1  ", s.text_row(4)) << c.name << "\n" << s.t.screen_dump();
    }
}

TEST(ReaderEditor, F4HandsTheFileToTheEditorAndShowsTheSameLineAfterwards)
{
    ReaderScenario s;
    s.file("TEST.TXT", numbered_lines(100));
    s.press(key::page_down).press(key::f(4)).press(key::escape);
    EXPECT_FALSE(s.read("TEST.TXT"));
    EXPECT_EQ("line 20 ", s.text_row(4)) << s.t.screen_dump();
    EXPECT_EQ(1, s.t.app->reader.level());
}

// Large files in windows of a few hundred bytes: what the user sees is as with one window.
struct BigFile : ReaderScenario {
    // The limits have to be set before the file is opened. The 500 lines make 9 * 8 + 90 * 9 + 401
    // * 10 = 4,892 bytes, many times what a window holds, so moving about the file must change
    // windows.
    BigFile()
    {
        t.app->reader.set_limits(WindowLimits{64, 600, 640, 3000, 18});
        file("BIG.TXT", numbered_lines(500));
    }
};

TEST(ReaderBigFile, EndPgUpHomeAndPgDnCrossWindows)
{
    struct Case {
        const char* what;
        std::vector<platform::KeyPress> keys;
        std::string row4;
    };
    // End follows the rule for small files: 500 - 15 = 485, as 100 - 15 = 85, although the lines
    // before and after may come from different windows.
    const Case cases[] = {
        {"first page", {}, "line 1  "},
        {"End", {key::end}, "line 485"},
        {"End, Home", {key::end, key::home}, "line 1  "},
    };
    for (const Case& c : cases) {
        BigFile s;
        for (const auto& k : c.keys) {
            s.press(k);
        }
        EXPECT_FALSE(s.read("BIG.TXT")) << c.what;
        EXPECT_EQ(c.row4, s.text_row(4)) << c.what << "\n" << s.t.screen_dump();
        EXPECT_TRUE(s.t.app->reader.window().big_file_mode());
    }
}

void page_down_and_up(const WindowLimits& limits, int lines);

// Every line of the file is shown once paging down and once paging up, across the windows,
// also when a window's bytes hold more lines than a window indexes.
TEST(ReaderBigFile, PagingDownAndUpShowsEveryLine)
{
    // About 60 lines of 10 bytes fit into 600 bytes, so a limit of 3,000 lines is not reached and
    // the bytes end a window, while a limit of 40 lines ends it earlier.
    for (const std::uint16_t line_limit : {std::uint16_t{3000}, std::uint16_t{40}}) {
        SCOPED_TRACE(line_limit);
        page_down_and_up(WindowLimits{64, 600, 640, line_limit, 18}, 500);
    }
    // The program's own windows: 8,000 lines of 11 bytes, over 3,000 lines in 40,000 bytes.
    page_down_and_up(WindowLimits{}, 8000);
}

// Drives the reader by its own methods instead of keys: layout_page draws, forward and back move,
// and the numbers read off the screen are collected. It has to return void for ASSERT_TRUE, and a
// failed ASSERT_TRUE leaves this function, not the test that called it.
void page_down_and_up(const WindowLimits& limits, int lines)
{
    BigFile s;
    // Replaces the limits set by BigFile, just as the next line replaces its file of 500 lines;
    // both must happen before open_window.
    s.t.app->reader.set_limits(limits);
    s.file("BIG.TXT", numbered_lines(lines));
    auto& run = s.t.app->run;
    Reader& reader = s.t.app->reader;
    // open_window is given no name, so the file has to be set here first.
    run.current_file = "BIG.TXT";
    ASSERT_TRUE(reader.open_window());
    // A set, since pages may overlap: back() may show lines a second time, and they must count
    // once. Its size equals the number of lines only if no line was skipped.
    std::set<int> seen;
    auto collect = [&] {
        reader.layout_page(true);
        for (int row = 4; row <= 22; ++row) {
            const std::string text = s.t.row_text(row);
            const std::size_t at = text.find("line ");
            if (at != std::string::npos) {
                // The number starts five characters after the "l", past "line "; stoi stops at the
                // blanks that follow it. Rows without the word, such as those after the end, are
                // passed over.
                seen.insert(std::stoi(text.substr(at + 5)));
            }
        }
    };
    // The bound ends the loop if the end never comes; 8,000 lines need about 8,000 / 19 = 422
    // pages. The page is collected before the end is tested, or the lines of the last page would
    // be missing.
    for (int page = 0; page < 1000; ++page) {
        collect();
        if (reader.end_of_file_shown()) {
            break;
        }
        reader.forward();
    }
    EXPECT_EQ(static_cast<std::size_t>(lines), seen.size());
    // Emptied so that the way back has to show all lines by itself. It starts from the last page,
    // where the loop above stopped without moving on.
    seen.clear();
    for (int page = 0; page < 1000; ++page) {
        collect();
        // Both conditions are needed: the window has to be the first of the file and the page has
        // to begin at its first line.
        if (reader.window().at_file_start() && reader.window().top_line <= 1) {
            break;
        }
        reader.back();
    }
    EXPECT_EQ(static_cast<std::size_t>(lines), seen.size());
}

TEST(ReaderBigFile, AJumpAndEscReturnToTheSameWindowAndLine)
{
    BigFile s;
    std::string text = numbered_lines(300) + ".!B.TXT;Bee file\r\n" + numbered_lines(200, 301);
    s.file("BIG.TXT", text);
    s.file("B.TXT", "in b\r\n");
    s.search("bee file").press(key::character(' ')).press(key::enter).press(key::escape);
    EXPECT_FALSE(s.read("BIG.TXT"));
    EXPECT_EQ(1, s.t.app->reader.level());
    EXPECT_EQ(" <space> = HyperText ", s.t.row_text(3, 30, 50)) << s.t.screen_dump();
    EXPECT_EQ("line 301", s.text_row(4));
    // A start past 1 shows that the return loaded the later window again; the link has 2,892 bytes
    // before it, far beyond the first window.
    EXPECT_GT(s.t.app->reader.window().window_start(), 1);
}

TEST(ReaderAllFiles, TheDirectorySearchShowsEachHitAndSGoesOnToTheNextFile)
{
    auto setup = [](ReaderScenario& s) {
        s.file("A.TXT", "first\r\nthe needle of a\r\n");
        s.file("B.TXT", "nothing here\r\n");
        s.file("C.TXT", numbered_lines(40) + "needle in c\r\n");
        s.file("D.EXE", "needle\r\n");
        // The words answer the prompt that search_all_files opens by itself, so no F5 is queued
        // here.
        s.t.host.type("needle");
        s.press(key::enter);
    };
    // Reports as ReaderScenario::read does: false when the search still waits at a hit, true when
    // the walk over the files has ended.
    auto search = [](ReaderScenario& s) {
        try {
            // With 4 the search takes the files of the directory; the menu search below passes 2.
            s.t.app->reader.search_all_files(4);
        } catch (const platform::ScriptExhausted&) {
            return false;
        }
        return true;
    };
    ReaderScenario first;
    setup(first);
    EXPECT_FALSE(search(first));
    EXPECT_EQ("A.TXT       ", first.entry_name());
    EXPECT_NE(std::string::npos, first.t.row_text(2).find("Searching all files for NEEDLE"));
    EXPECT_EQ("the needle of a", first.text_row(5, 15));
    EXPECT_TRUE(first.t.app->reader.searching_all_files());

    ReaderScenario next;
    setup(next);
    next.press(key::character('S'));
    EXPECT_FALSE(search(next));
    EXPECT_EQ("C.TXT       ", next.entry_name()) << "B has no hit, D is a program";
    EXPECT_EQ("needle in c", next.t.row_text(21, 21, 31)) << next.t.screen_dump();

    ReaderScenario done;
    setup(done);
    // The second S finds nothing after C.TXT, as D.EXE is not searched although it holds the word.
    // The walk then ends by itself and resets its state.
    done.press(key::character('S')).press(key::character('S'));
    EXPECT_TRUE(search(done));
    EXPECT_FALSE(done.t.app->reader.searching_all_files());
    EXPECT_EQ(0, done.t.app->reader.file_search_index());

    ReaderScenario abort;
    setup(abort);
    // Esc at a hit asks first, and the answer decides: Y ends the walk, N in the next scenario
    // goes on to C.TXT as S would.
    abort.press(key::escape).press(key::character('Y'));
    EXPECT_TRUE(search(abort)) << abort.t.screen_dump();
    EXPECT_TRUE(abort.t.app->prompt.answer_yes);
    EXPECT_EQ("A.TXT       ", abort.entry_name()) << "the walk ended before C";

    ReaderScenario go_on;
    setup(go_on);
    go_on.press(key::escape).press(key::character('N'));
    EXPECT_FALSE(search(go_on));
    EXPECT_EQ("C.TXT       ", go_on.entry_name()) << "No goes on with the next file";

    ReaderScenario read_on;
    setup(read_on);
    // Paging at a hit turns the search into plain reading of that file: the reader stays open but
    // no longer counts as searching.
    read_on.press(key::page_down);
    EXPECT_FALSE(search(read_on));
    EXPECT_FALSE(read_on.t.app->reader.searching_all_files())
        << "another key reads on from the hit";
}

TEST(ReaderAllFiles, TheMenuSearchWalksTheFilesOfShowAFileItemsOnly)
{
    auto setup = [](ReaderScenario& s) {
        // Of the four items only the third can give a hit: NOTES.TXT lacks the word, while
        // OTHER.TXT and TOOL.EXE hold it but must be passed over, the one for its item's type 6,
        // the other as a program.
        testing::build_database(s.t.host.root(), R"(
[database]
name = TORVELA
[settings 0]
menu_start = 11
[menu]
field1 = Notes
field3 = NOTES.TXT
type = 1
[menu]
field1 = A program that names a text file
field3 = OTHER.TXT
type = 6
[menu]
field1 = Plans
field2 = C:\PLANS
field3 = PLAN.TXT
type = 1
[menu]
field1 = Program
field3 = TOOL.EXE
type = 1
)");
        std::filesystem::create_directory(s.t.host.root() / "PLANS");
        s.file("NOTES.TXT", "nothing to see\r\n");
        s.file("OTHER.TXT", "a hidden gem\r\n");
        s.file("PLANS/PLAN.TXT", numbered_lines(30) + "the gem of the plans\r\n");
        s.file("TOOL.EXE", "gem\r\n");
        s.t.app->store.read_current_directory();
        s.t.app->store.open_database();
        // Queued after the database is open, since the search takes its file names from the menu
        // items.
        s.t.host.type("gem");
        s.press(key::enter);
    };
    ReaderScenario first;
    setup(first);
    try {
        first.t.app->reader.search_all_files(2);
        // Reached only if the search returns; it should wait at the hit and leave by the exception
        // instead.
        ADD_FAILURE() << "the hit in PLAN.TXT waits for a key";
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_EQ("PLAN.TXT    ", first.entry_name()) << first.t.screen_dump();
    EXPECT_NE(std::string::npos, first.t.row_text(2).find("Searching menu system for GEM"));
    // The index is the record of the menu item: the menu starts at 11, so Notes is 11, the type 6
    // item 12 and Plans 13.
    EXPECT_EQ(11 + 2, first.t.app->reader.file_search_index());

    ReaderScenario done;
    setup(done);
    done.press(key::character('S'));
    // Called without a try on purpose: if the search stopped at another hit, the exception would
    // fail the test.
    done.t.app->reader.search_all_files(2);
    EXPECT_FALSE(done.t.app->reader.searching_all_files());
    EXPECT_EQ(0, done.t.app->reader.file_search_index());
}

TEST(ReaderLinks, F1OpensTheHelpFileOneLevelUpAndAltF9OffersNoChangeOfDatabase)
{
    ReaderScenario s;
    testing::build_database(s.t.host.root(), R"(
[database]
name = TORVELA
[settings 0]
menu_start = 11
[settings 1]
field7 = HELP1.TXT
field9 = Reading files
[menu]
field1 = Notes
type = 1
)");
    s.file("HELP1.TXT", "about reading\r\n");
    s.file("A.TXT", numbered_lines(50));
    s.t.app->store.read_current_directory();
    s.t.app->store.open_database();
    // The PgDn makes the line kept at level 1 differ from the start of the file: it must be 20
    // while the help file is shown at level 2.
    s.press(key::page_down).press(key::f(1));
    EXPECT_FALSE(s.read("A.TXT"));
    EXPECT_EQ(2, s.t.app->reader.level());
    // The name and title of the help file come from field7 and field9 of settings record 1 above.
    EXPECT_EQ("HELP1.TXT   ", s.entry_name());
    EXPECT_NE(std::string::npos, s.t.row_text(2, 16, 65).find("Reading files"));
    EXPECT_EQ(20, s.t.app->reader.file_level(1).start_line);

    s.press(key::alt_f(9));
    EXPECT_FALSE(s.read("A.TXT"));
    EXPECT_EQ("A.TXT       ", s.entry_name()) << "no change of database while a file is shown";
    EXPECT_FALSE(s.t.screen_contains("Change")) << s.t.screen_dump();
}

// A file of 15,000 lines "big 00001" ... with a dot line in place of line 9000, read in the
// program's own windows of 40,000 bytes and 3,000 lines.
std::string fifteen_thousand_lines()
{
    std::string text;
    for (int n = 1; n <= 15000; ++n) {
        // A line takes 9 characters, CR LF and the closing NUL, 12 of the 16 bytes. The file has
        // about 165,000 bytes, so it needs several windows.
        char line[16];
        std::snprintf(line, sizeof line, "big %05d\r\n", n);
        text += n == 9000 ? std::string(".Chapter nine thousand\r\n") : std::string(line);
    }
    return text;
}

// A search hit is shown as paging back from it shows it: 17 lines higher, or from the dot lines
// that begin its page, wherever the windows of the file happen to end.
TEST(ReaderBigFile, ASearchHitIsPlacedTheSameInEveryWindow)
{
    struct HitCase {
        const char* words;
        // Empty stands for the dot line: its text is then sought anywhere in row 4, not compared
        // from column 21.
        std::string row4;
        std::string row5;
    };
    const HitCase cases[] = {
        {"big 02000", "big 01983", "big 01984"}, {"big 06000", "big 05983", "big 05984"},
        {"big 06001", "big 05984", "big 05985"}, {"chapter", "", "big 09001"},
        {"big 14999", "big 14982", "big 14983"},
    };
    const std::string text = fifteen_thousand_lines();
    for (const HitCase& c : cases) {
        ReaderScenario s;
        s.file("BIG.TXT", text);
        s.search(c.words);
        EXPECT_FALSE(s.read("BIG.TXT"));
        EXPECT_TRUE(s.t.app->reader.window().big_file_mode());
        if (c.row4.empty()) {
            EXPECT_NE(std::string::npos, s.t.row_text(4).find("Chapter nine thousand"))
                << c.words << "\n"
                << s.t.screen_dump();
        } else {
            EXPECT_EQ(c.row4, s.text_row(4, 9)) << c.words << "\n" << s.t.screen_dump();
        }
        EXPECT_EQ(c.row5, s.text_row(5, 9)) << c.words;
        EXPECT_TRUE(s.t.screen_contains("<S> to repeat search")) << c.words;
    }
}

// Lines of 79 characters, so that the longest line is as long as a line can be from the first
// window on: the search then passes over the windows between the page shown and the hit.
TEST(ReaderBigFile, ASearchPastManyWindowsOfLongLinesFindsAndPlacesTheHit)
{
    std::string text;
    for (int n = 1; n <= 15000; ++n) {
        char line[16];
        std::snprintf(line, sizeof line, "big %05d ", n);
        text += std::string(line) + std::string(69, n % 2 == 0 ? 'x' : 'y') + "\r\n";
    }
    const std::pair<const char*, const char*> cases[] = {
        {"big 06000", "big 05983"}, {"big 14999", "big 14982"}, {"big 00020", "big 00003"}};
    for (const auto& [words, row4] : cases) {
        ReaderScenario s;
        s.file("LONG.TXT", text);
        s.search(words);
        EXPECT_FALSE(s.read("LONG.TXT"));
        // Read from column 1, because lines this long are not indented to column 21.
        EXPECT_EQ(row4, s.t.row_text(4, 1, 9)) << words << "\n" << s.t.screen_dump();
        EXPECT_TRUE(s.t.screen_contains("<S> to repeat search")) << words;
    }
    ReaderScenario missing;
    missing.file("LONG.TXT", text);
    missing.search("nowhere");
    EXPECT_FALSE(missing.read("LONG.TXT"));
    EXPECT_TRUE(missing.t.screen_contains("NOWHERE not found!")) << missing.t.screen_dump();
    // Passing over windows must not end the search early: nothing may be left after the window
    // that is loaded when the words are reported missing.
    EXPECT_FALSE(missing.t.app->reader.window().more_after()) << "searched to the end";
}

TEST(ReaderBigFile, EscAfterALinkFromALaterWindowShowsTheFirstFilesTitle)
{
    // The title line is at the very start, with about 64,900 bytes between it and the link. The
    // window loaded on the return does not hold it, so the title cannot be read from that window's
    // lines.
    std::string text = "..Big title\r\n" + numbered_lines(6000) + ".!B.TXT;Bee file\r\n" +
                       numbered_lines(200, 6001);
    ReaderScenario s;
    s.file("BIG.TXT", text);
    s.file("B.TXT", "in b\r\n");
    s.search("bee file").press(key::character(' ')).press(key::enter).press(key::escape);
    EXPECT_FALSE(s.read("BIG.TXT"));
    EXPECT_EQ(1, s.t.app->reader.level());
    EXPECT_GT(s.t.app->reader.window().window_start(), 1);
    EXPECT_NE(std::string::npos, s.t.row_text(2, 16, 65).find("Big title")) << s.t.screen_dump();
    // The link's own words must not stay in the box as the title either.
    EXPECT_EQ(std::string::npos, s.t.row_text(2).find("Bee file"));
}

TEST(ReaderLinks, ReturningToALevelLeftBelowItsFirstLineRedrawsTheTopBox)
{
    ReaderScenario s;
    for (int n = 1; n <= 10; ++n) {
        s.file("F" + std::to_string(n) + ".TXT", numbered_lines(19) + ".!F" +
                                                     std::to_string(n + 1) + ".TXT;Next\r\n" +
                                                     numbered_lines(5, 20));
    }
    for (int jump = 1; jump <= 9; ++jump) {
        s.press(key::page_down).press(key::character(' ')).press(key::enter);
    }
    s.press(key::escape);
    EXPECT_FALSE(s.read("F1.TXT"));
    EXPECT_EQ(9, s.t.app->reader.level());
    // The trailing blank matters: "(File 10)" is one character longer, and a box that was not
    // cleared would keep its last bracket there.
    EXPECT_EQ("(File 9) ", s.t.row_text(2, 3, 11)) << s.t.screen_dump();
}

// 512 lines of 80 bytes and a final "Z": 40,961 bytes, one byte more than ten blocks.
TEST(ReaderBigFile, EndShowsAFullLastScreenWhateverTheFileSize)
{
    for (const int extra_blocks : {0, 1, 3}) {
        std::string text;
        // Whole lines only: one extra block gives 4096 / 80 = 51 more lines, three give 153. The
        // bytes left over are filled up below.
        const int lines = 512 + extra_blocks * 4096 / 80;
        for (int n = 1; n <= lines; ++n) {
            char line[16];
            std::snprintf(line, sizeof line, "row %05d", n);
            text += std::string(line) + std::string(69, '.') + "\r\n";
        }
        // Brings the text to a whole number of 4,096-byte blocks, so that the Z is one byte
        // beyond. For one extra block 563 lines make 45,040 bytes, 16 dashes lead to 45,056 and
        // the Z makes 45,057; with none, nothing is added.
        text.resize(40961 + static_cast<std::size_t>(extra_blocks) * 4096 - 1, '-');
        text += "Z";
        ReaderScenario s;
        s.file("BIG.TXT", text);
        s.press(key::end);
        EXPECT_FALSE(s.read("BIG.TXT"));
        EXPECT_TRUE(s.t.app->reader.window().big_file_mode());
        int filled = 0;
        for (int row = 4; row <= 22; ++row) {
            // The count of 2 makes the NUL one of the characters passed over; without it the set
            // would end at the NUL and hold just the blank. A row counts as filled if it has
            // anything else in it.
            if (s.t.row_text(row).find_first_not_of(" \0", 0, 2) != std::string::npos) {
                ++filled;
            }
        }
        // Seventeen lines, the last the end position, as on the last screen of a small file.
        EXPECT_EQ(16, filled) << text.size() << "\n" << s.t.screen_dump();
        EXPECT_TRUE(s.t.screen_contains(" End of File ")) << text.size();
    }
}

TEST(ReaderBigFile, EndShowsAFullLastScreenWhenTheLastWindowIsCutByTheLineLimit)
{
    // Lines of three bytes: 40,000 bytes hold more lines than a window indexes.
    for (const int lines : {20000, 20010, 21000}) {
        std::string text;
        for (int n = 1; n <= lines; ++n) {
            // The letters go round the alphabet, so no line is empty and a row that shows a line
            // counts as filled.
            text += static_cast<char>('a' + n % 26);
            text += "\r\n";
        }
        ReaderScenario s;
        s.file("BIG.TXT", text);
        s.press(key::end);
        EXPECT_FALSE(s.read("BIG.TXT"));
        int filled = 0;
        for (int row = 4; row <= 22; ++row) {
            // As above, blanks and NULs do not count as text.
            if (s.t.row_text(row).find_first_not_of(" \0", 0, 2) != std::string::npos) {
                ++filled;
            }
        }
        // The same 16 rows as for lines of 80 bytes: the last screen must not depend on whether
        // the bytes or the number of lines ended the windows before it.
        EXPECT_EQ(16, filled) << lines << "\n" << s.t.screen_dump();
        EXPECT_TRUE(s.t.screen_contains(" End of File ")) << lines;
    }
}

}  // namespace
}  // namespace torvela
