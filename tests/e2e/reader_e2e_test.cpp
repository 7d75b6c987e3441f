// The file reader of the real program in tmux, on the demo database: a file named on the command
// line comes before the database, a help file with its title, headings and links, a jump and
// back to the same line, the search and its repetition, and a file of control and escape bytes
// that must reach the terminal as glyphs only.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e/demo_session.h"
#include "e2e/screen_rows.h"

namespace torvela {
namespace {

using testing::colour_at;
using testing::DemoSession;
using testing::row_with;
using testing::screen_row;

// Opens HELP.TXT through the help menu (F1, then its first entry).
bool open_help_file(DemoSession& s)
{
    s.keys("F1");
    if (!s.wait_for("<F1>  How TORVELA works")) {
        return false;
    }
    s.keys("F1");
    return s.wait_for("(File 1)") && s.wait_for("HELP.TXT");
}

TEST(ReaderEndToEnd, FileOnTheCommandLineIsShownBeforeTheDatabaseOpens)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo("WELCOME.TXT"));
    ASSERT_TRUE(s.wait_for("(File 1)")) << s.screen();
    const std::string shown = s.screen();
    EXPECT_NE(std::string::npos, screen_row(shown, 2).find("Welcome to the TORVELA demo")) << shown;
    EXPECT_NE(std::string::npos, screen_row(shown, 2).find("WELCOME.TXT")) << shown;
    EXPECT_NE(std::string::npos, screen_row(shown, 4).find("Welcome")) << "the heading";
    EXPECT_EQ(std::string::npos, shown.find("Read the welcome page first?"))
        << "no welcome question yet";
    EXPECT_EQ(std::string::npos, shown.find("Main menu")) << shown;

    // Leaving the reader opens the database: its main menu, without the welcome question.
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();
    EXPECT_NE(std::string::npos, s.screen().find("TORVELA  -  DEMO ADDRESS BOOK"));
    EXPECT_EQ(std::string::npos, s.screen().find("Read the welcome page first?"));
}

TEST(ReaderEndToEnd, HelpFileShowsTitleHeadingsAndLinksAndComesBackToTheSameLine)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_main_menu()) << s.screen();
    ASSERT_TRUE(open_help_file(s)) << s.screen();
    ASSERT_TRUE(s.wait_for("The main menu")) << s.screen();

    // The title line gives the title, the heading is centred on row 4, the rule shows the links.
    std::string page = s.screen();
    EXPECT_NE(std::string::npos, screen_row(page, 2).find("How TORVELA works")) << page;
    EXPECT_EQ("                                 The main menu", screen_row(page, 4)) << page;
    EXPECT_NE(std::string::npos, screen_row(page, 3).find(" <space> = HyperText ")) << page;
    EXPECT_EQ(std::string::npos, page.find("..How TORVELA works")) << "dot lines are not text";
    EXPECT_EQ(std::string::npos, page.find(".!KEYS.TXT")) << "dot lines are not text";

    // The space bar lists the links of the page by their descriptions.
    s.keys("Space");
    ASSERT_TRUE(s.wait_for("HyperText ")) << s.screen();
    ASSERT_TRUE(s.wait_for("<F4>  Reading files and links")) << s.screen();
    page = s.screen();
    EXPECT_NE(std::string::npos, page.find("<F1>  Keys at a glance")) << page;
    EXPECT_NE(std::string::npos, page.find("<F2>  The address book")) << page;
    EXPECT_NE(std::string::npos, page.find("<F3>  The editor and letters")) << page;

    // A link opens its file one level up; Esc comes back.
    s.keys("F2");
    ASSERT_TRUE(s.wait_for("(File 2)")) << s.screen();
    EXPECT_TRUE(s.wait_for("DATABASE.TXT")) << s.screen();
    EXPECT_NE(std::string::npos, screen_row(s.screen(), 2).find("The address book")) << s.screen();
    EXPECT_NE(std::string::npos, s.screen().find("Records and fields")) << s.screen();
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("(File 1)")) << s.screen();

    // On the second page, a jump and Esc come back to that page, not to the top of the file.
    s.keys("PgDn");
    ASSERT_TRUE(s.wait_for("Items that follow each other")) << s.screen();
    s.keys("Space");
    ASSERT_TRUE(s.wait_for("<F1>  The guided tour")) << s.screen();
    s.keys("F1");
    ASSERT_TRUE(s.wait_for("Guided tour, page 1 of 3")) << s.screen();
    EXPECT_NE(std::string::npos, screen_row(s.screen(), 2).find("(File 2)")) << s.screen();
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("(File 1)")) << s.screen();
    page = s.screen();
    EXPECT_NE(std::string::npos, screen_row(page, 2).find("How TORVELA works")) << page;
    EXPECT_NE(std::string::npos, screen_row(page, 4).find("Items that follow each other")) << page;
    EXPECT_EQ(std::string::npos, page.find("The main menu")) << page;

    // Esc on the first file leaves the reader for the main menu.
    s.keys("Escape");
    EXPECT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();
}

TEST(ReaderEndToEnd, SearchFindsAWordAndSFindsTheNextUntilThereIsNone)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_main_menu()) << s.screen();
    ASSERT_TRUE(open_help_file(s)) << s.screen();
    ASSERT_TRUE(s.wait_for("The main menu")) << s.screen();

    s.keys("F5");
    ASSERT_TRUE(s.wait_for("Search word(s):")) << s.screen();
    s.type("database");
    ASSERT_TRUE(s.wait_for("DATABASE")) << s.screen();
    s.keys("Enter");
    // The first hit is on the page shown: it stays, with the notice and the hit highlighted.
    ASSERT_TRUE(s.wait_for(" <S> to repeat search ")) << s.screen();
    std::string page = s.screen();
    EXPECT_NE(std::string::npos, screen_row(page, 4).find("The main menu")) << page;
    EXPECT_NE(std::string::npos, screen_row(page, 23).find(" <S> to repeat search ")) << page;
    const std::string hit_row = row_with(s.screen_escapes(), "keeps one ");
    ASSERT_FALSE(hit_row.empty()) << page;
    EXPECT_NE(colour_at(hit_row, "keeps"), colour_at(hit_row, "database"))
        << "the hit is highlighted";

    // S goes on after the page shown: the next hit is on the third page.
    s.keys("s");
    ASSERT_TRUE(s.wait_for("Help from anywhere")) << s.screen();
    page = s.screen();
    EXPECT_NE(std::string::npos, screen_row(page, 4).find("Help from anywhere")) << page;
    EXPECT_NE(std::string::npos, page.find(" <S> to repeat search ")) << page;

    // The last page held the last hits: S reports that there is none after it.
    s.keys("s");
    ASSERT_TRUE(s.wait_for("DATABASE not found!")) << s.screen();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("End of File")) << s.screen();
    EXPECT_EQ(std::string::npos, s.screen().find("not found!")) << s.screen();
}

TEST(ReaderEndToEnd, AltEHandsTheFileToTheEditorAndEscComesBackToTheSamePage)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_main_menu()) << s.screen();
    ASSERT_TRUE(open_help_file(s)) << s.screen();
    s.keys("PgDn");
    ASSERT_TRUE(s.wait_for("Items that follow each other")) << s.screen();

    s.keys("M-e");
    ASSERT_TRUE(s.wait_for("Free:")) << s.screen();
    ASSERT_TRUE(s.wait_for("..How TORVELA works")) << "the file is loaded: " << s.screen();
    std::string shown = s.screen();
    EXPECT_EQ(0u, screen_row(shown, 1).find("HELP.TXT")) << shown;
    EXPECT_EQ("..How TORVELA works", screen_row(shown, 3)) << shown;

    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("(File 1)")) << s.screen();
    shown = s.screen();
    EXPECT_NE(std::string::npos, screen_row(shown, 4).find("Items that follow each other"))
        << shown;
    EXPECT_EQ(std::string::npos, shown.find("Free:")) << shown;
}

TEST(ReaderEndToEnd, ControlAndEscapeBytesAreGlyphsAndLeaveTheTerminalAsItWas)
{
    TORVELA_REQUIRE_TMUX();
    // Bytes 1 to 12 (but the line ends) each start a line of their own, 14 to 31 stand in one
    // line, then escape sequences that would clear the screen, reset the terminal, set the
    // window title, leave the alternate screen, switch to line drawing and colour the text,
    // and the bytes that a terminal could take as C1 controls or UTF-8.
    std::string bytes = "First line of the control file\r\n";
    for (int b = 1; b <= 12; ++b) {
        if (b != 10) {
            bytes += static_cast<char>(b) + std::string("<") + std::to_string(b) + "\r\n";
        }
    }
    bytes += "Mid:";
    for (int b = 14; b <= 31; ++b) {
        bytes += static_cast<char>(b);
    }
    bytes += "|\r\n";
    bytes +=
        "Escapes: \x1b[2J\x1b[H\x1b"
        "c\x1b]2;BROKEN\x1b\\\x1b[?1049l\x1b(0\x1b[31mqx red\r\n";
    bytes += "High: \x7f\x9b\x9d\xc2\x9b\xff end\r\n";
    bytes += "Last line of the control file\r\n";
    DemoSession s;
    ASSERT_TRUE(s.start_demo_with(
        [&](const std::filesystem::path& dir) {
            std::ofstream(dir / "CTRL.TXT", std::ios::binary) << bytes;
            return true;
        },
        "CTRL.TXT"));
    ASSERT_TRUE(s.wait_for("Last line of the control file")) << s.screen();
    const std::string title_before = s.pane_format("#{pane_title}");
    const std::string page = s.screen();

    EXPECT_NE(std::string::npos, page.find("☺<1")) << page;
    EXPECT_NE(std::string::npos, page.find("•<7")) << page;
    EXPECT_NE(std::string::npos, page.find("○<9")) << page;
    EXPECT_NE(std::string::npos, page.find("♀<12")) << page;
    EXPECT_NE(std::string::npos, page.find("Mid:♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼|")) << page;
    EXPECT_NE(std::string::npos, page.find("Escapes: ←[2J←[H←c←]2;BROKEN←\\←[?1049l←(0←[31mqx red"))
        << page;
    EXPECT_NE(std::string::npos, page.find("High: ⌂¢¥┬¢")) << page;
    EXPECT_NE(std::string::npos, page.find(" end")) << page;

    // The terminal took none of it as a control: same screen, same size, the frame and the key
    // bar in place, text not in line drawing nor red, the title untouched.
    EXPECT_EQ("1", s.pane_format("#{alternate_on}"));
    EXPECT_EQ("80x25", s.pane_format("#{pane_width}x#{pane_height}"));
    EXPECT_EQ(title_before, s.pane_format("#{pane_title}"));
    EXPECT_EQ(std::string::npos, s.pane_format("#{pane_title}").find("BROKEN"));
    EXPECT_EQ("╒", screen_row(page, 1).substr(0, 3)) << page;
    EXPECT_NE(std::string::npos, screen_row(page, 2).find("CTRL.TXT")) << page;
    EXPECT_NE(std::string::npos, screen_row(page, 4).find("First line of the control file"))
        << page;
    EXPECT_NE(std::string::npos, screen_row(page, 23).find(" End of File ")) << page;
    EXPECT_NE(std::string::npos, screen_row(page, 24).find("F1 - Help  F2 - Print")) << page;
    EXPECT_EQ("╘", screen_row(page, 25).substr(0, 3)) << page;
    const std::string escaped = s.screen_escapes();
    const std::string line = row_with(escaped, "Escapes:");
    EXPECT_EQ(colour_at(line, "Escapes:"), colour_at(line, "red")) << "the text was not coloured";

    // Out of the reader and out of the program: the shell's own screen is back.
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();
    s.keys("q");
    ASSERT_TRUE(s.wait_for("Quit TORVELA? (Y/N)")) << s.screen();
    s.keys("y");
    EXPECT_EQ(0, s.exit_status());
    EXPECT_EQ("0", s.pane_format("#{alternate_on}"));
    EXPECT_EQ(std::string::npos, s.screen().find("╒")) << s.screen();
    EXPECT_EQ(std::string::npos, s.screen().find("TORVELA")) << s.screen();
}

}  // namespace
}  // namespace torvela
