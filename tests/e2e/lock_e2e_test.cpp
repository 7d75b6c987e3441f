// A database held by one copy of the real program: a second copy and torvela-db's writing
// commands are refused with one line naming it; the lock ends with the process, even kill -9.
#include <gtest/gtest.h>

#include <string>

#include "e2e/demo_session.h"
#include "support/database_builder.h"

namespace torvela {
namespace {

using testing::DemoSession;
using testing::shell_quoted;
using testing::TmuxSession;

std::string database_tool() { return std::string(TORVELA_BINARY_DIR) + "/torvela-db"; }

TEST(LockEndToEnd, ASecondCopyIsRefusedUntilTheFirstEndsEvenByKill)
{
    if (!testing::tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    DemoSession first;
    ASSERT_TRUE(first.start_demo());
    ASSERT_TRUE(first.to_main_menu()) << first.screen();
    const std::string demo = first.demo_directory().string();
    const std::string errors = (first.directory() / "second.err").string();

    TmuxSession second;
    ASSERT_TRUE(second.start("cd " + shell_quoted(demo) + " && " + shell_quoted(TORVELA_PROGRAM) +
                             " 2>" + shell_quoted(errors)));
    EXPECT_EQ(1, second.exit_status());
    EXPECT_EQ("torvela: the database " + demo + "/TORVELA.MDF is in use by another program\n",
              testing::read_host_file(errors));

    const std::string tool_says = testing::command_output(
        shell_quoted(database_tool()) + " import " + shell_quoted(demo + "/TORVELA.MDF") + " " +
        shell_quoted(demo + "/none.csv") + " 2>&1; echo exit $?");
    EXPECT_EQ("torvela-db: " + demo + "/TORVELA.DTA is in use by another program\nexit 1\n",
              tool_says);

    ASSERT_TRUE(first.signal_program("KILL"));
    EXPECT_NE(-1, first.exit_status());
    TmuxSession third;
    ASSERT_TRUE(third.start("cd " + shell_quoted(demo) + " && " + shell_quoted(TORVELA_PROGRAM)));
    EXPECT_TRUE(third.wait_for("Read the welcome page first? (Y/N)")) << third.screen();
}

}  // namespace
}  // namespace torvela
