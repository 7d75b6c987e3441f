// A database held by one copy of the real program: a second copy and torvela-db's writing
// commands are refused with one line naming it; the lock ends with the process, even kill -9.
// It stays held while a command runs, and the database tool started from the program works
// under the lock it is handed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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

// Another copy of the program and the tool, started from outside while the first holds the
// database: both are refused with their one line.
void expect_refused_from_outside(const DemoSession& first)
{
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
}

TEST(LockEndToEnd, TheLockStaysHeldWhileAConfigurationCommandRunsAndTheRunGoesOn)
{
    if (!testing::tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    DemoSession first;
    ASSERT_TRUE(first.start_demo());
    ASSERT_TRUE(first.to_editor()) << first.screen();
    first.type("Words to keep");
    ASSERT_TRUE(first.wait_for("Words to keep")) << first.screen();
    first.keys("Escape");
    ASSERT_TRUE(first.wait_for("<A> Welcome to TORVELA")) << first.screen();
    first.keys("F8");
    ASSERT_TRUE(first.wait_for("DOS COMMAND")) << first.screen();
    first.type("echo CONFIG.");
    first.keys("Enter");
    ASSERT_TRUE(first.wait_for("Press <enter> to return")) << first.screen();

    expect_refused_from_outside(first);

    first.keys("Enter");
    EXPECT_TRUE(first.wait_for("<A> Welcome to TORVELA")) << first.screen();
    EXPECT_EQ(-1, first.exit_status(std::chrono::milliseconds(500))) << "the run goes on";
    expect_refused_from_outside(first);
    first.keys("F4");
    EXPECT_TRUE(first.wait_for("Words to keep")) << first.screen();
}

// Alt-M runs the configuration program (torvela-db edit) with an editor that changes the
// description: the tool writes the set under the lock it was handed, the program reads the
// changed menu afterwards, and the new files are held as the old ones were.
TEST(LockEndToEnd, TheDatabaseToolStartedFromTheProgramWritesUnderTheHandedLock)
{
    if (!testing::tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    DemoSession first;
    const auto editor = [](const std::filesystem::path& demo) {
        testing::write_host_file(
            demo / "edit.sh", "#!/bin/sh\nsed -i 's/Welcome to TORVELA/Welcome, edited/' \"$1\"\n");
        std::filesystem::permissions(demo / "edit.sh", std::filesystem::perms::owner_all);
        return true;
    };
    ASSERT_TRUE(first.start_demo_with(editor, "", "VISUAL=./edit.sh"));
    ASSERT_TRUE(first.to_main_menu()) << first.screen();
    first.keys("M-m");
    ASSERT_TRUE(first.wait_for("Press <enter> to return")) << first.screen();
    EXPECT_EQ(std::string::npos, first.screen().find("in use")) << first.screen();
    first.keys("Enter");
    EXPECT_TRUE(first.wait_for("<A> Welcome, edited")) << first.screen();
    expect_refused_from_outside(first);
}

}  // namespace
}  // namespace torvela
