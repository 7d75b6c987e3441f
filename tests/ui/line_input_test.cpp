// edit_line and the input histories, on the virtual host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/record_search.h"
#include "editor/editor_probe.h"
#include "support/app_fixture.h"

namespace torvela {
namespace {

using platform::KeyPress;
using testing::TestApp;
namespace key = platform::key;

// Character 176 is the light shade of code page 437. The cast is needed because 176 does not fit a
// signed char.
constexpr char shade = static_cast<char>(176);
using namespace testing::colours;

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// A text of words of four letters and a blank, exactly n characters long.
std::string words(std::size_t n)
{
    // Every fifth character is a blank and each word repeats one letter: words(12) is "aaaa bbbb
    // cc". A length that is a multiple of five ends in the blank, so words(65) is words(64) and a
    // blank. The wrapping tests rely on this.
    std::string text;
    while (text.size() < n) {
        text += (text.size() % 5 == 4) ? ' ' : static_cast<char>('a' + (text.size() / 5) % 26);
    }
    return text;
}

TEST(EditLine, DrawsTheFieldWithShadingAndEndsInColourOneWithBlanks)
{
    TestApp t;
    auto& line = t.app->line_input;
    t.host.press(key::f(9));  // word left: read while the field is shown
    t.host.press(key::enter);
    t.host.press(key::enter);
    // The numbers after the text are column 5, row 10 and length 10, so the field covers columns 5
    // to 14. The flag turns typed letters into upper case, and the last number is the starting
    // cursor position, counted from 1: 4 is just after "ABC".
    line.edit_line(edit_mode::field, "ABC", 5, 10, 10, false, 4);
    EXPECT_EQ("ABC", line.line_buffer.view());
    // row_text takes the row and then the first and last column, while attr_at and char_at take
    // the column before the row.
    EXPECT_EQ("ABC" + repeat(' ', 7), t.row_text(10, 5, 14));
    EXPECT_EQ(colour1, t.attr_at(5, 10));
    EXPECT_EQ(colour1, t.attr_at(14, 10));
    EXPECT_EQ(0, t.char_at(15, 10)) << "nothing beyond the field is written";
}

TEST(EditLine, WhileEditingTheFreePartIsShadedInColourFive)
{
    TestApp t;
    auto& line = t.app->line_input;
    t.host.type("D");
    // No Enter is scripted, so edit_line throws when it asks for a further key. That leaves the
    // screen as it looks in the middle of editing, which a finished edit would redraw.
    try {
        line.edit_line(edit_mode::field, "ABC", 5, 10, 10, false, 4);
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_EQ("ABCD" + repeat(shade, 6), t.row_text(10, 5, 14));
    EXPECT_EQ(colour5, t.attr_at(5, 10));
    EXPECT_EQ(colour5, t.attr_at(14, 10));
    EXPECT_EQ(0, t.char_at(15, 10));
    // The cursor is at position 5 of a field that starts in column 5, and 5 + 5 - 1 is 9.
    EXPECT_EQ(9, t.app->video.cursor_column) << "cursor after the D";
    EXPECT_EQ(10, t.app->video.cursor_row);
}

TEST(EditLine, ShowsTheInsertIndicatorWhenItChanges)
{
    TestApp t;
    auto& line = t.app->line_input;
    // insert_shown tells what the indicator says at present. Making it differ from insert_mode
    // forces a drawing; the Insert key then turns insert_mode off and the text changes.
    line.insert_shown = false;
    t.host.press(key::insert);
    try {
        line.edit_line(edit_mode::field, "", 5, 10, 10, false, 1);
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_EQ(" Overwrite ", t.row_text(2, 35, 45));
    EXPECT_EQ(colour6, t.attr_at(35, 2));
    EXPECT_FALSE(line.insert_mode);

    TestApp u;
    // Here the mode itself stays as it was: the difference between the two flags is enough to draw
    // the indicator, and drawing it sets insert_shown.
    u.app->line_input.insert_shown = false;
    u.host.press(key::enter);
    u.app->line_input.edit_line(edit_mode::field, "", 5, 10, 10, false, 1);
    EXPECT_EQ("   Insert   ", u.row_text(2, 35, 46));
    EXPECT_TRUE(u.app->line_input.insert_shown);
}

// The replacement needs a prompt mode, insert mode, the cursor at position 1 and the very first
// key. FirstKeyDoesNotReplaceInOverwriteModeOrAwayFromTheStart takes these conditions away one at
// a time.
TEST(EditLine, FirstPrintableKeyOfAPromptReplacesTheOfferedText)
{
    TestApp t;
    auto& line = t.app->line_input;
    t.host.type("x").press(key::enter);
    line.edit_line(edit_mode::text_prompt, "OLD TEXT", 10, 5, 30, true, 1);
    EXPECT_EQ("X", line.line_buffer.view());
    // Index 10 is the newest entry of a history; older ones have lower numbers.
    EXPECT_EQ("OLD TEXT", line.text_history[10]) << "the old text went to the history";
    EXPECT_EQ("X" + repeat(' ', 29), t.row_text(5, 10, 39));
}

TEST(EditLine, BackspaceAsTheFirstKeyOfAPromptClearsTheOfferedText)
{
    // Backspaces, some too many, then a shorter name: the name alone is left, nothing of the
    // old one after it, in the field and in the result.
    TestApp t;
    auto& line = t.app->line_input;
    // The offered name has nine characters. The first Backspace clears it whole, and the other ten
    // meet an empty field, where they must do no harm.
    for (int i = 0; i < 11; ++i) {
        t.host.press(key::backspace);
    }
    t.host.type("x.txt").press(key::enter);
    line.edit_line(edit_mode::text_prompt, "NOTES.TXT", 10, 5, 30, true, 1);
    EXPECT_EQ("X.TXT", line.line_buffer.view());
    EXPECT_EQ("NOTES.TXT", line.text_history[10]) << "the old text went to the history";
    // Five letters and 25 blanks fill the thirty columns 10 to 39, so a leftover of the longer
    // name would show.
    EXPECT_EQ("X.TXT" + repeat(' ', 25), t.row_text(5, 10, 39));
}

TEST(EditLine, FirstKeyDoesNotReplaceInOverwriteModeOrAwayFromTheStart)
{
    {
        TestApp t;
        auto& line = t.app->line_input;
        // In overwrite mode the x takes the place of the O alone. The offer is not replaced as a
        // whole, so it does not enter the history either.
        line.insert_mode = false;
        t.host.type("x").press(key::enter);
        line.edit_line(edit_mode::number_prompt, "OLD", 10, 5, 30, true, 1);
        EXPECT_EQ("XLD", line.line_buffer.view());
        EXPECT_TRUE(line.text_history[10].empty());
    }
    {
        TestApp t;
        auto& line = t.app->line_input;
        t.host.type("x").press(key::enter);
        // With the cursor starting on the L the prompt counts as being edited, and the letter goes
        // in before it.
        line.edit_line(edit_mode::number_prompt, "OLD", 10, 5, 30, true, 2);
        EXPECT_EQ("OXLD", line.line_buffer.view());
    }
    {
        TestApp t;
        auto& line = t.app->line_input;
        // Right uses up the first key and moves to position 2. The x stays small because the
        // upper-case flag is false here.
        t.host.press(key::right).type("x").press(key::enter);
        line.edit_line(edit_mode::text_prompt, "OLD", 10, 5, 30, false, 1);
        EXPECT_EQ("OxLD", line.line_buffer.view()) << "only the first key may replace";
    }
    {
        TestApp t;
        auto& line = t.app->line_input;
        t.host.type("x").press(key::enter);
        line.edit_line(edit_mode::field, "OLD", 10, 5, 30, false, 1);
        EXPECT_EQ("xOLD", line.line_buffer.view()) << "a plain field never replaces";
    }
    {
        TestApp t;
        auto& line = t.app->line_input;
        t.host.press(key::backspace).press(key::enter);
        // Starting at position 2, Backspace removes the O before the cursor instead of clearing
        // the offer.
        line.edit_line(edit_mode::number_prompt, "OLD", 10, 5, 30, true, 2);
        EXPECT_EQ("LD", line.line_buffer.view()) << "a Backspace within the text deletes one";
    }
}

TEST(EditLine, EscAsFirstKeyOfAPromptEmptiesItAndEnds)
{
    TestApp t;
    auto& line = t.app->line_input;
    t.host.press(key::escape);
    // Esc as the first key takes the offer away, so a caller cannot mistake the untouched text for
    // an answer.
    line.edit_line(edit_mode::text_prompt, "OFFER", 10, 5, 30, true, 1);
    EXPECT_TRUE(line.line_buffer.empty());
    EXPECT_TRUE(t.app->input.cancelled());
    EXPECT_TRUE(line.text_history[10].empty()) << "a cancelled input is not remembered";
}

TEST(EditLine, CtrlZEndsTheInputAsEscDoes)
{
    TestApp t;
    auto& line = t.app->line_input;
    t.host.type("ab").press(key::ctrl('z'));
    line.edit_line(edit_mode::field, "", 10, 5, 30, false, 1);
    // In a plain field the typed text survives the cancel. A caller must therefore ask
    // cancelled(); an empty or filled buffer does not tell whether the input was accepted.
    EXPECT_EQ("ab", line.line_buffer.view());
    EXPECT_TRUE(t.app->input.cancelled());
    EXPECT_EQ(0u, t.host.script_left());
}

TEST(EditLine, RemovesTrailingBlanksAndRecordsTheEndPosition)
{
    TestApp t;
    auto& line = t.app->line_input;
    t.host.type("ab   ").press(key::enter);
    line.edit_line(edit_mode::field, "", 10, 5, 30, false, 1);
    EXPECT_EQ("ab", line.line_buffer.view());
    // Five characters were typed, so the cursor stood at 6. end_position is not moved back when
    // the blanks are cut off and may lie well beyond the remaining text.
    EXPECT_EQ(6, line.end_position);
    EXPECT_FALSE(t.app->input.input_done);
}

// Both start and end_position count from 1, and the position just after the last character is
// allowed. The keys leave out the closing Enter, which the loop adds.
struct KeyCase {
    const char* name;
    const char* text;
    int start;
    std::vector<KeyPress> keys;
    const char* result;
    int end_position;
};

TEST(EditLine, MovesAndDeletes)
{
    // Word moves stop on the blank beside a word: from 8 in "abc def" word left goes to 4, then to
    // 1, and word right from 4 in "abc def ghi" goes to 8. Ctrl-T deletes the rest of a word or a
    // run of blanks. On the last word of "ab cd" it leaves "ab ", and the end of the input cuts
    // the blank, so the result is "ab" with the cursor still at 4.
    const KeyCase cases[] = {
        {"Home", "abc def", 5, {key::home}, "abc def", 1},
        {"End", "abc def", 1, {key::end}, "abc def", 8},
        {"Left", "abc", 3, {key::left}, "abc", 2},
        {"Left at 1", "abc", 1, {key::left}, "abc", 1},
        {"Right stops after the end", "abc", 4, {key::right}, "abc", 4},
        {"Ctrl-S and Ctrl-D", "abc", 2, {key::ctrl('d'), key::ctrl('d'), key::ctrl('s')}, "abc", 3},
        {"word left from the end", "abc def", 8, {key::f(9)}, "abc def", 4},
        {"word left twice", "abc def", 8, {key::f(9), key::f(9)}, "abc def", 1},
        {"Ctrl-Left", "abc, def", 7, {key::extended(platform::scan::ctrl_left)}, "abc, def", 5},
        {"Ctrl-A", "one two", 6, {key::ctrl('a')}, "one two", 4},
        {"word right", "abc def ghi", 1, {key::f(10)}, "abc def ghi", 4},
        {"word right from a blank", "abc def ghi", 4, {key::ctrl('f')}, "abc def ghi", 8},
        {"word right at the end", "abc", 2, {key::extended(platform::scan::ctrl_right)}, "abc", 4},
        {"Backspace", "abcd", 3, {key::backspace}, "acd", 2},
        {"Del", "abcd", 2, {key::del}, "acd", 2},
        {"Del beyond the text", "ab", 3, {key::del}, "ab", 3},
        {"Ctrl-T in a word", "abc def", 2, {key::ctrl('t')}, "a def", 2},
        {"Ctrl-T on blanks", "abc   def", 4, {key::ctrl('t')}, "abcdef", 4},
        {"Ctrl-T keeps the separator", "ab,cd", 1, {key::ctrl('t')}, ",cd", 1},
        {"Ctrl-T on the last word", "ab cd", 4, {key::ctrl('t')}, "ab", 4},
        {"Ctrl-Y clears", "abc", 2, {key::ctrl('y')}, "", 1},
        {"Tab inserts five blanks", "ab", 2, {key::tab}, "a     b", 7},
        {"Overwrite", "abc", 2, {key::insert, key::character('X')}, "aXc", 3},
        {"a tilde is taken", "ab", 3, {key::character('~')}, "ab~", 4},
        {"code page characters are taken",
         "Z",
         2,
         {key::character(129), key::character(130)},
         "Z\x81\x82",
         4},
        {"the code page character 254 is taken", "", 1, {key::character(254)}, "\xfe", 2},
        {"the no-break space 255 is taken", "a", 2, {key::character(255)}, "a\xff", 3},
        {"Del (127) deletes, never types", "ab", 1, {key::character(127)}, "b", 1},
        {"a brace is taken", "ab", 3, {key::character('}')}, "ab}", 4},
        {"a control key is ignored", "ab", 3, {key::ctrl('n')}, "ab", 3},
        {"F7 outside the record screen", "ab", 3, {key::f(7)}, "ab", 3},
    };
    for (const KeyCase& c : cases) {
        TestApp t;
        auto& line = t.app->line_input;
        for (KeyPress k : c.keys) {
            t.host.press(k);
        }
        // Enter ends each case, including those whose key is ignored, and the cursor position is
        // recorded at that moment.
        t.host.press(key::enter);
        line.edit_line(edit_mode::field, c.text, 1, 5, 30, false, c.start);
        EXPECT_EQ(c.result, line.line_buffer.str()) << c.name;
        EXPECT_EQ(c.end_position, line.end_position) << c.name;
    }
}

TEST(EditLine, ACharacterWithoutCodePageFormBeepsAndTheRestGoesIn)
{
    // "Zürich €5": the euro sign has no code page 437 form.
    TestApp t;
    auto& line = t.app->line_input;
    t.host.type("Z").press(key::character(129)).type("rich ");
    // The 5 is already waiting when the unsuitable key causes its beep. It must not be thrown away
    // with that key.
    t.host.press_ahead(key::no_code_page_form).press_ahead(key::character('5'));
    t.host.press(key::enter);
    line.edit_line(edit_mode::field, "", 1, 5, 30, false, 1);
    // 0x81 is the u with two dots in code page 437. The blank typed before the euro sign stays, as
    // only the sign itself is refused.
    EXPECT_EQ("Z\x81rich 5", line.line_buffer.str());
    EXPECT_EQ(1, t.host.beeps);
    EXPECT_TRUE(t.screen_contains("Not in code page 437.")) << t.screen_dump();
}

TEST(EditLine, APasteIntoAFieldSkipsWhatHasNoCodePageFormWithOneBeep)
{
    TestApp t;
    auto& line = t.app->line_input;
    t.host.paste_utf8("Z\u00fcrich \u20ac5 \u2013 \U0001F389!");
    t.host.press(key::enter);
    line.edit_line(edit_mode::field, "", 1, 5, 30, false, 1);
    // Three characters are left out: the euro sign, the dash and the picture. The blanks on both
    // sides of the dash remain, which gives two in a row before the exclamation mark.
    EXPECT_EQ("Z\x81rich 5  !", line.line_buffer.str());
    EXPECT_EQ(1, t.host.beeps) << "one beep for the whole paste";

    TestApp typed;
    // The same kind of characters typed as single keys are refused one by one, so each gets its
    // own beep.
    typed.host.type_utf8("\u20ac\u2013a");
    typed.host.press(key::enter);
    typed.app->line_input.edit_line(edit_mode::field, "", 1, 5, 30, false, 1);
    EXPECT_EQ("a", typed.app->line_input.line_buffer.str());
    EXPECT_EQ(2, typed.host.beeps) << "one beep for each typed key";
}

TEST(EditLine, KeysThatEndTheInput)
{
    // fkey_ended is set for the plain function keys. The other keys are told apart by
    // command_code, except Ctrl-E, which ends the input and still leaves 999.
    struct EndCase {
        const char* name;
        KeyPress key;
        std::int16_t command_code;
        bool fkey_ended;
    };
    const EndCase cases[] = {
        {"Up", key::up, 20, false},
        {"Down", key::down, 19, false},
        {"PgUp", key::page_up, 12, false},
        {"PgDn", key::page_down, 11, false},
        {"Ctrl-End", key::extended(platform::scan::ctrl_end), 1003, false},
        {"Ctrl-Home", key::extended(platform::scan::ctrl_home), 1004, false},
        {"F1", key::f(1), 1, true},
        {"F6", key::f(6), 6, true},
        {"Ctrl-E", key::ctrl('e'), 999, false},
        {"Alt-X", key::alt('x'), 30000, false},
        {"Shift-Tab", key::shift_tab, 5000, false},
        {"Ctrl-R", key::ctrl('r'), 27000, false},
    };
    for (const EndCase& c : cases) {
        TestApp t;
        // No Enter follows: a key that failed to end the input would make edit_line ask for
        // another and throw.
        t.host.press(c.key);
        t.app->line_input.edit_line(edit_mode::field, "abc", 1, 5, 30, false, 2);
        EXPECT_EQ(0u, t.host.script_left()) << c.name;
        EXPECT_EQ(c.command_code, t.app->input.command_code) << c.name;
        EXPECT_EQ(c.fkey_ended, t.app->input.fkey_ended) << c.name;
        // Leaving the field by any of these keys keeps the text, so the caller can still store it
        // before acting on the command.
        EXPECT_EQ("abc", t.app->line_input.line_buffer.view()) << c.name;
    }
}

TEST(EditLine, F7AndF8EndTheInputInTheRecordScreen)
{
    TestApp t;
    t.host.press(key::f(7));
    t.app->line_input.edit_record_slot(edit_mode::field, "abc", 1, 5, 30, 2);
    // F7 moves the text out of the field: the line ends up empty and its former content is the
    // newest history entry.
    EXPECT_TRUE(t.app->line_input.line_buffer.empty());
    EXPECT_EQ("abc", t.app->line_input.text_history[10]);

    TestApp u;
    // With editor_active set, an ordinary edit_line ends on F8 too. Unlike F7 this leaves the text
    // in the line.
    u.app->line_input.editor_active = true;
    u.host.press(key::f(8));
    u.app->line_input.edit_line(edit_mode::field, "abc", 1, 5, 30, false, 2);
    EXPECT_EQ("abc", u.app->line_input.line_buffer.view());
    EXPECT_EQ(0u, u.host.script_left());
}

TEST(EditLine, TabEndsTheInputWhileTabPagesIsSet)
{
    TestApp t;
    // tab_pages changes the meaning of Tab: it no longer inserts five blanks but ends the input
    // with 5100, a code that read_command alone does not give for Tab.
    t.app->line_input.tab_pages = true;
    t.host.press(key::tab);
    t.app->line_input.edit_line(edit_mode::field, "12", 1, 5, 5, false, 1);
    EXPECT_EQ(5100, t.app->input.command_code);
    EXPECT_EQ("12", t.app->line_input.line_buffer.view());
}

TEST(EditLine, BackspaceAtTheStartIsReported)
{
    TestApp t;
    t.host.press(key::backspace).press(key::enter);
    t.app->line_input.edit_line(edit_mode::field, "abc", 1, 5, 30, false, 1);
    // Nothing is deleted and the field goes on until Enter. The flag is how a caller learns of the
    // key afterwards; on an editor line the same key ends the input.
    EXPECT_TRUE(t.app->line_input.backspace_at_start);
    EXPECT_EQ("abc", t.app->line_input.line_buffer.view());
}

TEST(EditLine, InsertsStoredTexts)
{
    TestApp t;
    auto& app = *t.app;
    app.store.settings[1].slot[5] = "Ann Example";
    app.store.settings[3].slot[8] = "Best regards";
    app.run.today = day_code(2026, 12, 23);
    app.run.current_file = "C:\\NOTES.TXT";
    // The second argument is the chosen entry counted from 1, so 2 selects "GARDEN".
    app.record_search.use_keywords({"ROSES", "GARDEN"}, 2);
    // The slashes keep the inserted texts apart, so a missing or misplaced one shows in the
    // comparison. Alt-N takes slot 5 of settings 1, and Ctrl-F3 takes slot 8 of settings 3.
    t.host.press(key::alt('n')).press(key::character('/'));
    t.host.press(key::alt('d')).press(key::character('/'));
    t.host.press(key::ctrl_f(3)).press(key::character('/'));
    t.host.press(key::alt('f')).press(key::character('/'));
    t.host.press(key::alt('k')).press(key::enter);
    // A length of 80 leaves room for all five texts; one that did not fit would be refused.
    app.line_input.edit_line(edit_mode::field, "", 1, 5, 80, false, 1);
    EXPECT_EQ("Ann Example/" + day_text(app.run.today) + "/Best regards/C:\\NOTES.TXT/GARDEN",
              app.line_input.line_buffer.str());
}

TEST(EditLine, CtrlFKeysInsertTheirTextsAndGoOn)
{
    TestApp t;
    // The number of the Ctrl-F key is the index into settings, up to 10, and the text is in slot 8
    // of that entry.
    t.app->store.settings[10].slot[8] = "Z";
    t.host.press(key::ctrl_f(10)).press(key::enter);
    t.app->line_input.edit_line(edit_mode::field, "", 1, 5, 10, false, 1);
    EXPECT_EQ("Z", t.app->line_input.line_buffer.view());

    TestApp u;
    u.app->store.settings[1].slot[8] = "A";
    u.host.press(key::ctrl_f(1)).type("b").press(key::enter);
    u.app->line_input.edit_line(edit_mode::field, "", 1, 5, 10, false, 1);
    EXPECT_EQ("Ab", u.app->line_input.line_buffer.view()) << "Ctrl-F1 does not end the input";
}

TEST(EditLine, AltKInsertsNothingWithoutAChosenKeyword)
{
    // last is the chosen entry, counted from 1. "Choose your own" comes right after the keywords:
    // it is entry 3 behind two keywords and entry 1 of an empty list, and in both cases there is
    // no keyword to insert.
    struct AltKCase {
        const char* name;
        bool loaded;
        std::uint16_t last;
    };
    const AltKCase cases[] = {
        {"list not read", false, 2}, {"Choose your own", true, 3}, {"no keyword file", true, 1}};
    for (const AltKCase& c : cases) {
        TestApp t;
        // For the unread list use_keywords is not called at all, so the value of last in that row
        // has no effect.
        if (c.loaded) {
            t.app->record_search.use_keywords(c.last == 1
                                                  ? std::vector<std::string>{}
                                                  : std::vector<std::string>{"ROSES", "GARDEN"},
                                              c.last);
        }
        t.host.press(key::alt('k')).press(key::enter);
        t.app->line_input.edit_line(edit_mode::field, "a", 1, 5, 30, false, 2);
        EXPECT_EQ("a", t.app->line_input.line_buffer.view()) << c.name;
    }
}

TEST(EditLine, RefusesATextThatWouldMakeTheFieldTooLong)
{
    TestApp t;
    t.app->store.settings[1].slot[5] = "Ann Example";
    t.host.press(key::alt('n')).type("xyz").press(key::enter);
    // Two places are free in the field of ten. The name of eleven characters is refused whole, not
    // cut to fit; x and y then fill the field and z is refused.
    t.app->line_input.edit_line(edit_mode::field, "abcdefgh", 1, 5, 10, false, 9);
    EXPECT_EQ("abcdefghxy", t.app->line_input.line_buffer.view());
    EXPECT_EQ(2, t.host.beeps) << "the name and the z";
}

TEST(EditLine, AFullFieldInOverwriteModeRefusesAReplacement)
{
    TestApp t;
    // Writing over a letter would not lengthen the text, but a full field refuses it all the same.
    // The "Overwrite" row of the table above has room left and succeeds.
    t.app->line_input.insert_mode = false;
    t.host.type("X").press(key::enter);
    t.app->line_input.edit_line(edit_mode::field, "abcde", 1, 5, 5, false, 2);
    EXPECT_EQ("abcde", t.app->line_input.line_buffer.view());
    EXPECT_EQ(1, t.host.beeps);
}

TEST(EditLine, CursorStaysWithinTheMaximumLength)
{
    TestApp t;
    t.host.type("abcde").press(key::right).type("f").press(key::enter);
    t.app->line_input.edit_line(edit_mode::field, "", 1, 5, 5, false, 1);
    EXPECT_EQ("abcde", t.app->line_input.line_buffer.view());
    // The fifth letter fills the field and the cursor stays on position 5, where Right cannot move
    // it on to 6. The f is refused with the one beep.
    EXPECT_EQ(5, t.app->line_input.end_position);
    EXPECT_EQ(1, t.host.beeps);
}

TEST(EditLine, CtrlURecallsTheLineHistoryFromTheNewest)
{
    TestApp t;
    auto& line = t.app->line_input;
    line.remember_input("first", history_kind::line_text);
    line.remember_input("second", history_kind::line_text);
    // The first Ctrl-U brings "second", the newest; the next one puts "first" in its place instead
    // of adding to it.
    t.host.press(key::ctrl('u'));
    t.host.press(key::ctrl('u'));
    t.host.press(key::enter);
    line.edit_line(edit_mode::field, "", 1, 5, 30, false, 1);
    EXPECT_EQ("first", line.line_buffer.view());

    // Entries 1 to 8 are empty: after the oldest the recall starts again at the newest.
    TestApp u;
    u.app->line_input.remember_input("only", history_kind::line_text);
    // Eleven presses are one more than the ten entries, enough to go once round the list.
    for (int i = 0; i < 11; ++i) {
        u.host.press(key::ctrl('u'));
    }
    u.host.press(key::enter);
    u.app->line_input.edit_line(edit_mode::field, "", 1, 5, 30, false, 1);
    EXPECT_EQ("only", u.app->line_input.line_buffer.view());
    EXPECT_EQ(colour1, u.attr_at(1, 5));
}

TEST(EditLine, ALineOfAnyCharacterIsRememberedWholeAndRecalledIntoAFieldWithoutWhatItLacks)
{
    TestApp t;
    auto& line = t.app->line_input;
    platform::TextPage page;  // the line of a UTF-8 text
    t.host.type_utf8("12 \u20ac \u00fc");
    t.host.press(key::ctrl('w')).press(key::enter);
    // The page as last argument lets the line take characters outside code page 437. Ctrl-W then
    // stores the line in the history as UTF-8, with nothing lost.
    line.edit_line(edit_mode::field, "", 1, 5, 30, false, 1, &page);
    EXPECT_EQ("12 \u20ac \u00fc", line.text_history[10]);

    // A code page 437 field takes the letter, not the euro sign.
    t.host.press(key::ctrl('u')).press(key::enter);
    // The same entry recalled without a page loses the euro sign, and the blanks that stood around
    // it now meet. The history entry was stored whole, so the loss belongs to this field.
    line.edit_line(edit_mode::field, "", 1, 5, 30, false, 1);
    EXPECT_EQ("12  \x81", line.line_buffer.view());
    EXPECT_EQ(2, t.host.beeps) << "Ctrl-W's and the recall's";
    EXPECT_TRUE(t.screen_contains("Not in code page 437.")) << t.screen_dump();
}

TEST(EditLine, CtrlWRemembersTheLineWithABeep)
{
    TestApp t;
    t.host.type("keep me").press(key::ctrl('w')).press(key::enter);
    t.app->line_input.edit_line(edit_mode::field, "", 1, 5, 30, false, 1);
    EXPECT_EQ("keep me", t.app->line_input.text_history[10]);
    // This beep confirms that the line was stored. In tests that count beeps for refused keys, a
    // Ctrl-W would add one to the number.
    EXPECT_EQ(1, t.host.beeps);
}

TEST(EditLine, WrapsTheLastWordOfAnExtraLineIntoTheCarry)
{
    TestApp t;
    auto& line = t.app->line_input;
    // The line ends in column 69 and the next letter takes the last of the 70 columns, which is
    // what sets off the wrap.
    const std::string text = words(65) + "abcd";  // 69 characters ending in a word
    ASSERT_EQ(69u, text.size());
    t.host.type("f");
    // No Enter is scripted, because the wrap itself ends the input. The unfinished word and the
    // new letter go to wrap_carry for the caller to continue with on the next line.
    line.edit_line(edit_mode::wrapping_line, text, 1, 10, 70, false, 70);
    EXPECT_TRUE(line.line_wrapped);
    EXPECT_EQ("abcdf", line.wrap_carry.view());
    EXPECT_EQ(words(64), line.line_buffer.str()) << "the blank before the word is removed";
    EXPECT_EQ(0u, t.host.script_left());
    EXPECT_EQ(0, t.host.beeps);
}

TEST(EditLine, AFullExtraLineRefusesTheLetter)
{
    TestApp t;
    // With all 70 columns taken there is no last column left to type into, so the letter gets a
    // beep and no wrap. Compare the test above, where the line was one shorter.
    const std::string text = words(66) + "abcd";
    ASSERT_EQ(70u, text.size());
    t.host.press(key::end).type("f").press(key::enter);
    t.app->line_input.edit_line(edit_mode::wrapping_line, text, 1, 10, 70, false, 1);
    EXPECT_FALSE(t.app->line_input.line_wrapped);
    EXPECT_EQ(1, t.host.beeps);
    EXPECT_EQ(text, t.app->line_input.line_buffer.str());
}

TEST(EditLine, AWordLongerThanTheLineIsNotWrapped)
{
    TestApp t;
    t.host.type("b").press(key::enter);
    // The b is the twentieth character of twenty, where a wrap would come. Without a blank in the
    // line there is no place to break it, so the letter stays and Enter has to end the input.
    t.app->line_input.edit_line(edit_mode::wrapping_line, repeat('a', 19), 1, 10, 20, false, 20);
    EXPECT_FALSE(t.app->line_input.line_wrapped);
    EXPECT_EQ(repeat('a', 19) + "b", t.app->line_input.line_buffer.str());
    EXPECT_TRUE(t.app->line_input.wrap_carry.empty());
}

TEST(EditLine, EditorLineWrapsOnABlankAtTheRightMargin)
{
    TestApp t;
    auto& line = t.app->line_input;
    const std::string text = words(55) + "wxyz";  // 59 characters
    t.host.type(" ");
    // On an editor line it is the blank typed at column 60 that causes the wrap. It goes along
    // with the word into the carry, while the blank before the word is dropped: words(55) becomes
    // words(54).
    line.edit_line(edit_mode::editor_line, text, 1, 5, 60, false, 60);
    EXPECT_TRUE(line.line_wrapped);
    EXPECT_EQ("wxyz ", line.wrap_carry.view());
    EXPECT_EQ(words(54), line.line_buffer.str());
}

TEST(EditLine, EditorLineTakesLettersPastTheMarginUpToEighty)
{
    TestApp t;
    auto& line = t.app->line_input;
    t.host.type("q").press(key::enter);
    // A letter at the margin does not break the word off, so the line grows to 60 characters and
    // the input goes on. The length argument acts as a margin here, not as a limit.
    line.edit_line(edit_mode::editor_line, words(55) + "wxyz", 1, 5, 60, false, 60);
    EXPECT_FALSE(line.line_wrapped);
    EXPECT_EQ(words(55) + "wxyzq", line.line_buffer.str());

    TestApp u;
    u.host.type("q").press(key::enter);
    // At 80 characters the line is full whatever the margin says, and a further letter gets a
    // beep.
    u.app->line_input.edit_line(edit_mode::editor_line, repeat('a', 80), 1, 5, 60, false, 80);
    EXPECT_EQ(1, u.host.beeps);
    EXPECT_EQ(repeat('a', 80), u.app->line_input.line_buffer.str());
}

TEST(EditLine, EditorLinePadsWithBlanksWhenTypingPastTheEnd)
{
    TestApp t;
    t.host.type("x").press(key::enter);
    // The cursor starts at 6 although the text ends at 2. The gap at positions 3 to 5 is filled
    // with blanks before the x goes in.
    t.app->line_input.edit_line(edit_mode::editor_line, "ab", 1, 5, 70, false, 6);
    EXPECT_EQ("ab   x", t.app->line_input.line_buffer.view());
}

TEST(EditLine, EditorLineShowsTheColumnAndBlanksAfterTheText)
{
    TestApp t;
    // The page is filled with a visible character first, so the cells that the line overwrites
    // with blanks can be told from those it leaves alone.
    t.app->video.active_page().fill('#');
    t.host.type("a");
    try {
        t.app->line_input.edit_line(edit_mode::editor_line, "xyz", 1, 5, 70, false, 4);
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_EQ("5  ", t.row_text(1, 61, 63));
    EXPECT_EQ(colour5, t.attr_at(61, 1));
    // The four letters and 32 blanks cover columns 1 to 36. The character in column 37 is still
    // the filling: the blanks do not run to the margin at 70.
    EXPECT_EQ("xyza" + repeat(' ', 32) + "#", t.row_text(5, 1, 37));
}

TEST(EditLine, EditorKeysEndTheLine)
{
    // In a field Ctrl-Y clears the text and Backspace at the start does nothing. On an editor line
    // these keys end the input with the text unchanged, so that the caller can act on them.
    const std::pair<const char*, KeyPress> cases[] = {{"Ctrl-B", key::ctrl('b')},
                                                      {"Ctrl-Y", key::ctrl('y')},
                                                      {"Backspace at start", key::backspace}};
    for (const auto& [name, k] : cases) {
        TestApp t;
        t.host.press(k);
        t.app->line_input.edit_line(edit_mode::editor_line, "abc", 1, 5, 70, false, 1);
        EXPECT_EQ(0u, t.host.script_left()) << name;
        EXPECT_EQ("abc", t.app->line_input.line_buffer.view()) << name;
    }
}

TEST(EditLine, EditorEndKeyStopsAfterTheLastWord)
{
    TestApp t;
    t.host.press(key::end).press(key::enter);
    t.app->line_input.edit_line(edit_mode::editor_line, "abc   ", 1, 5, 70, false, 1);
    // End ignores the three blanks after the word: the cursor goes to 4, right after the c, not to
    // 7.
    EXPECT_EQ(4, t.app->line_input.end_position);
}

TEST(EditLine, CtrlKOnTheEditorLineEndsOnlyForABlockOperation)
{
    TestApp t;
    auto& app = *t.app;
    testing::clear_editor(app.editor);
    // Ctrl-K B sets the beginning (the line goes on); Ctrl-K R leaves a read to carry out.
    t.host.press(key::ctrl('k')).type("b").type("x");
    // No Enter is scripted after this: the R of Ctrl-K R must end the line by itself, whereas
    // after Ctrl-K B the x was still typed into it.
    t.host.press(key::ctrl('k')).type("r");
    app.line_input.edit_line(edit_mode::editor_line, "abc", 1, 3, 70, false, 4);
    EXPECT_EQ(0u, t.host.script_left());
    EXPECT_EQ("abcx", app.line_input.line_buffer.view());
    // The operation is not carried out within edit_line. A value other than 0 is left in the
    // editor for the caller.
    EXPECT_NE(0, testing::block_operation_of(app.editor));

    TestApp u;
    // In a field Ctrl-K takes no second key, so the x is ordinary text.
    u.host.press(key::ctrl('k')).type("x");
    try {
        u.app->line_input.edit_line(edit_mode::field, "abc", 1, 3, 30, false, 4);
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_EQ("abcx", u.app->line_input.line_buffer.view()) << "Ctrl-K does nothing elsewhere";
}

TEST(RememberInput, AddsNewestLastAndSkipsRepeatsAndBlanks)
{
    TestApp t;
    auto& line = t.app->line_input;
    // A text is compared with the newest entry alone. The second "DIR" is skipped, but the last
    // one comes after "LS" and is stored again, which makes three entries: 8, 9 and 10.
    line.remember_input("DIR", history_kind::command_line);
    line.remember_input("DIR", history_kind::command_line);
    line.remember_input("   ", history_kind::command_line);
    line.remember_input("", history_kind::command_line);
    line.remember_input("LS", history_kind::command_line);
    line.remember_input("DIR", history_kind::command_line);
    EXPECT_EQ("DIR", line.command_history[10].view());
    EXPECT_EQ("LS", line.command_history[9].view());
    EXPECT_EQ("DIR", line.command_history[8].view());
    EXPECT_TRUE(line.command_history[7].empty());
    EXPECT_EQ(0, t.host.beeps);
}

TEST(RememberInput, KeepsTenEntriesCutToFifty)
{
    TestApp t;
    auto& line = t.app->line_input;
    // Eleven texts go into ten places: "entry 1" drops out and each of the others moves one place
    // down.
    for (int i = 1; i <= 11; ++i) {
        line.remember_input("entry " + std::to_string(i), history_kind::line_text);
    }
    EXPECT_EQ("entry 2", line.text_history[1]);
    EXPECT_EQ("entry 11", line.text_history[10]);
    line.remember_input(repeat('x', 70), history_kind::line_text);
    EXPECT_EQ(repeat('x', 50), line.text_history[10]);
    // The sixty characters are cut to fifty before the comparison. They then equal the newest
    // entry and are not added, so "entry 11" stays at 9.
    line.remember_input(repeat('x', 60), history_kind::line_text);
    EXPECT_EQ("entry 11", line.text_history[9]) << "the same text cut to fifty is a repeat";
}

TEST(RememberInput, FileNamesGoToTheirOwnListAndEmptyTheItemList)
{
    TestApp t;
    auto& line = t.app->line_input;
    // The list is filled first so that its emptying can be seen; remembering a file name clears
    // it.
    t.app->popup.item_list[3] = "kept?";
    line.remember_input("C:\\DOCS\\LETTER.TXT", history_kind::file_name_only);
    EXPECT_EQ("C:\\DOCS\\LETTER.TXT", line.file_history[10].view());
    EXPECT_TRUE(line.last_file_name.empty()) << "kind 20 leaves the last file name";
    EXPECT_TRUE(t.app->popup.item_list[3].empty());
    EXPECT_TRUE(line.command_history[10].empty());
    EXPECT_TRUE(line.text_history[10].empty());
}

TEST(RememberInput, AFileNameKeepsItsNamePartAsTheLastFileName)
{
    TestApp t;
    t.app->line_input.remember_input("C:\\DOCS\\LETTER.TXT", history_kind::file_name);
    EXPECT_EQ("C:\\DOCS\\LETTER.TXT", t.app->line_input.file_history[10].view());
    // last_file_name is the part after the last backslash, while the history keeps the whole path.
    EXPECT_EQ("LETTER.TXT", t.app->line_input.last_file_name.view());
}

TEST(RememberInput, NothingIsAddedWhileEscapeIsPending)
{
    TestApp t;
    // remember_input itself looks for the pending escape, so a caller may hand over the text after
    // a cancelled input and nothing is stored.
    t.app->input.cancel();
    t.app->line_input.remember_input("x", history_kind::file_name);
    EXPECT_TRUE(t.app->line_input.file_history[10].empty());
}

}  // namespace
}  // namespace torvela

namespace torvela {
namespace {

// A left click on the field being edited places the cursor where it landed (no further than
// just after the text); a click elsewhere is Enter and ends the input.
TEST(EditLine, LeftClickOnTheFieldPlacesTheCursor)
{
    struct Case {
        int column;
        const char* result;
    };
    // The field starts in column 10 of row 5 with "ABCDEF", the cursor after it.
    const Case cases[] = {
        {12, "ABxCDEF"},  // on the C
        {10, "xABCDEF"},  // on the first character
        {30, "ABCDEFx"},  // beyond the text: just after it
    };
    for (const Case& c : cases) {
        testing::TestApp t;
        auto& line = t.app->line_input;
        // The x marks the spot where the click put the cursor. Column 12 in a field that starts at
        // 10 is position 12 - 10 + 1, or 3; column 30 would be 21 and is held to 7, just after the
        // text.
        t.host.click_at(c.column, 5).type("x").press(platform::key::enter);
        line.edit_line(edit_mode::field, "ABCDEF", 10, 5, 30, false, 7);
        EXPECT_EQ(c.result, line.line_buffer.view()) << c.column;
    }
    testing::TestApp away;
    auto& line = away.app->line_input;
    away.host.click_at(12, 6).type("x");
    line.edit_line(edit_mode::field, "ABCDEF", 10, 5, 30, false, 7);
    EXPECT_EQ("ABCDEF", line.line_buffer.view()) << "the click on another row ended the input";
    // The x is still in the script: the click ended the input before it could be read, and no
    // Enter was needed.
    EXPECT_EQ(1u, away.host.script_left());
}

}  // namespace
}  // namespace torvela
