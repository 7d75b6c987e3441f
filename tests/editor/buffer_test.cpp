// The editor's buffer and line index: insertion limits, line taking and storing, the screen's
// rows, scrolling and status line, the block marks, and the screen rows that printing copies in.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor_fixture.h"
#include "print/printing.h"

namespace torvela {
namespace {

using testing::TestApp;

using testing::text_of;

using testing::numbered_lines;

// Drives the editor's buffer directly, without its command loop, and checks both the stored text
// and what the screen shows of it. Text is put in with insert_text(), a redraw lays it out from
// row 3 on and fills line_starts, and only then do tests move the cursor, store a line or delete
// by row. A line move is only asked for; the next refresh_editor() carries it out. The limit
// behind the numbers is that text_end, which is 1 for an empty text, must stay below 32,000.
struct EditorScreen : ::testing::Test {
    TestApp t;
    Editor& editor = t.app->editor;

    void SetUp() override { t.app->editor.adopt_margin(60); }
    void refresh()
    {
        t.app->screen.ask_full_redraw();
        editor.refresh_editor();
    }
    [[nodiscard]] std::string trimmed_row(int row) const
    {
        std::string text = t.row_text(row);
        // On a row of blanks find_last_not_of() returns npos, and npos + 1 wraps to 0, so the
        // whole string is erased and an empty row compares equal to "".
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
};

TEST_F(EditorScreen, ClearedEditorShowsFullFreeCountFirstPageAndEmptyRows)
{
    editor.insert_text("some text\r");
    editor.clear_editor();
    refresh();
    EXPECT_EQ("NOTES.TXT", t.row_text(1, 1, 9));
    EXPECT_EQ("Page: 1 ", t.row_text(1, 34, 41));
    EXPECT_EQ("Line: 1  ", t.row_text(1, 44, 52));
    // The free count is 32,000 less text_end: 31,999 for an empty text, and 1 when text_end is
    // 31,999.
    EXPECT_EQ("Free: 31999", t.row_text(1, 68, 78));
    for (int row = 3; row <= 22; ++row) {
        EXPECT_EQ("", trimmed_row(row)) << "row " << row;
    }
    EXPECT_EQ(0x19, t.char_at(60, 2)) << "the right margin's arrow";
    for (std::uint16_t p = 0; p < 26; ++p) {
        EXPECT_EQ(end_of_text, editor.code_at(p)) << p;
    }
}

TEST_F(EditorScreen, InsertionThatWouldReachTheLimitIsRefusedWithABeep)
{
    editor.insert_text(std::string(31899, 'x'));  // text_end is now 31,900
    ASSERT_EQ(31900, editor.text_end);

    editor.insert_text(std::string(100, 'y'));  // 31,900 + 100 = 32,000: refused
    EXPECT_TRUE(editor.buffer_full());
    EXPECT_EQ(31900, editor.text_end);
    EXPECT_EQ(1, t.host.beeps);

    // Clears the mark of the refusal, so that buffer_full() below speaks of the second insertion
    // alone.
    editor.forget_refused_insertion();
    editor.insert_text(std::string(99, 'y'));  // one less: taken, 31,998 characters
    EXPECT_FALSE(editor.buffer_full());
    EXPECT_EQ(31999, editor.text_end);
    EXPECT_EQ(end_of_text, editor.code_at(31999));
    refresh();
    EXPECT_EQ("Free: 1    ", t.row_text(1, 68, 78));
}

TEST_F(EditorScreen, ConsecutiveInsertionsAppearInOrder)
{
    editor.insert_text("abc\r");
    editor.insert_text("def\r");
    editor.insert_point = 1;
    editor.insert_text("0");
    EXPECT_EQ("0abc\rdef\r", text_of(editor));
    EXPECT_EQ(2, editor.insert_point);
}

TEST_F(EditorScreen, LongLineShowsAsRowsOfEightyAndTheRest)
{
    editor.insert_text(std::string(80, 'a') + std::string(20, 'b'));
    refresh();
    EXPECT_EQ(std::string(80, 'a'), t.row_text(3));
    EXPECT_EQ(std::string(20, 'b'), trimmed_row(4));
}

TEST_F(EditorScreen, TrailingBlanksAreDroppedButATabStays)
{
    editor.insert_text("abc\t   \rnext\r");
    // No refresh has run yet, so the start of the line is entered by hand for
    // editor_extract_line() to read.
    editor.line_starts[0] = 1;
    editor.editor_extract_line(0);
    EXPECT_EQ(U"abc\t", editor.screen_line);
    // The tab is at 4, the dropped blanks at 5 to 7 and the carriage return at 8. The next line
    // therefore starts at 9, counted with the blanks that screen_line leaves out.
    EXPECT_EQ(9, editor.next_line_start);
    refresh();
    EXPECT_EQ(9, t.char_at(4, 3));
    EXPECT_EQ("next", trimmed_row(4));
}

TEST_F(EditorScreen, StoreLineReplacesTheRowsLineAndKeepsItWhenItDoesNotFit)
{
    editor.insert_text("one\rtwo\rthree\r");
    refresh();
    // The three trailing blanks are not stored: "TWO changed" and its carriage return make 12
    // characters from position 5, so the insertion point ends at 17.
    t.app->line_input.line_buffer = "TWO changed   ";
    editor.store_line(4);
    EXPECT_EQ("one\rTWO changed\rthree\r", text_of(editor));
    EXPECT_EQ(1 + 4 + 12, editor.insert_point) << "after the stored line";

    // Fill the text so that a longer line no longer fits.
    editor.insert_point = editor.text_end;
    // Brings text_end to 31,998. Replacing "one" by 30 characters would add 27 and pass the limit,
    // and the old line must survive that refusal.
    editor.insert_text(std::string(31999 - editor.text_end - 1, 'z'));
    const std::string before = text_of(editor);
    t.app->line_input.line_buffer = "a much longer line than before";
    editor.store_line(3);
    EXPECT_TRUE(editor.buffer_full());
    EXPECT_EQ(before, text_of(editor));
}

TEST_F(EditorScreen, DeleteRangeRemovesExactlyTheCharacters)
{
    editor.insert_text("one\rtwo\rthree\r");
    // The end is exclusive: positions 5 to 8 hold "two" and its carriage return, and 9 is the "t"
    // of "three".
    editor.delete_range(5, 9);
    EXPECT_EQ("one\rthree\r", text_of(editor));
    editor.delete_range(3, 3);    // empty range
    editor.delete_range(5, 200);  // beyond the end
    EXPECT_EQ("one\rthree\r", text_of(editor));
}

TEST_F(EditorScreen, LineFiftySixShowsAsPageTwoLineOne)
{
    editor.insert_text(numbered_lines(60));
    refresh();
    editor.ask_line_move(55);  // a move asked for by a command
    editor.refresh_editor();
    EXPECT_EQ(56, editor.line_number());
    EXPECT_EQ("Page: 2 ", t.row_text(1, 34, 41));
    EXPECT_EQ("Line: 1  ", t.row_text(1, 44, 52));
}

TEST_F(EditorScreen, PageLengthBelowOneCountsAsOne)
{
    t.app->print.set_page_length(0);
    editor.insert_text(numbered_lines(5));
    refresh();
    editor.ask_line_move(3);
    editor.refresh_editor();
    EXPECT_EQ("Page: 4 ", t.row_text(1, 34, 41));
    EXPECT_EQ("Line: 1  ", t.row_text(1, 44, 52));
}

TEST_F(EditorScreen, MovingDownFromRowTwentyOneScrollsByOneRow)
{
    editor.insert_text(numbered_lines(30));
    refresh();
    editor.cursor_row = 21;
    editor.ask_line_move(1);
    t.app->input.down_pressed = true;
    editor.refresh_editor();
    EXPECT_EQ(21, editor.cursor_row);
    EXPECT_EQ("line 2", trimmed_row(3));
    EXPECT_EQ("line 20", trimmed_row(21));
    EXPECT_EQ(20, editor.line_number());
}

TEST_F(EditorScreen, UpOnTheTopRowAtTheStartStaysWithoutABeep)
{
    editor.insert_text(numbered_lines(5));
    refresh();
    editor.ask_line_move(-1);
    t.app->input.up_pressed = true;
    editor.refresh_editor();
    EXPECT_EQ(3, editor.cursor_row);
    EXPECT_EQ(1, editor.line_number());
    EXPECT_EQ(0, t.host.beeps);
}

TEST_F(EditorScreen, PageUpNearTheTopMovesTheCursorToTheTopRow)
{
    editor.insert_text(numbered_lines(30));
    refresh();
    editor.cursor_row = 8;
    editor.ask_line_move(-20);
    editor.refresh_editor();
    EXPECT_EQ(3, editor.cursor_row);
    EXPECT_EQ(1, editor.line_number());
}

TEST_F(EditorScreen, ScrollingUpOverALongLineKeepsTheLineNumberTrue)
{
    // Line 1 fills two rows; then 30 short lines.
    editor.insert_text(std::string(100, 'a') + "\r" + numbered_lines(30));
    refresh();
    editor.ask_line_move(25);
    editor.refresh_editor();
    const int down = editor.line_number();
    // The way back crosses the long line's two rows, which must count as one line. Otherwise the
    // number would no longer be 1 when the text's first position is back on row 3.
    editor.ask_line_move(-25);
    editor.refresh_editor();
    EXPECT_EQ(1, editor.line_starts[3]);
    EXPECT_EQ(1, editor.line_number()) << "was " << down << " after the way down";
}

TEST_F(EditorScreen, BlockMarksShowInColourSixOnTheirCharacters)
{
    editor.insert_text("abcdef\rghij\r");
    editor.mark_block(3, 7);  // from "c" to the carriage return after "abcdef"
    refresh();
    const std::uint8_t marked = t.app->screen.colour[6];
    EXPECT_EQ('c', t.char_at(3, 3));
    EXPECT_EQ(marked, t.attr_at(3, 3));
    EXPECT_EQ(' ', t.char_at(7, 3));
    EXPECT_EQ(marked, t.attr_at(7, 3));
    // Only the two marks themselves are coloured, not the block between them: "d" at position 4
    // lies inside the block and keeps the plain text colour.
    EXPECT_EQ(t.app->screen.colour[1], t.attr_at(4, 3));
    EXPECT_EQ(t.app->screen.colour[1], t.attr_at(1, 4));
}

TEST_F(EditorScreen, RowsBelowAShortenedTextAreBlanked)
{
    editor.insert_text(numbered_lines(4));
    refresh();
    // The fourth line is on row 6, and the entry for row 7 is the position just after it, so the
    // difference between the two is the whole line with its carriage return.
    editor.delete_range(editor.line_starts[6], editor.line_starts[7]);
    editor.ask_rows_redrawn();
    editor.refresh_editor();
    EXPECT_EQ("line 3", trimmed_row(5));
    EXPECT_EQ("", trimmed_row(6));
}

TEST_F(EditorScreen, OneCharacterCountsAsEmptyAndTwoDoNot)
{
    EXPECT_TRUE(editor.empty());
    editor.insert_text("x");
    EXPECT_TRUE(editor.empty());
    editor.insert_text("y");
    EXPECT_FALSE(editor.empty());
}

TEST_F(EditorScreen, SnapshotRowsAreAppendedUntilTheTextIsNearlyFull)
{
    editor.insert_text("first\r");
    EXPECT_TRUE(editor.append_row("row text"));
    EXPECT_EQ("first\rrow text" + std::string(72, ' ') + "\r", text_of(editor));
    editor.insert_point = editor.text_end;
    // A row takes 81 characters, 80 padded with blanks and a carriage return. From 31,919 that
    // would reach exactly 32,000, which is already refused.
    editor.insert_text(std::string(31919 - editor.text_end, 'z'));
    ASSERT_EQ(31919, editor.text_end);
    EXPECT_FALSE(editor.append_row("refused"));
    EXPECT_EQ(1, t.host.beeps);
    EXPECT_EQ(31919, editor.text_end);
}

TEST(CopyScreenRows, IntoTheEditorEachRowIs80CharactersAndACarriageReturn)
{
    TestApp t;
    // The two 0xCD bytes arrive in the text as blanks, so with the blank typed after "row" the
    // expected line has three before its padding.
    t.app->screen.put_text(1, 1, 7, "Top row \xCD\xCD");
    t.app->screen.put_text(1, 2, 7, "Second row");
    t.app->screen.save_screen();
    t.app->files.output_file_name = "editor";
    const std::uint16_t start = t.app->editor.text_end;
    t.app->print.copy_screen_rows(0, 1, 2);
    ASSERT_EQ(start + 162, t.app->editor.text_end);
    const TextCodesView codes = t.app->editor.codes(start, 162);
    const std::string text(codes.begin(), codes.end());
    std::string first = "Top row   ";
    first.resize(80, ' ');
    std::string second = "Second row";
    second.resize(80, ' ');
    EXPECT_EQ(first + "\r" + second + "\r", text);
    // With "editor" as the output name the rows go into the text and nothing reaches the printer.
    EXPECT_EQ("", t.host.printer_bytes);
}

TEST(CopyScreenRows, RowsThatDoNotFitTheEditorAreLeftOutWithABeep)
{
    TestApp t;
    t.app->screen.save_screen();
    t.app->files.output_file_name = "editor";
    // Fill the text to just below the limit for one more row.
    std::string filler(79, 'x');
    filler += '\r';
    // Adds 80 characters at a time while that stays below the target; the next loop makes up the
    // rest singly, so that text_end lands exactly on 31,838.
    while (t.app->editor.text_end + 80 < 31838) {
        t.app->editor.insert_point = t.app->editor.text_end;
        t.app->editor.insert_text(filler);
    }
    while (t.app->editor.text_end < 31838) {
        t.app->editor.insert_point = t.app->editor.text_end;
        t.app->editor.insert_text("y");
    }
    ASSERT_EQ(31838, t.app->editor.text_end);
    // The first row ends at 31,919 and fits. The second and the third would each reach 32,000, so
    // each is refused with its own beep.
    t.app->print.copy_screen_rows(0, 1, 3);
    EXPECT_EQ(31838 + 81, t.app->editor.text_end) << "one row fits";
    EXPECT_EQ(2, t.host.beeps);
}

}  // namespace
}  // namespace torvela
