// Keys that arrive together act exactly as the same keys typed one by one, on the real terminal
// in tmux on the demo database: every sequence of the table is sent once in one write and once
// key by key, and both runs must end on the same screen with the same files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e/demo_session.h"
#include "e2e/screen_rows.h"

namespace torvela {
namespace {

using testing::DemoSession;
using testing::shell_quoted;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One step of a sequence: a tmux key name ("Down", "F4", "C-c") or literal text.
struct Step {
    std::string text;
    bool literal = false;
};

Step named(const std::string& name) { return Step{name, false}; }
Step typed(const std::string& text) { return Step{text, true}; }

struct BurstCase {
    const char* name;
    std::vector<Step> before;  // typed one by one to reach the screen, after the main menu
    const char* ready;         // what that screen shows once it is there
    std::vector<Step> sequence;
    const char* shown;  // what the end screen shows when the keys did their work
};

// The screen once it has stopped changing.
std::string settled_screen(DemoSession& s)
{
    std::string last = s.screen();
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(150ms);
        std::string now = s.screen();
        if (now == last) {
            return now;
        }
        last = std::move(now);
    }
    return last;
}

void send_slowly(DemoSession& s, const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        if (step.literal) {
            for (const char c : step.text) {
                s.type(std::string(1, c));
                (void)settled_screen(s);
            }
        } else {
            s.keys(step.text);
            (void)settled_screen(s);
        }
    }
}

// The whole sequence in one send-keys: tmux writes it to the terminal at once. Literal text is
// named by tmux's own hex form, so that no word of it is taken as a key name.
void send_together(DemoSession& s, const std::vector<Step>& steps)
{
    std::string names;
    for (const Step& step : steps) {
        if (step.literal) {
            for (const char c : step.text) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned char>(c));
                names += std::string(" ") + hex;
            }
        } else {
            names += " " + shell_quoted(step.text);
        }
    }
    s.keys(names);
}

struct EndState {
    std::string screen;
    std::map<std::string, std::string> files;
};

EndState run_case(const BurstCase& c, bool together)
{
    EndState end;
    DemoSession s;
    if (!s.start_demo() || !s.to_main_menu()) {
        ADD_FAILURE() << c.name << ": the demo did not start\n" << s.screen();
        return end;
    }
    send_slowly(s, c.before);
    if (!s.wait_for(c.ready)) {
        ADD_FAILURE() << c.name << ": not at the screen\n" << s.screen();
        return end;
    }
    if (together) {
        send_together(s, c.sequence);
    } else {
        send_slowly(s, c.sequence);
    }
    (void)s.wait_for(c.shown);
    end.screen = settled_screen(s);
    for (const auto& entry : fs::directory_iterator(s.demo_directory())) {
        if (entry.is_regular_file()) {
            end.files[entry.path().filename().string()] = s.file(entry.path().filename().string());
        }
    }
    return end;
}

void expect_same_end(const BurstCase& c)
{
    const EndState slow = run_case(c, false);
    const EndState together = run_case(c, true);
    EXPECT_NE(std::string::npos, slow.screen.find(c.shown)) << c.name << ", key by key:\n"
                                                            << slow.screen;
    EXPECT_EQ(slow.screen, together.screen) << c.name;
    EXPECT_TRUE(slow.files == together.files) << c.name << ": the files differ";
}

TEST(BurstEndToEnd, MainMenuPopupsAndPromptsTakeEveryKeyInOrder)
{
    TORVELA_REQUIRE_TMUX();
    const BurstCase cases[] = {
        {"PgUp Down Enter runs item B",
         {},
         "<A> Welcome to TORVELA",
         {named("PgUp"), named("Down"), named("Enter")},
         "View Database"},
        {"three Downs move A to D",
         {},
         "<A> Welcome to TORVELA",
         {named("Down"), named("Down"), named("Down")},
         "The records marked for a mailing"},
        {"a sub-menu and its first item",
         {},
         "<A> Welcome to TORVELA",
         {typed("g"), typed("a")},
         "Free:"},
        {"F7 and a file name",
         {},
         "<A> Welcome to TORVELA",
         {named("F7"), typed("KEYS.TXT"), named("Enter")},
         "KEYS.TXT"},
        {"F4 and text", {}, "<A> Welcome to TORVELA", {named("F4"), typed("abc")}, "abc"},
        {"F8 and a command",
         {},
         "<A> Welcome to TORVELA",
         {named("F8"), typed("echo typed ahead"), named("Enter")},
         "Press <enter> to return to TORVELA"},
        {"Help list Down Enter",
         {},
         "<A> Welcome to TORVELA",
         {named("F1"), named("Down"), named("Enter")},
         "KEYS.TXT"},
        {"a new contact and its name",
         {},
         "<A> Welcome to TORVELA",
         {typed("E"), typed("Burst, Menu Add"), named("F2"), typed("n")},
         "Burst, Menu Add"},
        {"the quit dialog's N and the keys after it",
         {},
         "<A> Welcome to TORVELA",
         {named("C-c"), typed("n"), typed("b")},
         "View Database"},
        {"a change of database and F3",
         {},
         "<A> Welcome to TORVELA",
         {named("F9"), typed("RECIPES.MDF"), named("Enter"), named("F3")},
         "View Database"},
    };
    for (const BurstCase& c : cases) {
        expect_same_end(c);
    }
}

TEST(BurstEndToEnd, RecordScreenReaderAndEditorTakeEveryKeyInOrder)
{
    TORVELA_REQUIRE_TMUX();
    const BurstCase cases[] = {
        {"record screen F5 F1 F4",
         {named("F3")},
         "Abernethy, Moira",
         {named("F5"), named("F1"), named("F4")},
         "Use keywords? (Y/N)"},
        {"record screen F5 F2 F1",
         {named("F3")},
         "Abernethy, Moira",
         {named("F5"), named("F2"), named("F1")},
         "Record:"},
        {"reader F4 and text", {typed("a")}, "HyperText", {named("F4"), typed("Hello")}, "Hello"},
        {"reader HyperText list Down Enter",
         {typed("a")},
         "HyperText",
         {named("Space"), named("Down"), named("Enter")},
         "TOUR"},
        {"record screen HyperText list Down Enter",
         {named("F3")},
         "Abernethy, Moira",
         {typed("v26"), named("Enter"), named("Space"), named("Down"), named("Enter")},
         "Spring meeting"},
        {"editor Load Text with a name",
         {named("F4")},
         "Free:",
         {named("F4"), named("F4"), typed("KEYS.TXT"), named("Enter")},
         "KEYS.TXT"},
    };
    for (const BurstCase& c : cases) {
        expect_same_end(c);
    }
}

// The DOS command prompt takes a paste up to its first line end; the rest of the paste is
// dropped with one beep, never typed into the screens that follow.
TEST(BurstEndToEnd, APasteAtTheCommandPromptRunsItsFirstLineOnly)
{
    TORVELA_REQUIRE_TMUX();
    DemoSession s;
    ASSERT_TRUE(s.start_demo());
    ASSERT_TRUE(s.to_main_menu()) << s.screen();
    s.keys("F8");
    ASSERT_TRUE(s.wait_for("DOS COMMAND:")) << s.screen();
    s.paste("echo one > ONE.OUT\nxyz\nb", true);
    ASSERT_TRUE(s.wait_for_file("ONE.OUT", "one")) << s.screen();
    ASSERT_TRUE(s.wait_for("Press <enter> to return to TORVELA")) << s.screen();
    std::this_thread::sleep_for(300ms);
    EXPECT_NE(std::string::npos, s.screen().find("Press <enter> to return to TORVELA"))
        << "no pasted letter answered the return prompt:\n"
        << s.screen();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("<A> Welcome to TORVELA")) << s.screen();
}

// A file item whose slot 7 asks to show the file without waiting for a key: Esc still ends it,
// and Ctrl-C still opens the quit dialog.
TEST(BurstEndToEnd, AFileShownWithoutWaitingStillTakesEscAndCtrlC)
{
    TORVELA_REQUIRE_TMUX();
    const auto prepare = [](const fs::path& dir) {
        const std::string description =
            testing::command_output(shell_quoted(std::string(TORVELA_BINARY_DIR) + "/torvela-db") +
                                    " dump " + shell_quoted((dir / "TORVELA.MDF").string()));
        std::string changed = description;
        const std::string item = "[menu 11]\n";
        const std::size_t at = changed.find(item);
        if (at == std::string::npos) {
            return false;
        }
        changed.insert(at + item.size(), "field7 = x\n");
        const fs::path source = dir.parent_path() / "nowait.txt";
        {
            std::ofstream out(source, std::ios::binary);
            out << changed;
        }
        for (const char* extension : {".MDF", ".DTA", ".LIN", ".KEY"}) {
            fs::remove(dir / (std::string("TORVELA") + extension));
        }
        const std::string build = shell_quoted(std::string(TORVELA_BINARY_DIR) + "/torvela-db") +
                                  " build " + shell_quoted(source.string()) + " " +
                                  shell_quoted(dir.string()) + " >/dev/null 2>&1";
        return std::system(build.c_str()) == 0;
    };
    for (const bool quit : {false, true}) {
        DemoSession s;
        ASSERT_TRUE(s.start_demo_with(prepare)) << s.screen();
        ASSERT_TRUE(s.to_main_menu()) << s.screen();
        s.keys("a");
        ASSERT_TRUE(s.wait_for("HyperText")) << s.screen();
        std::this_thread::sleep_for(500ms);  // long past the busy time that drops keys
        if (quit) {
            s.keys("C-c");
            ASSERT_TRUE(s.wait_for("Quit TORVELA? (Y/N)")) << s.screen();
            s.keys("y");
            EXPECT_EQ(0, s.exit_status()) << s.screen();
        } else {
            s.keys("Escape");
            EXPECT_TRUE(s.wait_for("<B> Browse the address book")) << s.screen();
        }
    }
}

}  // namespace
}  // namespace torvela
