// ask, enter_number, press_enter and ask_with_history, on the virtual host.
#include <gtest/gtest.h>

#include <string>

#include "db/database_fixture.h"
#include "db/record_search.h"
#include "support/app_fixture.h"

namespace torvela {
namespace {

using platform::KeyPress;
using testing::TestApp;
namespace key = platform::key;

using namespace testing::colours;
// These are the corners of a double-line box in code page 437. Finding one at a cell shows that a
// prompt drew its box there, so the tests pin a box's place and width by its corners.
constexpr std::uint8_t top_left = 201, top_right = 187, bottom_left = 200, bottom_right = 188;

// A database of `count` records with empty fields, its data files open: the record choosers
// range over them and preview blank records. The screen keeps the default colours, which the
// tests look at, rather than the settings of the test database.
void open_blank_records(TestApp& t, int count)
{
    testing::DatabaseSpec spec;
    for (int i = 1; i <= count; ++i) {
        spec.records.push_back(testing::record_with(""));
    }
    // The copy has to be taken before the database is written and opened, and put back after both.
    const auto colours = t.app->screen.colour;
    testing::write_database(t, spec);
    t.app->store.open_data_files();
    t.app->screen.colour = colours;
}

// X is refused with a beep and the question stays open; u then ends it as a yes and is echoed in
// upper case. The title's 12 characters give W = 19, and with E = 5, L = 40 - 24 / 2 = 28. The box
// runs from L - 1 = 27 to L + W + E = 52, the text starts at L + 2 = 30 and the answer stands at L
// + W + 3 = 50.
TEST(AskYesNo, SaveChangesBeepsOnOtherKeysAndTakesULikeY)
{
    TestApp t;
    auto& prompt = t.app->prompt;
    t.host.type("X").type("u");
    prompt.ask("Save changes", 14, 6);
    EXPECT_TRUE(prompt.answer_yes);
    EXPECT_EQ(1, t.host.beeps);
    EXPECT_EQ(top_left, t.char_at(27, 13));
    EXPECT_EQ(top_right, t.char_at(52, 13));
    EXPECT_EQ(bottom_left, t.char_at(27, 15));
    EXPECT_EQ(bottom_right, t.char_at(52, 15));
    EXPECT_EQ(colour2, t.attr_at(27, 13));
    EXPECT_EQ("Save changes? (Y/N) U", t.row_text(14, 30, 50));
    EXPECT_EQ(colour5, t.attr_at(30, 14));
    EXPECT_EQ(colour2, t.attr_at(50, 14)) << "the echo is in the box's colour";
    // The question's box has colour2, yet afterwards the style is 1 and the last frame colour is
    // colour1, so a frame drawn next does not inherit the look of the box.
    EXPECT_EQ(1, t.app->screen.frame_style);
    EXPECT_EQ(colour1, t.app->screen.last_frame_colour);
}

TEST(AskYesNo, KindSixEndsOnNoMOrEsc)
{
    // The second value tells whether the key must also leave the input cancelled: Esc and Ctrl-Z
    // do, while N and M are plain noes.
    const std::pair<KeyPress, bool> cases[] = {{key::character('n'), false},
                                               {key::character('M'), false},
                                               {key::escape, true},
                                               {key::ctrl('z'), true},
                                               {key::character('Y'), false}};
    for (const auto& [k, escape] : cases) {
        TestApp t;
        // Set to true beforehand, so the four refusing keys have to clear it; a flag left
        // untouched would fail here.
        t.app->prompt.answer_yes = true;
        t.host.press(k);
        t.app->prompt.ask("DELETE record", 12, 6);
        EXPECT_EQ(k.code == 'Y', t.app->prompt.answer_yes) << int(k.code);
        EXPECT_EQ(escape, t.app->input.cancelled()) << int(k.code);
        EXPECT_EQ(0, t.host.beeps);
    }
}

// Kind 1 takes x as an answer where kind 6 beeps at it and goes on waiting. Enter leaves the
// offered N standing, x counts as a no although its echo covers the N, and y is a yes. The titles
// have 12 characters, so the answer is at column 50.
TEST(AskYesNo, KindOneTakesOneKeyAndLeavesTheNOnEnter)
{
    TestApp t;
    t.host.press(key::enter);
    t.app->prompt.ask("Abort search", 21, 1);
    EXPECT_FALSE(t.app->prompt.answer_yes);
    EXPECT_EQ("Abort search? (Y/N) N", t.row_text(21, 30, 50));
    // The offered N is in colour5, unlike the colour2 of a key echoed by kind 6.
    EXPECT_EQ(colour5, t.attr_at(50, 21));

    TestApp u;
    u.host.type("x");
    u.app->prompt.ask("Abort search", 21, 1);
    EXPECT_FALSE(u.app->prompt.answer_yes);
    EXPECT_EQ('X', u.char_at(50, 21)) << "the key is echoed over the N";
    EXPECT_EQ(0, u.host.beeps);

    TestApp y;
    y.host.type("y");
    y.app->prompt.ask("Use keywords", 21, 1);
    EXPECT_TRUE(y.app->prompt.answer_yes);
}

// F1 carries no character that could be echoed, so the offered N must still be in the answer's
// cell after the prompt has ended.
TEST(AskYesNo, AnExtendedKeyAnswersNoWithoutEcho)
{
    TestApp t;
    t.host.press(key::f(1));
    t.app->prompt.ask("Make permanent", 10, 1);
    EXPECT_FALSE(t.app->prompt.answer_yes);
    // "Make permanent" is 14 long: W = 21, L = 40 - 13 = 27, the answer at 51.
    EXPECT_EQ('N', t.char_at(51, 10));
}

TEST(AskYesNo, APendingEscDoesNotCancelTheQuestion)
{
    TestApp t;
    // The request stands before the question is asked. If ask took it for an answer, an Esc
    // pressed earlier would turn the next question into a no without the user seeing it.
    t.app->input.cancel();
    t.host.type("y");
    t.app->prompt.ask("Clear the Editor", 10, 6);
    EXPECT_TRUE(t.app->prompt.answer_yes);
}

TEST(AskNumber, RightMarginEditsTheNumberInItsField)
{
    TestApp t;
    auto& prompt = t.app->prompt;
    prompt.chosen_number = 65;
    prompt.number_max = 80;
    // No Enter follows, so the script runs out while the prompt waits, and the screen shows the
    // field in the middle of editing. The 7 has replaced the offered 65 as a whole, and the four
    // unused cells hold the fill character 176.
    t.host.type("7");
    try {
        prompt.ask("Right margin", 12, 12);
    } catch (const platform::ScriptExhausted&) {
    }
    // W = 19, E = 5, L = 28: text at 30, field at 44 (5 wide), box 27..52.
    EXPECT_EQ("Right margin:", t.row_text(12, 30, 42));
    EXPECT_EQ(std::string("7") + std::string(4, static_cast<char>(176)), t.row_text(12, 44, 48));
    EXPECT_EQ(top_right, t.char_at(52, 11));

    TestApp u;
    u.app->prompt.chosen_number = 65;
    u.app->prompt.number_max = 80;
    // Once Enter is pressed the fill characters give way to blanks: two digits and three spaces in
    // the five cells.
    u.host.type("72").press(key::enter);
    u.app->prompt.ask("Right margin", 12, 12);
    EXPECT_EQ(72, u.app->prompt.chosen_number);
    EXPECT_EQ("72   ", u.row_text(12, 44, 48));
}

// One row of the table below: the number offered, the keys pressed and the number expected
// afterwards. The name appears in the failure message.
struct NumberCase {
    const char* name;
    std::vector<KeyPress> keys;
    std::uint16_t start;
    std::uint16_t result;
};

TEST(EnterNumber, KeysMoveAndClampTheNumber)
{
    // The limits are 3 and 50. PgDn adds 20, so 10 becomes 30 and 40 stops at 50; PgUp from 10
    // would pass below zero and stops at 3. A letter or a zero also ends at 3. The rows with a
    // single moving key have no Enter: that key ends this kind of prompt by itself, otherwise the
    // script would run out and the exception would fail the test.
    const NumberCase cases[] = {
        {"typed", {key::character('4'), key::enter}, 10, 4},
        {"too large", {key::character('9'), key::character('9'), key::enter}, 10, 50},
        {"not a number", {key::character('x'), key::enter}, 10, 3},
        {"zero", {key::character('0'), key::enter}, 10, 3},
        {"PgDn", {key::page_down}, 10, 30},
        {"PgDn at the end", {key::page_down}, 40, 50},
        {"PgUp", {key::page_up}, 10, 3},
        {"Down", {key::down}, 10, 11},
        {"Up", {key::up}, 10, 9},
        {"Ctrl-End", {key::extended(platform::scan::ctrl_end)}, 10, 50},
        {"Ctrl-PgDn", {key::extended(platform::scan::ctrl_page_down)}, 10, 50},
        {"Ctrl-Home", {key::extended(platform::scan::ctrl_home)}, 10, 3},
        {"below the minimum", {key::enter}, 2, 3},
    };
    for (const NumberCase& c : cases) {
        // A new application for each row keeps the number and the keys of one case out of the
        // next.
        TestApp t;
        auto& prompt = t.app->prompt;
        prompt.number_min = 3;
        prompt.number_max = 50;
        prompt.chosen_number = c.start;
        for (KeyPress k : c.keys) {
            t.host.press(k);
        }
        prompt.ask("Left margin", 12, 12);
        EXPECT_EQ(c.result, prompt.chosen_number) << c.name;
    }
}

TEST(EnterNumber, StartValueBelowTheMinimumShowsOne)
{
    TestApp t;
    auto& prompt = t.app->prompt;
    prompt.number_min = 1;
    prompt.number_max = 9;
    prompt.chosen_number = 0;
    // Right leaves the number as it stands, and then the script ends with the prompt open. The 0
    // offered has already been raised to the minimum in what the field shows, before there is an
    // answer. An empty title still gets a field, at L + W - 3 = 35.
    t.host.press(key::right);
    try {
        prompt.ask("", 12, 2);
    } catch (const platform::ScriptExhausted&) {
    }
    // W = 0, E = 5, L = 38: the field at 35.
    EXPECT_EQ('1', t.char_at(35, 12));
}

// Kind 108 completes the title with "which file?" and kind 114 with "which keyword?". Both are
// asked for on row 25 and stand on row 24.
TEST(AskNumber, FileAndKeywordNumbersStandOnRowTwentyFourWithoutABox)
{
    TestApp t;
    auto& prompt = t.app->prompt;
    // Zeroed cells tell a cell that was not written from one that was blanked. With L = 22 a box
    // would have its corner at column 21, row 23, so the 0 found there shows that no box was
    // drawn.
    t.app->video.active_page().fill(0);
    t.app->screen.ask_redraw();
    prompt.number_min = 0;
    prompt.number_max = 40;
    prompt.chosen_number = 7;
    t.host.press(key::enter);
    prompt.ask("Read", 25, 108);
    // W = 4 + 21 = 25, E = 12, L = 22: text at 24, field at 44.
    EXPECT_EQ("Read which file?", t.row_text(24, 24, 39));
    EXPECT_EQ("7", t.row_text(24, 44, 44));
    EXPECT_EQ(0, t.char_at(21, 23)) << "no box";
    EXPECT_EQ(7, prompt.chosen_number);

    TestApp u;
    u.app->screen.ask_redraw();
    u.app->prompt.number_max = 60;
    u.app->prompt.chosen_number = 2;
    // The typed 12 replaces the offered 2. The field starts at L + W - 3 = 23 + 31 - 3 = 51.
    u.host.type("12").press(key::enter);
    u.app->prompt.ask("Include", 25, 114);
    // W = 7 + 24 = 31, E = 3, L = 23: text at 25, field at 51, three wide.
    EXPECT_EQ("Include which keyword?", u.row_text(24, 25, 46));
    EXPECT_EQ("12 ", u.row_text(24, 51, 53));
    EXPECT_EQ(12, u.app->prompt.chosen_number);
}

// Row 13 is asked for, but kind 21 draws its band across rows 19 to 25. PgDn takes record 5 to 25,
// Ctrl-End goes to 50, and 99 is cut to the 50 records there are. Unlike kind 12, this prompt
// stays open after a moving key.
TEST(AskRecord, PrintChoosesTheRecordInABandWithAPreview)
{
    TestApp t;
    auto& app = *t.app;
    open_blank_records(t, 50);
    app.store.set_current_record(5);
    t.host.press(key::page_down);
    t.host.press(key::extended(platform::scan::ctrl_end));
    t.host.type("99").press(key::enter);
    app.prompt.ask("Print", 13, 21);
    EXPECT_EQ(50, app.store.current_record());
    EXPECT_EQ(top_left, t.char_at(1, 19));
    EXPECT_EQ(bottom_right, t.char_at(80, 25));
    EXPECT_EQ(colour1, t.attr_at(1, 19));
    // W = 5 + 23 = 28, E = 5, L = 24: the text at 26, the number field at 49.
    EXPECT_EQ("Print which record?", t.row_text(23, 26, 44));
    EXPECT_EQ("99  ", t.row_text(23, 49, 52)) << "the field shows what was typed";
    // The preview shows the record really chosen, 50, while the number field still holds the 99
    // that was typed.
    EXPECT_EQ("50.  ", t.row_text(20, 5, 9));
    EXPECT_EQ(colour5, t.attr_at(5, 20));
    // The band has covered part of the screen, so ask leaves a request for a full redraw behind.
    EXPECT_TRUE(app.screen.full_redraw_needed());
}

TEST(AskRecord, ThePreviewFollowsTheNumber)
{
    TestApp t;
    auto& app = *t.app;
    open_blank_records(t, 50);
    app.store.set_current_record(5);
    // The script ends after PgDn, with the chooser still open. The current record has moved from 5
    // to 25 all the same: it follows the number at once, not on Enter.
    t.host.press(key::page_down);
    try {
        app.prompt.ask("View", 13, 21);
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_EQ(25, app.store.current_record());
    EXPECT_EQ("25.  ", t.row_text(20, 5, 9));
    // The first preview line covers columns 5 to 78, which is 74 cells. "25.  " takes five, and
    // the other 69 must be blanks, so that nothing of a longer record shown before stays visible.
    EXPECT_EQ(std::string(74 - 5, ' '), t.row_text(20, 10, 78));
    EXPECT_EQ(std::string(65, ' '), t.row_text(21, 13, 77));
    EXPECT_EQ(colour1, t.attr_at(13, 21));
}

TEST(AskRecord, ThePreviewShowsTheRecordsOfTheDataFile)
{
    TestApp t;
    testing::DatabaseSpec spec;
    // Places 1 and 2 are swapped, so the second field, "First 4", heads the preview on row 20 and
    // the first field, "Name 4", moves to row 21. The third keeps its place on row 22.
    spec.map = {0, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10};  // first name shown first
    for (int i = 1; i <= 25; ++i) {
        spec.records.push_back(testing::record_with("Name " + std::to_string(i),
                                                    "First " + std::to_string(i),
                                                    "Company " + std::to_string(i)));
    }
    testing::write_database(t, spec);
    auto& app = *t.app;
    app.store.open_data_files();
    ASSERT_EQ(25, app.store.record_count());
    app.store.set_current_record(3);
    t.host.press(key::down);
    try {
        app.prompt.ask("View", 13, 21);
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_EQ(4, app.store.current_record());
    const std::string first = "4.  First 4";
    // "4.  First 4" has 11 characters, so 63 blanks fill the 74 cells of the line.
    EXPECT_EQ(first + std::string(74 - first.size(), ' '), t.row_text(20, 5, 78));
    // The colours are compared with the screen's own table because this test does not put the
    // defaults back after opening its database.
    EXPECT_EQ(app.screen.colour[5], t.attr_at(5, 20));
    EXPECT_EQ("Name 4" + std::string(59, ' '), t.row_text(21, 13, 77));
    EXPECT_EQ("Company 4" + std::string(56, ' '), t.row_text(22, 13, 77));
    EXPECT_EQ(app.screen.colour[1], t.attr_at(13, 22));
    EXPECT_EQ(188, t.char_at(80, 25)) << "the band's frame is left alone";
}

TEST(AskRecord, ZeroBecomesOneAndEscKeepsTheChooserEnding)
{
    TestApp t;
    open_blank_records(t, 50);
    t.app->store.set_current_record(9);
    // The typed 0 replaces the offered 9 and is raised to record 1, the lowest there is.
    t.host.type("0").press(key::enter);
    t.app->prompt.ask("Modify", 13, 21);
    EXPECT_EQ(1, t.app->store.current_record());

    TestApp u;
    open_blank_records(u, 50);
    u.app->store.set_current_record(9);
    // Right goes into the field without changing the number, then Esc ends the prompt. The current
    // record is still a valid 9, so the record alone does not tell a caller that the choice was
    // given up; cancelled() does.
    u.host.press(key::right).press(key::escape);
    u.app->prompt.ask("Modify", 13, 21);
    EXPECT_TRUE(u.app->input.cancelled());
    EXPECT_EQ(9, u.app->store.current_record()) << "the number standing in the field";
}

// The three prompts run on one application because the file prompt's state carries over into the
// next one. Record 9 is current at the start, but kind 7 offers 1 and kind 11 offers the last
// record, 30, and Enter accepts each offer.
TEST(AskRecord, StartWithBeginsAtOneAndFinishWithAtTheLast)
{
    TestApp t;
    open_blank_records(t, 30);
    t.app->store.set_current_record(9);
    t.app->screen.ask_redraw();
    t.app->prompt.number_min = 0;
    t.host.press(key::enter);
    t.app->prompt.ask("Read", 25, 108);
    t.app->prompt.number_min = 1;
    t.host.press(key::enter);
    // The title is empty here: kind 7 supplies "Start with" itself, and those 10 characters are
    // the first part of W. Row 12 is asked for, while the text appears on row 23 as with kind 21.
    t.app->prompt.ask("", 12, 7);
    EXPECT_EQ(1, t.app->store.current_record());
    // "Start with which record?" after a file prompt: W = 10 + 23 = 33, L = 21.
    EXPECT_EQ("Start with which record?", t.row_text(23, 23, 46));

    t.host.press(key::enter);
    t.app->prompt.ask("Finish with", 16, 11);
    EXPECT_EQ(30, t.app->store.current_record());
}

TEST(AskRecord, AnActiveSearchMakesTheSearchRepeatable)
{
    TestApp t;
    open_blank_records(t, 3);
    // An active search kind is enough. No search is run in this test, yet after the prompt the
    // screen counts the search as repeatable.
    t.app->record_search.set_kind(search_kind::marked);
    t.host.press(key::enter);
    t.app->prompt.ask("Mark", 13, 21);
    EXPECT_TRUE(t.app->screen.search_repeatable());
}

TEST(AskText, SearchWordsOfferThePreviousSearch)
{
    TestApp t;
    auto& app = *t.app;
    app.run.search_text = "GARDEN";
    // Right moves into the offered text instead of replacing it, so GARDEN is still in the field
    // when the script ends.
    t.host.press(key::right);
    try {
        app.prompt.ask("Search word(s):", 21, 10);
    } catch (const platform::ScriptExhausted&) {
    }
    // W = 15 + 28 = 43, E = 5, L = 16: text at 18, field at 34, box 15..64.
    EXPECT_EQ("Search word(s):", t.row_text(21, 18, 32));
    EXPECT_EQ("GARDEN", t.row_text(21, 34, 39));
    EXPECT_EQ(" <Esc> to exit ", t.row_text(23, 33, 47));
    EXPECT_EQ(colour6, t.attr_at(33, 23));
    EXPECT_EQ(top_right, t.char_at(64, 20));

    TestApp u;
    u.app->run.search_text = "GARDEN";
    // The first letter typed replaces the whole offer, and the answer is turned to upper case.
    // Afterwards text_history[10] holds the search that was offered, not the one just entered.
    u.host.type("roses").press(key::enter);
    u.app->prompt.ask("Search word(s):", 21, 10);
    EXPECT_EQ("ROSES", u.app->line_input.line_buffer.view());
    EXPECT_EQ("GARDEN", u.app->line_input.text_history[10]);
}

TEST(AskText, FileNamePromptsStartFromTheirTexts)
{
    TestApp t;
    t.app->run.current_file = "C:\\NOTES.TXT";
    // End comes first so that x is appended; typed at once it would replace the offered name. The
    // edited answer is in line_buffer, while prompt_text keeps the text the prompt started from.
    t.host.press(key::end).type("x").press(key::enter);
    t.app->prompt.ask("Filename:", 12, 8);
    EXPECT_EQ("C:\\NOTES.TXTX", t.app->line_input.line_buffer.view());
    EXPECT_EQ("C:\\NOTES.TXT", t.app->prompt.prompt_text.view());

    TestApp u;
    u.app->prompt.prompt_text = "27,69   ";
    u.host.press(key::enter);
    u.app->prompt.ask("Printer Escape codes:", 12, 9);
    EXPECT_EQ("27,69", u.app->line_input.line_buffer.view());
    EXPECT_EQ("27,69", u.app->prompt.prompt_text.view()) << "trailing blanks removed";
}

TEST(AskText, TextPromptsShowThirtyCellsInTheirBox)
{
    for (int kind : {8, 9, 99}) {
        TestApp t;
        // Kind 8 starts from current_file and kind 9 from prompt_text. Both hold the same word, so
        // one set of expectations serves the whole loop.
        t.app->prompt.prompt_text = "OFFER";
        t.app->run.current_file = "OFFER";
        t.host.press(key::right);
        try {
            t.app->prompt.ask("Filename:", 12, kind);
        } catch (const platform::ScriptExhausted&) {
        }
        // W = 9 + 28 = 37, E = 5, L = 19: box 18..61, text at 21, field 31..60.
        EXPECT_EQ(top_left, t.char_at(18, 11)) << kind;
        EXPECT_EQ(bottom_right, t.char_at(61, 13)) << kind;
        EXPECT_EQ(colour2, t.attr_at(18, 11)) << kind;
        EXPECT_EQ("Filename:", t.row_text(12, 21, 29)) << kind;
        // Five letters and 25 fill characters make up the thirty cells from 31 to 60, and the side
        // of the box follows directly at 61.
        EXPECT_EQ("OFFER" + std::string(25, static_cast<char>(176)), t.row_text(12, 31, 60))
            << kind;
        EXPECT_EQ(colour5, t.attr_at(31, 12)) << kind;
        EXPECT_EQ(186, t.char_at(61, 12)) << kind;
        // The field starts at 31 and Right has moved the cursor one cell on.
        EXPECT_EQ(32, t.app->video.cursor_column) << kind;
        EXPECT_EQ(" <Esc> to exit ", t.row_text(14, 33, 47)) << kind;
    }
}

// On row 23 the message takes the key itself and shows no notice, so Esc is still to be seen in
// cancelled(). The 22 characters give L = 40 - 27 / 2 = 27 with whole division, which puts the
// corner at column 26.
TEST(AskMessage, KindThirteenLowOnTheScreenTakesOneKeyWithoutANotice)
{
    TestApp t;
    t.app->video.active_page().fill(0);
    t.host.press(key::escape);
    t.app->prompt.ask("Error writing record 7", 23, 13);
    EXPECT_TRUE(t.app->input.cancelled()) << "no press_enter to clear it";
    EXPECT_FALSE(t.screen_contains("Press <Enter>"));
    EXPECT_EQ(top_left, t.char_at(26, 22));
}

// Higher on the screen kind 13 ends in press_enter, with its notice on row 23. The Esc is used up
// there: it sets print_mode from 4 to 0 and leaves cancelled() false, the opposite of the message
// on row 23.
TEST(AskMessage, KindThirteenWaitsForPressEnter)
{
    TestApp t;
    t.host.press(key::escape);
    t.app->run.print_mode = 4;
    t.app->prompt.ask(" Print job completed", 12, 13);
    EXPECT_EQ(" Press <Enter> to continue. ", t.row_text(23, 26, 53));
    EXPECT_EQ(colour6, t.attr_at(26, 23));
    EXPECT_EQ(0, t.app->run.print_mode) << "Esc at press_enter ends the print";
    EXPECT_FALSE(t.app->input.cancelled());
    EXPECT_EQ(" Print job completed", t.row_text(12, 30, 49));
}

TEST(AskMessage, NegativeKindOnRowTwentyFiveHasNoBoxAndColourSix)
{
    TestApp t;
    t.app->video.active_page().fill(0);
    t.host.type("z");
    t.app->prompt.ask("File not found", 25, -13);
    // W = 14, E = 5, L = 31: the message at 33.
    EXPECT_EQ("File not found", t.row_text(25, 33, 46));
    EXPECT_EQ(colour6, t.attr_at(33, 25));
    // With L = 31 a box would have its corner at column 30, row 24. That cell is still zero, so
    // there is none.
    EXPECT_EQ(0, t.char_at(30, 24));
    // The empty script shows that the message did wait for a key and took the z.
    EXPECT_EQ(0u, t.host.script_left());
}

TEST(AskMessage, KindFifteenLeavesItsBoxAndReturnsAtOnce)
{
    TestApp t;
    // No key is scripted, so a wait inside ask would throw and fail the test. The box is still
    // there afterwards: ask does not take it away.
    t.app->prompt.ask("Reading directory", 12, 15);
    // W = 17, E = 5, L = 29: box 28..51 in colour 3.
    EXPECT_EQ(top_left, t.char_at(28, 11));
    EXPECT_EQ(colour3, t.attr_at(28, 11));
    EXPECT_EQ(bottom_right, t.char_at(51, 13));
    EXPECT_EQ("Reading directory", t.row_text(12, 31, 47));
    EXPECT_EQ(1, t.app->screen.frame_style);
}

TEST(AskWithHistory, CommandPromptStepsThroughTheHistory)
{
    TestApp t;
    auto& app = *t.app;
    // The commands are remembered from oldest to newest. The prompt opens on "three", and one Up
    // steps back to "two".
    for (const char* command : {"one", "two", "three"}) {
        app.line_input.remember_input(command, history_kind::command_line);
    }
    t.host.press(key::up);
    t.host.press(key::enter);
    app.prompt.ask_with_history("Dos Command", 133);
    EXPECT_EQ("two", app.line_input.line_buffer.view());
    // The title is upper-cased with a colon; W = 12 + 50, L = 40 - 33 = 7, text at 9.
    EXPECT_EQ("DOS COMMAND:", t.row_text(22, 9, 20));
    EXPECT_EQ(top_left, t.char_at(1, 19));
    EXPECT_EQ(" \x18 \x19 PgUp and PgDn to change", t.row_text(24, 26, 53));
}

// PgUp goes to entry 1 of the history, not to the oldest entry in use. New commands stand at the
// end, so with three remembered entry 1 is empty, and with ten it is the first one entered.
TEST(AskWithHistory, PgUpGivesTheOldestAndPgDnTheNewest)
{
    TestApp t;
    auto& app = *t.app;
    for (const char* command : {"one", "two", "three"}) {
        app.line_input.remember_input(command, history_kind::command_line);
    }
    t.host.press(key::page_up).press(key::enter);
    app.prompt.ask_with_history("Dos Command", 133);
    EXPECT_TRUE(app.line_input.line_buffer.empty()) << "entry 1 is still empty";

    TestApp u;
    for (int i = 1; i <= 10; ++i) {
        u.app->line_input.remember_input("cmd " + std::to_string(i), history_kind::command_line);
    }
    u.host.press(key::page_up).press(key::enter);
    u.app->prompt.ask_with_history("Dos Command", 133);
    EXPECT_EQ("cmd 1", u.app->line_input.line_buffer.view());

    // Up first leaves the newest entry, so that PgDn has a way to go. It arrives at "cmd 10":
    // accepting "cmd 1" in the prompt before has not made that one the newest.
    u.host.press(key::up).press(key::page_down).press(key::enter);
    u.app->prompt.ask_with_history("Dos Command", 133);
    EXPECT_EQ("cmd 10", u.app->line_input.line_buffer.view());
}

TEST(AskWithHistory, EscReturnsAnEmptyAnswer)
{
    TestApp t;
    t.app->line_input.remember_input("ls", history_kind::command_line);
    // The offered "ls" has been edited to "lsx" when Esc comes. Neither the edit nor the offer may
    // be left in line_buffer, or a caller could run it.
    t.host.press(key::end).type("x").press(key::escape);
    t.app->prompt.ask_with_history("Dos Command", 133);
    EXPECT_TRUE(t.app->line_input.line_buffer.empty());
    EXPECT_TRUE(t.app->input.cancelled());
}

TEST(AskWithHistory, CommandsKeepTheirCaseAndStartAtTheCommandCursor)
{
    TestApp t;
    t.app->line_input.remember_input("ls -l", history_kind::command_line);
    // Positions count from 1, so 3 is the cell after "ls" and the X is inserted there without
    // replacing the text. The start position serves one prompt: it is back at 1 afterwards.
    t.app->prompt.command_cursor = 3;
    t.host.type("X").press(key::enter);
    t.app->prompt.ask_with_history("Dos Command", 133);
    EXPECT_EQ("lsX -l", t.app->line_input.line_buffer.view());
    EXPECT_EQ(1, t.app->prompt.command_cursor);
}

// The semicolon is changed in second place, after the drive letter. In "c:\a;b" it is the fifth
// character and stays, and a lone ";" has no letter before it. Kind 131 also turns the answer to
// upper case, which kind 133 does not.
TEST(AskWithHistory, ADriveSemicolonBecomesAColon)
{
    const std::pair<const char*, const char*> cases[] = {
        {"c;\\docs", "C:\\DOCS"}, {"c:\\a;b", "C:\\A;B"}, {";", ";"}};
    for (const auto& [typed, result] : cases) {
        TestApp t;
        t.host.type(typed).press(key::enter);
        t.app->prompt.ask_with_history("Directory", 131);
        EXPECT_EQ(result, t.app->line_input.line_buffer.str()) << typed;
    }
}

TEST(AskWithHistory, DirectoryPromptOffersTheDefaultPathThenTheFileHistory)
{
    TestApp t;
    auto& app = *t.app;
    app.prompt.default_path = "C:\\WORK";
    app.line_input.remember_input("C:\\OLD\\A.TXT", history_kind::file_name_only);
    app.line_input.remember_input("C:\\NEW\\B.TXT", history_kind::file_name_only);
    t.host.press(key::right);
    try {
        app.prompt.ask_with_history("Directory", 131);
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_EQ("C:\\WORK", app.prompt.prompt_text.view());
    EXPECT_TRUE(t.screen_contains("Enter Drive:\\Directory or filename"));

    TestApp u;
    u.app->prompt.default_path = "C:\\WORK";
    u.app->line_input.remember_input("C:\\OLD\\A.TXT", history_kind::file_name_only);
    u.app->line_input.remember_input("C:\\NEW\\B.TXT", history_kind::file_name_only);
    // The default path is offered first. One Up leaves it for the newest file, B.TXT, and the next
    // goes back to A.TXT.
    u.host.press(key::up).press(key::up).press(key::enter);
    u.app->prompt.ask_with_history("Directory", 131);
    EXPECT_EQ("C:\\OLD\\A.TXT", u.app->line_input.line_buffer.view())
        << "pass 2 starts at the newest entry, Up then steps back";
}

}  // namespace
}  // namespace torvela
