// The main menu on the virtual host: the home screen, items run by letter, sub-menus and the
// history, linked items, the main commands and the menu search.
#include "app/main_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "db/database_screens.h"
#include "support/app_fixture.h"
#include "support/database_builder.h"

namespace torvela {
namespace {

using testing::TestApp;
namespace key = platform::key;

// Records 11 to 15 of this set become items A to E of the first page, which begins at menu_start.
// C opens page 21 through its link, and record 21 has link 1, which leads back to history level 1.
// D's next step, record 22, stands under modified rather than link. Record 37 is on no page that
// these items open, so the search test has to find it. Changing a number here changes the letters,
// rows and levels that the tests expect.
const std::string menu_database = R"(
[database]
name = TEST

[settings 0]
field1 = TEST HEADING
field2 = Second line
menu_start = 11
record_limit = 100

[settings 1]
field3 = List the files
field4 = ls -l
field_map = 1
)" + testing::identity_settings(2) +
                                  R"(

[settings 10]
field1 = Main menu
link = 45

[menu 11]
field1 = Read the notes
field3 = NOTES.TXT
field4 = shown on row 22
field8 = The first description line
field9 = and the second
type = 1

[menu 12]
field1 = Run a command
field2 = echo
field3 = hello
type = 3

[menu 13]
field1 = A sub-menu
field5 = The sub-menu
type = 4
link = 21

[menu 14]
field1 = Start of a chain
field2 = first
field3 = step
type = 3
modified = 22

[menu 21]
field1 = Back to the main menu
type = 4
link = 1

[menu 22]
field1 = Second of the chain
field2 = second
field3 = step
type = 3

[menu 15]
field1 = Show the records
field3 = 1
type = 8

[menu 37]
field1 = A needle in the menus
type = 1

[data]
[record]
field1 = Only record
)";

// GoogleTest builds a new fixture object for each test, so every test has its own application,
// drive and key script. The leading :: matters: inside this namespace a plain testing means the
// project's own helpers.
struct MenuTest : ::testing::Test {
    TestApp t;

    // The database has to be on the virtual drive before start_up opens it by name.
    void SetUp() override
    {
        testing::build_database(t.host.root(), menu_database);
        t.app->start_up({"TEST.MDF"});
    }

    // Runs main-menu passes until the key script is used up.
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

TEST_F(MenuTest, HomeScreenShowsFrameHeadingItemsAndKeyBars)
{
    t.host.press(key::down);  // highlight the second item, then the script ends
    run_menu();
    // char_at takes the column first and then the row, while row_text starts with the row. These
    // are opposite corners of the frame, which ends at row 23 because rows 24 and 25 hold the key
    // bars.
    EXPECT_EQ(213, t.char_at(1, 1)) << t.screen_dump();
    EXPECT_EQ(190, t.char_at(80, 23));
    EXPECT_NE(std::string::npos, t.row_text(2).find("TEST HEADING"));
    EXPECT_EQ(" F1 - Help       F2 - Print File  F3 - Database      F4 - Editor   F5 - Search  ",
              t.row_text(24));
    EXPECT_EQ(" F6 - Utilities  F7 - Read File   F8 - DOS Command   F9 - Change   F10 - Exit   ",
              t.row_text(25));
    EXPECT_TRUE(t.screen_contains("<A> Read the notes")) << t.screen_dump();
    EXPECT_TRUE(t.screen_contains("<B> Run a command"));
    EXPECT_TRUE(t.screen_contains("<D> Start of a chain"));
    EXPECT_TRUE(t.screen_contains("<E> Show the records"));
    // Five records of the page are filled, so the letters stop at E. The key bars write F1 to F10
    // without angle brackets and cannot match here.
    EXPECT_FALSE(t.screen_contains("<F>"));
}

TEST_F(MenuTest, DescriptionRowsFollowTheHighlight)
{
    // The highlight starts on A, and the texts expected below are A's, so Up on the top item stays
    // there instead of wrapping round to E.
    t.host.press(key::up);  // the script ends on the first item's description
    run_menu();
    EXPECT_NE(std::string::npos, t.row_text(20).find("The first description line"))
        << t.screen_dump();
    EXPECT_NE(std::string::npos, t.row_text(21).find("and the second"));
    EXPECT_NE(std::string::npos, t.row_text(22).find("shown on row 22"));
}

TEST_F(MenuTest, ALetterRunsItsItemThroughTheBatchFile)
{
    t.host.type("b").press(key::enter);  // run the command, Enter at the return prompt
    run_menu();
    ASSERT_EQ(1u, t.host.program_runs.size());
    EXPECT_EQ("/bin/sh", t.host.program_runs[0].program);
    // The shell gets the batch file by its bare name. The list of runs keeps the arguments after
    // the file itself has been deleted.
    EXPECT_EQ(std::vector<std::string>{"TEMP.BAT"}, t.host.program_runs[0].arguments);
    EXPECT_FALSE(std::filesystem::exists(t.host.root() / "TEMP.BAT")) << "deleted after the run";
}

TEST_F(MenuTest, SubMenuOpensAndEscapeGoesBack)
{
    t.host.type("c");
    run_menu();
    EXPECT_EQ(2, t.app->run.menu_history.level());
    EXPECT_TRUE(t.screen_contains("Back to the main menu")) << t.screen_dump();
    EXPECT_TRUE(t.screen_contains("The sub-menu"));

    t.host.press(key::escape);
    run_menu();
    EXPECT_EQ(1, t.app->run.menu_history.level());
    EXPECT_TRUE(t.screen_contains("<A> Read the notes")) << t.screen_dump();
}

TEST_F(MenuTest, BackLinkOfASubMenuItemReturnsToTheLevel)
{
    t.host.type("c").type("a");
    run_menu();
    EXPECT_EQ(1, t.app->run.menu_history.level());
    EXPECT_TRUE(t.screen_contains("<C> A sub-menu")) << t.screen_dump();
}

TEST_F(MenuTest, HyperLinkedItemRunsItsChainWithoutKeys)
{
    // No Enter follows the letter. If the first program stopped at a return prompt, the script
    // would run out there and one run would be recorded instead of two.
    t.host.type("d");
    run_menu();
    ASSERT_EQ(2u, t.host.program_runs.size()) << "the item and the record it links to";
}

TEST_F(MenuTest, LetterBeyondTheItemsDoesNothing)
{
    t.host.type("f");
    run_menu();
    EXPECT_TRUE(t.host.program_runs.empty());
    EXPECT_EQ(1, t.app->run.menu_history.level());
}

TEST_F(MenuTest, F8RunsTheTypedShellCommand)
{
    t.host.press(key::f(8)).type("echo hi > OUT.TXT").press(key::enter).press(key::enter);
    // This makes the host really carry out the command, which the check of OUT.TXT needs. The file
    // turning up in the host root also shows that the command runs in that directory.
    t.host.execute_programs = true;
    run_menu();
    ASSERT_EQ(1u, t.host.program_runs.size());
    EXPECT_TRUE(std::filesystem::exists(t.host.root() / "OUT.TXT"));
    EXPECT_EQ("hi\n", testing::read_host_file(t.host.root() / "OUT.TXT"));
}

TEST_F(MenuTest, QuitThroughTheExitMenuEndsWithCodeZero)
{
    t.host.type("q").type("y");
    try {
        run_menu();
        // Reached when the keys run out before the program ends, because run_menu swallows that
        // exception and returns normally.
        FAIL() << "the program should have ended";
    } catch (const platform::ProgramExit& exit) {
        EXPECT_EQ(0, exit.code());
    }
}

TEST_F(MenuTest, MenuSearchGoesUpALevelOnTheFoundPage)
{
    t.host.press(key::f(5)).press(key::f(1)).type("needle").press(key::enter);
    run_menu();
    EXPECT_EQ(2, t.app->run.menu_history.level()) << t.screen_dump();
    EXPECT_EQ(31, t.app->store.page_start());
    EXPECT_EQ(1, t.app->menu.selected_item) << "record 37 is the first filled record of 31-37";
    EXPECT_EQ("Search for NEEDLE", t.app->run.menu_history.at(2).title.str());
}

// The menu file may reach the last record number: a hit there shows its page, 65,531 to
// 65,535, like any other.
TEST(MainMenu, MenuSearchFindsAHitInTheLastMenuRecord)
{
    TestApp t;
    testing::build_database(t.host.root(), R"(
[database]
name = TEST
[settings 0]
field1 = TEST HEADING
menu_start = 11
record_limit = 100
)" + testing::identity_settings(1) + R"(
[settings 10]
field1 = Main menu
[menu 11]
field1 = The first item
type = 1
[menu 65535]
field1 = A needle in the last record
type = 1
[data]
[record]
field1 = Only record
)");
    t.app->start_up({"TEST.MDF"});
    t.host.press(key::f(5)).press(key::f(1)).type("needle").press(key::enter);
    try {
        for (;;) {
            t.app->main_loop_pass();
        }
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_FALSE(t.screen_contains("not found")) << t.screen_dump();
    EXPECT_EQ(65531, t.app->store.page_start()) << t.screen_dump();
    EXPECT_EQ(2, t.app->run.menu_history.level());
    EXPECT_EQ(1, t.app->menu.selected_item);
    EXPECT_TRUE(t.screen_contains("<A> A needle in the last record")) << t.screen_dump();
}

TEST(MainMenu, RecordScreenOpenedByAnItemDrawsOverNothingOfTheMenu)
{
    // Started on the demo as a user starts it: no to the welcome question, then the item that
    // browses the address book.
    TestApp t;
    std::filesystem::copy(std::filesystem::path(TORVELA_TEST_DEMO_DIR), t.host.root(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    t.host.type("n").type("b");
    try {
        // execute goes through the whole start and runs its own loop, so one call uses up the
        // script and no loop is needed here.
        t.app->execute({});
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_NE(std::string::npos, t.row_text(1).find("Record: 1")) << t.screen_dump();
    EXPECT_EQ("Company:     Abernethy Ceramics", t.row_text(4, 2, 32)) << t.screen_dump();
    EXPECT_FALSE(t.screen_contains("Main menu")) << t.screen_dump();
}

// A search item's stored words are compared as the typed words are, in upper case: a field
// search and a search of all fields find the record whatever the case the item stores.
TEST(MainMenu, ASearchItemsStoredWordsFindTheRecordInAnyCase)
{
    struct Case {
        const char* kind;
        const char* words;
    };
    const Case cases[] = {{"11", "london"}, {"15", "London"}, {"5", "lonDON"}};
    for (const Case& c : cases) {
        TestApp t;
        testing::build_database(t.host.root(), std::string(R"(
[database]
name = TEST
[settings 0]
field1 = TEST HEADING
menu_start = 11
record_limit = 100
)") + testing::identity_settings(1) + R"(
[settings 10]
field1 = Main menu
[menu 11]
field1 = Find the city
field2 = )" + c.words + R"(
field3 = )" + c.kind + R"(
type = 5
[data]
[record]
field1 = London
field5 = London
)");
        t.app->start_up({"TEST.MDF"});
        t.host.type("a");
        try {
            for (;;) {
                t.app->main_loop_pass();
            }
        } catch (const platform::ScriptExhausted&) {
        }
        EXPECT_FALSE(t.screen_contains("not found")) << c.kind << "\n" << t.screen_dump();
        EXPECT_NE(std::string::npos, t.row_text(1).find("Search of")) << t.screen_dump();
        EXPECT_EQ("LONDON", t.app->run.search_text.str()) << c.kind;
    }
}

TEST_F(MenuTest, CtrlPageUpOnTheFirstPageStaysThere)
{
    t.host.press(key::extended(platform::scan::ctrl_page_up));
    run_menu();
    EXPECT_EQ(11, t.app->store.page_start());
}

TEST_F(MenuTest, AProgramItemAfterAReaderItemShowsItsReturnPrompt)
{
    testing::write_host_file(t.host.root() / "NOTES.TXT", "The notes\r\n");
    t.host.type("a").press(key::escape).type("b");
    run_menu();
    ASSERT_EQ(1u, t.host.program_runs.size()) << t.screen_dump();
    EXPECT_TRUE(t.screen_contains("Press <enter> to return to TORVELA")) << t.screen_dump();
}

TEST_F(MenuTest, KeysBeforeTheLettersRunNoItem)
{
    for (const char c : std::string(":;<=>?@")) {
        t.host.press(key::down).press(key::character(static_cast<std::uint8_t>(c)));
    }
    run_menu();
    EXPECT_TRUE(t.host.program_runs.empty());
    EXPECT_EQ(1, t.app->run.menu_history.level()) << t.screen_dump();
}

TEST(MainMenu, ASubMenuPageAbove255ComesBackWhole)
{
    TestApp t;
    testing::build_database(t.host.root(), R"(
[database]
name = DEEP
[settings 0]
field1 = DEEP HEADING
menu_start = 11
[settings 10]
field1 = Main menu
[menu 11]
field1 = To the deep page
field5 = The deep page
type = 4
link = 300
[menu 300]
field1 = Deep item
field5 = Further down
type = 4
link = 31
[menu 31]
field1 = Page thirty-one item
type = 1
)" + testing::identity_settings(1));
    t.app->start_up({"DEEP.MDF"});
    t.host.type("a").type("a").press(key::escape);
    try {
        for (;;) {
            t.app->main_loop_pass();
        }
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_EQ(2, t.app->run.menu_history.level());
    EXPECT_EQ(300, t.app->store.page_start());
    EXPECT_TRUE(t.screen_contains("<A> Deep item")) << t.screen_dump();
}

}  // namespace
}  // namespace torvela

namespace torvela {
namespace {

// Rows count from 1, so 0 is free to mean not found, and callers must check for it before
// clicking. The search runs from the top and the first match wins: Exit is also in the key bar on
// row 25, but a popup line above it is found first.
int row_showing(const testing::TestApp& t, const std::string& text)
{
    for (int row = 1; row <= 25; ++row) {
        if (t.row_text(row).find(text) != std::string::npos) {
            return row;
        }
    }
    return 0;
}

// A terminal says where a click landed: a left click on an item chooses that item; elsewhere it
// is Enter on the highlighted one, and the right button is Esc.
TEST_F(MenuTest, LeftClickOnAnItemChoosesItElsewhereItIsEnter)
{
    run_menu();  // the menu as it waits for the first key
    const int row = row_showing(t, "<C> A sub-menu");
    ASSERT_GT(row, 0) << t.screen_dump();
    t.host.click_at(30, row);
    run_menu();
    EXPECT_EQ(2, t.app->run.menu_history.level())
        << "the clicked item C ran, not the highlighted A";
    t.host.click(platform::mouse_right);
    run_menu();
    EXPECT_EQ(1, t.app->run.menu_history.level()) << "the right button is Esc";

    // On the heading, away from the items: Enter on the highlighted item, B once Up has moved
    // the highlight there from C.
    t.host.press(key::up).click_at(40, 2);
    run_menu();
    EXPECT_EQ(1u, t.host.program_runs.size());
}

TEST(PopupClick, LeftClickOnAPopupItemChoosesIt)
{
    auto open_utilities = [&](TestApp& t) {
        testing::build_database(t.host.root(), menu_database);
        t.app->start_up({"TEST.MDF"});
        t.host.press(platform::key::f(6));
    };
    // This application serves to measure the rows. The two below start from the same database and
    // key, so their popup opens in the same place.
    TestApp look;
    open_utilities(look);
    try {
        for (;;) {
            look.app->main_loop_pass();
        }
    } catch (const platform::ScriptExhausted&) {
    }
    const int first_row = row_showing(look, "List the files");
    const int exit_row = row_showing(look, "Exit");
    ASSERT_GT(first_row, 0) << look.screen_dump();
    // Besides checking the layout, this makes sure that the row found for Exit is the popup's and
    // not the key bar's.
    ASSERT_EQ(first_row + 1, exit_row) << look.screen_dump();

    // A click on Exit leaves the list, where Enter would run the highlighted first item.
    TestApp out;
    open_utilities(out);
    out.host.click_at(40, exit_row);
    try {
        for (;;) {
            out.app->main_loop_pass();
        }
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_TRUE(out.host.program_runs.empty()) << out.screen_dump();

    TestApp t;
    open_utilities(t);
    // Down moves the highlight to Exit, where a plain Enter would leave without running anything.
    // One recorded run therefore means that the click chose the first item.
    t.host.press(key::down).click_at(40, first_row);
    try {
        for (;;) {
            t.app->main_loop_pass();
        }
    } catch (const platform::ScriptExhausted&) {
    }
    ASSERT_EQ(1u, t.host.program_runs.size()) << t.screen_dump();
}

}  // namespace
}  // namespace torvela

namespace torvela {
namespace {

// The sample set in tests/fixtures/contacts was written by another program and shows its stored
// field 3 at screen position 1. Its menu records still keep their slots in stored order: slot i
// is field i, whatever the data fields' map says.
struct SampleMenuTest : ::testing::Test {
    TestApp t;

    SampleMenuTest()
    {
        for (const auto& entry :
             std::filesystem::directory_iterator(TORVELA_FIXTURES_DIR "/contacts")) {
            std::filesystem::copy_file(entry.path(), t.host.root() / entry.path().filename());
        }
        t.app->start_up({"CONTACTS.MDF"});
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

TEST_F(SampleMenuTest, ItemsAndTheirDescriptionsReadTheStoredOrder)
{
    // With an identity map, stored order and screen order would be the same and the checks below
    // would prove nothing, so the test stops here in that case.
    ASSERT_NE(1, t.app->store.field_map.map[1]) << "the sample's map is not the identity";
    t.host.press(key::up);  // the script ends on the first item's description
    run_menu();
    for (const char* item :
         {"<A> Read the notes", "<B> Search the book", "<C> Add a contact", "<D> Linked"}) {
        EXPECT_TRUE(t.screen_contains(item)) << item << "\n" << t.screen_dump();
    }
    EXPECT_NE(std::string::npos, t.row_text(20).find("Description")) << t.screen_dump();
    // The columns are inclusive: 2 to 17 are 16 characters, the leading space among them.
    EXPECT_EQ(" shown on row 22", t.row_text(22, 2, 17)) << t.screen_dump();
    EXPECT_EQ("NOTES.TXT", t.row_text(22, 69, 77)) << t.screen_dump();
    EXPECT_EQ(std::string::npos, t.row_text(22).find("HyperLinked"));

    t.host.press(key::down).press(key::down).press(key::down);  // to D, which links on
    run_menu();
    EXPECT_NE(std::string::npos, t.row_text(22).find("HyperLinked")) << t.screen_dump();
    EXPECT_EQ("NOTES.TXT", t.row_text(22, 69, 77)) << t.screen_dump();
}

TEST_F(SampleMenuTest, AShowsTheNotesFile)
{
    t.host.type("a");
    run_menu();
    EXPECT_TRUE(t.screen_contains("Some notes.")) << t.screen_dump();
    EXPECT_FALSE(t.screen_contains("not found")) << t.screen_dump();
}

TEST_F(SampleMenuTest, BSearchesTheBookForItsStoredWord)
{
    t.host.type("b");
    run_menu();
    // Nothing is typed after b, so the word comes from the menu record. search_text holds it in
    // upper case, while the record on the screen keeps its own spelling.
    EXPECT_EQ("SMITH", t.app->run.search_text.str());
    EXPECT_NE(std::string::npos, t.row_text(1).find("Record: 1")) << t.screen_dump();
    EXPECT_TRUE(t.screen_contains("Smith")) << t.screen_dump();
}

TEST_F(SampleMenuTest, DShowsTheNotesThenFollowsItsLinkToAddingAContact)
{
    // Enter at the end of the file leaves the reader; the linked record 13 then runs without a
    // key.
    t.host.type("d").press(key::enter);
    run_menu();
    EXPECT_TRUE(t.app->db.editing.adding()) << t.screen_dump();
}

}  // namespace
}  // namespace torvela
