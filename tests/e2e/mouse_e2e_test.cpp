// The mouse of the real program in tmux, as a terminal reports it (SGR reports): a left click on
// a menu item chooses it, the right button is Esc, the wheel moves the highlight and a click
// away from the items is Enter on the highlighted one; in the editor a click on the text places
// the cursor, and in modify mode a click on another field moves there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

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

// The main menu's item B: the record screen on record 1.
bool first_record_from_the_menu(DemoSession& s)
{
    if (!s.to_main_menu()) {
        return false;
    }
    s.keys("b");
    return s.wait_for("Abernethy Ceramics");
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
    ASSERT_TRUE(first_record_from_the_menu(s)) << s.screen();
    s.keys("F3");  // the list view: record 1 on row 3
    ASSERT_TRUE(s.wait_for("[3] Castellano, Ines")) << s.screen();
    click(s, left_button, 20, 5);
    ASSERT_TRUE(s.wait_for("Flat 3, 9 Mill Street")) << s.screen();
    EXPECT_EQ(std::string::npos, s.screen().find("[4] Dunmore")) << s.screen();
}

// Polls until the terminal's cursor stands on the cell (1-based); false after a few seconds.
bool wait_for_cursor(DemoSession& s, int column, int row)
{
    const std::string wanted = std::to_string(column - 1) + "," + std::to_string(row - 1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        if (s.pane_format("#{cursor_x},#{cursor_y}").find(wanted) == 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(MouseEndToEnd, ClickOnTheEditorsTextPlacesTheCursorWithoutSplittingTheLine)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_editor()) << s.screen();
    s.type("one two");
    s.keys("Enter");
    s.type("three");
    s.keys("Enter");
    s.type("four");
    ASSERT_TRUE(wait_for_cursor(s, 5, 5)) << s.screen();

    click(s, left_button, 3, 4);  // between "th" and "ree"
    ASSERT_TRUE(wait_for_cursor(s, 3, 4)) << s.pane_format("#{cursor_x},#{cursor_y}");
    s.type("X");
    ASSERT_TRUE(s.wait_for("thXree")) << s.screen();
    click(s, left_button, 50, 15);  // below the text: the end of the last line
    ASSERT_TRUE(wait_for_cursor(s, 5, 5)) << s.pane_format("#{cursor_x},#{cursor_y}");
    s.type("Y");
    ASSERT_TRUE(s.wait_for("fourY")) << s.screen();

    s.keys("F2");
    ASSERT_TRUE(s.wait_for("Filename:")) << s.screen();
    s.type("CLICK.TXT");
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for_file("CLICK.TXT", "fourY")) << s.screen();
    EXPECT_EQ("one two\r\nthXree\r\nfourY\r\n", s.file("CLICK.TXT"));
}

// In modify mode a click on another field stores the one being edited and puts the cursor on
// the clicked column there; what is typed next lands at that place in the data file.
TEST(MouseEndToEnd, ClickOnAnotherFieldOfTheRecordEditsItThere)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(first_record_from_the_menu(s)) << s.screen();
    s.keys("F6");
    ASSERT_TRUE(s.wait_for("Modify Database")) << s.screen();
    ASSERT_TRUE(wait_for_cursor(s, 15, 3)) << s.pane_format("#{cursor_x},#{cursor_y}");
    s.type("Z");
    ASSERT_TRUE(s.wait_for("ZAbernethy, Moira")) << s.screen();

    click(s, left_button, 24, 4);  // the company, between "Abernethy" and " Ceramics"
    ASSERT_TRUE(wait_for_cursor(s, 24, 4)) << s.pane_format("#{cursor_x},#{cursor_y}");
    s.type("X");
    ASSERT_TRUE(s.wait_for("AbernethyX Ceramics")) << s.screen();
    s.keys("F2");
    ASSERT_TRUE(s.wait_for("View Database")) << s.screen();

    constexpr std::size_t record_one = 302;  // record 0 is the header
    constexpr std::size_t company = record_one + 51;
    const std::string name = std::string(1, '\x11') + "ZAbernethy, Moira";  // length byte first
    const std::string firm = std::string(1, '\x13') + "AbernethyX Ceramics";
    ASSERT_TRUE(s.wait_for_file("TORVELA.DTA", "AbernethyX Ceramics")) << s.screen();
    const std::string data = s.file("TORVELA.DTA");
    ASSERT_GT(data.size(), company + firm.size());
    EXPECT_EQ(name, data.substr(record_one, name.size()));
    EXPECT_EQ(firm, data.substr(company, firm.size()));
}

}  // namespace
}  // namespace torvela
