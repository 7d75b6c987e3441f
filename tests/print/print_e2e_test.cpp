// End to end on a real terminal (tmux): the program prints through the printer sink named by
// TORVELA_PRINTER, and the print setup's "Print to file" sends printed lines to PRINTOUT.TXT.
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
using testing::wait_for_file;

const std::string print_database = R"(
[database]
name = PRINTS

[settings 0]
field1 = PRINT CHECK
menu_start = 11

)" + testing::identity_settings() + R"(

[menu 11]
field1 = Bold on and a line
field3 = PRINT.CHN
field5 = 27 69;Bold line
field6 = 90
type = 6

[menu 12]
field1 = Print a line
field3 = PRINT.CHN
field5 = Hello from a print job
field6 = 1000
type = 6
)";

TEST(PrintEndToEnd, CodesGoToThePrinterSinkAndPrintToFileWritesPrintoutTxt)
{
    if (!testing::tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    testing::TmuxSession t;
    const fs::path dir = t.directory();
    testing::build_database(dir, print_database);
    const fs::path printer = dir / "printer.out";
    ASSERT_TRUE(t.start("cd " + shell_quoted(dir.string()) +
                        " && TORVELA_PRINTER=" + shell_quoted(printer.string()) + " " +
                        shell_quoted(TORVELA_PROGRAM) + " PRINTS.MDF"));

    // Given the main menu, when the codes item is chosen, then its codes and line are printed.
    ASSERT_TRUE(t.wait_for("<A> Bold on and a line")) << t.screen();
    t.keys("A");
    EXPECT_TRUE(wait_for_file(printer,
                              "\x1b"
                              "EBold line\r\n"))
        << testing::read_host_file(printer);

    // When the print setup switches printing to a file, then a job's line goes to PRINTOUT.TXT.
    t.keys("M-F2");
    ASSERT_TRUE(t.wait_for("Print Setup")) << t.screen();
    t.keys("F6");
    ASSERT_TRUE(t.wait_for("Print to file? (Y/N)")) << t.screen();
    t.keys("y");
    ASSERT_TRUE(t.wait_for("Filename: PRINTOUT.TXT")) << t.screen();
    t.keys("Enter");
    std::this_thread::sleep_for(200ms);
    t.keys("Escape");
    ASSERT_TRUE(t.wait_for("<B> Print a line")) << t.screen();
    t.keys("B");
    EXPECT_TRUE(wait_for_file(dir / "PRINTOUT.TXT", "Hello from a print job\r\n"))
        << testing::read_host_file(dir / "PRINTOUT.TXT");
    EXPECT_EQ(std::string::npos, testing::read_host_file(printer).find("Hello"))
        << "not on the printer";
}

}  // namespace
}  // namespace torvela
