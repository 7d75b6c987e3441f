// Hand-overs between screens of the real program in tmux, on the demo database: what one screen
// chose or typed (a record in the editor's record chooser, another database, the escape codes
// for the printer, Esc at a search item's words, a show-file item's parameters) goes with that
// screen's own work and is never picked up by the screen that comes next.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/demo_session.h"
#include "e2e/screen_rows.h"
#include "support/database_builder.h"

namespace torvela {
namespace {

using testing::command_output;
using testing::DemoSession;
using testing::screen_row;
using testing::shell_quoted;

std::string database_tool() { return std::string(TORVELA_BINARY_DIR) + "/torvela-db"; }

// Field 1 of record n as torvela-db dump writes it ("field1 = ..."), empty when there is none.
std::string dumped_name(const DemoSession& s, const std::string& database, int n)
{
    const std::string dump = command_output(shell_quoted(database_tool()) + " dump " +
                                            shell_quoted((s.demo_directory() / database).string()));
    const std::string head = "[record " + std::to_string(n) + "]\nfield1 = ";
    const std::size_t at = dump.find(head);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t from = at + head.size();
    return dump.substr(from, dump.find('\n', from) - from);
}

// The demo's description, changed by `change` and built again into the demo directory.
bool rebuild_demo(const std::filesystem::path& dir, const std::function<bool(std::string&)>& change)
{
    std::ifstream in(std::string(TORVELA_SOURCE_DIR) + "/demo/torvela.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::string description = text.str();
    if (!change(description)) {
        return false;
    }
    std::ofstream(dir / "changed.txt") << description;
    return std::system((shell_quoted(database_tool()) + " build " +
                        shell_quoted((dir / "changed.txt").string()) + " " +
                        shell_quoted(dir.string()) + " >/dev/null")
                           .c_str()) == 0;
}

// OTHER, a database of one record, beside the demo.
bool add_other_database(const std::filesystem::path& dir)
{
    testing::build_database(dir, R"(
[database]
name = OTHER

[settings 0]
field1 = OTHER HEADING
menu_start = 11
record_limit = 100

[settings 1]
field6 = Name
field_map = 1

[menu 11]
field1 = Browse
field3 = 1
type = 8

[data]
[record]
field1 = Only other
)");
    return true;
}

bool to_record(DemoSession& s, int n)
{
    if (!s.to_first_record()) {
        return false;
    }
    for (int record = 2; record <= n; ++record) {
        s.keys("Down");
        if (!s.wait_for(" Record: " + std::to_string(record) + " ")) {
            return false;
        }
    }
    return true;
}

struct ChooserCase {
    const char* name;
    // Keys in the editor's Load Text menu that pick another record, up to the editor again.
    std::function<bool(DemoSession&)> choose;
};

TEST(HandOverEndToEnd, TheRecordBeingEditedIsSavedWhateverTheEditorsChooserPicked)
{
    TORVELA_REQUIRE_TMUX();
    const std::vector<ChooserCase> cases = {
        {"load any record",
         [](DemoSession& s) {
             s.keys("F5");
             if (!s.wait_for("Import which record?")) {
                 return false;
             }
             s.type("5");
             s.keys("Enter");
             return s.wait_for("Eriksen, Solveig");
         }},
        {"quick letter",
         [](DemoSession& s) {
             s.keys("F2");
             if (!s.wait_for("Address to")) {
                 return false;
             }
             s.type("4");
             s.keys("Enter");
             if (!s.wait_for("(Y/N)")) {
                 return false;
             }
             s.keys("n");
             return s.wait_for("Dunmore, Patrick");
         }},
    };
    for (const ChooserCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Given record 3 being modified, when the editor's Load Text picks another record and
        // the edit is saved, then record 3 holds the change and the other record is untouched.
        DemoSession s;
        ASSERT_TRUE(s.start_demo());
        ASSERT_TRUE(to_record(s, 3)) << s.screen();
        s.keys("F6");
        ASSERT_TRUE(s.wait_for("Modify Database")) << s.screen();
        s.type("ZZZ");
        ASSERT_TRUE(s.wait_for("ZZZCastellano, Ines")) << s.screen();
        s.keys("F4");
        ASSERT_TRUE(s.wait_for("Free:")) << s.screen();
        s.keys("F4");
        ASSERT_TRUE(s.wait_for("Load any record")) << s.screen();
        ASSERT_TRUE(c.choose(s)) << s.screen();
        s.keys("Escape");
        ASSERT_TRUE(s.wait_for("Modify Database")) << s.screen();
        EXPECT_NE(std::string::npos, screen_row(s.screen(), 1).find(" Record: 3 ")) << s.screen();
        s.keys("F2");
        ASSERT_TRUE(s.wait_for("View Database")) << s.screen();
        ASSERT_TRUE(testing::eventually([&] {
            return dumped_name(s, "TORVELA.MDF", 3) == "ZZZCastellano, Ines";
        })) << dumped_name(s, "TORVELA.MDF", 3);
        EXPECT_EQ("Dunmore, Patrick", dumped_name(s, "TORVELA.MDF", 4));
        EXPECT_EQ("Eriksen, Solveig", dumped_name(s, "TORVELA.MDF", 5));
        EXPECT_NE(std::string::npos, screen_row(s.screen(), 1).find(" Record: 3 ")) << s.screen();
        EXPECT_NE(std::string::npos, s.screen().find("ZZZCastellano, Ines")) << s.screen();
    }
}

TEST(HandOverEndToEnd, TheRecordBeingAddedIsSavedWhenTheEditorImportsAnother)
{
    TORVELA_REQUIRE_TMUX();
    // Given a record being added, when the editor's "Load any record" imports record 4 and the
    // new record is saved, then it is added as record 45 and record 4 is untouched.
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_first_record()) << s.screen();
    s.keys("F7");
    ASSERT_TRUE(s.wait_for("Add to Database")) << s.screen();
    ASSERT_TRUE(s.wait_for("Name:        ░")) << s.screen();
    s.type("Newcomer, Nell");
    ASSERT_TRUE(s.wait_for("Newcomer, Nell░")) << s.screen();
    s.keys("F4");
    ASSERT_TRUE(s.wait_for("Free:")) << s.screen();
    s.keys("F4");
    ASSERT_TRUE(s.wait_for("Load any record")) << s.screen();
    s.keys("F5");
    ASSERT_TRUE(s.wait_for("Import which record?")) << s.screen();
    s.type("4");
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("Dunmore, Patrick")) << s.screen();
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("Add to Database")) << s.screen();
    EXPECT_NE(std::string::npos, screen_row(s.screen(), 1).find(" Record: 45 ")) << s.screen();
    s.keys("F2");
    ASSERT_TRUE(s.wait_for("Add a record (X = stop asking)? (Y/N)")) << s.screen();
    s.keys("n");
    ASSERT_TRUE(s.wait_for("View Database")) << s.screen();
    ASSERT_TRUE(testing::eventually([&] {
        return dumped_name(s, "TORVELA.MDF", 45) == "Newcomer, Nell";
    })) << dumped_name(s, "TORVELA.MDF", 45);
    EXPECT_EQ("Dunmore, Patrick", dumped_name(s, "TORVELA.MDF", 4));
    EXPECT_EQ("", dumped_name(s, "TORVELA.MDF", 46));
}

TEST(HandOverEndToEnd, AChangeOfDatabaseFromTheRecordScreenShowsRecordOneOfTheNewOne)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo_with(add_other_database));
    ASSERT_TRUE(to_record(s, 5)) << s.screen();

    // While a field is edited, Alt-F9 is refused: the edit goes on in the same record.
    s.keys("F6");
    ASSERT_TRUE(s.wait_for("Modify Database")) << s.screen();
    s.keys("M-F9");
    s.type("Q");
    ASSERT_TRUE(s.wait_for("QEriksen, Solveig")) << s.screen();
    EXPECT_EQ(std::string::npos, s.screen().find("CHANGE DATABASE")) << s.screen();
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("Save changes? (Y/N)")) << s.screen();
    s.keys("n");
    ASSERT_TRUE(s.wait_for("View Database")) << s.screen();

    // From the record screen, Alt-F9 shows record 1 of the new database, which End keeps.
    s.keys("M-F9");
    ASSERT_TRUE(s.wait_for("CHANGE DATABASE:")) << s.screen();
    s.type("OTHER.MDF");
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("Only other")) << s.screen();
    EXPECT_NE(std::string::npos, screen_row(s.screen(), 1).find(" Record: 1 ")) << s.screen();
    EXPECT_NE(std::string::npos, screen_row(s.screen(), 3).find("Name:        Only other"))
        << s.screen();
    s.keys("End");
    s.keys("F6");
    ASSERT_TRUE(s.wait_for("Modify Database")) << s.screen();
    EXPECT_NE(std::string::npos, screen_row(s.screen(), 1).find(" Record: 1 ")) << s.screen();
    s.type("Z");
    ASSERT_TRUE(s.wait_for("ZOnly other")) << s.screen();
    s.keys("F2");
    ASSERT_TRUE(s.wait_for("View Database")) << s.screen();
    ASSERT_TRUE(testing::eventually([&] {
        return dumped_name(s, "OTHER.MDF", 1) == "ZOnly other";
    })) << dumped_name(s, "OTHER.MDF", 1);
    EXPECT_EQ(std::string::npos, s.screen().find("I/O Error")) << s.screen();
    EXPECT_EQ(std::string::npos, s.screen().find("Error writing")) << s.screen();
    EXPECT_EQ("", dumped_name(s, "OTHER.MDF", 2));
    EXPECT_EQ("Eriksen, Solveig", dumped_name(s, "TORVELA.MDF", 5));
}

struct CodesCase {
    const char* name;
    std::function<bool(DemoSession&)> to_screen;  // from the main menu to the screen
    const char* print_key;                        // its print menu
    const char* setup_key;                        // the print menu's Print Setup
    const char* print_text;                       // what the print menu shows
    const char* screen_text;                      // what that screen shows again afterwards
};

TEST(HandOverEndToEnd, TheEscapeCodesSentToThePrinterNeverBecomeTheEditorsFile)
{
    TORVELA_REQUIRE_TMUX();
    const std::vector<CodesCase> cases = {
        {"record screen",
         [](DemoSession& s) {
             s.keys("F3");
             return s.wait_for("View Database");
         },
         "F2", "F4", "Print a record", "View Database"},
        {"reader",
         [](DemoSession& s) {
             s.keys("a");
             return s.wait_for("WELCOME.TXT");
         },
         "F2", "F3", "Print Current page", "F4 - Editor"},
    };
    for (const CodesCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Given text in the editor, when the screen's print setup sends "27 69" and its F4 opens
        // the editor, then the editor opens on its text and document as they were left.
        DemoSession s;
        ASSERT_TRUE(s.start_demo());
        ASSERT_TRUE(s.to_editor()) << s.screen();
        s.type("keep me");
        ASSERT_TRUE(s.wait_for("keep me")) << s.screen();
        s.keys("Escape");
        ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();
        ASSERT_TRUE(c.to_screen(s)) << s.screen();
        s.keys(c.print_key);
        ASSERT_TRUE(s.wait_for("Print Setup")) << s.screen();
        s.keys(c.setup_key);
        ASSERT_TRUE(s.wait_for("Send escape codes")) << s.screen();
        s.keys("F7");
        ASSERT_TRUE(s.wait_for("Printer Escape codes:")) << s.screen();
        s.type("27 69");
        s.keys("Enter");
        ASSERT_TRUE(testing::wait_for_file(s.directory() / "printer.out",
                                           "\x1b"
                                           "E"));
        s.keys("Escape");
        ASSERT_TRUE(testing::eventually([&] {
            return s.screen().find("Send escape codes") == std::string::npos;
        })) << s.screen();
        ASSERT_TRUE(s.wait_for(c.print_text)) << s.screen();
        s.keys("Escape");
        ASSERT_TRUE(testing::eventually([&] {
            const std::string shown = s.screen();
            return shown.find(c.screen_text) != std::string::npos &&
                   shown.find(c.print_text) == std::string::npos;
        })) << s.screen();
        s.keys("F4");
        ASSERT_TRUE(s.wait_for("Free:")) << s.screen();
        ASSERT_TRUE(s.wait_for("keep me")) << s.screen();
        const std::string shown = s.screen();
        EXPECT_EQ(std::string::npos, shown.find("Clear the Editor")) << shown;
        EXPECT_EQ(0u, screen_row(shown, 1).find("NOTES.TXT ")) << shown;
        EXPECT_EQ(std::string::npos, shown.find("27 69")) << shown;
    }
}

TEST(HandOverEndToEnd, EscAtASearchItemsWordsReturnsToTheMainMenu)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_main_menu()) << s.screen();
    s.keys("c");
    ASSERT_TRUE(s.wait_for("Search word(s):")) << s.screen();
    s.keys("Escape");
    ASSERT_TRUE(testing::eventually([&] {
        return s.screen().find("Search word(s):") == std::string::npos;
    })) << s.screen();
    ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();
    EXPECT_EQ(std::string::npos, s.screen().find("Quit TORVELA")) << s.screen();

    // The menu goes on as before: B shows the records, and nothing was searched.
    s.keys("b");
    ASSERT_TRUE(s.wait_for("View Database")) << s.screen();
    EXPECT_NE(std::string::npos, screen_row(s.screen(), 1).find(" Record: 1 ")) << s.screen();
    EXPECT_EQ(std::string::npos, s.screen().find("not found")) << s.screen();
}

TEST(HandOverEndToEnd, NoFieldOfARecordIsEverAppendedToItsProgramLink)
{
    TORVELA_REQUIRE_TMUX();
    // A last record whose postcode would be a command of its own, with a program link.
    const auto planted = [](const std::filesystem::path& dir) {
        return rebuild_demo(dir, [](std::string& description) {
            const std::size_t at = description.find("\n[keywords]");
            if (at == std::string::npos) {
                return false;
            }
            description.insert(at,
                               "\n[record]\n"
                               "field1 = Planted, Pat\n"
                               "field5 = ;touch PWNED_PC\n"
                               "line = @echo hello >LINK.OUT;Meeting notes\n");
            return true;
        });
    };
    DemoSession s;
    ASSERT_TRUE(s.start_demo_with(planted));
    ASSERT_TRUE(s.to_main_menu()) << s.screen();

    // Given a show-file item shown and left, when the last record's program link is followed,
    // then the link's own command runs, with nothing of the record after it.
    s.keys("a");
    ASSERT_TRUE(s.wait_for("WELCOME.TXT")) << s.screen();
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();
    s.keys("F3");
    ASSERT_TRUE(s.wait_for("View Database")) << s.screen();
    s.keys("End");
    ASSERT_TRUE(s.wait_for("Planted, Pat")) << s.screen();
    s.keys("Space");
    ASSERT_TRUE(s.wait_for("<F1>  Meeting notes")) << s.screen();
    s.keys("F1");
    ASSERT_TRUE(s.wait_for_file("LINK.OUT", "hello")) << s.screen();
    EXPECT_TRUE(s.wait_for("Press <enter> to return to TORVELA")) << s.screen();
    EXPECT_FALSE(std::filesystem::exists(s.demo_directory() / "PWNED_PC"));
    EXPECT_FALSE(std::filesystem::exists(s.directory() / "PWNED_PC"));
    EXPECT_EQ("hello\n", s.file("LINK.OUT"));
    s.keys("Enter");
    EXPECT_TRUE(s.wait_for("View Database")) << s.screen();
}

}  // namespace
}  // namespace torvela
