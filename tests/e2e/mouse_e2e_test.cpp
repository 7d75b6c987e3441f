// The mouse of the real program in tmux, as a terminal reports it (SGR reports): a left click on
// a menu item chooses it, the right button is Esc, the wheel moves the highlight and a click
// away from the items is Enter on the highlighted one.
#include <gtest/gtest.h>

#include <cstdio>

#include "e2e/demo_session.h"
#include "e2e/screen_rows.h"

namespace torvela {
namespace {

using testing::DemoSession;

// The bytes of an SGR mouse report, for tmux send-keys -H.
std::string sgr_report(int button, int column, int row, bool press)
{
    const std::string text = "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) +
                             ";" + std::to_string(row) + (press ? "M" : "m");
    std::string hex = "-H";
    for (const char c : text) {
        char byte[4];
        std::snprintf(byte, sizeof byte, " %02x", static_cast<unsigned char>(c));
        hex += byte;
    }
    return hex;
}

void click(DemoSession& s, int button, int column, int row)
{
    s.keys(sgr_report(button, column, row, true));
    s.keys(sgr_report(button, column, row, false));
}

constexpr int left_button = 0;
constexpr int right_button = 2;
constexpr int wheel_down = 65;

TEST(MouseEndToEnd, ClicksChooseTheItemUnderThemAndTheWheelMovesTheHighlight)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_main_menu()) << s.screen();

    click(s, left_button, 30, 14);  // <G> Letters, printing and programs
    ASSERT_TRUE(s.wait_for("Write to a contact (form letter)")) << s.screen();
    click(s, right_button, 5, 3);
    ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();

    s.keys(sgr_report(wheel_down, 30, 10, true));  // the highlight moves from G to H
    ASSERT_TRUE(s.wait_for("A HyperLinked chain of menu items")) << s.screen();
    s.keys("Up");  // and back to G
    ASSERT_TRUE(s.wait_for("The editor, the print chain, shell commands")) << s.screen();
    click(s, left_button, 40, 2);  // the heading: Enter on the highlighted item
    ASSERT_TRUE(s.wait_for("Write to a contact (form letter)")) << s.screen();
}

TEST(MouseEndToEnd, ClickOnAListViewRowShowsThatRecord)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_main_menu()) << s.screen();
    s.keys("b");
    ASSERT_TRUE(s.wait_for("Abernethy Ceramics")) << s.screen();
    s.keys("F3");  // the list view: record 1 on row 3
    ASSERT_TRUE(s.wait_for("[3] Castellano, Ines")) << s.screen();
    click(s, left_button, 20, 5);
    ASSERT_TRUE(s.wait_for("Flat 3, 9 Mill Street")) << s.screen();
    EXPECT_EQ(std::string::npos, s.screen().find("[4] Dunmore")) << s.screen();
}

}  // namespace
}  // namespace torvela
