// read_key and read_command: keys and mouse actions reduced to CommandCodes.
#include "ui/input.h"

#include <gtest/gtest.h>

#include "support/app_fixture.h"
#include "ui/command_codes.h"

namespace torvela {
namespace {

using platform::KeyPress;
using testing::TestApp;
namespace key = platform::key;

// Each row holds one key and the three codes expected after it. key_code is the key's character
// code with letters in upper case, or 0 for a key without a character. command_code and
// choice_code agree except where command_code is 999, no command; choice_code then repeats
// key_code, as "b" gives 66, 999 and 66.
struct CommandCase {
    const char* name;
    KeyPress key;
    std::int16_t key_code;
    std::int16_t command_code;
    std::int16_t choice_code;
};

TEST(ReadCommand, ReducesKeysToCommands)
{
    // Different keys may share a command: "0", "+" and F10 all give 10. The brace shows how far
    // the upper-casing reaches: its code 123 comes out as 91, lowered by 32 just as "q" goes from
    // 113 to 81.
    const CommandCase cases[] = {
        {"3", key::character('3'), 51, 3, 3},
        {"F3", key::f(3), 0, 3, 3},
        {"+", key::character('+'), 43, 10, 10},
        {"0", key::character('0'), 48, 10, 10},
        {"F10", key::f(10), 0, 10, 10},
        {"-", key::character('-'), 45, 9, 9},
        {"q", key::character('q'), 81, 30000, 30000},
        {"b", key::character('b'), 66, 999, 66},
        {"space", key::character(' '), 32, 32, 32},
        {".", key::character('.'), 46, 32, 32},
        {"Backspace", key::backspace, 8, 0, 0},
        {"Enter", key::enter, 13, 999, 13},
        {"Esc", key::escape, control_key::escape, 27, 27},
        {"Ctrl-Z", key::ctrl('z'), control_key::ctrl_z, 27, 27},
        {"Ctrl-X", key::ctrl('x'), 24, 19, 19},
        {"Ctrl-R", key::ctrl('r'), 18, 27000, 27000},
        {"Tab", key::tab, 9, 999, 9},
        {"F11", key::extended(platform::scan::f11), 0, 999, 0},
        {"Up", key::up, 0, 20, 20},
        {"PgDn", key::page_down, 0, 11, 11},
        {"Ctrl-F1", key::ctrl_f(1), 0, 31094, 31094},
        {"Ctrl-F10", key::ctrl_f(10), 0, 31103, 31103},
        {"Alt-F9", key::alt_f(9), 0, 32000, 32000},
        {"Alt-X", key::alt('x'), 0, 30000, 30000},
        {"Alt-M", key::alt('m'), 0, 21000, 21000},
        {"Shift-Tab", key::shift_tab, 0, 5000, 5000},
        {"Ctrl-PgUp", key::extended(platform::scan::ctrl_page_up), 0, 1004, 1004},
        {"{", key::character('{'), 91, 999, 91},
    };
    for (const CommandCase& c : cases) {
        // A new application for each key keeps flags and codes of the row before from making a
        // later row pass.
        TestApp t;
        t.host.press(c.key);
        t.app->input.read_command();
        EXPECT_EQ(c.key_code, t.app->input.key_code) << c.name;
        EXPECT_EQ(c.command_code, t.app->input.command_code) << c.name;
        EXPECT_EQ(c.choice_code, t.app->input.choice_code) << c.name;
    }
}

TEST(ReadCommand, UpperCasesLettersAndKeepsKeysTypedAhead)
{
    TestApp t;
    t.host.press(key::character('b')).press_ahead(key::character('x'));
    t.app->input.read_command();
    EXPECT_EQ('B', t.app->input.key_char);
    // ASSERT ends the test here if the x was lost, because the second read_command needs a waiting
    // key.
    ASSERT_TRUE(t.host.key_waiting()) << "a key that came with the first is kept";
    t.app->input.read_command();
    EXPECT_EQ('X', t.app->input.key_char);
}

// Long work polls for Esc. A key typed ahead with the key that started the work is for the
// screens after it and stays waiting; a key pressed during the work is taken.
TEST(PollCommand, TakesOnlyAKeyPressedDuringTheWork)
{
    TestApp t;
    t.host.press(key::f(3)).press_ahead(key::character('x'));
    t.app->input.read_command();
    // x is waiting at this point, yet the poll must leave both the key and the codes stored for F3
    // as they are.
    t.app->input.poll_command();
    EXPECT_EQ(command::f3, t.app->input.command_code) << "the typed-ahead x was not taken";
    ASSERT_TRUE(t.host.key_waiting());
    t.app->input.read_command();
    EXPECT_EQ('X', t.app->input.key_char);

    TestApp u;
    // Esc arrives 20 ms into the work, well under the 100 ms limit of flush_keys: a poll takes a
    // key however short the work was.
    u.host.press(key::f(3)).press_while_busy(key::escape, 20);
    u.app->input.read_command();
    u.app->input.poll_command();
    EXPECT_TRUE(u.app->input.cancelled()) << "Esc pressed during the work stops it";
}

// flush_keys drops a key only when it came after the program had worked for 100 ms or more
// since it last took a key (virtual clock).
TEST(FlushKeys, DropsOnlyKeysThatCameAfterLongWork)
{
    struct Case {
        int busy_ms;
        bool kept;
    };
    // The limit is tested from both sides: 99 ms still keeps the key, 100 ms drops it.
    const Case cases[] = {{0, true}, {50, true}, {99, true}, {100, false}, {2000, false}};
    for (const Case& c : cases) {
        TestApp t;
        t.host.press(key::down).press_while_busy(key::character('x'), c.busy_ms);
        // Taking the down key sets the moment from which the busy time of the x is measured.
        t.app->input.read_key();
        t.app->input.flush_keys();
        EXPECT_EQ(c.kept, t.host.key_waiting()) << c.busy_ms << " ms";
        if (!c.kept) {
            // scan_code holds the character as typed, a small x; it is not put in upper case as
            // key_char is after read_command.
            EXPECT_EQ('x', t.app->input.scan_code) << "flush_keys stores the dropped key";
        }
    }
}

TEST(FlushKeys, BusyTimeCountsFromTheLastKeyTaken)
{
    // Five quick steps of 60 ms each are no long work, though together they last 300 ms.
    TestApp t;
    t.host.press(key::down);
    for (int i = 0; i < 5; ++i) {
        t.host.press_while_busy(key::down, 60);
    }
    int moves = 0;
    // Six reads take the first key and the five that follow. Were the time counted from the first
    // key, the second busy step would already stand at 120 ms and its key would be over the limit.
    for (int i = 0; i < 6; ++i) {
        t.app->input.read_command();
        moves += t.app->input.down_pressed ? 1 : 0;
    }
    EXPECT_EQ(6, moves);
    // The clock shows that all five steps of 60 ms really passed.
    EXPECT_EQ(300, t.host.clock_ms());
}

TEST(ReadKey, CursorKeysStoreTheirControlCharacters)
{
    // Except for Del, the codes are those of Ctrl with a letter: 5 for Up is Ctrl-E, the fifth
    // letter. extended_key stays true, which tells the cursor key from the typed control
    // character.
    const std::pair<KeyPress, std::uint8_t> cases[] = {
        {key::up, 5},   {key::down, 24}, {key::right, 4},   {key::left, 19},
        {key::home, 7}, {key::end, 15},  {key::insert, 22}, {key::del, 127}};
    for (const auto& [k, c] : cases) {
        TestApp t;
        t.host.press(k);
        t.app->input.read_key();
        EXPECT_EQ(c, t.app->input.key_char) << int(k.scan);
        EXPECT_TRUE(t.app->input.extended_key);
    }
}

// The flags describe the latest key, so an ordinary letter is enough to clear page_up_pressed.
TEST(ReadKey, FlagsAreSetAndClearedAfterTheNextExtendedKey)
{
    TestApp t;
    t.host.press(key::page_up).press(key::character('a'));
    t.app->input.read_key();
    EXPECT_TRUE(t.app->input.page_up_pressed);
    t.app->input.read_key();
    EXPECT_FALSE(t.app->input.page_up_pressed);
}

// read_key carries out these keys itself, without help from its caller. Alt-V also asks for a
// redraw, since the dates change what is shown.
TEST(ReadKey, AltQTogglesSoundAndAltVTheDateDisplay)
{
    TestApp t;
    t.host.press(key::alt('q')).press(key::alt('v'));
    t.app->input.read_key();
    EXPECT_FALSE(t.app->files.sound_on());
    t.app->input.read_key();
    EXPECT_TRUE(t.app->input.record_dates_shown());
    EXPECT_TRUE(t.app->screen.redraw_needed());
}

// Alt-P and Alt-L each send one form feed, hence two in the output. The key is used up by this:
// the command code left is 999.
TEST(ReadKey, AltPSendsAFormFeedToThePrinter)
{
    TestApp t;
    t.host.press(key::alt('p')).press(key::alt('l'));
    t.app->input.read_key();
    t.app->input.read_key();
    EXPECT_EQ("\f\f", t.host.printer_bytes);
    EXPECT_EQ(999, t.app->input.command_code);
}

// Alt-F9 has an effect beyond its command code 32000: the path is already empty when read_key
// returns.
TEST(ReadKey, AltF9EmptiesTheTargetPath)
{
    TestApp t;
    t.app->run.target_path = "C:\\X.TXT";
    t.host.press(key::alt_f(9));
    t.app->input.read_key();
    EXPECT_TRUE(t.app->run.target_path.empty());
}

// Ctrl-Z keeps its own key_code in the table above, so code that looks for a cancel should ask
// cancelled() or command_code.
TEST(ReadKey, EscapeAndCtrlZForceAnEscape)
{
    for (KeyPress k : {key::escape, key::ctrl('z')}) {
        TestApp t;
        t.host.press(k);
        t.app->input.read_key();
        EXPECT_TRUE(t.app->input.cancelled());
        EXPECT_EQ(27, t.app->input.command_code);
    }
}

TEST(ReadKey, MouseMotionGivesOneUpOrDownAndRecentres)
{
    TestApp t;
    // The distance does not multiply the command: 3 units down give a single 19 and 4 units up a
    // single 20, the codes of the cursor keys.
    t.host.move_mouse(3).move_mouse(-4);
    t.app->input.read_command();
    EXPECT_EQ(19, t.app->input.command_code);
    EXPECT_TRUE(t.app->input.down_pressed);
    t.app->input.read_command();
    EXPECT_EQ(20, t.app->input.command_code);
    EXPECT_EQ(20, t.app->input.choice_code);
    EXPECT_TRUE(t.app->input.up_pressed);
}

TEST(ReadKey, MouseButtonsGiveEnterSpaceAndEscape)
{
    const std::pair<std::uint16_t, std::int16_t> cases[] = {
        {platform::mouse_left, 13}, {platform::mouse_middle, 32}, {platform::mouse_right, 27}};
    for (const auto& [button, choice] : cases) {
        TestApp t;
        t.host.click(button);
        t.app->input.read_command();
        EXPECT_EQ(choice, t.app->input.choice_code) << button;
    }
    // read_key alone already sets the flag of the Enter key for a left click, before read_command
    // derives any code.
    TestApp t;
    t.host.click(platform::mouse_left);
    t.app->input.read_key();
    EXPECT_TRUE(t.app->input.enter_pressed);
}

TEST(PollCommand, ChangesNothingWithoutAWaitingKey)
{
    TestApp t;
    // 999 is the value that stands for no command. The poll must return at once and leave it there
    // instead of waiting for a key.
    t.app->input.reset_command();
    t.app->input.poll_command();
    EXPECT_EQ(999, t.app->input.command_code);
}

TEST(Cursor, HideAndShowByVideoMode)
{
    TestApp t;
    t.app->input.hide_cursor();
    EXPECT_TRUE(t.app->video.cursor_hidden());
    t.app->input.show_cursor();
    EXPECT_EQ(6, t.app->video.cursor_start);
    // show_cursor looks at video_mode on each call, so a changed mode gives the new cursor lines
    // without hiding the cursor first.
    t.app->video.video_mode = 7;
    t.app->input.show_cursor();
    EXPECT_EQ(12, t.app->video.cursor_start);
    EXPECT_EQ(13, t.app->video.cursor_end);
}

}  // namespace
}  // namespace torvela
