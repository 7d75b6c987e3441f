// Hang-up safety of the real program: SIGHUP or SIGTERM while the editor holds text writes
// EDITOR.TMP before the program ends, and the terminal is given back.
#include <gtest/gtest.h>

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
    ASSERT_TRUE(s.to_main_menu()) << s.screen();
    s.keys("F4");
    ASSERT_TRUE(s.wait_for("Free:")) << s.screen();
    s.type("Unsaved words");
    ASSERT_TRUE(s.wait_for("Unsaved words")) << s.screen();

    ASSERT_TRUE(s.signal_program(GetParam()));
    EXPECT_NE(-1, s.exit_status()) << "the program ended";
    EXPECT_EQ("Unsaved words\r\n", s.file("EDITOR.TMP"));
    EXPECT_EQ(std::string::npos, s.screen().find("Free:")) << "the main screen is back";
}

INSTANTIATE_TEST_SUITE_P(Signals, HangUp, ::testing::Values("HUP", "TERM"));

}  // namespace
}  // namespace torvela
