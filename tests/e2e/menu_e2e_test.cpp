// The main menu of the real program in tmux, on the demo database: the home screen, items run
// by their letters, a sub-menu and back, a HyperLinked chain, a shell command, the change of
// database and the way out.
#include <gtest/gtest.h>

#include "e2e/demo_session.h"
#include "e2e/screen_rows.h"

namespace torvela {
namespace {

using testing::DemoSession;
using testing::screen_row;

TEST(MenuEndToEnd, HomeScreenLayout)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_main_menu()) << s.screen();
    const std::string screen = s.screen();
    EXPECT_EQ("╒", screen_row(screen, 1).substr(0, 3)) << screen;
    EXPECT_NE(std::string::npos, screen_row(screen, 2).find("TORVELA  -  DEMO ADDRESS BOOK"));
    EXPECT_NE(std::string::npos, screen_row(screen, 5).find("══════"));
    EXPECT_NE(std::string::npos, screen_row(screen, 6).find("Main menu"));
    EXPECT_NE(std::string::npos, screen_row(screen, 8).find("<A> Welcome to TORVELA"));
    EXPECT_NE(std::string::npos, screen_row(screen, 17).find("<J> Change to the recipe database"));
    EXPECT_NE(std::string::npos,
              screen_row(screen, 20).find("What this demo holds and where to start"));
    EXPECT_NE(std::string::npos, screen_row(screen, 22).find("WELCOME.TXT"));
    EXPECT_NE(std::string::npos, screen_row(screen, 24).find("F1 - Help       F2 - Print File"));
    EXPECT_NE(std::string::npos, screen_row(screen, 25).find("F10 - Exit"));
}

TEST(MenuEndToEnd, SubMenuChainShellCommandAndQuit)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_main_menu()) << s.screen();

    // G opens the sub-menu; Esc goes back.
    s.keys("g");
    ASSERT_TRUE(s.wait_for("Write to a contact (form letter)")) << s.screen();
    EXPECT_TRUE(s.wait_for("Letters, printing and programs"));
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();

    // F8 runs a typed command; its output file appears and the return prompt brings the menu.
    s.keys("F8");
    ASSERT_TRUE(s.wait_for("DOS COMMAND:")) << s.screen();
    s.type("echo made by the tour > TOUR.OUT");
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("Press <enter> to return to TORVELA or <R> to repeat last action."))
        << s.screen();
    EXPECT_EQ("made by the tour\n", s.file("TOUR.OUT"));
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();

    // Q, the exit menu (no other database yet: the quit question at once), then Y.
    s.keys("q");
    ASSERT_TRUE(s.wait_for("Quit TORVELA? (Y/N)")) << s.screen();
    s.keys("y");
    EXPECT_EQ(0, s.exit_status());
}

TEST(MenuEndToEnd, ChangingDatabaseAndBackListsTheFirstInTheExitMenu)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_main_menu()) << s.screen();

    s.keys("F9");
    ASSERT_TRUE(s.wait_for("CHANGE DATABASE:")) << s.screen();
    s.type("RECIPES.MDF");
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("THE RECIPE BOX")) << s.screen();

    s.keys("q");
    ASSERT_TRUE(s.wait_for("Exit Menu")) << s.screen();
    EXPECT_TRUE(s.wait_for("TORVELA  -  DEMO ADD C:\\TORVELA.MDF")) << s.screen();
    s.keys("F1");
    ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();

    s.keys("F10");
    ASSERT_TRUE(s.wait_for("Exit Menu")) << s.screen();
    EXPECT_TRUE(s.wait_for("THE RECIPE BOX C:\\RECIPES.MDF")) << s.screen();
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("Quit TORVELA? (Y/N)")) << s.screen();
    s.keys("y");
    EXPECT_EQ(0, s.exit_status());
}

TEST(MenuEndToEnd, ChangingToAFileThatIsNoDatabaseSaysSoAndKeepsTheEditorsText)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_editor()) << s.screen();
    s.type("Words to keep");
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();

    s.keys("F9");
    ASSERT_TRUE(s.wait_for("CHANGE DATABASE:")) << s.screen();
    s.type("NOTES.TXT");
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("NOTES.MDF not found")) << s.screen();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();
    EXPECT_EQ(-1, s.exit_status(std::chrono::milliseconds(200))) << "the program goes on";

    s.keys("q");
    ASSERT_TRUE(s.wait_for("Quit TORVELA? (Y/N)")) << s.screen();
    s.keys("y");
    EXPECT_EQ(0, s.exit_status());
    EXPECT_EQ("Words to keep\r\n", s.file("EDITOR.TMP"));
}

TEST(MenuEndToEnd, HyperLinkedItemRunsItsChain)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_main_menu()) << s.screen();
    s.keys("Down");
    for (int i = 0; i < 6; ++i) {
        s.keys("Down");
    }
    ASSERT_TRUE(s.wait_for("HyperLinked")) << s.screen();
    s.keys("h");
    // Enter at the end of a file leaves it and the chain goes on; Esc would end the chain.
    ASSERT_TRUE(s.wait_for("Guided tour, page 1 of 3")) << s.screen();
    // Keys typed ahead are dropped, so each waits for the screen it answers.
    for (const char* next :
         {"Guided tour, page 2 of 3", "Guided tour, page 3 of 3", "<A> Welcome"}) {
        s.keys("End");
        ASSERT_TRUE(s.wait_for("End of File")) << s.screen();
        s.keys("Enter");
        ASSERT_TRUE(s.wait_for(next)) << s.screen();
    }
}

}  // namespace
}  // namespace torvela
