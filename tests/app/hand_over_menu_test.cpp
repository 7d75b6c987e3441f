// Hand-overs from the main menu: a menu item's parameters go with that item's action only, the
// escape codes sent to the printer never become the editor's file, and Esc at a search item's
// words returns to the main menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db/record_search.h"
#include "editor/editor_probe.h"
#include "support/app_fixture.h"
#include "support/database_builder.h"

namespace torvela {
namespace {

using testing::TestApp;
namespace key = platform::key;

const std::string menu_database = R"(
[database]
name = TEST

[settings 0]
field1 = TEST HEADING
menu_start = 11
record_limit = 100
)" + testing::identity_settings(1) +
                                  R"(

[settings 10]
link = 45

[menu 11]
field1 = Read the notes
field3 = NOTES.TXT
type = 1

[menu 12]
field1 = Run with parameters
field3 = echo
field5 = given >ITEM.OUT
type = 2

[menu 13]
field1 = Find words
field3 = 105
type = 5

[data]
[record]
field1 = Linked record
field5 = ;touch PWNED
line = @echo hello;Meeting notes
line = Second line
)";

struct MenuHandOver : ::testing::Test {
    TestApp t;

    void SetUp() override
    {
        testing::build_database(t.host.root(), menu_database);
        testing::write_host_file(t.host.root() / "NOTES.TXT", "The notes\r\n");
        t.app->start_up({"TEST.MDF"});
    }

    void run_menu()
    {
        try {
            for (;;) {
                t.app->main_loop_pass();
            }
        } catch (const platform::ScriptExhausted&) {
        }
    }
};

TEST_F(MenuHandOver, AShowFileItemsParametersNeverReachALaterProgramLink)
{
    // Given the show-file item shown and left, when F3, Space and F1 follow the record's
    // program link, then the command runs as the link names it, with no field of the record.
    t.host.execute_programs = true;
    t.host.type("a").press(key::escape);
    t.host.press(key::f(3)).press(key::character(' ')).press(key::f(1));
    t.host.press(key::enter);
    run_menu();
    ASSERT_EQ(1u, t.host.program_runs.size()) << t.screen_dump();
    EXPECT_FALSE(std::filesystem::exists(t.host.root() / "PWNED")) << t.screen_dump();
    EXPECT_FALSE(std::filesystem::exists(t.host.root().parent_path() / "PWNED"));
}

TEST_F(MenuHandOver, AProgramItemGetsItsOwnParametersAndNoReturnPrompt)
{
    t.host.execute_programs = true;
    t.host.type("b");
    run_menu();
    ASSERT_EQ(1u, t.host.program_runs.size()) << t.screen_dump();
    EXPECT_EQ("given\n", testing::read_host_file(t.host.root() / "ITEM.OUT"));
    EXPECT_FALSE(t.screen_contains("Press <enter> to return to TORVELA")) << t.screen_dump();

    // The parameters went with that item: F8 with the same command appends nothing.
    TestApp f8;
    testing::build_database(f8.host.root(), menu_database);
    f8.app->start_up({"TEST.MDF"});
    f8.host.execute_programs = true;
    f8.host.type("b").press(key::f(8)).type("echo again").press(key::enter).press(key::enter);
    try {
        for (;;) {
            f8.app->main_loop_pass();
        }
    } catch (const platform::ScriptExhausted&) {
    }
    ASSERT_EQ(2u, f8.host.program_runs.size()) << f8.screen_dump();
    EXPECT_EQ("given\n", testing::read_host_file(f8.host.root() / "ITEM.OUT"));
}

TEST_F(MenuHandOver, TheEscapeCodesSentToThePrinterNeverBecomeTheEditorsFile)
{
    // Given text in the editor, when the record screen's print setup sends "27 69" and F4 opens
    // the editor again, then it opens on its text as it was left.
    t.host.press(key::f(4)).type("keep me").press(key::escape);
    t.host.press(key::f(3)).press(key::f(2)).press(key::f(4)).press(key::f(7));
    t.host.type("27 69").press(key::enter).press(key::escape).press(key::escape);
    t.host.press(key::f(4));
    run_menu();
    EXPECT_EQ(std::string("\x1b"
                          "E"),
              t.host.printer_bytes);
    EXPECT_FALSE(t.screen_contains("Clear the Editor")) << t.screen_dump();
    EXPECT_FALSE(t.screen_contains("27 69")) << t.screen_dump();
    EXPECT_EQ("NOTES.TXT", testing::document_name_of(t.app->editor));
    EXPECT_TRUE(t.screen_contains("keep me")) << t.screen_dump();
}

TEST_F(MenuHandOver, EscAtASearchItemsWordsReturnsToTheMainMenu)
{
    // Given the search item that asks for its words, when Esc is pressed at "Search word(s):",
    // then the main menu is back as it was, nothing was searched and nothing asks to quit.
    t.host.type("c").press(key::escape);
    run_menu();
    EXPECT_FALSE(t.screen_contains("Quit TORVELA")) << t.screen_dump();
    EXPECT_FALSE(t.screen_contains("not found")) << t.screen_dump();
    EXPECT_FALSE(t.screen_contains("Search word")) << t.screen_dump();
    EXPECT_TRUE(t.screen_contains("<A> Read the notes")) << t.screen_dump();
    EXPECT_EQ(search_kind::none, t.app->record_search.kind());
}

}  // namespace
}  // namespace torvela
