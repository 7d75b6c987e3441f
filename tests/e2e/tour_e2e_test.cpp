// One tour of the whole real program in tmux, on a fresh copy of the demo database, the way a
// new user would take it: the welcome question, menus and sub-menus, a help file and a link,
// the record screen (view, list, search, add, mark), the editor (type, block copy, save,
// journal, quick letter), printing to a file, a shell command, the change of database, the exit
// menu and the quit dialog. Each step checks the screen it leads to; the files are checked at
// the end.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e/demo_session.h"
#include "e2e/screen_rows.h"

namespace torvela {
namespace {

using testing::colour_at;
using testing::command_output;
using testing::DemoSession;
using testing::journal_name_today;
using testing::row_with;
using testing::screen_row;
using testing::shell_quoted;
using testing::word_at;

// Sends one key and waits for the screen that answers it.
#define STEP(key, answer)                                               \
    do {                                                                \
        s.keys(key);                                                    \
        ASSERT_TRUE(s.wait_for(answer)) << (key) << "\n" << s.screen(); \
    } while (false)

#define TYPE(text, answer)                                               \
    do {                                                                 \
        s.type(text);                                                    \
        ASSERT_TRUE(s.wait_for(answer)) << (text) << "\n" << s.screen(); \
    } while (false)

TEST(TourEndToEnd, ANewUserTakesTheWholeTour)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());

    // Start: the title box and the welcome question; yes shows the welcome page.
    ASSERT_TRUE(s.wait_for("Read the welcome page first? (Y/N)")) << s.screen();
    EXPECT_NE(std::string::npos, s.screen().find("TORVELA demo")) << s.screen();
    STEP("y", "(File 1)");
    EXPECT_NE(std::string::npos, screen_row(s.screen(), 2).find("Welcome to the TORVELA demo"))
        << s.screen();
    STEP("Escape", "<A> Welcome to TORVELA");

    // Menus and sub-menus: G and I open theirs, Esc comes back.
    STEP("g", "<B> Today's journal");
    EXPECT_NE(std::string::npos, s.screen().find("Letters, printing and programs")) << s.screen();
    STEP("Escape", "<J> Change to the recipe database");
    STEP("i", "<A> How TORVELA works");
    EXPECT_NE(std::string::npos, s.screen().find("Help and more")) << s.screen();
    STEP("Escape", "<J> Change to the recipe database");

    // A help file and one of its links, and back.
    STEP("F1", "<F1>  How TORVELA works");
    STEP("F1", "HELP.TXT");
    ASSERT_TRUE(s.wait_for("The main menu")) << s.screen();
    STEP("Space", "<F2>  The address book");
    STEP("F2", "(File 2)");
    ASSERT_TRUE(s.wait_for("Records and fields")) << s.screen();
    STEP("Escape", "(File 1)");
    EXPECT_NE(std::string::npos, s.screen().find("HELP.TXT")) << s.screen();
    STEP("Escape", "<A> Welcome to TORVELA");

    // The record screen: a record, the list, a record chosen by number.
    STEP("F3", "View Database");
    ASSERT_TRUE(s.wait_for("Abernethy, Moira")) << s.screen();
    STEP("b", "[20] Thornton, George");
    EXPECT_NE(std::string::npos, s.screen().find("Scan Database")) << s.screen();
    STEP("v", "View which record?");
    TYPE("7", "record?    7");
    STEP("Enter", "Gallagher, Niamh");
    // The record's fields may reach the terminal a moment before its heading does.
    ASSERT_TRUE(s.wait_for("Record: 7 ")) << s.screen();
    EXPECT_NE(std::string::npos, screen_row(s.screen(), 1).find("Record: 7 ")) << s.screen();

    // A search of the town field, its highlight, the next match and the end of the search.
    STEP("F5", "Search Menu");
    STEP("F1", "<F4> Search Town Field");
    STEP("F4", "Use keywords? (Y/N)");
    STEP("n", "Search word(s):");
    TYPE("eastbrook", "EASTBROOK░");
    STEP("Enter", "Start with which record?");
    STEP("Enter", "Castellano, Ines");
    ASSERT_TRUE(s.wait_for(" <S> to repeat search ")) << s.screen();
    std::string town = row_with(s.screen_escapes(), "Town:");
    EXPECT_NE(colour_at(town, "Town:"), colour_at(town, "EASTBROOK")) << town;
    STEP("s", "Jankowski, Piotr");
    STEP("Escape", "View Database");

    // A record added field by field, with an extra line that wraps; then it is marked.
    STEP("F7", "Add to Database");
    ASSERT_TRUE(s.wait_for("Name:        ░")) << s.screen();
    TYPE("Tourist, Terry", "Tourist, Terry░");
    STEP("Enter", "Company:     ░");
    TYPE("Tour Operators", "Tour Operators░");
    STEP("PgDn", "│    ░░░░░░░░░");
    TYPE("Joined the tour on the first day and asked for a copy of every file shown", "shown░");
    EXPECT_NE(std::string::npos, screen_row(s.screen(), 13).find("a copy of every file "))
        << s.screen();
    EXPECT_NE(std::string::npos, screen_row(s.screen(), 14).find("│    shown░"))
        << "wrapped: " << s.screen();
    STEP("F2", "Add a record (X = stop asking)? (Y/N)");
    STEP("n", "View Database");
    ASSERT_TRUE(s.wait_for("Tourist, Terry")) << s.screen();
    STEP("m", "Mark this record? (Y/N)");
    STEP("y", " Marked");

    // The editor: typed lines, a block copied in front of a line, saved under a name.
    STEP("F4", "Free:");
    TYPE("Alpha line", "Alpha line");
    STEP("Enter", "Line: 2");
    TYPE("Beta line", "Beta line");
    STEP("Enter", "Line: 3");
    STEP("Up", "Line: 2");
    STEP("Up", "Line: 1");
    STEP("C-k", "B = beginning  K = end");
    s.keys("b");
    ASSERT_TRUE(testing::eventually([&] {
        return s.screen().find("B = beginning") == std::string::npos;
    })) << s.screen();
    STEP("Down", "Line: 2");
    STEP("C-k", "B = beginning  K = end");
    s.keys("k");
    ASSERT_TRUE(testing::eventually([&] {
        return s.screen().find("B = beginning") == std::string::npos;
    })) << s.screen();
    STEP("Down", "Line: 3");
    STEP("C-k", "B = beginning  K = end");
    s.keys("c");
    ASSERT_TRUE(testing::eventually([&] { return screen_row(s.screen(), 5) == "Alpha line"; }))
        << s.screen();
    EXPECT_EQ("Alpha line", screen_row(s.screen(), 3)) << s.screen();
    EXPECT_EQ("Beta line", screen_row(s.screen(), 4)) << s.screen();
    STEP("F2", "Filename:");
    TYPE("TOUR.TXT", "Filename: TOUR.TXT");
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for_file("TOUR.TXT", "Beta")) << s.screen();
    STEP("Escape", "View Database");
    STEP("Escape", "<A> Welcome to TORVELA");

    // Today's journal from the sub-menu, after clearing the text in memory.
    STEP("g", "<B> Today's journal");
    STEP("b", "Clear the Editor? (Y/N)");
    STEP("y", "Journal ");
    const std::string journal = journal_name_today();
    EXPECT_NE(std::string::npos, screen_row(s.screen(), 1).find(journal)) << s.screen();
    TYPE("The tour reached the journal.", "reached the journal.");
    STEP("F2", "Filename: C:\\" + journal);
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for_file(journal, "reached the journal.")) << s.screen();
    STEP("Escape", "<A> Write to a contact");
    STEP("Escape", "<A> Welcome to TORVELA");

    // A quick letter for the record on the record screen (Alt-F4).
    STEP("F3", "Tourist, Terry");
    STEP("M-F4", "Clear the Editor? (Y/N)");
    STEP("y", "Import form letter? (Y/N)");
    STEP("n", "Free:");
    ASSERT_TRUE(s.wait_for("Harbour Lane Consulting")) << s.screen();
    std::string shown = s.screen();
    EXPECT_EQ(std::string(33, ' ') + "Harbour Lane Consulting", screen_row(shown, 3)) << shown;
    EXPECT_EQ("Tourist, Terry", screen_row(shown, 10)) << shown;
    EXPECT_EQ("Tour Operators", screen_row(shown, 11)) << shown;
    STEP("Escape", "View Database");
    STEP("Escape", "<A> Welcome to TORVELA");

    // Printing to a file: the print setup, then the print chain of the sub-menu.
    STEP("M-F2", "Print Setup");
    STEP("F6", "Print to file? (Y/N)");
    STEP("y", "Filename: PRINTOUT.TXT");
    s.keys("Enter");
    ASSERT_TRUE(testing::eventually([&] {
        return s.screen().find("Filename:") == std::string::npos;
    })) << s.screen();
    STEP("Escape", "<A> Welcome to TORVELA");
    STEP("g", "<C> Print the form letter");
    STEP("c", "Print job completed");
    STEP("Enter", "<C> Print the form letter");
    ASSERT_TRUE(s.wait_for_file("PRINTOUT.TXT", "\f\r\n")) << s.screen();
    STEP("Escape", "<A> Welcome to TORVELA");

    // A shell command: its output stays readable above the prompt until a key is pressed.
    STEP("F8", "DOS COMMAND:");
    TYPE("echo on view; echo made by the tour > TOUR.OUT", "TOUR.OUT");
    STEP("Enter", "Press <enter> to return to TORVELA");
    shown = s.screen();
    EXPECT_EQ("on view", row_with(shown, "on view")) << shown;
    EXPECT_LT(shown.find("on view"), shown.find("Press <enter> to return to TORVELA")) << shown;
    EXPECT_EQ(std::string::npos, shown.find("DOS COMMAND:")) << shown;
    STEP("Enter", "<A> Welcome to TORVELA");
    EXPECT_EQ(std::string::npos, s.screen().find("on view")) << s.screen();

    // The change of database, the exit menu and the quit dialog.
    STEP("F9", "CHANGE DATABASE:");
    TYPE("RECIPES.MDF", "RECIPES.MDF");
    STEP("Enter", "THE RECIPE BOX");
    STEP("q", "Exit Menu");
    EXPECT_NE(std::string::npos, s.screen().find("C:\\TORVELA.MDF")) << s.screen();
    STEP("Escape", "Quit TORVELA? (Y/N)");
    STEP("n", "THE RECIPE BOX");
    EXPECT_EQ(-1, s.exit_status(std::chrono::milliseconds(100))) << "no means stay";
    STEP("q", "Exit Menu");
    STEP("Escape", "Quit TORVELA? (Y/N)");
    s.keys("y");
    ASSERT_EQ(0, s.exit_status());

    // The files: the added and marked record with its lines, the editor's files, the print
    // file, the command's output and the text left in the editor.
    const std::string data = s.file("TORVELA.DTA");
    EXPECT_EQ(45, word_at(data, 294)) << "the header counts 45 records";
    EXPECT_EQ(10000, word_at(data, 302 * 45 + 296)) << "record 45 is marked";
    const std::string dump =
        command_output(shell_quoted(std::string(TORVELA_BINARY_DIR) + "/torvela-db") + " dump " +
                       shell_quoted((s.demo_directory() / "TORVELA.MDF").string()));
    const std::size_t added =
        dump.find("[record 45]\nfield1 = Tourist, Terry\nfield2 = Tour Operators\n");
    ASSERT_NE(std::string::npos, added) << dump;
    const std::string record = dump.substr(added, dump.find("\n\n", added) - added);
    EXPECT_NE(std::string::npos, record.find("mark = yes")) << record;
    EXPECT_TRUE(record.ends_with(
        "line = Joined the tour on the first day and asked for a copy of every file\n"
        "line = shown"))
        << record;
    EXPECT_EQ("Alpha line\r\nBeta line\r\nAlpha line\r\n", s.file("TOUR.TXT"));
    EXPECT_TRUE(s.file(journal).ends_with("The tour reached the journal.\r\n")) << s.file(journal);
    const std::string printout = s.file("PRINTOUT.TXT");
    EXPECT_EQ(0u, printout.find("\r\nDear friend,\r\n")) << printout;
    EXPECT_TRUE(printout.ends_with("\f\r\n")) << printout;
    EXPECT_EQ("made by the tour\n", s.file("TOUR.OUT"));
    const std::string left = s.file("EDITOR.TMP");
    EXPECT_EQ(0u, left.find(std::string(33, ' ') + "Harbour Lane Consulting\r\n")) << left;
    EXPECT_NE(std::string::npos, left.find("\r\nTourist, Terry\r\nTour Operators\r\n")) << left;
    EXPECT_EQ("0", s.pane_format("#{alternate_on}")) << "the terminal is given back";
}

}  // namespace
}  // namespace torvela
