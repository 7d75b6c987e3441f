// End to end on a real terminal: the key probe runs on the terminal host inside tmux; keys are
// sent with tmux send-keys (tmux's own forms, and the other terminals' forms as raw bytes) and
// the decoded PC codes read back from the probe's log; the drawn frame is checked in
// capture-pane with its glyphs and colours; the terminal is checked to be given back after a
// normal end, SIGTERM and a fatal signal; and the program without a terminal ends with code 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using torvela::testing::command_output;
using torvela::testing::shell_quoted;
using torvela::testing::tmux_available;

// Returns the whole file as bytes, or an empty string when it cannot be opened. The polling
// helpers below rely on that: they may start reading before the program under test has created its
// file.
std::string read_file(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits at newlines without a trailing empty entry: "a\nb\n" and "a\nb" both give two lines, and
// empty text gives none. The tests count log entries by the size of this result.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A tmux server of its own (private socket), killed at the end.
class Tmux {
public:
    // The process id keeps test programs running side by side apart, and the counter keeps the
    // servers within one program apart, so no two live objects talk to the same tmux server.
    Tmux() : socket_("torvela-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++count_))
    {
        // mkdtemp overwrites the XXXXXX in place, so the pattern has to be a writable string; dir
        // stays empty if the folder cannot be made.
        std::string pattern = (fs::temp_directory_path() / "torvela-e2e-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            dir = pattern;
        }
    }
    // The server goes first, so the panes lose their terminal before the folder they write to is
    // removed. The error_code form of remove_all reports failure without throwing, as a destructor
    // must not throw.
    ~Tmux()
    {
        kill_server();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // Starts a detached 100 x 30 session, with no user configuration and without the TMUX variable
    // of a surrounding session. The command is quoted as one argument and read by the shell inside
    // tmux; env covers only its first simple command, so a sequence that needs these settings
    // throughout is passed as "sh -c ...". A failed ASSERT here leaves this function only, not the
    // test that called it.
    void start(const std::string& shell_command)
    {
        const std::string command =
            "env -u TMUX LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -u -L " + socket_ +
            " -f /dev/null new-session -d -x 100 -y 30 " +
            shell_quoted("env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=tmux-256color " + shell_command);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // The arguments reach the shell unquoted, so one call can carry several words: a key name such
    // as "C-F1", or -H followed by bytes in hexadecimal. Anything special to the shell would have
    // to be quoted by the caller.
    void send(const std::string& arguments)
    {
        const std::string command = "tmux -L " + socket_ + " send-keys -t 0 " + arguments;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // The pane's text, with its colours as SGR sequences unless plain.
    [[nodiscard]] std::string capture(bool plain = false)
    {
        return command_output("env LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -u -L " + socket_ +
                              " capture-pane -p " + (plain ? "" : "-e ") + "-t 0");
    }
    // Changes the size of the window while the program runs, which the program sees as a resize of
    // its terminal.
    void resize(int columns, int rows)
    {
        const std::string command = "tmux -L " + socket_ + " resize-window -t 0 -x " +
                                    std::to_string(columns) + " -y " + std::to_string(rows);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // Acts once: a test may call it early to take the terminal away, and the destructor's call
    // then does nothing. The result is ignored because the server may already have ended by
    // itself.
    void kill_server()
    {
        if (!killed_) {
            killed_ = true;
            const std::string command = "tmux -L " + socket_ + " kill-server >/dev/null 2>&1";
            (void)std::system(command.c_str());
        }
    }

    // Public so that tests can place logs and status files here; it outlives kill_server and is
    // removed only with the object.
    fs::path dir;

private:
    std::string socket_;
    bool killed_ = false;
    static inline int count_ = 0;
};

// Waits until the file has at least n lines; returns its lines.
std::vector<std::string> wait_for_lines(const fs::path& file, std::size_t n,
                                        std::chrono::milliseconds limit = 10000ms)
{
    // The steady clock keeps the limit right even if the system time is set during the test.
    const auto until = std::chrono::steady_clock::now() + limit;
    std::vector<std::string> lines;
    while (std::chrono::steady_clock::now() < until) {
        lines = lines_of(read_file(file));
        if (lines.size() >= n) {
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    // After the limit this is whatever was read last, possibly fewer than n lines, and it can also
    // be more than n. Callers therefore compare the size exactly, which catches both lost and
    // surplus entries.
    return lines;
}

// Polls until the text occurs anywhere in the file. A file that does not exist yet just counts as
// not holding it.
bool wait_for_text(const fs::path& file, const std::string& text,
                   std::chrono::milliseconds limit = 10000ms)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (read_file(file).find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

std::string probe() { return shell_quoted(TORVELA_KEY_PROBE); }

// Searches the capture with its escapes, so the text must lie on one row with no colour change
// inside it. A thousand tries with 10 ms between them give at least ten seconds.
bool wait_for_screen(Tmux& tmux, const std::string& text)
{
    for (int i = 0; i < 1000; ++i) {
        if (tmux.capture().find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// One key to send and the PC code expected for it: a character has its code and scan 0, while a
// key without a character has code 0 and its scan code. The probe logs the pair as "K code scan",
// so F1 is "K 0 59".
struct TmuxKey {
    std::string keys;  // send-keys arguments
    int code;
    int scan;
};

// Builds the table the first test walks through. Computed families come first, then single keys
// and the raw byte forms of other terminals.
std::vector<TmuxKey> tmux_keys()
{
    std::vector<TmuxKey> t;
    // F1 to F10 have consecutive scan codes, 59 to 68, and with Ctrl 94 to 103: for n = 3 the two
    // entries are 61 and 96.
    for (int n = 1; n <= 10; ++n) {
        t.push_back({"F" + std::to_string(n), 0, 58 + n});
        t.push_back({"C-F" + std::to_string(n), 0, 93 + n});
    }
    // The same rule with Alt: n = 2 gives 105 and n = 10 gives 113.
    for (int n : {2, 4, 5, 8, 9, 10}) {
        t.push_back({"M-F" + std::to_string(n), 0, 103 + n});
    }
    // Indexed by letter from a to z. The values follow the places of the keys on the keyboard, not
    // the alphabet, so they need a table: s is entry 18, scan 31.
    constexpr int alt_scans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                   49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    for (char c = 'a'; c <= 'z'; ++c) {
        t.push_back({std::string("M-") + c, 0, alt_scans[c - 'a']});
    }
    // Ctrl with a letter is the letter's place in the alphabet, so C-c is 3 and C-z is 26. The
    // letters h, i and m are left out: their bytes 8, 9 and 13 are those of Backspace, Tab and
    // Enter, which the list below covers.
    for (char c : std::string("abcdefgjklnopqrstuvwxyz")) {
        t.push_back({std::string("C-") + c, c - 'a' + 1, 0});
    }
    // Several entries expect the same code on purpose: different terminals send different bytes
    // for one key, and all must decode alike. F1 is 59 both by its tmux name and in the Linux
    // console form. The accented letter arrives as two UTF-8 bytes and must come out as the single
    // code 130, its place in code page 437.
    const std::vector<TmuxKey> named = {
        {"Up", 0, 72},
        {"Down", 0, 80},
        {"Left", 0, 75},
        {"Right", 0, 77},
        {"Home", 0, 71},
        {"End", 0, 79},
        {"PPage", 0, 73},
        {"NPage", 0, 81},
        {"IC", 0, 82},
        {"DC", 0, 83},
        {"C-Left", 0, 115},
        {"C-Right", 0, 116},
        {"C-Home", 0, 119},
        {"C-End", 0, 117},
        {"C-PPage", 0, 132},
        {"C-NPage", 0, 118},
        {"BTab", 0, 15},
        {"Enter", 13, 0},
        {"Tab", 9, 0},
        {"BSpace", 8, 0},
        {"C-h", 8, 0},
        {"Escape", 27, 0},
        {"a", 'a', 0},
        {"Z", 'Z', 0},
        {"-H 1b 5b 31 31 5e", 0, 94},                // rxvt Ctrl-F1
        {"-H 1b 1b 5b 31 32 7e", 0, 105},            // rxvt Alt-F2: ESC prefix
        {"-H 1b 5b 5b 41", 0, 59},                   // Linux console F1
        {"-H 1b 5b 5b 45", 0, 63},                   // Linux console F5
        {"-H 1b 5b 37 7e", 0, 71},                   // rxvt Home
        {"-H 1b 4f 64", 0, 115},                     // rxvt Ctrl-Left
        {"-H 1b 5b 32 37 3b 35 3b 39 39 7e", 3, 0},  // modifyOtherKeys Ctrl-C
        {"-H 1b 5b 31 31 35 3b 33 75", 0, 31},       // kitty Alt-S
        {"-H 7f", 8, 0},                             // Backspace as 127
        {"-H 08", 8, 0},                             // Backspace as 8
        {"-H c3 a9", 130, 0},                        // UTF-8 e acute
    };
    t.insert(t.end(), named.begin(), named.end());
    return t;
}

// Takes one probe through its whole life: start, drawing, keys, paste, mouse, a child program,
// resizing and exit. The steps share one log, and expected_lines is its running length, so a step
// that adds or removes an entry shifts what all later steps wait for.
TEST(TerminalEndToEnd, EveryKeyDecodesAndTheFrameShowsWithItsGlyphsAndColours)
{
    if (!tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    Tmux tmux;
    const fs::path log = tmux.dir / "keys.log";
    const fs::path stty = tmux.dir / "stty.txt";
    // stty runs in the same pane right after the probe, so it reports the state in which the probe
    // left the terminal. The sleep keeps the pane open; without it the session would end and there
    // would be no screen to capture.
    tmux.start("sh -c " +
               shell_quoted(std::string(TORVELA_KEY_PROBE) + " " + log.string() + "; stty -a > " +
                            stty.string() + "; echo AFTER-EXIT; sleep 60"));
    ASSERT_EQ(wait_for_lines(log, 1).size(), 1U) << "the probe did not start";

    // The frame: double-line glyphs in bright yellow (93) on blue (44), the pictures of
    // control bytes, no control characters.
    std::string screen;
    // The log's first line does not prove that the page is already drawn, so the screen is polled
    // separately.
    for (int i = 0; i < 1000 && screen.find("KEY PROBE") == std::string::npos; ++i) {
        std::this_thread::sleep_for(10ms);
        screen = tmux.capture();
    }
    const auto rows = lines_of(screen);
    // Rows up to index 5 are read below, so a shorter capture has to stop the test here.
    ASSERT_GE(rows.size(), 6U) << screen;
    EXPECT_NE(rows[0].find("\xe2\x95\x94"), std::string::npos) << rows[0];   // top-left
    EXPECT_NE(rows[0].find("\xe2\x95\x90\xe2\x95\x90"), std::string::npos);  // top line
    EXPECT_NE(rows[0].find("\xe2\x95\x97"), std::string::npos);              // top-right
    EXPECT_NE(rows[1].find("\xe2\x95\x91 KEY PROBE"), std::string::npos) << rows[1];
    EXPECT_NE(rows[5].find("\xe2\x95\x9a"), std::string::npos);  // bottom-left
    // What stands before the corner glyph on its row can only be escapes or other cells, so the
    // frame's colours are looked for there.
    const std::size_t corner = rows[0].find("\xe2\x95\x94");
    const std::string before = rows[0].substr(0, corner);
    EXPECT_TRUE(before.find("93") != std::string::npos && before.find("44") != std::string::npos)
        << "colour before the frame: " << before;
    // Bytes 1, 13, 27 and 127 as smiley, note, arrow and house, white on red (97, 41).
    const std::size_t pictures = rows[3].find("\xe2\x98\xba\xe2\x99\xaa\xe2\x86\x90\xe2\x8c\x82");
    EXPECT_NE(pictures, std::string::npos) << rows[3];
    EXPECT_NE(rows[3].find("97"), std::string::npos);
    EXPECT_NE(rows[3].find("41"), std::string::npos);

    // Every key, one at a time: Esc needs the delay to pass before the next key.
    std::size_t expected_lines = 1;
    for (const TmuxKey& key : tmux_keys()) {
        tmux.send(key.keys);
        ++expected_lines;
        const auto lines = wait_for_lines(log, expected_lines);
        // A missing or surplus line ends the test, as every later count would be off by one. A
        // wrong code is only an EXPECT, so one run reports all the keys that decode wrongly.
        ASSERT_EQ(lines.size(), expected_lines) << "no key decoded for " << key.keys;
        EXPECT_EQ(lines.back(), "K " + std::to_string(key.code) + " " + std::to_string(key.scan))
            << "tmux send-keys " << key.keys;
    }

    // Pasted text is typed, its Ctrl-C is not.
    tmux.send("-H 1b 5b 32 30 30 7e 78 03 0d 1b 5b 32 30 31 7e");
    // Three bytes stand between the paste markers, 78 03 0d, but only two entries may follow: 120
    // for the x and 13 for the Enter.
    expected_lines += 2;
    auto lines = wait_for_lines(log, expected_lines);
    ASSERT_EQ(lines.size(), expected_lines);
    EXPECT_EQ(lines[expected_lines - 2], "K 120 0");
    EXPECT_EQ(lines[expected_lines - 1], "K 13 0");

    // The mouse: a left click, then motion two rows down from where it was.
    tmux.send("-H 1b 5b 3c 30 3b 35 3b 31 30 4d 1b 5b 3c 30 3b 35 3b 31 30 6d");
    // Press and release are sent together and make a single entry.
    ++expected_lines;
    lines = wait_for_lines(log, expected_lines);
    ASSERT_EQ(lines.size(), expected_lines);
    EXPECT_EQ(lines.back(), "P 1");
    tmux.send("-H 1b 5b 3c 33 35 3b 35 3b 31 32 4d");
    ++expected_lines;
    lines = wait_for_lines(log, expected_lines);
    ASSERT_EQ(lines.size(), expected_lines);
    // The position is counted from the middle row, not from the row of the click: (12 + 2) * 8 =
    // 112.
    EXPECT_EQ(lines.back(), "V 112") << "middle row 12 plus two rows, 8 units a row";

    // A program runs with the terminal in its own mode; afterwards the screen is repainted.
    // The key's line and the program's result may arrive together: wait for the last one.
    tmux.send("-H 1c");
    // One entry for the key, code 28, and one for the result of the program it starts.
    expected_lines += 2;
    lines = wait_for_lines(log, expected_lines);
    ASSERT_EQ(lines.size(), expected_lines);
    EXPECT_EQ(lines[expected_lines - 2], "K 28 0");
    EXPECT_EQ(lines.back(), "RAN 0");
    const std::string child_settings = read_file(log.string() + ".run");
    // stty writes a minus before a setting that is off, and "icanon" is also found inside
    // "-icanon". This line therefore shows only that the settings were written; the next one shows
    // that line mode was on.
    EXPECT_NE(child_settings.find("icanon"), std::string::npos);
    EXPECT_EQ(child_settings.find("-icanon"), std::string::npos) << child_settings;
    EXPECT_EQ(child_settings.find("-isig"), std::string::npos) << child_settings;
    EXPECT_TRUE(wait_for_screen(tmux, "KEY PROBE")) << "repainted after the program";

    // A terminal too small shows the notice, and keys typed then are dropped (they would act
    // on a screen that cannot be seen); large enough again, the page comes back and only the
    // keys typed after it reach the program.
    tmux.resize(60, 20);
    EXPECT_TRUE(wait_for_screen(tmux, "needs a terminal of 80 x 25")) << tmux.capture();
    // The notice has to replace the page, not lie over a part of it.
    EXPECT_EQ(tmux.capture().find("KEY PROBE"), std::string::npos);
    tmux.send("-H 51");
    tmux.send("-H 51");
    // There is no entry to poll for when nothing should happen, so the test gives a wrong entry
    // 300 ms to appear.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(lines_of(read_file(log)).size(), expected_lines) << "nothing behind the notice";
    tmux.resize(100, 30);
    EXPECT_TRUE(wait_for_screen(tmux, "KEY PROBE")) << tmux.capture();
    // Waits again after the page is back, because keys held back behind the notice, not dropped,
    // would come out only now.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(lines_of(read_file(log)).size(), expected_lines) << "the keys were dropped";
    tmux.send("-H 61");
    ++expected_lines;
    lines = wait_for_lines(log, expected_lines);
    ASSERT_EQ(lines.size(), expected_lines);
    // Only the code is compared, as a prefix of the entry; the trailing blank keeps 97 from
    // matching a longer number.
    EXPECT_EQ(lines.back().rfind("K 97 ", 0), 0u) << lines.back();

    // Ctrl-] ends the probe: the terminal is back in its own mode on the main screen.
    tmux.send("C-]");
    // The file appears once the probe has ended and stty has run. As this search also matches
    // "-icanon", the checks below decide the mode.
    ASSERT_TRUE(wait_for_text(stty, "icanon"));
    const std::string settings = read_file(stty);
    EXPECT_EQ(settings.find("-icanon"), std::string::npos) << settings;
    // The blank after -echo matters: stty also lists settings such as -echonl, which are normally
    // off and would match without it.
    EXPECT_EQ(settings.find("-echo "), std::string::npos) << settings;
    EXPECT_EQ(settings.find("-isig"), std::string::npos) << settings;
    std::string after;
    // The marker is echoed after stty has written its file, so it may reach the screen a little
    // later than the text waited for above.
    for (int i = 0; i < 1000 && after.find("AFTER-EXIT") == std::string::npos; ++i) {
        std::this_thread::sleep_for(10ms);
        after = tmux.capture();
    }
    EXPECT_NE(after.find("AFTER-EXIT"), std::string::npos);
    EXPECT_EQ(after.find("KEY PROBE"), std::string::npos) << "the alternate screen is left";
}

// Checks both sides of the rule for dropping input: bytes read along with a key survive the work
// that key starts, while a key typed during the work is discarded and named in the FLUSHED entry.
TEST(TerminalEndToEnd, KeysThatArriveTogetherAllComeThroughAndOnlyKeysTypedDuringWorkAreDropped)
{
    if (!tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    Tmux tmux;
    const fs::path log = tmux.dir / "keys.log";
    tmux.start(std::string(TORVELA_KEY_PROBE) + " " + log.string() + "; sleep 60");
    ASSERT_EQ(wait_for_lines(log, 1).size(), 1U) << "the probe did not start";

    // One write: 300 Down keys, then Home and a letter at once.
    std::string burst = "-H";
    for (int i = 0; i < 300; ++i) {
        burst += " 1b 5b 42";
    }
    burst += " 1b 5b 48 61";
    tmux.send(burst);
    // One start line, 300 Down keys, Home and the letter: 303 lines.
    std::size_t expected = 1 + 302;
    auto lines = wait_for_lines(log, expected);
    ASSERT_EQ(lines.size(), expected);
    // The start line is lines[0], so key i is at index i; Home and the letter follow at 301 and
    // 302.
    for (std::size_t i = 1; i <= 300; ++i) {
        ASSERT_EQ(lines[i], "K 0 80") << "key " << i;
    }
    EXPECT_EQ(lines[301], "K 0 71");
    EXPECT_EQ(lines[302], "K 97 0");

    // Keys that came in the same write as the key that starts the work are kept.
    tmux.send("-H 1e 78");
    // The key that starts the work, the FLUSHED report and the x that came with it. The order
    // shows that the x was delivered after the work, not lost in it.
    expected += 3;
    lines = wait_for_lines(log, expected);
    ASSERT_EQ(lines.size(), expected);
    EXPECT_EQ(lines[expected - 3], "K 30 0");
    EXPECT_EQ(lines[expected - 2], "FLUSHED none");
    EXPECT_EQ(lines[expected - 1], "K 120 0");

    // A key typed while the probe works (200 ms into its second) is dropped.
    tmux.send("-H 1e");
    std::this_thread::sleep_for(200ms);
    tmux.send("-H 79");
    // Two entries, not three: the y, code 121, appears only in the FLUSHED report and has no K
    // entry of its own.
    expected += 2;
    lines = wait_for_lines(log, expected);
    ASSERT_EQ(lines.size(), expected);
    EXPECT_EQ(lines[expected - 2], "K 30 0");
    EXPECT_EQ(lines[expected - 1], "FLUSHED 121 0");
    tmux.send("C-]");
    // The ending key is logged too. Being the very next entry, it proves that the dropped key was
    // not merely late.
    lines = wait_for_lines(log, expected + 1);
    ASSERT_EQ(lines.size(), expected + 1);
    EXPECT_EQ(lines[expected], "K 29 0") << "the dropped key never comes";
}

// A signal by the name kill takes, the status the shell should report (128 plus the signal's
// number, so 143 for TERM), and whether the probe's hang-up handler should have left HANGUP in the
// log.
struct SignalCase {
    const char* signal;
    int exit_status;
    bool hang_up_handler;
};

// For each signal, checks the exit status, the terminal's mode, the screen and the handler's trace
// in the log. SEGV is the one case where the handler must not run, yet the terminal must still be
// restored.
TEST(TerminalEndToEnd, TerminalIsGivenBackOnSignals)
{
    if (!tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    const SignalCase cases[] = {{"TERM", 128 + 15, true},
                                {"HUP", 128 + 1, true},
                                {"INT", 128 + 2, true},
                                {"QUIT", 128 + 3, true},
                                {"SEGV", 128 + 11, false}};
    // Each signal ends the probe, so each case gets a server, folder and log of its own.
    for (const SignalCase& c : cases) {
        Tmux tmux;
        const fs::path log = tmux.dir / "keys.log";
        const fs::path status = tmux.dir / "status.txt";
        tmux.start("sh -c " + shell_quoted(std::string(TORVELA_KEY_PROBE) + " " + log.string() +
                                           "; echo $? > " + status.string() + "; stty -a >> " +
                                           status.string() + "; sleep 60"));
        const auto lines = wait_for_lines(log, 1);
        ASSERT_EQ(lines.size(), 1U) << c.signal;
        // The log's first line carries the probe's process id after six leading characters. The
        // signal goes to that process itself, not to the shell around it.
        const std::string pid = lines[0].substr(6);
        ASSERT_EQ(std::system(("kill -" + std::string(c.signal) + " " + pid).c_str()), 0);
        // The script writes the exit status first and appends the stty output after it. Once
        // "icanon" is there, the first line is complete and result[0] can be read; the probe has
        // ended too, so its log is final.
        ASSERT_TRUE(wait_for_text(status, "icanon")) << c.signal;
        const auto result = lines_of(read_file(status));
        EXPECT_EQ(result[0], std::to_string(c.exit_status)) << c.signal;
        const std::string settings = read_file(status);
        EXPECT_EQ(settings.find("-icanon"), std::string::npos) << c.signal;
        EXPECT_EQ(settings.find("-isig"), std::string::npos) << c.signal;
        EXPECT_EQ(read_file(log).find("HANGUP") != std::string::npos, c.hang_up_handler)
            << c.signal;
        std::string screen = tmux.capture();
        EXPECT_EQ(screen.find("KEY PROBE"), std::string::npos) << c.signal << ": main screen";
    }
}

// Here the terminal itself disappears instead of a signal being sent by hand. No shell command
// follows the probe, as there is no terminal left to inspect afterwards; the log is the only
// evidence.
TEST(TerminalEndToEnd, HangUpOfTheTerminalRunsTheHangUpHandler)
{
    if (!tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    Tmux tmux;
    const fs::path log = tmux.dir / "keys.log";
    tmux.start(probe() + " " + log.string());
    ASSERT_EQ(wait_for_lines(log, 1).size(), 1U);
    tmux.kill_server();
    EXPECT_TRUE(wait_for_text(log, "HANGUP"));
}

TEST(TerminalEndToEnd, ProgramRunsOnTheDemoDatabaseAndQuitsWithCode0)
{
    if (!tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    const fs::path demo = fs::path(TORVELA_TEST_DEMO_DIR);
    if (!fs::exists(demo / "TORVELA.MDF")) {
        GTEST_SKIP() << "the demo database is not built";
    }
    Tmux tmux;
    const fs::path work = tmux.dir / "demo";
    // The program runs inside a copy, so whatever it writes to its working folder stays out of the
    // demo data that other tests may use.
    fs::copy(demo, work, fs::copy_options::recursive);
    const fs::path status = tmux.dir / "status.txt";
    // Paths are quoted once for the inner script, and the whole script once more for sh -c. The
    // printer is a file in the test's folder, so nothing can reach a real one.
    tmux.start("sh -c " +
               shell_quoted("cd " + shell_quoted(work.string()) + " && TORVELA_PRINTER=" +
                            shell_quoted((tmux.dir / "LPT1.PRN").string()) + " " +
                            shell_quoted(TORVELA_PROGRAM) + "; echo $? > " + status.string() +
                            "; stty -a >> " + status.string() + "; sleep 60"));
    // The title screen may ask its welcome question; the main screen's frame starts on row 1.
    bool main_screen = false;
    // The question can stay on the screen for several polls; the flag makes sure that only one n
    // is sent, as a second could act on the main screen.
    bool answered = false;
    for (int i = 0; i < 1000 && !main_screen; ++i) {
        // Plain text is needed here: with escapes kept, a colour sequence could stand before the
        // corner glyph and the test for the very start of the screen would fail.
        const std::string screen = tmux.capture(true);
        main_screen = screen.rfind("\xe2\x95\x92", 0) == 0;  // the frame's top-left corner
        if (!main_screen && !answered && screen.find("(Y/N)") != std::string::npos) {
            tmux.send("n");
            answered = true;
        }
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(main_screen) << tmux.capture();
    tmux.send("F10");
    ASSERT_TRUE(wait_for_screen(tmux, "Quit TORVELA? (Y/N)")) << tmux.capture();
    tmux.send("y");
    ASSERT_TRUE(wait_for_text(status, "icanon")) << tmux.capture();
    const auto result = lines_of(read_file(status));
    EXPECT_EQ(result[0], "0");
    EXPECT_EQ(read_file(status).find("-icanon"), std::string::npos);
    EXPECT_EQ(tmux.capture().find("Quit TORVELA"), std::string::npos) << "main screen again";
}

// Runs the program as a direct child with /dev/null as input and output and a pipe as its error
// stream, then checks the exit code and the single line of the message.
TEST(TerminalEndToEnd, WithoutATerminalTheProgramSaysSoAndEndsWithCode2)
{
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setsid();  // no controlling terminal
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(err[1], 2);
        close(err[0]);
        setenv("TERM", "xterm", 1);  // a terminal type that could show the screen, but no tty
        execl(TORVELA_PROGRAM, "torvela", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit leaves the child without running the test program's
        // own exit handlers, and 127 cannot be taken for the expected 2.
        _exit(127);
    }
    // The parent's copy of the write end has to be closed, or read would never report the end of
    // the data and the loop would hang.
    close(err[1]);
    std::string message;
    char buffer[256];
    ssize_t n = 0;
    // Reads to the end before waiting for the child, so a long message cannot fill the pipe and
    // leave both processes waiting for each other.
    while ((n = read(err[0], buffer, sizeof buffer)) > 0) {
        message.append(buffer, static_cast<std::size_t>(n));
    }
    close(err[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit code has a meaning only if the child ended normally and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(lines_of(message).size(), 1U) << message;
    EXPECT_NE(message.find("not on a terminal"), std::string::npos) << message;
}

// Runs the program on a real terminal whose type is unusable, so the refusal must come from TERM
// alone, with a message that names which of the three cases it is.
TEST(TerminalEndToEnd, DumbOrNoTermEndsWithOneLineAndExitCodeTwo)
{
    if (!tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    // The first part goes to env unquoted, so "-u TERM" becomes two arguments. This inner env acts
    // after the one in start and so overrides the TERM set there.
    const std::pair<const char*, const char*> cases[] = {{"TERM=dumb", "(TERM is dumb)"},
                                                         {"-u TERM", "(TERM is not set)"},
                                                         {"TERM=", "(TERM is empty)"}};
    for (const auto& [term, says] : cases) {
        Tmux tmux;
        const fs::path err = tmux.dir / "err.txt";
        tmux.start("env " + std::string(term) + " " + shell_quoted(TORVELA_PROGRAM) + " 2>" +
                   shell_quoted(err.string()) + "; echo exit=$?; sleep 60");
        std::string screen;
        // The echoed exit status marks the end of the program; by then its error file is complete.
        for (int i = 0; i < 500 && screen.find("exit=") == std::string::npos; ++i) {
            screen = tmux.capture(true);
            usleep(10000);
        }
        EXPECT_NE(std::string::npos, screen.find("exit=2")) << term << "\n" << screen;
        const std::string message = read_file(err);
        EXPECT_EQ(1u, lines_of(message).size()) << message;
        EXPECT_NE(std::string::npos, message.find("cannot show a full screen")) << message;
        EXPECT_NE(std::string::npos, message.find(says)) << message;
    }
}

// Neither option needs a terminal: input comes from /dev/null and output is read back as text, so
// this test runs without tmux.
TEST(TerminalEndToEnd, HelpAndVersion)
{
    const std::string help = command_output(shell_quoted(TORVELA_PROGRAM) + " --help </dev/null");
    EXPECT_NE(help.find("usage: torvela"), std::string::npos) << help;
    const std::string version =
        command_output(shell_quoted(TORVELA_PROGRAM) + " --version </dev/null");
    EXPECT_EQ(version.rfind("torvela ", 0), 0U) << version;
}

}  // namespace
