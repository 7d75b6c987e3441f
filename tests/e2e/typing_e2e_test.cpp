// What the user types reaches the real program whole, in tmux on the demo database: a burst of
// keys sent in one go moves the list by every key, a paste with line ends arrives in the editor
// whole with or without bracketed paste, and the code page's characters typed as UTF-8 are
// stored as their code page bytes in a record, found by a search and handed to a command.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/demo_session.h"
#include "e2e/screen_rows.h"

namespace torvela {
namespace {

using testing::command_output;
using testing::DemoSession;
using testing::screen_row;
using testing::shell_quoted;

constexpr std::chrono::seconds burst_limit{30};

std::string database_tool() { return std::string(TORVELA_BINARY_DIR) + "/torvela-db"; }

// Appends records "Person 0001" .. "Person <count>" to the demo database after its own.
bool add_people(const std::filesystem::path& dir, int count)
{
    const std::filesystem::path csv = dir / "people.csv";
    {
        std::ofstream out(csv, std::ios::binary);
        out << "Name,Company,Street,Phone,Town,Postcode,Group,Email,Notes,Line 1,Line 2,Line 3,"
               "Line 4,Line 5,Line 6,Line 7,Line 8,Line 9,Line 10,Marked,Added,Modified\n";
        for (int n = 1; n <= count; ++n) {
            std::string number = std::to_string(n);
            number.insert(0, 4 - number.size(), '0');
            out << "Person " << number << std::string(21, ',') << "\n";
        }
    }
    const std::string command = shell_quoted(database_tool()) + " import " +
                                shell_quoted((dir / "TORVELA.MDF").string()) + " " +
                                shell_quoted(csv.string()) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string repeated(const std::string& key, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += key + " ";
    }
    return out;
}

bool save_editor_as(DemoSession& s, const std::string& name)
{
    s.keys("F2");
    if (!s.wait_for("Filename:")) {
        return false;
    }
    s.type(name);
    s.keys("Enter");
    return s.wait_for(name + " ");
}

TEST(TypingEndToEnd, ABurstOfFiveHundredDownKeysMovesTheListFiveHundredRecords)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(
        s.start_demo_with([](const std::filesystem::path& dir) { return add_people(dir, 600); }));
    ASSERT_TRUE(s.to_main_menu()) << s.screen();
    s.keys("F3");
    ASSERT_TRUE(s.wait_for("View Database")) << s.screen();
    s.keys("b");
    ASSERT_TRUE(s.wait_for("Scan Database")) << s.screen();
    ASSERT_TRUE(s.wait_for(" Record: 1 ")) << s.screen();

    s.keys(repeated("Down", 500));  // one send-keys: the keys reach the terminal together
    ASSERT_TRUE(s.wait_for(" Record: 501 ", burst_limit)) << s.screen();
    EXPECT_NE(std::string::npos, screen_row(s.screen(), 3).find("[501] Person 0457")) << s.screen();

    // And past the end it stops at the last record.
    s.keys(repeated("Down", 200));
    ASSERT_TRUE(s.wait_for(" Record: 644 ", burst_limit)) << s.screen();
}

TEST(TypingEndToEnd, AKeyRightAfterHomeOrEndIsKept)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_editor()) << s.screen();
    s.type("middle");
    ASSERT_TRUE(s.wait_for("Col: 7")) << s.screen();
    s.keys("Home A End Z");  // one write: Home, a letter, End, a letter
    ASSERT_TRUE(s.wait_for("AmiddleZ")) << s.screen();
}

TEST(TypingEndToEnd, APasteWithLineEndsArrivesWholeWithOrWithoutBracketedPaste)
{
    TORVELA_REQUIRE_TMUX();
    for (const bool bracketed : {true, false}) {
        DemoSession s;
        ASSERT_TRUE(s.start_demo());
        ASSERT_TRUE(s.to_editor()) << s.screen();
        s.paste(
            "First pasted line\n"
            "Second line with more words\n"
            "Third: Z\xc3\xbcrich-M\xc3\xbcller, Ren\xc3\xa9\x65 ~ \xe2\x82\xac"
            "5\n"
            "Last\xc2\xa0line\n",
            bracketed);
        ASSERT_TRUE(s.wait_for("Line: 5", burst_limit)) << bracketed << s.screen();
        const std::string shown = s.screen();
        EXPECT_EQ("First pasted line", screen_row(shown, 3)) << bracketed << shown;
        EXPECT_EQ(
            "Third: Z\xc3\xbcrich-M\xc3\xbcller, Ren\xc3\xa9\x65 ~ \xe2\x82\xac"
            "5",
            screen_row(shown, 5))
            << "a new text in a UTF-8 locale takes every character: " << shown;
        EXPECT_EQ("Last\xc2\xa0line", screen_row(shown, 6)) << shown;
        ASSERT_TRUE(save_editor_as(s, "PASTE.TXT")) << s.screen();
        // A new text in a UTF-8 locale is saved as UTF-8, with CR LF line ends.
        ASSERT_TRUE(s.wait_for_file("PASTE.TXT", "\xc2\xa0line\r\n")) << s.screen();
        EXPECT_EQ(
            "First pasted line\r\n"
            "Second line with more words\r\n"
            "Third: Z\xc3\xbcrich-M\xc3\xbcller, Ren\xc3\xa9\x65 ~ \xe2\x82\xac"
            "5\r\n"
            "Last\xc2\xa0line\r\n",
            s.file("PASTE.TXT"))
            << (bracketed ? "bracketed" : "plain");
    }
}

// Under a C locale the terminal still sends UTF-8 for what is typed: an accented letter is one
// character, stored as its code page byte, not two Latin-1 characters.
TEST(TypingEndToEnd, UnderACLocaleTypedUtf8IsStillOneCharacter)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo("", "LANG=C LC_ALL=C LC_CTYPE=C"));
    ASSERT_TRUE(s.to_editor()) << s.screen();
    s.type("Z\xc3\xbcrich-M\xc3\xbcller, Ren\xc3\xa9\x65");
    ASSERT_TRUE(s.wait_for("ller, Ren")) << s.screen();
    ASSERT_TRUE(save_editor_as(s, "ZURICH.TXT")) << s.screen();
    ASSERT_TRUE(s.wait_for_file("ZURICH.TXT", "\r\n")) << s.screen();
    EXPECT_EQ("Z\x81rich-M\x81ller, Ren\x82\x65\r\n", s.file("ZURICH.TXT"));
}

TEST(TypingEndToEnd, CodePageCharactersGoIntoARecordASearchAndACommandLine)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_main_menu()) << s.screen();
    s.keys("F3");
    ASSERT_TRUE(s.wait_for("View Database")) << s.screen();

    // A new record whose name has code page characters, typed as UTF-8.
    s.keys("F7");
    ASSERT_TRUE(s.wait_for("Name:        ░")) << s.screen();
    s.type("Z\xc3\xbcrich-M\xc3\xbcller, Ren\xc3\xa9\x65");
    ASSERT_TRUE(s.wait_for("Name:        Z\xc3\xbcrich-M\xc3\xbcller, Ren\xc3\xa9\x65░"))
        << s.screen();
    s.keys("F2");
    ASSERT_TRUE(s.wait_for("Add a record (X = stop asking)? (Y/N)")) << s.screen();
    s.keys("n");
    ASSERT_TRUE(s.wait_for("Record: 45")) << s.screen();
    EXPECT_NE(std::string::npos, s.file("TORVELA.DTA").find("Z\x81rich-M\x81ller, Ren\x82\x65"));

    // A search of the name field for a word with one of them finds it.
    s.keys("Home");
    ASSERT_TRUE(s.wait_for("Abernethy, Moira")) << s.screen();
    s.keys("F5");
    ASSERT_TRUE(s.wait_for("Search Menu")) << s.screen();
    s.keys("F1");
    ASSERT_TRUE(s.wait_for("<F1> Search Name Field")) << s.screen();
    s.keys("F1");
    ASSERT_TRUE(s.wait_for("Use keywords? (Y/N)")) << s.screen();
    s.keys("n");
    ASSERT_TRUE(s.wait_for("Search word(s):")) << s.screen();
    s.type("m\xc3\xbcller");
    ASSERT_TRUE(s.wait_for("M\xc3\xbcLLER░")) << s.screen();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("Start with which record?")) << s.screen();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for(" <S> to repeat search ")) << s.screen();
    EXPECT_NE(std::string::npos, screen_row(s.screen(), 1).find("Record: 45 ")) << s.screen();
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("View Database")) << s.screen();
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();

    // The command line takes "~" and the code page characters; the shell gets their bytes.
    s.keys("F8");
    ASSERT_TRUE(s.wait_for("DOS COMMAND:")) << s.screen();
    s.type("echo ~ Z\xc3\xbcrich > TILDE.OUT");
    ASSERT_TRUE(s.wait_for("echo ~ Z\xc3\xbcrich > TILDE.OUT")) << s.screen();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for_file("TILDE.OUT", "rich")) << s.screen();
    const std::string home = command_output("printf %s ~");
    EXPECT_EQ(home + " Z\x81rich\n", s.file("TILDE.OUT"));
}

}  // namespace
}  // namespace torvela
