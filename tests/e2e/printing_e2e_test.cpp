// Printing of the real program in tmux, on the demo database, with TORVELA_PRINTER naming a
// file: the print chain of the demo's sub-menu sends its escape codes and its file to that
// printer, and "Print to file" of the print setup sends printed lines to PRINTOUT.TXT.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/demo_session.h"
#include "e2e/screen_rows.h"

namespace torvela {
namespace {

using testing::DemoSession;

std::string printer_bytes(const DemoSession& s)
{
    std::ifstream in(s.directory() / "printer.out", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool print_the_form_letter(DemoSession& s)
{
    s.keys("g");
    if (!s.wait_for("<C> Print the form letter")) {
        return false;
    }
    s.keys("c");
    return s.wait_for("Print job completed");
}

TEST(PrintingEndToEnd, PrintChainItemSendsItsEscapeCodesAndItsFileToThePrinter)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_main_menu()) << s.screen();
    ASSERT_TRUE(print_the_form_letter(s)) << s.screen();

    // ESC E (bold type), the file after an empty line, and after the notice a form feed.
    ASSERT_TRUE(testing::eventually([&] {
        return printer_bytes(s).find("Harbour Lane Consulting\r\n") != std::string::npos;
    })) << printer_bytes(s);
    std::string printed = printer_bytes(s);
    EXPECT_EQ(0u, printed.find("\x1b"
                               "E\r\nDear friend,\r\n\r\nThank you for your support"))
        << printed;
    s.keys("Enter");
    ASSERT_TRUE(testing::eventually([&] { return printer_bytes(s).ends_with("\f\r\n"); }))
        << printer_bytes(s);
    printed = printer_bytes(s);
    EXPECT_TRUE(printed.ends_with("Harbour Lane Consulting\r\n\f\r\n")) << printed;
    EXPECT_EQ(1u, std::count(printed.begin(), printed.end(), '\x1b')) << printed;
    EXPECT_TRUE(s.wait_for("<C> Print the form letter")) << s.screen();
    EXPECT_FALSE(std::filesystem::exists(s.demo_directory() / "PRINTOUT.TXT"))
        << "no print file unless asked";
}

TEST(PrintingEndToEnd, PrintToFileInTheSetupWritesPrintoutTxt)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_main_menu()) << s.screen();

    s.keys("M-F2");
    ASSERT_TRUE(s.wait_for("Print Setup")) << s.screen();
    ASSERT_TRUE(s.wait_for("Print to file")) << s.screen();
    s.keys("F6");
    ASSERT_TRUE(s.wait_for("Print to file? (Y/N)")) << s.screen();
    s.keys("y");
    ASSERT_TRUE(s.wait_for("Filename: PRINTOUT.TXT")) << s.screen();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("Send escape codes")) << s.screen();
    ASSERT_TRUE(testing::eventually([&] {
        return s.screen().find("Filename:") == std::string::npos;
    })) << s.screen();
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();
    EXPECT_FALSE(std::filesystem::exists(s.demo_directory() / "PRINTOUT.TXT"))
        << "nothing printed yet";

    // The printed lines go to the file; the escape codes still go to the printer.
    ASSERT_TRUE(print_the_form_letter(s)) << s.screen();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for_file("PRINTOUT.TXT", "\f\r\n")) << s.file("PRINTOUT.TXT");
    const std::string file = s.file("PRINTOUT.TXT");
    EXPECT_EQ(0u, file.find("\r\nDear friend,\r\n\r\nThank you for your support")) << file;
    EXPECT_TRUE(file.ends_with("Harbour Lane Consulting\r\n\f\r\n")) << file;
    EXPECT_EQ(std::string::npos, file.find('\x1b')) << file;
    EXPECT_EQ(
        "\x1b"
        "E",
        printer_bytes(s));
}

}  // namespace
}  // namespace torvela
