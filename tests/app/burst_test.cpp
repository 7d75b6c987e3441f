// Keys that arrive together act exactly as the same keys typed one by one: on the demo database,
// every sequence of the table is run twice on the virtual host, once with each key delivered
// when the program waits for it and once with the whole sequence waiting at once, and the two
// runs must end on the same screen, with the same files and the same programs run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "reader/reader.h"
#include "support/app_fixture.h"
#include "support/database_builder.h"

namespace torvela {
namespace {

using platform::KeyPress;
using testing::TestApp;
namespace key = platform::key;
namespace fs = std::filesystem;

// A sequence of keys, written as text and named keys.
struct Keys {
    std::vector<KeyPress> keys;
    Keys& text(std::string_view typed)
    {
        for (const char c : typed) {
            keys.push_back(key::character(static_cast<std::uint8_t>(c)));
        }
        return *this;
    }
    Keys& press(KeyPress k, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            keys.push_back(k);
        }
        return *this;
    }
};

struct EndState {
    std::string screen;
    std::map<std::string, std::string> files;
    std::vector<std::string> programs;
    int exit_code = -1;
};

std::string file_bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The demo as a user starts it: no to the welcome question, then the keys to reach the screen,
// typed one by one, then the sequence, typed one by one or all at once.
EndState run_demo(const std::vector<KeyPress>& before, const std::vector<KeyPress>& sequence,
                  bool together)
{
    TestApp t;
    fs::copy(fs::path(TORVELA_TEST_DEMO_DIR), t.host.root(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    t.host.type("n");
    for (const KeyPress k : before) {
        t.host.press(k);
    }
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        if (together && i > 0) {
            t.host.press_ahead(sequence[i]);
        } else {
            t.host.press(sequence[i]);
        }
    }
    EndState state;
    try {
        t.app->execute({});
    } catch (const platform::ScriptExhausted&) {
    } catch (const platform::ProgramExit& exit) {
        state.exit_code = exit.code();
    }
    state.screen = t.screen_dump();
    for (const auto& entry : fs::recursive_directory_iterator(t.host.root())) {
        if (entry.is_regular_file()) {
            state.files[fs::relative(entry.path(), t.host.root()).string()] =
                file_bytes(entry.path());
        }
    }
    for (const auto& run : t.host.program_runs) {
        std::string line = run.program;
        for (const auto& argument : run.arguments) {
            line += " " + argument;
        }
        state.programs.push_back(line);
    }
    return state;
}

struct BurstCase {
    const char* name;
    Keys before;
    Keys sequence;
    // A text the end screen must show, so that a case proves the keys did their work.
    const char* shown;
};

void expect_same_end(const BurstCase& c)
{
    const EndState slow = run_demo(c.before.keys, c.sequence.keys, false);
    const EndState together = run_demo(c.before.keys, c.sequence.keys, true);
    EXPECT_NE(std::string::npos, slow.screen.find(c.shown)) << c.name << ": typed one by one\n"
                                                            << slow.screen;
    EXPECT_EQ(slow.screen, together.screen) << c.name;
    EXPECT_EQ(slow.exit_code, together.exit_code) << c.name;
    EXPECT_EQ(slow.programs, together.programs) << c.name;
    for (const auto& [name, bytes] : slow.files) {
        const auto other = together.files.find(name);
        ASSERT_NE(together.files.end(), other) << c.name << ": " << name << " only typed slowly";
        EXPECT_EQ(bytes, other->second) << c.name << ": " << name;
    }
    EXPECT_EQ(slow.files.size(), together.files.size()) << c.name;
}

TEST(KeysTogether, OnTheMainMenuAndItsPopupsActAsTypedOneByOne)
{
    const BurstCase cases[] = {
        {"PgUp Down Enter runs item B",
         {},
         Keys{}.press(key::page_up).press(key::down).press(key::enter),
         "Record: 1"},
        {"three Downs move A to D", {}, Keys{}.press(key::down, 3), "<D> Marked contacts"},
        {"B then A: the sub-menu's first item", {}, Keys{}.text("ga"), "Dear"},
        {"F4 and typing go into the editor", {}, Keys{}.press(key::f(4)).text("abc"), "abc"},
        {"F7 and a file name read that file",
         {},
         Keys{}.press(key::f(7)).text("KEYS.TXT").press(key::enter),
         "KEYS.TXT"},
        {"Help list: Down Enter opens the second entry",
         {},
         Keys{}.press(key::f(1)).press(key::down).press(key::enter),
         "KEYS.TXT"},
        {"Utilities: Down Enter runs the second utility",
         {},
         Keys{}.press(key::f(6)).press(key::down).press(key::enter),
         "Press <enter> to return to TORVELA"},
        {"a new contact keeps its first letter",
         {},
         Keys{}.text("E").text("Burst, Menu Add").press(key::f(2)).text("n"),
         "Burst, Menu Add"},
        {"Ctrl-C, N and what follows go on to the menu",
         {},
         Keys{}.press(key::ctrl('c')).text("nb"),
         "Record: 1"},
        {"F2 and a file name print that file",
         {},
         Keys{}.press(key::f(2)).text("KEYS.TXT").press(key::enter),
         "Left margin"},
        {"F8 and a command run it",
         {},
         Keys{}.press(key::f(8)).text("echo typed ahead").press(key::enter),
         "Press <enter> to return to TORVELA"},
        {"the Exit Menu after a change of database: Down Enter",
         Keys{}.press(key::f(9)).text("RECIPES.MDF").press(key::enter),
         Keys{}.press(key::f(10)).press(key::down).press(key::enter), "Quit"},
    };
    for (const BurstCase& c : cases) {
        expect_same_end(c);
    }
}

TEST(KeysTogether, InTheRecordScreenTheReaderAndTheEditorActAsTypedOneByOne)
{
    const BurstCase cases[] = {
        {"record screen: F5 F1 F4 is the field search on Town", Keys{}.text("b"),
         Keys{}.press(key::f(5)).press(key::f(1)).press(key::f(4)), "Use keywords? (Y/N)"},
        {"record screen: F5 F2 F1", Keys{}.text("b"),
         Keys{}.press(key::f(5)).press(key::f(2)).press(key::f(1)), "Record:"},
        {"reader: F4 and typing go into the editor", Keys{}.text("a"),
         Keys{}.press(key::f(4)).text("Hello"), "Hello"},
        {"reader: Esc and the next item", Keys{}.text("a"), Keys{}.press(key::escape).text("b"),
         "Record: 1"},
        {"record screen: the HyperText list, Down Enter", Keys{}.text("b"),
         Keys{}
             .text("v26")
             .press(key::enter)
             .press(key::character(' '))
             .press(key::down)
             .press(key::enter),
         "Spring meeting"},
        {"reader: the HyperText list, Enter End", Keys{}.text("a"),
         Keys{}.press(key::character(' ')).press(key::enter).press(key::end), "HELP"},
        {"editor: Load Text with a typed name", Keys{}.press(key::f(4)),
         Keys{}.press(key::f(4)).press(key::f(4)).text("KEYS.TXT").press(key::enter), "KEYS.TXT"},
    };
    for (const BurstCase& c : cases) {
        expect_same_end(c);
    }
}

// A paste into a one-line prompt: the line up to its first line end is the answer; the rest of
// the paste is dropped with one beep instead of acting on the screens that follow.
TEST(KeysTogether, APasteIntoTheCommandPromptRunsItsFirstLineOnly)
{
    TestApp t;
    fs::copy(fs::path(TORVELA_TEST_DEMO_DIR), t.host.root(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    t.host.type("n").press(key::f(8)).paste("echo one\nxyz\nb");
    try {
        t.app->execute({});
    } catch (const platform::ScriptExhausted&) {
    }
    ASSERT_EQ(1u, t.host.program_runs.size()) << t.screen_dump();
    EXPECT_EQ(1, t.host.beeps);
    EXPECT_TRUE(t.screen_contains("Press <enter> to return to TORVELA")) << t.screen_dump();
}

TEST(KeysTogether, TypedTextAfterAPromptsEnterIsKept)
{
    // Not a paste: the keys after the line end go on to the next screen.
    TestApp t;
    fs::copy(fs::path(TORVELA_TEST_DEMO_DIR), t.host.root(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    t.host.type("n").press(key::f(7));
    for (const char c : std::string("KEYS.TXT")) {
        t.host.press_ahead(key::character(static_cast<std::uint8_t>(c)));
    }
    t.host.press_ahead(key::enter).press_ahead(key::escape).press_ahead(key::character('b'));
    try {
        t.app->execute({});
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_EQ(0, t.host.beeps);
    EXPECT_NE(std::string::npos, t.row_text(1).find("Record: 1")) << t.screen_dump();
}

// A file item with slot 7 filled shows its file without waiting for a key. The reader still
// takes a key as it arrives: Esc ends the level, Ctrl-C opens the quit dialog.
TEST(KeysTogether, AFileShownWithoutWaitingTakesTheKeyThatArrives)
{
    const std::string description = R"(
[database]
name = NOWAIT
[settings 0]
field1 = NOWAIT HEADING
menu_start = 11
[settings 10]
field1 = Main menu
[menu 11]
field1 = Shown without waiting
field3 = SHOWN.TXT
field7 = x
type = 1
)" + testing::identity_settings(1);
    struct Case {
        const char* name;
        KeyPress key;
        int exit_code;
    };
    const Case cases[] = {{"Esc", key::escape, -1}, {"Ctrl-C", key::ctrl('c'), 0}};
    for (const Case& c : cases) {
        TestApp t;
        testing::build_database(t.host.root(), description);
        testing::write_host_file(t.host.root() / "SHOWN.TXT", "The shown text\r\n");
        t.app->start_up({"NOWAIT.MDF"});
        t.host.type("a").press_while_busy(c.key, 50);
        if (c.exit_code == 0) {
            t.host.press(key::character('y'));
        }
        int code = -1;
        try {
            for (;;) {
                t.app->main_loop_pass();
            }
        } catch (const platform::ScriptExhausted&) {
        } catch (const platform::ProgramExit& exit) {
            code = exit.code();
        }
        EXPECT_EQ(c.exit_code, code) << c.name;
        if (c.exit_code == -1) {
            EXPECT_FALSE(t.app->reader.showing()) << c.name << "\n" << t.screen_dump();
            EXPECT_TRUE(t.screen_contains("<A> Shown without waiting")) << t.screen_dump();
        }
    }
}

// The same file item: the reader shown without waiting takes the paging keys, the HyperText
// list and the quit key as they arrive, and ends on the screen the reader that waits shows.
TEST(KeysTogether, AFileShownWithoutWaitingTakesPagingListAndQuitKeys)
{
    const auto description = [](const char* wait_field) {
        return std::string(R"(
[database]
name = NOWAIT
[settings 0]
field1 = NOWAIT HEADING
menu_start = 11
[settings 10]
field1 = Main menu
[menu 11]
field1 = Shown without waiting
field3 = SHOWN.TXT
)") + wait_field +
               "type = 1\n" + testing::identity_settings(1);
    };
    std::string shown;
    for (int line = 1; line <= 60; ++line) {
        shown += line == 3 ? std::string(".!SECOND.TXT;The second page\r\n")
                           : "Shown line " + std::to_string(line) + "\r\n";
    }
    struct Case {
        const char* name;
        KeyPress key;
        const char* seen;
    };
    const Case cases[] = {{"PgDn", key::page_down, "Shown line 22"},
                          {"Enter", key::enter, "Shown line 22"},
                          {"F10", key::f(10), "Shown line 22"},
                          {"Space", key::character(' '), "Shown line 22"},
                          {"Q", key::character('q'), "Quit TORVELA? (Y/N)"}};
    const auto end_screen = [&](const Case& c, bool waits) {
        TestApp t;
        testing::build_database(t.host.root(), description(waits ? "" : "field7 = x\n"));
        testing::write_host_file(t.host.root() / "SHOWN.TXT", shown);
        testing::write_host_file(t.host.root() / "SECOND.TXT", "The second text\r\n");
        t.app->start_up({"NOWAIT.MDF"});
        t.host.type("a");
        if (c.seen == nullptr) {
        } else if (waits) {
            t.host.press(c.key);
        } else {
            t.host.press_while_busy(c.key, 50);
        }
        try {
            for (;;) {
                t.app->main_loop_pass();
            }
        } catch (const platform::ScriptExhausted&) {
        } catch (const platform::ProgramExit& exit) {
            ADD_FAILURE() << c.name << ": the program ended with " << exit.code();
        }
        return t.screen_dump();
    };
    const std::string before_the_key = end_screen({"no key", KeyPress{}, nullptr}, true);
    for (const Case& c : cases) {
        const std::string waiting = end_screen(c, true);
        const std::string not_waiting = end_screen(c, false);
        EXPECT_NE(before_the_key, waiting) << c.name << ": the key did nothing";
        EXPECT_NE(std::string::npos, waiting.find(c.seen)) << c.name << "\n" << waiting;
        EXPECT_EQ(waiting, not_waiting) << c.name;
    }
}

}  // namespace
}  // namespace torvela
