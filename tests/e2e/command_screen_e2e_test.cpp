// The DOS command on the real terminal in tmux: each command starts on a cleared screen with
// its output from the top left, the return prompt stands on the terminal's last row, and R runs
// the command again on a cleared screen.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/demo_session.h"
#include "e2e/screen_rows.h"

namespace torvela {
namespace {

using testing::DemoSession;
using testing::screen_row;

constexpr std::string_view return_prompt =
    "Press <enter> to return to TORVELA or <R> to repeat last action.";

std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// Whether the return prompt stands on that row of the screen.
bool on_row(const std::string& shown, int row)
{
    return screen_row(shown, row).find(return_prompt) != std::string::npos;
}

// F8, the command, Enter; true once the return prompt shows.
bool run_command(DemoSession& s, const std::string& command)
{
    s.keys("F8");
    if (!s.wait_for("DOS COMMAND:")) {
        return false;
    }
    s.type(command);
    s.keys("Enter");
    return s.wait_for(std::string(return_prompt));
}

TEST(CommandScreenEndToEnd, EachCommandStartsOnAClearedScreenWithThePromptOnTheLastRow)
{
    TORVELA_REQUIRE_TMUX();
    for (const int rows : {25, 30}) {
        DemoSession s;
        s.pane_rows = rows;
        ASSERT_TRUE(s.start_demo());
        ASSERT_TRUE(s.to_main_menu()) << s.screen();

        ASSERT_TRUE(run_command(s, "echo FIRSTRUN")) << s.screen();
        std::string shown = s.screen();
        EXPECT_EQ("FIRSTRUN", screen_row(shown, 1)) << rows << " rows:\n" << shown;
        EXPECT_TRUE(on_row(shown, rows)) << rows << " rows:\n" << shown;
        s.keys("Enter");
        ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();

        ASSERT_TRUE(run_command(s, "echo RUN2")) << s.screen();
        shown = s.screen();
        EXPECT_EQ("RUN2", screen_row(shown, 1)) << rows << " rows:\n" << shown;
        EXPECT_EQ(std::string::npos, shown.find("FIRSTRUN")) << "the screen was cleared\n" << shown;
        EXPECT_EQ(1u, count_of(shown, std::string(return_prompt))) << shown;
        EXPECT_TRUE(on_row(shown, rows)) << rows << " rows:\n" << shown;

        // R runs it again on a cleared screen.
        s.keys("r");
        ASSERT_TRUE(s.wait_for(std::string(return_prompt))) << s.screen();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        shown = s.screen();
        EXPECT_EQ("RUN2", screen_row(shown, 1)) << shown;
        EXPECT_EQ(1u, count_of(shown, "RUN2")) << shown;
        EXPECT_EQ(1u, count_of(shown, std::string(return_prompt))) << shown;
        EXPECT_TRUE(on_row(shown, rows)) << shown;
        s.keys("Enter");
        ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();
    }
}

}  // namespace
}  // namespace torvela
