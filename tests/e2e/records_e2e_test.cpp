// The record screen of the real program in tmux, on the demo database: a record and the list,
// a record added field by field with wrapping extra lines and found again in the files, a field
// search with its highlight, the next match and a word found nowhere, marking on disk, and the
// refusal to modify a protected record.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/demo_session.h"
#include "e2e/screen_rows.h"

namespace torvela {
namespace {

using testing::colour_at;
using testing::command_output;
using testing::DemoSession;
using testing::row_with;
using testing::screen_row;
using testing::shell_quoted;
using testing::word_at;

// Size in bytes of one record in TORVELA.DTA. The header takes the first slot, so record n starts
// at n * 302 and no subtraction of one is needed: record 1 starts at byte 302.
constexpr std::size_t record_size = 302;
// Offset inside a record of the word that holds its mark: 0 when unmarked, 10000 when marked.
constexpr std::size_t type_word = 296;

// The path is returned unquoted; callers pass it through shell_quoted before it goes into a
// command line.
std::string database_tool() { return std::string(TORVELA_BINARY_DIR) + "/torvela-db"; }

// The description of a record, as torvela-db dump writes it: from "[record N]" to the next blank
// line.
std::string dumped_record(const DemoSession& s, int number)
{
    // The dump comes from a separate process that reads the files, so it shows what has reached
    // the disk and not what the program under test holds in memory.
    const std::string dump =
        command_output(shell_quoted(database_tool()) + " dump " +
                       shell_quoted((s.demo_directory() / "TORVELA.MDF").string()));
    // The closing bracket and the newline belong to the search text, so that looking for record 4
    // cannot stop at "[record 45]".
    const std::string head = "[record " + std::to_string(number) + "]\n";
    const std::size_t at = dump.find(head);
    // A record that is not in the dump gives an empty string. The caller's comparison then fails
    // with a readable message, where substr would throw on npos.
    if (at == std::string::npos) {
        return {};
    }
    // The blank line itself is left out, so the text has no newline at its end. If no blank line
    // follows, npos - at is still longer than what is left and substr stops at the end of the
    // dump.
    return dump.substr(at, dump.find("\n\n", at) - at);
}

// Today's date in the form that the dump uses for "added" and "modified". tm_year counts from 1900
// and tm_mon from 0, so 124 and 2 with day 5 become 2024-03-05.
std::string iso_today()
{
    const std::tm today = testing::local_today();
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", today.tm_year + 1900, today.tm_mon + 1,
                  today.tm_mday);
    return text;
}

TEST(RecordsEndToEnd, F3ShowsARecordAndBTheList)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_first_record()) << s.screen();
    // The rows are checked on one copy of the screen, so they all belong to the same moment.
    std::string shown = s.screen();
    // The space after the number matters: without it "Record: 1" would also match records 10 to
    // 19.
    EXPECT_NE(std::string::npos, screen_row(shown, 1).find(" Record: 1 ")) << shown;
    // The length is in bytes: the frame character takes 3 in UTF-8, the label with its padding 13
    // and the name 16, which makes 32.
    EXPECT_EQ("│Name:        Abernethy, Moira", screen_row(shown, 3).substr(0, 32)) << shown;
    EXPECT_NE(std::string::npos, screen_row(shown, 6).find("Town:        Porthaven")) << shown;
    EXPECT_NE(std::string::npos, screen_row(shown, 8).find("Phone:       01632 960 214")) << shown;
    EXPECT_NE(std::string::npos, screen_row(shown, 12).find(" <space> = HyperText ")) << shown;
    EXPECT_NE(std::string::npos, screen_row(shown, 13).find("Prefers calls before ten")) << shown;
    EXPECT_NE(std::string::npos, screen_row(shown, 24).find("F3 - Browse")) << shown;

    s.keys("b");
    ASSERT_TRUE(s.wait_for("Scan Database")) << s.screen();
    // Record 20 stands on the last row of the list, so waiting for it before the copy is taken
    // means that the rows above are not read from the page before.
    ASSERT_TRUE(s.wait_for("[20] Thornton, George")) << s.screen();
    shown = s.screen();
    // Record n of the first page is on row n + 2: record 1 on row 3, record 20 on row 22.
    EXPECT_NE(std::string::npos, screen_row(shown, 3).find("[1] Abernethy, Moira")) << shown;
    EXPECT_NE(std::string::npos, screen_row(shown, 3).find("Abernethy Ceramics")) << shown;
    EXPECT_NE(std::string::npos, screen_row(shown, 4).find("[2] Baptiste, Luc")) << shown;
    EXPECT_NE(std::string::npos, screen_row(shown, 22).find("[20] Thornton, George")) << shown;
    EXPECT_NE(std::string::npos, screen_row(shown, 24).find("F3 - Select")) << shown;

    // F10 pages on; Esc leaves the record screen for the main menu.
    s.keys("F10");
    // Pages overlap by one record. The last one of the first page, 20, is now at the top on row 3,
    // and the twenty rows end with 39.
    ASSERT_TRUE(s.wait_for("[39] ")) << s.screen();
    EXPECT_NE(std::string::npos, screen_row(s.screen(), 3).find("[20] Thornton, George"))
        << s.screen();
    s.keys("Escape");
    EXPECT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();
}

TEST(RecordsEndToEnd, SpaceListsTheRecordsLinksAndATextLinkOpensItsFile)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_first_record()) << s.screen();
    s.keys("Space");
    ASSERT_TRUE(s.wait_for("<F1>  Notes of the spring meeting")) << s.screen();
    s.keys("F1");
    ASSERT_TRUE(s.wait_for("(File 1)")) << s.screen();
    EXPECT_NE(std::string::npos, screen_row(s.screen(), 2).find("MEETING.TXT")) << s.screen();
    EXPECT_NE(std::string::npos, s.screen().find("Spring meeting, Lantern Tea Rooms"))
        << s.screen();
    // Esc in the reader goes back to the record that held the link, not to the list or the main
    // menu.
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("View Database")) << s.screen();
    EXPECT_NE(std::string::npos, s.screen().find("Abernethy, Moira")) << s.screen();
}

TEST(RecordsEndToEnd, AddedRecordWithWrappedExtraLinesIsInTheFiles)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_first_record()) << s.screen();
    // Taken before anything is added, so that the growth of the file can be checked at the end.
    const std::size_t size_before = s.file("TORVELA.DTA").size();

    s.keys("F7");
    ASSERT_TRUE(s.wait_for("Add to Database")) << s.screen();
    // The new record takes the number after the last one, 44 being the highest in the demo
    // database.
    ASSERT_TRUE(s.wait_for("Record: 45")) << s.screen();
    // The fill character right after the label means an empty field. It is awaited before typing,
    // and again right after the typed text, so Enter is sent only when the whole entry is on
    // screen.
    ASSERT_TRUE(s.wait_for("Name:        ░")) << s.screen();
    s.type("Zeller, Anna");
    ASSERT_TRUE(s.wait_for("Name:        Zeller, Anna░")) << s.screen();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("Company:     ░")) << s.screen();
    s.type("Zeller Tools");
    ASSERT_TRUE(s.wait_for("Company:     Zeller Tools░")) << s.screen();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("Street:      ░")) << s.screen();
    s.type("1 Anvil Row");
    ASSERT_TRUE(s.wait_for("Street:      1 Anvil Row░")) << s.screen();
    // PgDn goes from a field to the first empty extra line.
    s.keys("PgDn");
    ASSERT_TRUE(s.wait_for("│    ░░░░░░░░░░")) << s.screen();
    // The text has 78 characters and does not fit on one extra line. The break falls after the 67
    // characters ending in "and the", and "new glazes" moves to the next line as whole words.
    s.type("Met at the harbour fair, interested in the spring catalogue and the new glazes");
    ASSERT_TRUE(s.wait_for("new glazes░")) << s.screen();
    const std::string typed = s.screen();
    EXPECT_NE(std::string::npos,
              screen_row(typed, 13).find(
                  "│    Met at the harbour fair, interested in the spring catalogue and the "))
        << typed;
    EXPECT_NE(std::string::npos, screen_row(typed, 14).find("│    new glazes░"))
        << "wrapped: " << typed;

    s.keys("F2");
    ASSERT_TRUE(s.wait_for("Add a record (X = stop asking)? (Y/N)")) << s.screen();
    // N turns down adding another record. The one just typed is kept all the same, as the heading
    // and the files show below.
    s.keys("n");
    ASSERT_TRUE(s.wait_for("View Database")) << s.screen();
    ASSERT_TRUE(s.wait_for("Zeller, Anna")) << s.screen();
    EXPECT_NE(std::string::npos, screen_row(s.screen(), 1).find("Record: 45")) << s.screen();

    // In the files: the data record, the header's count and the line chain.
    const std::string data = s.file("TORVELA.DTA");
    // Forty-five records and the header slot make 46 * 302 = 13892 bytes. The file may be longer,
    // so this is a lower bound.
    EXPECT_GE(data.size(), 46 * record_size);
    EXPECT_GT(data.size(), size_before);
    // This offset counts from the start of the file, so it lies in the header slot and not in a
    // record.
    EXPECT_EQ(45, word_at(data, 294)) << "the header counts the new record";
    const std::string record = dumped_record(s, 45);
    // The whole description is compared, so an unexpected line fails too. Fields left empty have
    // no line in it, and the space at the wrap is not stored at the end of the first extra line.
    EXPECT_EQ(
        "[record 45]\n"
        "field1 = Zeller, Anna\n"
        "field2 = Zeller Tools\n"
        "field3 = 1 Anvil Row\n"
        "mark = no\n"
        "added = " +
            iso_today() +
            "\n"
            "modified = " +
            iso_today() +
            "\n"
            "line = Met at the harbour fair, interested in the spring catalogue and the\n"
            "line = new glazes",
        record);
}

TEST(RecordsEndToEnd, FieldSearchHighlightsGoesOnAndReportsAWordFoundNowhere)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_first_record()) << s.screen();

    s.keys("F5");
    ASSERT_TRUE(s.wait_for("Search Menu")) << s.screen();
    s.keys("F1");
    ASSERT_TRUE(s.wait_for("Search A Field")) << s.screen();
    ASSERT_TRUE(s.wait_for("<F4> Search Town Field")) << s.screen();
    s.keys("F4");
    ASSERT_TRUE(s.wait_for("Use keywords? (Y/N)")) << s.screen();
    s.keys("n");
    ASSERT_TRUE(s.wait_for("Search word(s):")) << s.screen();
    s.type("eastbrook");
    // The word is typed in small letters and shown in capitals, so the waits and the later checks
    // look for capitals.
    ASSERT_TRUE(s.wait_for("EASTBROOK░")) << s.screen();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("Start with which record?")) << s.screen();
    // Enter without a number accepts the start that the question offers; the first match from
    // there is record 3.
    s.keys("Enter");

    // The first record with the word in its town field, the match highlighted over the field.
    ASSERT_TRUE(s.wait_for("Castellano, Ines")) << s.screen();
    // The name alone could be on screen before the search notice, so both are awaited before the
    // screen is copied.
    ASSERT_TRUE(s.wait_for(" <S> to repeat search ")) << s.screen();
    std::string shown = s.screen();
    EXPECT_NE(std::string::npos, screen_row(shown, 1).find("Record: 3 ")) << shown;
    EXPECT_NE(std::string::npos, screen_row(shown, 1).find("Search of Town Field for EASTBROOK"))
        << shown;
    // Colours are only in the copy with escape codes. The match is compared with its own label, so
    // the test holds whatever colours are set.
    std::string town = row_with(s.screen_escapes(), "Town:");
    EXPECT_NE(std::string::npos, town.find("EASTBROOK")) << town;
    EXPECT_NE(colour_at(town, "Town:"), colour_at(town, "EASTBROOK")) << town;

    // S shows the next match.
    s.keys("s");
    // The search goes on after the record shown and skips those without the word: from record 3 to
    // record 10.
    ASSERT_TRUE(s.wait_for("Jankowski, Piotr")) << s.screen();
    shown = s.screen();
    EXPECT_NE(std::string::npos, screen_row(shown, 1).find("Record: 10 ")) << shown;
    town = row_with(s.screen_escapes(), "Town:");
    EXPECT_NE(colour_at(town, "Town:"), colour_at(town, "EASTBROOK")) << town;

    // Esc ends the search; a new one for a word in no record reports it.
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("View Database")) << s.screen();
    s.keys("F5");
    ASSERT_TRUE(s.wait_for("Search Menu")) << s.screen();
    s.keys("F1");
    ASSERT_TRUE(s.wait_for("<F1> Search Name Field")) << s.screen();
    s.keys("F1");
    ASSERT_TRUE(s.wait_for("Use keywords? (Y/N)")) << s.screen();
    s.keys("n");
    ASSERT_TRUE(s.wait_for("Search word(s):")) << s.screen();
    s.type("zebedee");
    ASSERT_TRUE(s.wait_for("ZEBEDEE░")) << s.screen();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("Start with which record?")) << s.screen();
    s.keys("Enter");
    // Here no record is shown as a result: the notice waits for Enter and then gives way to the
    // plain view.
    ASSERT_TRUE(s.wait_for("ZEBEDEE not found!")) << s.screen();
    EXPECT_TRUE(s.wait_for("Press <Enter> to continue.")) << s.screen();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("View Database")) << s.screen();
}

TEST(RecordsEndToEnd, MarkSetsTheTypeWordOnDiskAndUnMarkClearsIt)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_first_record()) << s.screen();
    // For record 1 this is 302 + 296 = byte 598 of the file.
    const std::size_t offset = record_size * 1 + type_word;
    // An assertion that stops the test, because the later change to 10000 and back proves
    // something only if the word starts at 0.
    ASSERT_EQ(0, word_at(s.file("TORVELA.DTA"), offset)) << "record 1 starts unmarked";
    EXPECT_EQ(std::string::npos, screen_row(s.screen(), 1).find("Marked"));

    s.keys("m");
    ASSERT_TRUE(s.wait_for("Mark this record? (Y/N)")) << s.screen();
    s.keys("y");
    ASSERT_TRUE(s.wait_for(" Marked")) << s.screen();
    EXPECT_NE(std::string::npos, screen_row(s.screen(), 1).find(" Marked")) << s.screen();
    // The screen can show the mark before the file holds it, so the file is read again until the
    // value arrives.
    EXPECT_TRUE(testing::eventually([&] {
        return word_at(s.file("TORVELA.DTA"), offset) == 10000;
    })) << word_at(s.file("TORVELA.DTA"), offset);

    // The same key sets and clears the mark; the question asked depends on the present state of
    // the record.
    s.keys("m");
    ASSERT_TRUE(s.wait_for("Un-Mark this record? (Y/N)")) << s.screen();
    s.keys("y");
    ASSERT_TRUE(s.wait_for("View Database")) << s.screen();
    EXPECT_TRUE(testing::eventually([&] { return word_at(s.file("TORVELA.DTA"), offset) == 0; }))
        << word_at(s.file("TORVELA.DTA"), offset);
    // "View Database" stays on screen through the Un-Mark, so the heading is waited for too.
    EXPECT_TRUE(testing::eventually([&] {
        return screen_row(s.screen(), 1).find("Marked") == std::string::npos;
    })) << s.screen();
}

TEST(RecordsEndToEnd, RecordBelowTheProtectedLimitCannotBeModified)
{
    TORVELA_REQUIRE_TMUX();
    // The demo database built again with its first four records protected.
    const auto protect = [](const std::filesystem::path& dir) {
        std::ifstream in(std::string(TORVELA_SOURCE_DIR) + "/demo/torvela.txt");
        std::stringstream text;
        text << in.rdbuf();
        std::string description = text.str();
        const std::string plain = "protected_below = 1\n";
        // The newline in the search text keeps a limit such as 10 from matching. If the line is
        // missing the lambda returns false, so that no database with the old limit is built and
        // tested by mistake.
        const std::size_t at = description.find(plain);
        if (at == std::string::npos) {
            return false;
        }
        // Records with a number below the limit are protected, so 5 covers records 1 to 4.
        description.replace(at, plain.size(), "protected_below = 5\n");
        // The stream is a temporary that closes at the end of this statement, so the text is
        // completely written before the tool reads it.
        std::ofstream(dir / "protected.txt") << description;
        return std::system((shell_quoted(database_tool()) + " build " +
                            shell_quoted((dir / "protected.txt").string()) + " " +
                            shell_quoted(dir.string()) + " >/dev/null")
                               .c_str()) == 0;
    };
    DemoSession s;
    ASSERT_TRUE(s.start_demo_with(protect));
    ASSERT_TRUE(s.to_first_record()) << s.screen();
    // The full contents are kept, so that a change of even one byte after the refusal shows up.
    const std::string before = s.file("TORVELA.DTA");

    s.keys("F6");
    ASSERT_TRUE(s.wait_for("This Record cannot be MODIFIED!")) << s.screen();
    EXPECT_EQ(std::string::npos, s.screen().find("Modify Database")) << s.screen();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("View Database")) << s.screen();
    EXPECT_EQ(std::string::npos, s.screen().find("cannot be MODIFIED")) << s.screen();
    EXPECT_EQ(before, s.file("TORVELA.DTA")) << "nothing written";

    // Record 5, the first one above the limit, can be modified.
    for (int record = 2; record <= 5; ++record) {
        s.keys("Down");
        ASSERT_TRUE(s.wait_for("Record: " + std::to_string(record) + " ")) << s.screen();
    }
    s.keys("F6");
    ASSERT_TRUE(s.wait_for("Modify Database")) << s.screen();
    // Esc asks about saving even though no field was changed; N leaves the modify mode without
    // writing.
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("Save changes? (Y/N)")) << s.screen();
    s.keys("n");
    ASSERT_TRUE(s.wait_for("View Database")) << s.screen();
}

// "Change a contact" asks which record to change, then opens that one in modify mode.
TEST(RecordsEndToEnd, ChangeAContactAsksWhichRecord)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_main_menu()) << s.screen();
    s.keys("f");
    ASSERT_TRUE(s.wait_for("Modify which record?")) << s.screen();
    s.type("3");
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("Modify Database")) << s.screen();
    // The number and the name are both checked, so the answer 3 must have opened that very record
    // and not just the modify mode.
    EXPECT_NE(std::string::npos, screen_row(s.screen(), 1).find("Record: 3 ")) << s.screen();
    EXPECT_NE(std::string::npos, s.screen().find("Castellano, Ines")) << s.screen();
}

}  // namespace
}  // namespace torvela
