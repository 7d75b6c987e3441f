// Hang-up safety of the real program: SIGHUP, SIGTERM, or SIGINT or SIGQUIT sent from outside,
// while the editor holds text writes EDITOR.TMP before the program ends, and the terminal is
// given back; when EDITOR.TMP cannot be written, one line on standard error says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/demo_session.h"

namespace torvela {
namespace {

using testing::DemoSession;

class HangUp : public ::testing::TestWithParam<const char*> {};

TEST_P(HangUp, SignalSavesTheEditorTextAndRestoresTheTerminal)
{
    if (!testing::tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_editor()) << s.screen();
    s.type("Unsaved words");
    ASSERT_TRUE(s.wait_for("Unsaved words")) << s.screen();

    ASSERT_TRUE(s.signal_program(GetParam()));
    const int status = s.exit_status();
    EXPECT_GT(status, 128) << "the program ended on the signal";
    EXPECT_EQ("Unsaved words\r\n", s.file("EDITOR.TMP"));
    EXPECT_EQ(std::string::npos, s.screen().find("Free:")) << "the main screen is back";
}

INSTANTIATE_TEST_SUITE_P(Signals, HangUp, ::testing::Values("HUP", "TERM", "INT", "QUIT"));

TEST(HangUpEndToEnd, WhenEditorTmpCannotBeWrittenOneLineOnStandardErrorSaysSo)
{
    if (!testing::tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    // A directory where EDITOR.TMP would go: no file can replace it.
    DemoSession s;
    ASSERT_TRUE(s.start_demo_with(
        [](const std::filesystem::path& dir) {
            return std::filesystem::create_directory(dir / "EDITOR.TMP");
        },
        "2> ../stderr.txt"));
    ASSERT_TRUE(s.to_editor()) << s.screen();
    s.type("Unsaved words");
    ASSERT_TRUE(s.wait_for("Unsaved words")) << s.screen();

    ASSERT_TRUE(s.signal_program("TERM"));
    EXPECT_EQ(128 + SIGTERM, s.exit_status());
    std::ifstream in(s.directory() / "stderr.txt");
    std::stringstream read;
    read << in.rdbuf();
    const std::string text = read.str();
    EXPECT_EQ(0u, text.rfind("torvela: the editor's text is not saved: EDITOR.TMP could not be "
                             "written (",
                             0))
        << text;
    EXPECT_EQ(1, std::count(text.begin(), text.end(), '\n')) << text;
}

}  // namespace
}  // namespace torvela
