// Hang-up safety of the real program: SIGHUP, SIGTERM, or SIGINT or SIGQUIT sent from outside,
// while the editor holds text writes EDITOR.TMP before the program ends, and the terminal is
// given back; when EDITOR.TMP cannot be written, one line on standard error says so.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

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

// Whether the process has ended (a zombie that nobody reaps counts as ended).
bool process_gone(pid_t pid)
{
    if (::kill(pid, 0) != 0) {
        return true;
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

class HangUpDuringCommand : public ::testing::TestWithParam<const char*> {};

// A signal while a command of the DOS command runs (sleep 20, exec'd by the batch file so that
// its process id is known) ends the run at once: the command gets the same signal, the editor's
// text is saved and the batch file removed.
TEST_P(HangUpDuringCommand, EndsTheRunAtOnceAndEndsTheCommandToo)
{
    if (!testing::tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_editor()) << s.screen();
    s.type("Unsaved words");
    ASSERT_TRUE(s.wait_for("Unsaved words")) << s.screen();
    s.keys("Escape");
    ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();
    s.keys("F8");
    ASSERT_TRUE(s.wait_for("DOS COMMAND")) << s.screen();
    s.type("echo $$ > SLEEP.PID; exec sleep 20");
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for_file("SLEEP.PID", "\n")) << s.screen();
    const pid_t sleeper = std::stoi(s.file("SLEEP.PID"));

    ASSERT_TRUE(s.signal_program(GetParam()));
    // Well within the command's 20 seconds.
    const int status = s.exit_status(std::chrono::seconds(3));
    EXPECT_GT(status, 128) << "the program ended on the signal";
    EXPECT_EQ("Unsaved words\r\n", s.file("EDITOR.TMP"));
    EXPECT_FALSE(std::filesystem::exists(s.demo_directory() / "TEMP.BAT"));
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = process_gone(sleeper);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(gone) << "the command was ended with the program";
    EXPECT_EQ(std::string::npos, s.screen().find("Free:")) << "the main screen is back";
}

// Ctrl-C typed while a command runs is the command's: it ends, and the program goes on to its
// return prompt.
TEST(HangUpEndToEnd, CtrlCTypedWhileACommandRunsEndsTheCommandOnly)
{
    if (!testing::tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_main_menu()) << s.screen();
    s.keys("F8");
    ASSERT_TRUE(s.wait_for("DOS COMMAND")) << s.screen();
    s.type("echo $$ > SLEEP.PID; exec sleep 20");
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for_file("SLEEP.PID", "\n")) << s.screen();
    s.keys("C-c");
    EXPECT_TRUE(s.wait_for("Press <enter> to return")) << s.screen();
    EXPECT_EQ(-1, s.exit_status(std::chrono::milliseconds(300))) << "the program runs on";
    s.keys("Enter");
    EXPECT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();
}

INSTANTIATE_TEST_SUITE_P(Signals, HangUpDuringCommand,
                         ::testing::Values("HUP", "TERM", "INT", "QUIT"));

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
