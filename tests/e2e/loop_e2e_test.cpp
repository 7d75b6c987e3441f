// No endless loop in the real program: a chain of menu items that links back to itself stops
// and the menu takes keys again; an item that prints a count of pages prints them and stops.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/database_builder.h"
#include "support/tmux_session.h"

namespace torvela {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::shell_quoted;

const std::string loop_database = R"(
[database]
name = LOOPS

[settings 0]
field1 = LOOP CHECK
menu_start = 11

)" + testing::identity_settings() +
                                  R"(

[menu 11]
field1 = Go round
type = 0
modified = 12

[menu 12]
field1 = And back
type = 0
modified = 11

[menu 13]
field1 = Print two pages
field3 = LONG.TXT
field6 = 2
type = 1
)";

TEST(LoopEndToEnd, AChainBackToItselfStopsAndACountOfPagesPrintsThatMany)
{
    if (!testing::tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    testing::TmuxSession t;
    const fs::path dir = t.directory();
    testing::build_database(dir, loop_database);
    std::string text;
    for (int n = 1; n <= 400; ++n) {
        text += "line " + std::to_string(n) + " of a long text\r\n";
    }
    testing::write_host_file(dir / "LONG.TXT", text);
    const fs::path printer = dir / "printer.out";
    ASSERT_TRUE(t.start("cd " + shell_quoted(dir.string()) +
                        " && TORVELA_PRINTER=" + shell_quoted(printer.string()) + " " +
                        shell_quoted(TORVELA_PROGRAM) + " LOOPS.MDF"));
    ASSERT_TRUE(t.wait_for("<A> Go round")) << t.screen();

    t.keys("A");
    std::this_thread::sleep_for(300ms);
    // The menu answers again: the print item runs.
    t.keys("C");
    ASSERT_TRUE(t.wait_for("Left margin")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.wait_for("Align paper")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(testing::wait_for_file(printer, "line 1 of a long text")) << t.screen();
    std::this_thread::sleep_for(500ms);
    const auto printed = testing::read_host_file(printer);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(printed, testing::read_host_file(printer)) << "the printing has stopped";
    EXPECT_NE(std::string::npos, printed.find("line 19 of a long text"));
    EXPECT_EQ(std::string::npos, printed.find("line 100 of a long text")) << printed.size();
    t.keys("Escape");
    EXPECT_TRUE(t.wait_for("<A> Go round")) << t.screen();
}

}  // namespace
}  // namespace torvela
