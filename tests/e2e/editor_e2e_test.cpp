// The text editor of the real program in tmux, on the demo database: its screen, word wrap at
// the right margin, saving under a typed name, today's journal, a quick letter for a record and
// EDITOR.TMP written by the quit dialog.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "e2e/demo_session.h"
#include "e2e/screen_rows.h"

namespace torvela {
namespace {

using testing::day_text_today;
using testing::DemoSession;
using testing::journal_name_today;
using testing::screen_row;

TEST(EditorEndToEnd, F4OpensTheEditorTextWrapsAndF2SavesItUnderATypedName)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_editor()) << s.screen();
    std::string shown = s.screen();
    EXPECT_NE(std::string::npos, screen_row(shown, 1).find("NOTES.TXT")) << shown;
    EXPECT_NE(std::string::npos, screen_row(shown, 1).find("Line: 1")) << shown;
    EXPECT_NE(std::string::npos, screen_row(shown, 1).find("Free: 31999")) << shown;
    EXPECT_NE(std::string::npos, screen_row(shown, 2).find(" Insert ")) << shown;
    EXPECT_NE(std::string::npos,
              screen_row(shown, 24).find(
                  "F1 - Help   F2 - Save  F3 - Print  F4 - Load text  F5 - Search  <esc> = exit"))
        << shown;
    EXPECT_NE(std::string::npos,
              screen_row(shown, 25).find(
                  "F6 - Clear  F7 - Delete   F8 - DOS    F9 - Word left   F10 - Word right"))
        << shown;

    // The demo's right margin is 70: the word that crosses it goes on to the next line.
    s.type("The quick brown fox jumps over the lazy dog and keeps running across the wide field  ");
    ASSERT_TRUE(s.wait_for("the wide field")) << s.screen();
    shown = s.screen();
    // The row ends after 68 characters; a blank and "the" would take it to 72, past the margin of
    // 70, so "the" starts the next row.
    EXPECT_EQ("The quick brown fox jumps over the lazy dog and keeps running across",
              screen_row(shown, 3))
        << shown;
    EXPECT_EQ("the wide field", screen_row(shown, 4)) << shown;
    s.keys("Enter");
    // The wrap has already made two lines, so Enter leads to the third.
    ASSERT_TRUE(s.wait_for("Line: 3")) << s.screen();
    s.type("A second line   ");
    ASSERT_TRUE(s.wait_for("A second line")) << s.screen();

    s.keys("F2");
    ASSERT_TRUE(s.wait_for("Filename: NOTES.TXT")) << s.screen();
    s.type("MYNOTE.TXT");
    // The typed name replaces the offered NOTES.TXT; if it were added to it, this text would not
    // appear.
    ASSERT_TRUE(s.wait_for("Filename: MYNOTE.TXT")) << s.screen();
    s.keys("Enter");
    // Waits for words of the last line, since right after Enter the file may not exist yet or may
    // hold less.
    ASSERT_TRUE(s.wait_for_file("MYNOTE.TXT", "A second line")) << s.screen();
    // The wrap is saved as a real line break, each line ends in CR LF, and the blanks typed at the
    // ends of "the wide field" and "A second line" are not in the file.
    EXPECT_EQ(
        "The quick brown fox jumps over the lazy dog and keeps running across\r\n"
        "the wide field\r\n"
        "A second line\r\n",
        s.file("MYNOTE.TXT"));
    EXPECT_TRUE(s.wait_for("MYNOTE.TXT ")) << "the document takes the name: " << s.screen();
    // The prompt showed the same name, so finding the name is not enough: the prompt itself must
    // be gone.
    EXPECT_EQ(std::string::npos, s.screen().find("Filename:")) << s.screen();
}

// Home puts the cursor before "second", where Backspace has no character to its left and takes
// away the line break instead.
TEST(EditorEndToEnd, BackspaceAtTheStartOfAFreshSecondLineJoinsItToTheFirst)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_editor()) << s.screen();
    s.type("first line");
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("Line: 2")) << s.screen();
    s.type("second");
    s.keys("Home BSpace");
    // Neither part was typed with a blank at the join; the editor puts one between the words.
    ASSERT_TRUE(s.wait_for("first line second")) << s.screen();
    s.keys("F2");
    ASSERT_TRUE(s.wait_for("Filename:")) << s.screen();
    s.type("JOIN.TXT");
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for_file("JOIN.TXT", "second")) << s.screen();
    // The single CR LF at the end shows that the removed break left nothing in the saved text.
    EXPECT_EQ("first line second\r\n", s.file("JOIN.TXT"));
}

TEST(EditorEndToEnd, TodaysJournalOpensTheFileNamedFromTodayWithItsHeading)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_main_menu()) << s.screen();
    s.keys("g");
    ASSERT_TRUE(s.wait_for("<B> Today's journal")) << s.screen();
    s.keys("b");
    ASSERT_TRUE(s.wait_for("Free:")) << s.screen();
    const std::string name = journal_name_today();
    const std::string heading = "Journal " + day_text_today() + ":";
    ASSERT_TRUE(s.wait_for(heading)) << s.screen();
    std::string shown = s.screen();
    // The 3 added to the length is for "C:\"; the comparison stops after the name because the row
    // goes on with other fields such as the free space.
    EXPECT_EQ("C:\\" + name, screen_row(shown, 1).substr(0, name.size() + 3)) << shown;
    EXPECT_EQ(heading, screen_row(shown, 3)) << shown;

    // No cursor key comes first: the words go in on the heading's own line, and the checks of the
    // file below rely on that.
    s.type("Met the harbour master.");
    ASSERT_TRUE(s.wait_for("harbour master.")) << s.screen();
    s.keys("F2");
    ASSERT_TRUE(s.wait_for("Filename: C:\\" + name)) << s.screen();
    s.keys("Enter");
    // In a file of one line CR LF comes last, so once it is there the text before it is there too.
    ASSERT_TRUE(s.wait_for_file(name, "\r\n")) << s.screen();
    const std::string journal = s.file(name);
    EXPECT_EQ(0u, journal.find(heading)) << journal;
    // The blank before "Met" was not typed; it comes from the heading line the journal was opened
    // with.
    EXPECT_TRUE(journal.ends_with(" Met the harbour master.\r\n")) << journal;
    // The first CR LF must be the last two bytes: in a file of 60 bytes it is found at 58, and an
    // earlier break would give a smaller position.
    EXPECT_EQ(journal.size() - 2, journal.find("\r\n")) << "one line: " << journal;
}

TEST(EditorEndToEnd, QuickLetterShowsTheLetterheadTheDateTheAddressAndTheFormLetter)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_editor()) << s.screen();
    s.keys("F4");
    ASSERT_TRUE(s.wait_for("Load Text")) << s.screen();
    ASSERT_TRUE(s.wait_for("<F2>  Quick Letter")) << s.screen();
    s.keys("F2");
    ASSERT_TRUE(s.wait_for("Address to which record?")) << s.screen();
    s.type("3");
    // The digit stands at the right end of its field, next to a shaded cell; the whole pattern
    // tells it from another 3 on the screen and shows that the number is in before Enter.
    ASSERT_TRUE(s.wait_for("record?    3░")) << s.screen();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("Import form letter? (Y/N)")) << s.screen();
    s.keys("y");
    ASSERT_TRUE(s.wait_for("Filename: LETTER")) << s.screen();
    s.keys("Enter");
    // This is the lowest row compared below, so the screen is read once the imported text is
    // shown.
    ASSERT_TRUE(s.wait_for("Dear friend,")) << s.screen();

    const std::string shown = s.screen();
    // The letterhead and the date start in column 34, while the address and the letter start in
    // column 1.
    const std::string indent(33, ' ');
    EXPECT_EQ(indent + "Harbour Lane Consulting", screen_row(shown, 3)) << shown;
    EXPECT_EQ(indent + "12 Harbour Lane", screen_row(shown, 4)) << shown;
    EXPECT_EQ(indent + "Porthaven PV3 7QT", screen_row(shown, 5)) << shown;
    EXPECT_EQ(indent + "Tel. 01632 960 100", screen_row(shown, 6)) << shown;
    EXPECT_EQ(indent + "office@harbourlane.example", screen_row(shown, 7)) << shown;
    std::string date = indent + day_text_today();
    // The journal heading uses the full day text; the date line of a letter goes without its last
    // character.
    date.pop_back();
    EXPECT_EQ(date, screen_row(shown, 8)) << shown;
    EXPECT_EQ("", screen_row(shown, 9)) << shown;
    EXPECT_EQ("Castellano, Ines", screen_row(shown, 10)) << shown;
    EXPECT_EQ("Castellano & Hart", screen_row(shown, 11)) << shown;
    EXPECT_EQ("Flat 3, 9 Mill Street", screen_row(shown, 12)) << shown;
    EXPECT_EQ("Eastbrook", screen_row(shown, 13)) << shown;
    EXPECT_EQ("EB4 9MS", screen_row(shown, 14)) << shown;
    EXPECT_EQ("", screen_row(shown, 15)) << shown;
    EXPECT_EQ("Dear friend,", screen_row(shown, 16)) << shown;
}

TEST(EditorEndToEnd, QuittingWithTextInTheEditorWritesEditorTmp)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_editor()) << s.screen();
    s.type("Keep these words");
    ASSERT_TRUE(s.wait_for("Keep these words")) << s.screen();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("Line: 2")) << s.screen();
    s.type("and these");
    ASSERT_TRUE(s.wait_for("and these")) << s.screen();

    // Esc leaves the editor with the text kept; Q and yes end the program.
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();
    // Leaving the editor writes nothing; the file comes with the quit dialog, so here it must not
    // exist yet.
    EXPECT_FALSE(std::filesystem::exists(s.demo_directory() / "EDITOR.TMP"));
    s.keys("q");
    ASSERT_TRUE(s.wait_for("Quit TORVELA? (Y/N)")) << s.screen();
    s.keys("y");
    // The program has to end before EDITOR.TMP is read, and 0 tells a normal quit from an end by a
    // signal.
    EXPECT_EQ(0, s.exit_status());
    // The second line was typed without Enter and still gets its CR LF in the file.
    EXPECT_EQ("Keep these words\r\nand these\r\n", s.file("EDITOR.TMP"));
}

TEST(EditorEndToEnd, CtrlCInTheEditorOpensTheQuitDialogAndSavesTheText)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_editor()) << s.screen();
    s.type("Typed just before the quick exit");
    ASSERT_TRUE(s.wait_for("quick exit")) << s.screen();
    // Sent as a key, Ctrl-C brings the question straight from the editor, without Esc and the menu
    // first; the program must not end on it as on an interrupt signal from outside.
    s.keys("C-c");
    ASSERT_TRUE(s.wait_for("Quit TORVELA? (Y/N)")) << s.screen();
    s.keys("y");
    EXPECT_EQ(0, s.exit_status());
    EXPECT_EQ("Typed just before the quick exit\r\n", s.file("EDITOR.TMP"));
}

}  // namespace
}  // namespace torvela
