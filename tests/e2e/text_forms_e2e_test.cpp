// A UTF-8 notes file in the real program, in tmux: the reader and the editor show its characters
// as themselves, a letter typed in the middle of a line goes in, and the saved file differs from
// the old one by that letter's bytes alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/demo_session.h"
#include "e2e/screen_rows.h"
#include "support/database_builder.h"
#include "support/world_text.h"

namespace torvela {
namespace {

using testing::cjk_heavy_lines;
using testing::DemoSession;
using testing::joined_lines;
using testing::row_with;
using testing::world_text;

// A row of the screen without the blanks around it.
std::string trimmed(std::string row)
{
    const std::size_t first = row.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return row.substr(first, row.find_last_not_of(' ') - first + 1);
}

TEST(TextFormsEndToEnd, AUtf8FileIsReadEditedAndSavedWithEveryOtherByteAsItWas)
{
    TORVELA_REQUIRE_TMUX();
    const std::string first_line = "Gr\u00fc\u00dfe aus M\u00fcnchen \u2014 na\u00efve caf\u00e9";
    DemoSession s;
    ASSERT_TRUE(s.start_demo_with(
        [](const std::filesystem::path& dir) {
            testing::write_host_file(dir / "NOTES.TXT", world_text("\n"));
            return true;
        },
        "NOTES.TXT"));
    ASSERT_TRUE(s.wait_for(first_line)) << s.screen();
    std::string shown = s.screen();
    EXPECT_EQ(first_line, trimmed(row_with(shown, "Gr\u00fc\u00dfe"))) << shown;
    EXPECT_EQ(
        "\u0420\u0443\u0441\u0441\u043a\u0438\u0439: \u041f\u0440\u0438\u0432\u0435\u0442, "
        "\u043c\u0438\u0440",
        trimmed(row_with(shown, "\u0420\u0443\u0441")))
        << shown;
    // Wide characters take one column each, as a stand-in: the grid keeps its 80 columns.
    EXPECT_EQ("CJK: \ufffd\ufffd\ufffd", trimmed(row_with(shown, "CJK:"))) << shown;
    EXPECT_EQ("Decomposed: caf\u00e9 au lait", trimmed(row_with(shown, "Decomposed"))) << shown;

    // F4 goes to the editor, whose F4 offers the file read first in its load menu.
    s.keys("F4");
    ASSERT_TRUE(s.wait_for("F2 - Save")) << s.screen();
    s.keys("F4");
    ASSERT_TRUE(s.wait_for("Load Text")) << s.screen();
    s.keys("F1");
    ASSERT_TRUE(s.wait_for(first_line)) << s.screen();
    s.keys("Home Right Right Right Right Right");
    s.type("\u00eb");
    ASSERT_TRUE(s.wait_for("Gr\u00fc\u00dfe\u00eb aus")) << s.screen();
    shown = s.screen();
    EXPECT_EQ("Gr\u00fc\u00dfe\u00eb aus M\u00fcnchen \u2014 na\u00efve caf\u00e9",
              trimmed(row_with(shown, "Gr\u00fc\u00dfe")))
        << shown;

    // Alt-F10 saves over the file.
    s.keys("M-F10");
    ASSERT_TRUE(s.wait_for_file("NOTES.TXT", "Gr\u00fc\u00dfe\u00eb")) << s.screen();
    std::string expected = world_text("\n");
    expected.insert(std::string("Gr\u00fc\u00dfe").size(), "\u00eb");
    EXPECT_EQ(expected, s.file("NOTES.TXT"));
}

TEST(TextFormsEndToEnd, ACjkHeavyFileIsEditedWholeAndSavedWithEveryOtherByteAsItWas)
{
    TORVELA_REQUIRE_TMUX();
    std::vector<std::string> lines = cjk_heavy_lines();
    DemoSession s;
    ASSERT_TRUE(s.start_demo_with(
        [&lines](const std::filesystem::path& dir) {
            testing::write_host_file(dir / "CJK.TXT", joined_lines(lines));
            return true;
        },
        "CJK.TXT"));
    ASSERT_TRUE(s.wait_for("CJK:")) << s.screen();
    s.keys("F4");
    ASSERT_TRUE(s.wait_for("F2 - Save")) << s.screen();
    s.keys("F4");
    ASSERT_TRUE(s.wait_for("Load Text")) << s.screen();
    s.keys("F1");
    ASSERT_TRUE(s.wait_for("Decomposed")) << s.screen();
    EXPECT_EQ(std::string::npos, s.screen().find("Not loaded whole")) << s.screen();

    // A letter typed after the fifth character of the first CJK line: each wide character is
    // one column, so the letter stands in column 6.
    s.keys("Down Down Down Down Down Down Down Down Home Right Right Right Right Right");
    s.type("\u00eb");
    std::string stand_ins;
    for (int i = 0; i < 5; ++i) {
        stand_ins += "\ufffd";
    }
    ASSERT_TRUE(s.wait_for(stand_ins + "\u00eb\ufffd")) << s.screen();
    const std::string row = row_with(s.screen(), stand_ins + "\u00eb");
    EXPECT_EQ(0u, row.find(stand_ins + "\u00eb")) << row;

    s.keys("M-F10");
    ASSERT_TRUE(s.wait_for_file("CJK.TXT", "\u00eb")) << s.screen();
    lines[8].insert(5 * 3, "\u00eb");
    EXPECT_EQ(joined_lines(lines), s.file("CJK.TXT"));
}

}  // namespace
}  // namespace torvela
