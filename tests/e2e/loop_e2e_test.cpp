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

// Items 11 and 12 name each other in "modified", which closes the chain 11, 12, 11. The menu
// starts at 11, so the items get the letters A to D in order: C prints two pages of LONG.TXT and D
// is the long print of HUGE.TXT.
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

[menu 14]
field1 = Print every page
field3 = HUGE.TXT
field6 = 99
type = 1
)";

// The loop database in a session's directory, with the two texts, and the program started.
bool start_loops(testing::TmuxSession& t)
{
    const fs::path dir = t.directory();
    testing::build_database(dir, loop_database);
    std::string text;
    // The number in each line tells the tests how far a print came; 400 lines are far more than
    // two pages take.
    for (int n = 1; n <= 400; ++n) {
        text += "line " + std::to_string(n) + " of a long text\r\n";
    }
    testing::write_host_file(dir / "LONG.TXT", text);
    std::string huge;
    for (int n = 1; n <= 200000; ++n) {
        huge += "line " + std::to_string(n) + " of a text that takes long to print\r\n";
    }
    testing::write_host_file(dir / "HUGE.TXT", huge);
    // The program starts inside the directory because the database and the two texts are given by
    // bare names; the printed output goes to printer.out beside them.
    return t.start("cd " + shell_quoted(dir.string()) +
                   " && TORVELA_PRINTER=" + shell_quoted((dir / "printer.out").string()) + " " +
                   shell_quoted(TORVELA_PROGRAM) + " LOOPS.MDF");
}

// Picks the item by its letter and accepts the margin and the paper prompt with Enter. True means
// that both prompts came, not that anything is printed yet, so callers poll the printer file.
bool start_printing(testing::TmuxSession& t, const char* item)
{
    t.keys(item);
    if (!t.wait_for("Left margin")) {
        return false;
    }
    t.keys("Enter");
    if (!t.wait_for("Align paper")) {
        return false;
    }
    t.keys("Enter");
    return true;
}

TEST(LoopEndToEnd, AChainBackToItselfStopsAndACountOfPagesPrintsThatMany)
{
    if (!testing::tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    testing::TmuxSession t;
    ASSERT_TRUE(start_loops(t));
    const fs::path printer = t.directory() / "printer.out";
    ASSERT_TRUE(t.wait_for("<A> Go round")) << t.screen();

    t.keys("A");
    // The chain ends on the menu it started from, so no new text can be waited for; a fixed pause
    // gives it time to run.
    std::this_thread::sleep_for(300ms);
    // The menu answers again: the print item runs.
    ASSERT_TRUE(start_printing(t, "C")) << t.screen();
    ASSERT_TRUE(testing::wait_for_file(printer, "line 1 of a long text")) << t.screen();
    std::this_thread::sleep_for(500ms);
    // Two reads half a second apart must be equal; a print still going on would make the second
    // one longer.
    const auto printed = testing::read_host_file(printer);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(printed, testing::read_host_file(printer)) << "the printing has stopped";
    EXPECT_NE(std::string::npos, printed.find("line 19 of a long text"));
    EXPECT_EQ(std::string::npos, printed.find("line 100 of a long text")) << printed.size();
    t.keys("Escape");
    EXPECT_TRUE(t.wait_for("<A> Go round")) << t.screen();
}

TEST(LoopEndToEnd, EscStopsALongPrintAndTerminationEndsOneWithinASecond)
{
    if (!testing::tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    // Each way of stopping gets its own session, database and printer file, so the second run does
    // not see output of the first.
    for (const bool by_signal : {false, true}) {
        testing::TmuxSession t;
        ASSERT_TRUE(start_loops(t));
        const fs::path printer = t.directory() / "printer.out";
        ASSERT_TRUE(t.wait_for("<D> Print every page")) << t.screen();
        ASSERT_TRUE(start_printing(t, "D")) << t.screen();
        // With 100 lines out, the print is under way when the key or the signal comes.
        ASSERT_TRUE(testing::wait_for_file(printer, "line 100 of")) << t.screen();
        if (by_signal) {
            ASSERT_TRUE(t.signal_program("TERM"));
            // A status of -1 means that the program was still running when the second was over.
            EXPECT_NE(-1, t.exit_status(std::chrono::seconds(1))) << "ended within a second";
            continue;
        }
        t.keys("Escape");
        // The printer file stops growing long before the end of the text.
        std::size_t before = 0;
        std::size_t now = testing::read_host_file(printer).size();
        // Ends when two sizes 200 ms apart are equal, or after 20 rounds, about 4 seconds; then
        // the sizes still differ and the next check fails.
        for (int tries = 0; tries < 20 && now != before; ++tries) {
            std::this_thread::sleep_for(200ms);
            before = now;
            now = testing::read_host_file(printer).size();
        }
        EXPECT_EQ(before, now) << "the printing goes on";
        // A print that ran to its end would stop growing too, so the line before the last must be
        // absent.
        EXPECT_EQ(std::string::npos, testing::read_host_file(printer).find("line 199999 of"))
            << "printed to the end";
    }
}

}  // namespace
}  // namespace torvela
