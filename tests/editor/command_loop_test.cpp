// Scenarios of the editor's command loop on the virtual host: typing and wrapping, Enter in
// each of its cases, joins, line deletion, movement, centring, the right margin, HyperText
// format, search, saving with "File exists", the block functions and the help box.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor_fixture.h"
#include "support/database_builder.h"

namespace torvela {
namespace {

using platform::KeyPress;
using testing::TestApp;
namespace key = platform::key;

using testing::numbered_lines;
using testing::read_host_file;
using testing::text_of;
using testing::write_host_file;
using EditorSession = testing::EditorTest;

// Plays whole editing sessions: keys() and type() queue key presses on the virtual host, and run()
// lets the editor's loop work through them before the test reads the text, the files or the
// screen. Several tests run the editor twice on the same object, which relies on text and cursor
// row being kept between runs. Tests with a table of cases build their own application for each
// case and press Esc themselves to leave the loop. Dialogs take their keys from the same queue, so
// each question that comes up needs its answer at the right place in it.
TEST_F(EditorSession, EditorScreenShowsFreeCountAndKeyBars)
{
    editor.insert_text("hello\r");
    run();
    EXPECT_EQ("hello\r", text_of(editor));
    EXPECT_TRUE(t.screen_contains("Free: 31993"));
    EXPECT_TRUE(t.screen_contains("F1 - Help   F2 - Save  F3 - Print  F4 - Load text"));
    EXPECT_TRUE(t.screen_contains("F6 - Clear  F7 - Delete   F8 - DOS"));
    EXPECT_FALSE(t.app->input.cancelled());
    EXPECT_TRUE(t.app->screen.redraw_needed());
}

TEST_F(EditorSession, BlankTypedAtTheMarginWrapsTheLastWord)
{
    std::string words;
    for (int i = 0; i < 12; ++i) {
        words += i == 0 ? "abcd" : " abcd";  // 59 characters
    }
    // The 59 characters end just inside the margin of 60, and the blank typed next starts the
    // wrap. The twelfth "abcd" moves down whole, leaving 54 characters above, and the typing goes
    // on behind it on row 4.
    type(words).type(" xyz").run();
    std::string first;
    for (int i = 0; i < 11; ++i) {
        first += i == 0 ? "abcd" : " abcd";
    }
    EXPECT_EQ(first + "\rabcd xyz\r", text_of(editor));
    EXPECT_EQ(4, editor.resume_row());
}

TEST_F(EditorSession, LettersTypedAtTheEndNeverWrap)
{
    // Ten letters past the margin stay on the line, because it is a typed blank that causes a
    // wrap, not the length alone.
    type(std::string(70, 'a')).run();
    EXPECT_EQ(std::string(70, 'a') + "\r", text_of(editor));
}

TEST_F(EditorSession, EnterInsideALineSplitsItAtTheCursor)
{
    editor.insert_text("one two\r");
    // Four steps right from column 1 put the cursor on the "t". The blank in front of it stays at
    // the end of the first part, and the cursor goes to the start of the second.
    keys({key::home, key::right, key::right, key::right, key::right, key::enter}).type("X").run();
    EXPECT_EQ("one \rXtwo\r", text_of(editor));
    EXPECT_EQ(4, editor.resume_row());
}

// A left click on the text places the cursor there instead of being Enter: "X" typed after the
// click lands where it was placed. The cursor starts in column 1 of the top row.
TEST(EditorClicks, AClickOnTheTextPlacesTheCursorAndAClickElsewhereIsEnter)
{
    struct ClickCase {
        const char* what;
        std::string text;
        std::string typed_first;  // typed before the click, on the top row
        int column;
        int row;
        std::string expected;
    };
    const std::string three = "one two\rthree\rfour\r";
    const std::vector<ClickCase> cases = {
        {"on another line", three, "", 3, 4, "one two\rthXree\rfour\r"},
        {"past the end of a line", three, "", 40, 5, "one two\rthree\rfourX\r"},
        {"below the last line", three, "", 2, 15, "one two\rthree\rfXour\r"},
        {"on its own row past the margin", three, "", 70, 3, "one twoX\rthree\rfour\r"},
        {"after a change to the line", three, "A", 6, 4, "Aone two\rthreeX\rfour\r"},
        {"on the bottom row", testing::numbered_lines(30), "", 1, 22,
         testing::numbered_lines(19) + "Xline 20\r" +
             testing::numbered_lines(30).substr(testing::numbered_lines(20).size())},
        {"in an empty text", "", "", 5, 10, "X\r"},
        {"on the heading is Enter", three, "", 10, 1, " \rXone two\rthree\rfour\r"},
        {"on the key bar is Enter", three, "", 10, 24, " \rXone two\rthree\rfour\r"},
    };
    for (const ClickCase& c : cases) {
        testing::TestApp t;
        t.app->editor.adopt_margin(60);
        t.app->store.read_current_directory();
        Editor& editor = t.app->editor;
        editor.insert_text(c.text);
        t.host.type(c.typed_first);
        t.host.click_at(c.column, c.row).type("X").press(key::escape);
        editor.run_editor();
        EXPECT_EQ(c.expected, text_of(editor)) << c.what << "\n" << t.screen_dump();
        // Nothing may be left in the queue: the click, the "X" and Esc must each have been used.
        EXPECT_EQ(0u, t.host.script_left()) << c.what;
    }
}

TEST_F(EditorSession, EnterInColumnOneOpensALineAboveAndTheCursorStaysWithItsLine)
{
    editor.insert_text("one two\r");
    // The "X" shows where the cursor is: still in front of "one", now one row further down. The
    // line opened above holds one blank.
    keys({key::home, key::enter}).type("X").run();
    EXPECT_EQ(" \rXone two\r", text_of(editor));
}

// Enter in column 1 and Backspace in column 1 of the top row end the input without the usual
// storing; a change made to the line before them is kept all the same.
TEST_F(EditorSession, ChangeBeforeEnterOrBackspaceInColumnOneIsKept)
{
    editor.insert_text("abc\r");
    keys({key::home}).type("X").keys({key::home, key::enter}).run();
    EXPECT_EQ(" \rXabc\r", text_of(editor));

    // The second half needs its own application. Backspace has no line above to join here, so the
    // stored "Y" is the only effect to be seen.
    TestApp u;
    u.app->editor.adopt_margin(60);
    u.app->editor.insert_text("abc\r");
    u.host.press(key::home);
    u.host.type("Y");
    u.host.press(key::home);
    u.host.press(key::backspace);
    u.host.press(key::escape);
    u.app->editor.run_editor();
    EXPECT_EQ("Yabc\r", text_of(u.app->editor));
}

TEST_F(EditorSession, EnterAtTheEndOpensANewLineBelow)
{
    type("abc").keys({key::enter}).type("d").run();
    EXPECT_EQ("abc\rd\r", text_of(editor));
}

// The cursor cannot pass column 80: on a full line it stands there after the text, so Enter
// opens the line below and the line stays whole.
TEST_F(EditorSession, EnterAtTheEndOfAFullLineKeepsItWhole)
{
    const std::string full(79, 'a');
    // With 80 characters the cursor stands in column 80, on the "b". Treated as an Enter inside
    // the line, it would split the "b" off to the next line.
    type(full + "b").keys({key::enter}).type("d").run();
    EXPECT_EQ(full + "b\rd\r", text_of(editor));
}

TEST_F(EditorSession, EnterAfterEndOnALoadedFullLineKeepsItWhole)
{
    const std::string full = std::string(79, 'a') + "b";
    editor.insert_text(full + "\rlast\r");
    // The same full line, but reached with End on stored text rather than by typing; the line
    // below must not be touched either.
    keys({key::end, key::enter}).type("d").run();
    EXPECT_EQ(full + "\rd\rlast\r", text_of(editor));
}

TEST_F(EditorSession, EnterInOverwriteModeMovesToTheNextLineWithoutInsertingOne)
{
    editor.insert_text("first\rsecond\r");
    // After the Insert key Enter only moves down, and "S" replaces the "s" instead of pushing it
    // to the right.
    keys({key::insert, key::enter}).type("S").run();
    EXPECT_EQ("first\rSecond\r", text_of(editor));
}

TEST_F(EditorSession, BackspaceInColumnOneJoinsWithTheLineAbove)
{
    editor.insert_text("hello\rworld\r");
    // The join puts one blank between the two parts and leaves the cursor directly after "hello",
    // which is where the "!" lands.
    keys({key::down, key::home, key::backspace}).type("!").run();
    EXPECT_EQ("hello! world\r", text_of(editor));
}

// A line that ends in a blank (as Enter leaves the first part of a split line) keeps its
// break at the first join: only the blank goes. The next Backspace joins the lines.
TEST_F(EditorSession, JoinAfterASplitFirstRemovesTheBlankThenJoins)
{
    editor.insert_text("one \rtwo\rthree\r");
    keys({key::down, key::home, key::backspace}).run();
    EXPECT_EQ("one\rtwo\rthree\r", text_of(editor));
    // The second run starts on the top row again, so Down leads to "two" and not to "three".
    keys({key::down, key::home, key::backspace}).run();
    EXPECT_EQ("one two\rthree\r", text_of(editor));
}

TEST_F(EditorSession, BackspaceInColumnOneOfAChangedLineOnRowFourJoinsIt)
{
    // The second line is typed and not yet stored when Backspace joins it.
    type("first line").keys({key::enter}).type("second").keys({key::home, key::backspace}).run();
    EXPECT_EQ("first line second\r", text_of(editor));
}

TEST_F(EditorSession, ABackspaceInADialogNeverJoinsTheEditorsLines)
{
    // F2's offered name cleared with Backspaces (some too many), a new name typed; then Up.
    type("first line").keys({key::enter}).type("second line").keys({key::f(2)});
    // The offered name NOTES.TXT has nine characters, so five of the fourteen Backspaces meet an
    // empty field. None of them may be taken later for a Backspace in column 1 of the editor.
    for (int i = 0; i < 14; ++i) {
        t.host.press(key::backspace);
    }
    // Up is pressed after the dialog has closed, because leaving the second line is when a wrongly
    // remembered Backspace would join it to the first.
    type("X.TXT").keys({key::enter, key::up}).run();
    EXPECT_EQ("first line\rsecond line\r", text_of(editor));
    EXPECT_EQ("first line\r\nsecond line\r\n", file("X.TXT"));
    EXPECT_EQ("X.TXT ", t.row_text(1, 1, 6)) << "row 1 names the file saved, nothing more";
}

TEST_F(EditorSession, BackspaceInColumnOneOfTheTopRowDoesNothing)
{
    editor.insert_text("hello\rworld\r");
    keys({key::home, key::backspace}).run();
    EXPECT_EQ("hello\rworld\r", text_of(editor));
}

TEST_F(EditorSession, ChangedLineIsKeptWhenLeftWithDownOrCtrlX)
{
    // Both keys leave the line downwards and have to store it first. The "!" at the start of the
    // second line shows that the cursor did arrive there.
    const KeyPress leaving[] = {key::down, key::ctrl('x')};
    for (const KeyPress k : leaving) {
        TestApp u;
        u.app->editor.adopt_margin(60);
        u.app->editor.insert_text("abc\rdef\r");
        u.host.press(key::end);
        u.host.type("XY");
        u.host.press(k);
        u.host.press(key::home);
        u.host.type("!");
        u.host.press(key::escape);
        u.app->editor.run_editor();
        EXPECT_EQ("abcXY\r!def\r", text_of(u.app->editor)) << k.code;
    }
}

TEST_F(EditorSession, F7DeletesTheLineAndCtrlUBringsItBack)
{
    editor.insert_text("keep\rgone\r");
    keys({key::down, key::f(7)}).run();
    ASSERT_EQ("keep\r", text_of(editor));
    // The first run ends on the empty row below "keep". Ctrl-U fetches the deleted line there from
    // the input history, where F7 had put it.
    keys({key::ctrl('u')}).run();
    EXPECT_EQ("keep\rgone\r", text_of(editor)) << "recalled on the empty line below";
}

TEST_F(EditorSession, CtrlYDeletesTheLineWithoutKeepingIt)
{
    // An entry made beforehand gives Ctrl-U something to find. If Ctrl-Y kept the line, "gone"
    // would be newer and would come back instead.
    t.app->line_input.remember_input("older entry", history_kind::line_text);
    editor.insert_text("keep\rgone\r");
    keys({key::down, key::ctrl('y'), key::ctrl('u')}).run();
    EXPECT_EQ("keep\rolder entry\r", text_of(editor));
}

TEST_F(EditorSession, CenterLineKeepsALeadingFullStopInColumnOne)
{
    editor.insert_text(".Title\rplain\r");
    keys({key::alt('c'), key::down, key::alt('c')}).run();
    // The full stop is left out of the centring and put back in column 1. Both words get 28
    // blanks, so "Title" starts in column 30 and "plain" in column 29.
    const std::string centred_title = "." + std::string(28, ' ') + "Title";
    const std::string centred_plain = std::string(28, ' ') + "plain";
    EXPECT_EQ(centred_title + "\r" + centred_plain + "\r", text_of(editor));
}

// asked_permanent tells whether the margin is accepted and a question follows, which then needs
// its own "n" in the queue.
struct MarginCase {
    const char* typed;
    int margin_after;
    bool asked_permanent;
};

// A margin out of 20 to 80 leaves the margin as it was, without a question.
TEST_F(EditorSession, RightMarginOutOfRangeIsIgnored)
{
    const MarginCase cases[] = {{"19", 60, false},
                                {"81", 60, false},
                                {"100", 60, false},
                                {"20", 20, true},
                                {"80", 80, true}};
    for (const MarginCase& c : cases) {
        TestApp u;
        u.app->editor.adopt_margin(60);
        u.host.press(key::ctrl('r'));
        u.host.type(c.typed);
        u.host.press(key::enter);
        // The answer is queued only where the question is expected. An unexpected question would
        // take the Esc meant for the editor, and the loop would run out of keys.
        if (c.asked_permanent) {
            u.host.press(key::character('n'));
        }
        u.host.press(key::escape);
        u.app->editor.run_editor();
        EXPECT_EQ(c.margin_after, u.app->editor.right_margin()) << c.typed;
        EXPECT_EQ(0u, u.host.script_left()) << c.typed;
    }
}

TEST_F(EditorSession, HyperTextFormatPutsADotLineBeforeABlankLineFromLineSeventeen)
{
    std::string text;
    for (int i = 1; i <= 40; ++i) {
        text += (i == 10 || i == 20 ? std::string() : "text " + std::to_string(i)) + "\r";
    }
    editor.insert_text(text);
    keys({key::alt('a')}).run();
    const std::string result = text_of(editor);
    EXPECT_EQ(std::string::npos, result.find("text 9\r\r.")) << "line 10 is too early";
    EXPECT_NE(std::string::npos, result.find("text 19\r.\r\rtext 21\r"));
    // One inserted line, a full stop and its carriage return, accounts for the two extra
    // characters.
    EXPECT_EQ(text.size() + 2, result.size());
}

TEST_F(EditorSession, HyperTextFormatOnFortyFilledLinesInsertsNothing)
{
    editor.insert_text(numbered_lines(40));
    keys({key::alt('a')}).run();
    EXPECT_EQ(numbered_lines(40), text_of(editor));
}

TEST_F(EditorSession, SearchFindsOnlyBelowTheCursorsLine)
{
    editor.insert_text("apple here\rnothing\rapple there\r");
    keys({key::f(5)}).type("apple").keys({key::enter}).type("X").run();
    EXPECT_EQ("apple here\rnothing\rXapple there\r", text_of(editor));
    EXPECT_EQ(3, editor.line_number()) << "counted again after the jump";
}

TEST_F(EditorSession, SearchWithoutAMatchSaysSo)
{
    editor.insert_text("apple\rpear\r");
    // The first Enter starts the search and the second answers the message that nothing was found.
    keys({key::f(5)}).type("plum").keys({key::enter, key::enter}).run();
    EXPECT_EQ("apple\rpear\r", text_of(editor));
}

TEST_F(EditorSession, CtrlEndStopsFifteenHundredRowsFurtherDown)
{
    editor.insert_text(std::string(1600, '\r'));
    keys({key::extended(platform::scan::ctrl_end)}).run();
    EXPECT_EQ(1501 + 19, editor.line_number());
}

TEST_F(EditorSession, CtrlHomeGoesBackToTheTop)
{
    editor.insert_text(numbered_lines(50));
    keys({key::page_down, key::page_down, key::extended(platform::scan::ctrl_page_up)})
        .type("X")
        .run();
    EXPECT_EQ("Xline 1\r", text_of(editor).substr(0, 8));
}

TEST_F(EditorSession, F2SavesUnderATypedName)
{
    // The typed name takes the place of the offered one without clearing it first, and it comes
    // out in capitals both on disk and as the document's name.
    type("saved text").keys({key::f(2)}).type("mine.txt").keys({key::enter}).run();
    EXPECT_EQ("saved text\r\n", file("MINE.TXT"));
    EXPECT_EQ("MINE.TXT", editor.document_name().str());
}

// One answer to the "File exists" menu and the files it should leave behind. An empty typed_after
// means that no name is asked for afterwards, and an empty second_file that no other file is
// checked. The array behind choice lives as long as the table because the table is initialised in
// place with braces; a list assigned later would not be kept alive.
struct ExistsCase {
    const char* name;
    std::initializer_list<KeyPress> choice;
    const char* typed_after;
    const char* first_file;
    const char* second_file;
};

TEST_F(EditorSession, SavingOverAnExistingFileReplacesAppendsOrTakesAnotherName)
{
    const ExistsCase cases[] = {
        {"replace", {key::f(2)}, "", "new\r\n", ""},
        {"append", {key::f(3)}, "", "old\r\nnew\r\n", ""},
        {"another name", {key::f(1)}, "other.txt", "old\r\n", "new\r\n"},
    };
    for (const ExistsCase& c : cases) {
        TestApp u;
        u.app->editor.adopt_margin(60);
        u.app->store.read_current_directory();
        // Written anew in each case's own directory, so that the replaced or extended file of one
        // case cannot reach the next.
        write_host_file(u.host.root() / "OLD.TXT", "old\r\n");
        u.app->editor.insert_text("new\r");
        u.host.press(key::f(2));
        u.host.type("old.txt");
        u.host.press(key::enter);
        for (const KeyPress k : c.choice) {
            u.host.press(k);
        }
        if (std::string(c.typed_after).size() > 0) {
            u.host.type(c.typed_after);
            u.host.press(key::enter);
        }
        u.host.press(key::escape);
        u.app->editor.run_editor();
        EXPECT_EQ(c.first_file, read_host_file(u.host.root() / "OLD.TXT")) << c.name;
        if (std::string(c.second_file).size() > 0) {
            EXPECT_EQ(c.second_file, read_host_file(u.host.root() / "OTHER.TXT")) << c.name;
        }
        EXPECT_EQ(0u, u.host.script_left()) << c.name;
    }
}

TEST_F(EditorSession, EscInTheFileExistsMenuWritesNothing)
{
    write_host_file(t.host.root() / "OLD.TXT", "old\r\n");
    editor.insert_text("new\r");
    // Esc here closes the menu only. Neither the file nor the document's name may have changed,
    // although "old.txt" was already entered.
    keys({key::f(2)}).type("old.txt").keys({key::enter, key::escape}).run();
    EXPECT_EQ("old\r\n", file("OLD.TXT"));
    EXPECT_EQ("NOTES.TXT", editor.document_name().str());
}

TEST_F(EditorSession, AltF10ReplacesTheDocumentWithoutAQuestion)
{
    write_host_file(t.host.root() / "NOTES.TXT", "old\r\n");
    type("fresh").keys({key::alt_f(10)}).run();
    EXPECT_EQ("fresh\r\n", file("NOTES.TXT"));
}

TEST_F(EditorSession, BlockWriteStartsWithTheRestOfTheBeginMarksLine)
{
    editor.insert_text("first line\rsecond line\rthird line\r");
    // Begin mark on "line" of the first line, end mark in the second line.
    keys({key::home, key::right, key::right, key::right, key::right, key::right, key::right,
          key::ctrl('k'), key::character('b'), key::down, key::ctrl('k'), key::character('k'),
          key::ctrl('k'), key::character('w')})
        .type("block.txt")
        .keys({key::enter})
        .run();
    // Writing goes by lines after the begin mark. The first line is taken from column 7 on, but
    // the second is written whole although the end mark lies inside it.
    EXPECT_EQ("line\r\nsecond line\r\n", file("BLOCK.TXT"));
    EXPECT_EQ("NOTES.TXT", editor.document_name().str());
}

TEST_F(EditorSession, BlockReadInsertsTheFileInFrontOfTheCursorsLine)
{
    write_host_file(t.host.root() / "PIECE.TXT", "piece 1\r\npiece 2\r\n");
    editor.insert_text(numbered_lines(10));  // more than 40 characters
    keys({key::down, key::ctrl('k'), key::character('r')})
        .type("piece.txt")
        .keys({key::enter})
        .run();
    EXPECT_EQ("line 1\rpiece 1\rpiece 2\rline 2\r", text_of(editor).substr(0, 30));
}

TEST_F(EditorSession, BlockCopyWithCtrlCKeepsTheEditorRunning)
{
    editor.insert_text("abc\rdef\r");
    // The marks are 1 and 4, so "abc" is copied without its carriage return and "def" follows it
    // on the same line. The copy goes to the line's start at position 5 whatever the cursor's
    // column, which moves the marks to 5 and 8.
    keys({key::home, key::ctrl('k'), key::character('b'), key::end, key::ctrl('k'),
          key::character('k'), key::down, key::ctrl('k'), key::ctrl('c')})
        .run();
    EXPECT_EQ("abc\rabcdef\r", text_of(editor));
    EXPECT_EQ(5, editor.block_begin());
    EXPECT_EQ(8, editor.block_end());
}

TEST_F(EditorSession, EscInTheBlockPromptOnlyLeavesThePrompt)
{
    editor.insert_text("abc\r");
    // Had Esc ended the editor as well, the "d" would never have been typed.
    keys({key::end, key::ctrl('k'), key::escape}).type("d").keys({key::enter}).type("e").run();
    EXPECT_EQ("abcd\re\r", text_of(editor));
}

TEST_F(EditorSession, SingleWordFillingTheLineIsNotWrapped)
{
    // The only word already passes the margin of 60. Moving it down would leave an empty line
    // above, so the line simply grows.
    type(std::string(65, 'w') + " x").run();
    EXPECT_EQ(std::string(65, 'w') + " x\r", text_of(editor));
}

TEST_F(EditorSession, MoveAddsASecondInstanceAndRemovesTheMarks)
{
    editor.insert_text("abc\rdef\r");
    keys({key::home, key::ctrl('k'), key::character('b'), key::end, key::ctrl('k'),
          key::character('k'), key::down, key::ctrl('k'), key::character('v')})
        .run();
    // The text is the same as after a copy, with the first "abc" still in place; only the cleared
    // marks tell the two operations apart.
    EXPECT_EQ("abc\rabcdef\r", text_of(editor));
    EXPECT_EQ(0, editor.block_begin());
    EXPECT_EQ(0, editor.block_end());
}

TEST_F(EditorSession, LoadingIntoALongerTextAsksToClearFirst)
{
    write_host_file(t.host.root() / "DOC.TXT", "loaded\r\n");
    editor.insert_text(numbered_lines(8));  // 56 characters
    t.app->run.current_file = "DOC.TXT";
    editor.name_document("DOC.TXT");
    // No: the file goes in after the cursor's line. Then yes: the text is the file alone.
    keys({key::f(4), key::f(1), key::character('n')}).run();
    EXPECT_EQ("line 1\rloaded\rline 2\r", text_of(editor).substr(0, 21));
    // The second run works on the text the first one left, and "y" clears all of it before
    // loading.
    keys({key::f(4), key::f(1), key::character('y')}).run();
    EXPECT_EQ("loaded\r", text_of(editor));
}

TEST_F(EditorSession, SnapshotToTheEditorAppendsTheScreenRowsAtTheEnd)
{
    editor.insert_text("hello\r");
    // Alt-S, then the first item of the snapshot list, "Snap to editor".
    keys({key::alt('s'), key::f(1)}).run();
    const std::string text = text_of(editor);
    // Rows 1 to 22 are taken, each as 80 characters and a carriage return. Row 3 therefore begins
    // two rows of 81 after the six characters of "hello" and its return.
    ASSERT_EQ(6u + 22 * 81, text.size());
    EXPECT_EQ("hello\r", text.substr(0, 6));
    EXPECT_EQ("NOTES.TXT", text.substr(6, 9)) << "row 1, the status line";
    EXPECT_EQ("hello" + std::string(75, ' ') + "\r", text.substr(6 + 2 * 81, 81)) << "row 3";
}

TEST_F(EditorSession, HelpBoxShowsUntilAKey)
{
    // The script ends while the help box waits for its key, so the box can be looked at.
    keys({key::f(1)});
    // run_editor() is called directly and is left by the exception, so the box is still on the
    // screen when the checks below read it.
    EXPECT_THROW(editor.run_editor(), platform::ScriptExhausted);
    // The box reaches from column 5, row 3 to column 74, row 20. The cast gives both sides the
    // type char, as '\xC9' is negative where char is signed.
    EXPECT_EQ('\xC9', static_cast<char>(t.char_at(5, 3)));
    EXPECT_EQ('\xBC', static_cast<char>(t.char_at(74, 20)));
    EXPECT_EQ(" Editor Help ", t.row_text(3, 32, 44));
    EXPECT_TRUE(t.screen_contains("Right Margin Set <Ctrl-R>"));
    EXPECT_TRUE(t.screen_contains("Press <Enter> to continue."));
    EXPECT_EQ(t.app->screen.colour[5], t.attr_at(10, 8));
}

TEST_F(EditorSession, EditorReopensOnTheSameTextAndRow)
{
    type("one").keys({key::enter}).type("two").run();
    EXPECT_EQ(4, editor.resume_row());
    // The "!" lands behind "two", so the second run resumes at the end of that line and not in its
    // first column.
    type("!").run();
    EXPECT_EQ("one\rtwo!\r", text_of(editor));
}

}  // namespace
}  // namespace torvela
