// The block prompt's marks and choices, and the delete, copy and move operations.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor_fixture.h"

namespace torvela {
namespace {

using platform::KeyPress;
using testing::TestApp;
namespace key = platform::key;

using testing::text_of;

// Checks the block commands at two levels. prompt() feeds one key to block_prompt() and the tests
// read back the marks or the chosen operation; others set the marks with mark_block(), choose an
// operation by number and let run_block_operation() change the text. Positions count from 1 and
// the end mark is exclusive. The first line of text stands on screen row 3, and the screen is
// redrawn before a cursor row is used to find a line. The operation numbers used are 1 delete, 2
// move, 3 copy and 6 read.
struct Blocks : ::testing::Test {
    TestApp t;
    Editor& editor = t.app->editor;

    // Puts the three lines on rows 3, 4 and 5, starting at positions 1, 12 and 18. Their carriage
    // returns are at 11, 17 and 23, and text_end is 24.
    void SetUp() override
    {
        t.app->editor.adopt_margin(60);
        editor.insert_text("alpha beta\rgamma\rdelta\r");
        t.app->screen.ask_full_redraw();
        editor.refresh_editor();
    }
    // Ctrl-K on screen row `row` with the cursor at `cursor`, then one key.
    void prompt(int row, int cursor, KeyPress k)
    {
        editor.cursor_row = static_cast<std::int16_t>(row);
        // Cleared first, so that a true value afterwards can only come from this prompt.
        t.app->input.input_done = false;
        t.host.press(k);
        editor.block_prompt(cursor);
    }
};

TEST_F(Blocks, MarksAreSetAtTheCursorsPositionInTheText)
{
    prompt(3, 7, key::character('b'));  // "b" of "beta"
    EXPECT_EQ(7, editor.block_begin());
    prompt(4, 3, key::ctrl('k'));  // "m" of "gamma"
    EXPECT_EQ(14, editor.block_end());
    EXPECT_FALSE(t.app->input.input_done) << "setting a mark goes on with the line input";
    EXPECT_EQ(32, t.app->input.scan_code);
}

TEST_F(Blocks, EndMarkBeforeTheBeginMarkIsIgnored)
{
    prompt(4, 2, key::character('B'));
    prompt(4, 5, key::character('K'));
    ASSERT_EQ(16, editor.block_end());
    // Row 3, column 3 is position 3, in front of the begin mark at 13, so the end mark stays at
    // 16.
    prompt(3, 3, key::character('K'));
    EXPECT_EQ(16, editor.block_end());
}

TEST_F(Blocks, MarkBeyondAShortLineGoesToTheLinesEnd)
{
    // Column 40 would give 12 + 39 = 51, past the whole text; the mark stops at the line's own
    // carriage return.
    prompt(4, 40, key::character('B'));  // "gamma" ends at position 17
    EXPECT_EQ(17, editor.block_begin());
}

TEST_F(Blocks, OperationWithoutABeginMarkIsDropped)
{
    prompt(3, 1, key::character('Y'));
    EXPECT_EQ(0, editor.block_operation());
    EXPECT_FALSE(t.app->input.input_done);
}

TEST_F(Blocks, ReadNeedsNoBlockAndEndsTheLineInput)
{
    prompt(3, 1, key::character('r'));
    EXPECT_EQ(6, editor.block_operation());
    EXPECT_TRUE(t.app->input.input_done);
}

TEST_F(Blocks, CtrlCChoosesCopyWithoutTheQuitDialog)
{
    prompt(3, 1, key::character('B'));
    // Only the begin mark is set by now, which is enough for the prompt to accept an operation.
    prompt(3, 1, key::ctrl('c'));
    EXPECT_EQ(3, editor.block_operation());
    EXPECT_TRUE(t.app->input.input_done);
    EXPECT_FALSE(t.screen_contains("Quit TORVELA"));
}

TEST_F(Blocks, PromptRestoresTheScreenAfterItsKey)
{
    const std::string row24 = t.row_text(24);
    t.host.press(key::character('x'));
    editor.cursor_row = 3;
    editor.block_prompt(1);
    EXPECT_EQ(row24, t.row_text(24));
}

struct OperationCase {
    const char* name;
    std::int16_t operation;
    std::uint16_t begin, end;
    int cursor_row;
    const char* text;
    std::uint16_t begin_after, end_after;
};

TEST_F(Blocks, DeleteCopyAndMoveWorkOnExactlyTheMarkedCharacters)
{
    // "alpha beta\rgamma\rdelta\r": "beta\rga" is positions 7 to 13.
    const OperationCase cases[] = {
        {"delete keeps the marks", 1, 7, 14, 3, "alpha mma\rdelta\r", 7, 14},
        {"copy in front of the cursor's line, marks on the copy", 3, 7, 14, 5,
         "alpha beta\rgamma\rbeta\rgadelta\r", 18, 25},
        {"move copies and removes the marks", 2, 7, 14, 5, "alpha beta\rgamma\rbeta\rgadelta\r", 0,
         0},
        {"an end mark not after the begin mark drops it", 1, 9, 9, 3, "alpha beta\rgamma\rdelta\r",
         9, 9},
    };
    for (const OperationCase& c : cases) {
        // A fresh application for each case, because an operation changes both the text and the
        // marks.
        TestApp u;
        Editor& e = u.app->editor;
        e.insert_text("alpha beta\rgamma\rdelta\r");
        u.app->editor.adopt_margin(60);
        u.app->screen.ask_full_redraw();
        e.refresh_editor();
        e.mark_block(c.begin, c.end);
        e.choose_block_operation(c.operation);
        e.cursor_row = static_cast<std::int16_t>(c.cursor_row);
        e.run_block_operation();
        EXPECT_EQ(c.text, text_of(e)) << c.name;
        EXPECT_EQ(c.begin_after, e.block_begin()) << c.name;
        EXPECT_EQ(c.end_after, e.block_end()) << c.name;
        EXPECT_EQ(0, e.block_operation()) << c.name;
        EXPECT_EQ(end_of_text, e.code_at(e.text_end)) << c.name;
    }
}

TEST_F(Blocks, SecondCopyCopiesTheCopy)
{
    editor.mark_block(1, 6);  // "alpha"
    editor.cursor_row = 4;
    editor.choose_block_operation(3);
    editor.run_block_operation();
    ASSERT_EQ("alpha beta\ralphagamma\rdelta\r", text_of(editor));
    // The first copy pushed the third line from position 18 to 23. The rows are laid out again so
    // that row 5 stands for the new start before it is used.
    t.app->screen.ask_full_redraw();
    editor.refresh_editor();
    editor.cursor_row = 5;
    editor.choose_block_operation(3);
    editor.run_block_operation();
    EXPECT_EQ("alpha beta\ralphagamma\ralphadelta\r", text_of(editor));
    EXPECT_EQ(23, editor.block_begin());
}

TEST_F(Blocks, CopyThatWouldFillTheBufferDoesNothing)
{
    editor.insert_point = editor.text_end;
    editor.insert_text(std::string(31990 - editor.text_end, 'z'));
    const std::string before = text_of(editor);
    editor.mark_block(1, 20);
    // The 19 marked characters would take text_end from 31,990 to 32,009, over the limit of
    // 32,000, so text and marks both stay.
    editor.choose_block_operation(3);
    editor.run_block_operation();
    EXPECT_EQ(before, text_of(editor));
    EXPECT_EQ(1, editor.block_begin());
}

TEST_F(Blocks, DeleteWithAnEndMarkLeftBehindTheTextStopsAtTheEnd)
{
    // The text ends at 24, so positions 18 to 23 go: "delta" and its carriage return.
    // delete_range() called directly with an end beyond the text removes nothing instead.
    editor.mark_block(18, 30000);  // left behind by an earlier deletion
    editor.choose_block_operation(1);
    editor.run_block_operation();
    EXPECT_EQ("alpha beta\rgamma\r", text_of(editor));
}

TEST(BlocksOnFreshText, MarksOnALineJustTypedTakeItsTextAsEdited)
{
    // "hello" stored; "abc def" typed on the next line and marked there before it is stored;
    // then copied in front of the first line.
    TestApp t;
    t.app->editor.adopt_margin(60);
    t.app->store.read_current_directory();
    Editor& editor = t.app->editor;
    editor.insert_text("hello\r");
    t.host.press(key::down).type("abc def");
    t.host.press(key::home).press(key::ctrl('k')).press(key::character('b'));
    // The typed line starts at 7 and now has nine characters, so the end mark falls at 16, on the
    // carriage return. That one is not copied, which is why "hello" follows "abc def g" on the
    // same line.
    t.host.press(key::end).type(" g").press(key::ctrl('k')).press(key::character('k'));
    t.host.press(key::up).press(key::ctrl('k')).press(key::character('c'));
    t.host.press(key::escape);
    editor.run_editor();
    EXPECT_EQ("abc def ghello\rabc def g\r", text_of(editor));
}

}  // namespace
}  // namespace torvela
