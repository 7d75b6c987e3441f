// popup_menu in its modes, the HyperText list and the Help, Utilities and Snapshot lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/reader.h"
#include "support/app_fixture.h"

namespace torvela {
namespace {

using platform::KeyPress;
using testing::TestApp;
namespace key = platform::key;

using namespace testing::colours;

// Items 1 and 3 filled, 2 empty: with " Exit" four items, w = (12 + 6 + 14) / 2 = 16.
void fill_search_list(App& app)
{
    // Place 2 stays empty on purpose. A menu built from this list must count up to the last filled
    // place, 3, and put Exit in place 4.
    app.popup.item_list[1] = "a field";
    app.popup.item_list[3] = "all fields";
}

// The key goes into the host's script before the menu starts, because popup_menu reads it while
// running. A key that did not end the menu would lead to another read and a ScriptExhausted
// exception.
int run_search_list(TestApp& t, KeyPress k)
{
    fill_search_list(*t.app);
    t.host.press(k);
    return t.app->popup.popup_menu("Search", "", "Search Menu", 10, 7);
}

// The script holds Down but nothing that ends the menu, so the next read throws ScriptExhausted
// and leaves the page as it looks while the user is choosing. Other tests here catch the exception
// for the same purpose.
TEST(PopupMenu, DrawsTheListWithLabelsFrameTitleAndExit)
{
    TestApp t;
    // With zeros in the page, a cell the menu blanked reads as ' ' and an untouched one as 0.
    t.app->video.active_page().fill(0);
    fill_search_list(*t.app);
    t.host.press(key::down);
    try {
        t.app->popup.popup_menu("Search", "", "Search Menu", 10, 7);
    } catch (const platform::ScriptExhausted&) {
    }
    // The frame from column 24 to 56, rows 7 to 14, separator on row 9.
    EXPECT_EQ(201, t.char_at(24, 7));
    // With w = 16 the sides stand at 40 - 16 = 24 and 40 + 16 = 56, and the items begin three
    // columns inside, at 27. Counting from row 7, the title is on 8, the separator on 9, the four
    // items on 10 to 13 and the bottom on 14.
    EXPECT_EQ(187, t.char_at(56, 7));
    EXPECT_EQ(200, t.char_at(24, 14));
    EXPECT_EQ(188, t.char_at(56, 14));
    EXPECT_EQ(colour4, t.attr_at(24, 7));
    EXPECT_EQ(std::string(31, static_cast<char>(205)), t.row_text(9, 25, 55));
    EXPECT_EQ(' ', t.char_at(23, 15)) << "the blanked box is one larger";
    EXPECT_EQ(' ', t.char_at(57, 7));
    EXPECT_EQ(0, t.char_at(58, 7));
    EXPECT_EQ("Search Menu", t.row_text(8, 35, 45));
    EXPECT_EQ("<F1> Search a field ", t.row_text(10, 27, 46));
    // An empty item keeps its row and key label but gets no "Search" prefix, so column 32 must be
    // blank.
    EXPECT_EQ("<F2> ", t.row_text(11, 27, 31));
    EXPECT_EQ(' ', t.char_at(32, 11));
    EXPECT_EQ("<F3> Search all fields ", t.row_text(12, 27, 49));
    // Exit takes no prefix. One of the two blanks belongs to the item text itself, which is stored
    // as " Exit".
    EXPECT_EQ("<F4>  Exit ", t.row_text(13, 27, 37));
    EXPECT_EQ(colour4, t.attr_at(27, 10));
    EXPECT_EQ(colour6, t.attr_at(27, 11)) << "Down moved the highlight to the empty item";
    EXPECT_EQ(2, t.app->popup.popup_highlight);
    EXPECT_EQ(" Exit", t.app->popup.item_list[4].view());
    EXPECT_EQ(32, t.app->video.cursor_start) << "the cursor is hidden";
}

TEST(PopupMenu, FunctionKeysDigitsAndEnterChoose)
{
    struct ChoiceCase {
        const char* name;
        KeyPress key;
        int chosen;
        bool escape;
    };
    const ChoiceCase cases[] = {
        {"F2", key::f(2), 2, false},
        {"3", key::character('3'), 3, false},
        {"F1", key::f(1), 1, false},
        {"Enter", key::enter, 1, false},
        {"F5", key::f(5), 0, true},
        {"F9", key::f(9), 0, true},
        {"4 (Exit)", key::character('4'), 0, true},
        {"F4 (Exit)", key::f(4), 0, true},
        {"Esc", key::escape, 0, true},
        {"Alt-X", key::alt('x'), 0, false},
    };
    for (const ChoiceCase& c : cases) {
        TestApp t;
        EXPECT_EQ(c.chosen, run_search_list(t, c.key)) << c.name;
        EXPECT_EQ(c.escape, t.app->input.cancelled()) << c.name;
        EXPECT_TRUE(t.app->popup.item_list[1].empty()) << c.name << ": the ItemList is emptied";
    }
}

TEST(PopupMenu, CursorKeysMoveTheHighlightWithinTheList)
{
    TestApp t;
    fill_search_list(*t.app);
    t.host.press(key::page_down).press(key::up).press(key::enter);
    EXPECT_EQ(3, t.app->popup.popup_menu("Search", "", "Search Menu", 10, 7));

    TestApp u;
    fill_search_list(*u.app);
    u.host.press(key::up).press(key::character(' ')).press(key::character(' '));
    u.host.press(key::page_up).press(key::down).press(key::enter);
    EXPECT_EQ(2, u.app->popup.popup_menu("Search", "", "Search Menu", 10, 7));
    EXPECT_EQ(2, u.app->popup.popup_highlight);
    EXPECT_EQ(colour6, u.attr_at(27, 11)) << "the chosen item stays highlighted";

    TestApp v;
    fill_search_list(*v.app);
    v.host.press(key::page_down).press(key::down).press(key::enter);
    EXPECT_EQ(0, v.app->popup.popup_menu("Search", "", "Search Menu", 10, 7))
        << "Enter on Exit leaves the list";
    EXPECT_TRUE(v.app->input.cancelled());
}

TEST(PopupMenu, OrdinaryModesShareOneLayout)
{
    for (int mode : {0, 1, 10, 12, 31, 44}) {
        TestApp t;
        fill_search_list(*t.app);
        t.host.press(key::f(3));
        EXPECT_EQ(3, t.app->popup.popup_menu("Search", "", "Search Menu", mode, 7)) << mode;
        EXPECT_EQ("<F4>  Exit ", t.row_text(13, 27, 37)) << mode;
        EXPECT_EQ(201, t.char_at(24, 7)) << mode;
        // Comparing two truth values covers both sides: mode 44 must keep the list, and the other
        // five modes must empty it.
        EXPECT_EQ(mode == 44, !t.app->popup.item_list[1].empty()) << mode;
    }
}

TEST(PopupMenu, APreselectionIsLimitedToTheList)
{
    TestApp t;
    fill_search_list(*t.app);
    // A value above 100 asks for a starting item: 103 - 100 = 3, so Enter alone returns 3.
    t.app->popup.popup_highlight = 103;
    t.host.press(key::enter);
    EXPECT_EQ(3, t.app->popup.popup_menu("Search", "", "Search Menu", 10, 7));

    TestApp u;
    fill_search_list(*u.app);
    // 109 asks for item 9 of a list of four. It is held to 4, the Exit item, so Up gives 3; an
    // unlimited 9 would have given 8.
    u.app->popup.popup_highlight = 109;
    u.host.press(key::up).press(key::enter);
    EXPECT_EQ(3, u.app->popup.popup_menu("Search", "", "Search Menu", 10, 7));
}

TEST(PopupMenu, AnEmptyListReturnsAtOnceWithoutDrawing)
{
    TestApp t;
    t.app->video.active_page().fill(0);
    EXPECT_EQ(0, t.app->popup.popup_menu("", "", "Help", 1, 6));
    EXPECT_EQ(0, t.char_at(1, 24)) << "nothing drawn, not even the key bars cleared";
    EXPECT_FALSE(t.app->input.cancelled());
}

TEST(PopupMenu, TenItemsHaveNoExitAndShowTheEscNotice)
{
    TestApp t;
    for (int i = 1; i <= 10; ++i) {
        t.app->popup.item_list[static_cast<std::size_t>(i)] = "item " + std::to_string(i);
    }
    t.host.press(key::f(10));
    EXPECT_EQ(10, t.app->popup.popup_menu("", "", "List", 10, 3));
    EXPECT_FALSE(t.app->input.cancelled());
    EXPECT_EQ(" <Esc> to exit ", t.row_text(21, 33, 47));
    // w = (12 + 14) / 2 = 13: items at column 30; the tenth on row 15.
    EXPECT_EQ("<F10> item 10 ", t.row_text(15, 30, 43));
    EXPECT_EQ("<F9>  item 9 ", t.row_text(14, 30, 42));

    TestApp u;
    for (int i = 1; i <= 10; ++i) {
        u.app->popup.item_list[static_cast<std::size_t>(i)] = "item " + std::to_string(i);
    }
    u.host.press(key::character('0'));
    EXPECT_EQ(10, u.app->popup.popup_menu("", "", "List", 1, 3)) << "0 is the tenth item";
}

TEST(PopupMenu, PrintMenusAddSetupAndPrefixEveryItem)
{
    TestApp t;
    auto& popup = t.app->popup;
    popup.item_list[1] = "a record";
    popup.item_list[2] = "a range";
    popup.item_list[3] = "a search";
    t.host.press(key::f(4));
    EXPECT_EQ(4, popup.popup_menu("", "", " Database", 7, 5));
    // w = (12 + 5 + 14) / 2 = 15: frame 25..55, items at column 28.
    EXPECT_EQ("Print Database", t.row_text(6, 33, 46));
    EXPECT_EQ("<F1> Print a record ", t.row_text(8, 28, 47));
    EXPECT_EQ("<F2> Print a range ", t.row_text(9, 28, 46));
    EXPECT_EQ("<F3> Print a search ", t.row_text(10, 28, 47));
    EXPECT_EQ("<F4> Print Setup ", t.row_text(11, 28, 44));
    EXPECT_EQ("<F5>  Exit ", t.row_text(12, 28, 38));
}

TEST(PopupMenu, SuffixFollowsEveryItemButExit)
{
    TestApp t;
    t.app->popup.item_list[1] = "Name";
    t.host.press(key::escape);
    // The sum takes 12 for the item text although "Name" has four letters, the same 12 as for the
    // ten characters of "all fields" in the search list. The total, 37, is halved to 18 by integer
    // division.
    EXPECT_EQ(0, t.app->popup.popup_menu("Search", "Field", "Search A Field", 0, 7));
    // w = (12 + 6 + 5 + 14) / 2 = 18: items at column 25.
    EXPECT_EQ("<F1> Search Name Field", t.row_text(10, 25, 46));
    // The suffix does follow Exit, while the "Search" prefix is left off it.
    EXPECT_EQ("<F2>  Exit Field", t.row_text(11, 25, 40));
}

TEST(PopupMenu, ModeFortyFourKeepsTheItemList)
{
    TestApp t;
    t.app->popup.item_list[1] = "Read me first";
    t.host.press(key::f(1));
    // Keeping the list lets a caller read the chosen text after the return. Emptying it is then
    // the caller's job, and show_hypertext_menu is expected to have done so when it returns.
    EXPECT_EQ(1, t.app->popup.popup_menu("", "", "HyperText", 44, 7));
    EXPECT_EQ("Read me first", t.app->popup.item_list[1].view());
}

TEST(PopupMenu, ExitMenuModeHasNoExitItem)
{
    TestApp t;
    t.app->popup.item_list[1] = "Quit";
    t.app->popup.item_list[2] = "Back";
    t.host.press(key::f(2));
    EXPECT_EQ(2, t.app->popup.popup_menu("", "", "Exit", 2000, 7));
    EXPECT_FALSE(t.app->input.cancelled()) << "the digit of the last item is an item here";
    EXPECT_TRUE(t.app->popup.item_list[3].empty());
}

TEST(PopupMenu, MainMenuUsesLettersWithoutFrameOrExit)
{
    TestApp t;
    auto& app = *t.app;
    app.video.active_page().fill('#');
    app.run.menu_history.at(1).title = "Main Menu";
    app.popup.item_list[1] = "Read the news";
    app.popup.item_list[2] = "Write a letter";
    app.popup.item_list[3] = "Database";
    t.host.type("c");
    EXPECT_EQ(3, app.popup.popup_menu("", "", "", 1000, 5));
    EXPECT_FALSE(app.input.cancelled());
    // Blanked columns 11 to 69 of rows 6 to 18; w = (15 + 14) / 2 = 14, items at column 29.
    EXPECT_EQ(std::string(59, ' '), t.row_text(18, 11, 69));
    EXPECT_EQ('#', t.char_at(10, 18));
    EXPECT_EQ("Main Menu", t.row_text(6, 36, 44));
    EXPECT_EQ("<A> Read the news ", t.row_text(8, 29, 46));
    EXPECT_EQ("<C> Database ", t.row_text(10, 29, 41));
    EXPECT_EQ(colour1, t.attr_at(29, 8));
    EXPECT_EQ(colour6, t.attr_at(29, 10));
    EXPECT_EQ(std::string(13, ' '), t.row_text(11, 29, 41)) << "no Exit item";
}

TEST(PopupMenu, MainMenuIgnoresLettersBeyondTheListAndDigitsStayCommands)
{
    TestApp t;
    t.app->popup.item_list[1] = "one";
    t.app->popup.item_list[2] = "two";
    t.app->popup.item_list[3] = "three";
    t.host.press(key::down).type("d");
    EXPECT_EQ(2, t.app->popup.popup_menu("", "", "", 1000, 5));
    EXPECT_EQ('D', t.app->input.key_code);

    TestApp u;
    u.app->popup.item_list[1] = "one";
    u.app->popup.item_list[2] = "two";
    u.app->popup.item_list[3] = "three";
    u.host.type("3");
    u.app->popup.popup_menu("", "", "", 1000, 5);
    EXPECT_EQ(3, u.app->input.choice_code) << "3 acts as F3";
    EXPECT_FALSE(u.app->input.cancelled());

    TestApp v;
    v.app->popup.item_list[1] = "one";
    v.host.press(key::down).press(key::enter);
    EXPECT_EQ(1, v.app->popup.popup_menu("", "", "", 1000, 5));
}

TEST(PopupMenu, MainMenuDescribesTheHighlightedMenuRecord)
{
    TestApp t;
    auto& app = *t.app;
    // Mapping each number to itself makes field and slot numbers agree, so the slots named in the
    // checks are the numbers passed to set_field.
    for (int i = 1; i <= 9; ++i) {
        app.store.field_map.map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    app.popup.item_list[1] = "Plain";
    app.popup.item_list[2] = "News";
    // The record shares its number with the item, so moving the highlight to item 2 brings up
    // these texts. Record 1 is left unfilled.
    auto& news = app.store.menu_page[2];
    news.set_field(1, "News");
    news.set_field(2, "C:\\DOCS");
    news.set_field(3, "NEWS.TXT");
    news.set_field(4, "Text file");
    news.set_field(8, "Read the latest news");
    news.set_field(9, "Updated daily");
    news.set_modified_word(12);
    app.video.active_page().fill('#');
    t.host.press(key::down);
    try {
        app.popup.popup_menu("", "", "", 1000, 5);
    } catch (const platform::ScriptExhausted&) {
    }
    // Row 20: slot 8 centred over columns 2 to 79 in colour 5.
    const std::string description = "Read the latest news";
    // 20 characters in 78 columns leave 58; half of that, 29, goes to the left, so the text starts
    // at 2 + 29 = 31.
    EXPECT_EQ(description, t.row_text(20, 31, 50));
    EXPECT_EQ(colour5, t.attr_at(31, 20));
    EXPECT_EQ(std::string(29, ' '), t.row_text(20, 2, 30));
    EXPECT_EQ('#', t.char_at(1, 20));
    // Row 21: slot 9 centred over columns 25 to 54, the rest of the row blanked.
    EXPECT_EQ("Updated daily", t.row_text(21, 33, 45));
    // 13 characters in 30 columns leave 17, halved to 8, so the text above starts at 25 + 8 = 33.
    // Columns 2 to 9 lie outside that field and show that the '#' filling was wiped there too.
    EXPECT_EQ(std::string(8, ' '), t.row_text(21, 2, 9));
    // Row 22: slot 4 at column 3, the path ending at column 77, the link notice at 33.
    EXPECT_EQ("Text file", t.row_text(22, 3, 11));
    // Slots 2 and 3 are joined with a backslash into 16 characters, which fill columns 62 to 77.
    EXPECT_EQ("C:\\DOCS\\NEWS.TXT", t.row_text(22, 62, 77));
    EXPECT_EQ(" HyperLinked ", t.row_text(22, 33, 45));
    EXPECT_EQ(colour6, t.attr_at(33, 22));
    // Moving the highlight is enough to set target_path, so a filled path is no sign that an item
    // was chosen.
    EXPECT_EQ("C:\\DOCS\\NEWS.TXT", app.run.target_path.view());
}

TEST(CollectHyperlinks, TakesTheMarkedLinesOfTheRecord)
{
    TestApp t;
    auto& app = *t.app;
    app.store.work.slot[2] = "!README.TXT;Read me first";
    app.store.work.slot[5] = "plain text";
    app.store.work.slot[12] = "@CALC.EXE";
    app.store.work.slot[13] = "!NOTES.TXT;   spaced";
    app.reader.show_without_waiting();
    app.popup.collect_hyperlinks();
    EXPECT_TRUE(app.popup.has_hyperlinks);
    ASSERT_EQ(3, app.popup.hyperlink_count);
    EXPECT_EQ(1, app.popup.hyperlinks[1].kind);
    EXPECT_EQ("README.TXT", app.popup.hyperlinks[1].target.view());
    EXPECT_EQ("Read me first", app.popup.item_list[1].view());
    EXPECT_EQ(2, app.popup.hyperlinks[2].kind);
    EXPECT_EQ("CALC.EXE", app.popup.hyperlinks[2].target.view());
    EXPECT_EQ("CALC.EXE", app.popup.item_list[2].view());
    EXPECT_EQ("spaced", app.popup.item_list[3].view());
    EXPECT_FALSE(app.reader.shows_without_waiting());
}

TEST(CollectHyperlinks, TakesAtMostTen)
{
    TestApp t;
    for (int i = 1; i <= 11; ++i) {
        t.app->store.work.slot[static_cast<std::size_t>(i)] = "@PROG" + std::to_string(i);
    }
    t.app->popup.collect_hyperlinks();
    EXPECT_EQ(10, t.app->popup.hyperlink_count);
    EXPECT_EQ("PROG10", t.app->popup.hyperlinks[10].target.view());

    TestApp u;
    // A flag left from an earlier record must be cleared when the current one has no marked lines.
    u.app->popup.has_hyperlinks = true;
    u.app->popup.collect_hyperlinks();
    EXPECT_FALSE(u.app->popup.has_hyperlinks);
    EXPECT_EQ(0, u.app->popup.hyperlink_count);
}

TEST(HypertextMenu, ATextLinkBecomesAReadRequest)
{
    TestApp t;
    auto& app = *t.app;
    // The program link comes first, so using the wrong entry for F2 would show as CALC.EXE and no
    // read request.
    app.store.work.slot[1] = "@CALC.EXE;Calculator";
    app.store.work.slot[2] = "!README.TXT;Read me first";
    t.host.press(key::f(2));
    app.popup.show_hypertext_menu();
    EXPECT_TRUE(app.run.read_request);
    EXPECT_EQ("Read me first", app.run.current_title.view());
    // Searching for the name leaves room for a directory in front of it. The next check then
    // requires both path variables to agree.
    EXPECT_NE(std::string::npos, app.run.current_file.view().find("README.TXT"));
    EXPECT_EQ(app.run.target_path.view(), app.run.current_file.view());
    EXPECT_TRUE(app.popup.item_list[1].empty());
    EXPECT_EQ(2, app.popup.chosen_item);
    EXPECT_TRUE(t.screen_contains("HyperText"));
}

TEST(HypertextMenu, AProgramLinkIsLeftToTheCaller)
{
    TestApp t;
    auto& app = *t.app;
    app.store.work.slot[1] = "@CALC.EXE;Calculator";
    t.host.press(key::enter);
    app.popup.show_hypertext_menu();
    EXPECT_FALSE(app.run.read_request);
    EXPECT_EQ(1, app.popup.chosen_item);
    EXPECT_EQ(2, app.popup.hyperlinks[1].kind);
    EXPECT_EQ(999, app.input.command_code);
}

TEST(InfoMenu, OneHelpEntryIsChosenWithoutShowingAList)
{
    TestApp t;
    t.app->video.active_page().fill(0);
    t.app->store.settings[1].slot[9] = "Getting started";
    // No key is scripted: a single entry is returned without asking, and the zero in the key-bar
    // row shows that nothing was drawn.
    EXPECT_EQ(1, t.app->popup.show_info_menu(1));
    EXPECT_EQ(0, t.char_at(1, 24));
}

// Utilities list their settings texts; snapshots end with "Snap to editor" before Exit.
TEST(InfoMenu, UtilitiesAndSnapshotsListTheirSettingsTexts)
{
    // One text to store before the menu opens. The record number is also the number of the item
    // the text appears under.
    struct Setting {
        std::size_t record;
        std::size_t slot;
        const char* text;
    };
    // The menu number serves three times: as the menu to show, as the function key to press and as
    // the expected result. A new case therefore needs a real item with that number, not Exit.
    struct Case {
        int menu;
        std::vector<Setting> settings;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {2,
         {{1, 3, "Format a disk"}, {2, 3, "Back up"}},
         {"Utilities", "<F1>  Format a disk ", "<F3>  Exit "}},
        {3,
         {{1, 1, "Printer"}, {1, 2, "LPT1"}, {2, 1, "File"}, {2, 2, "SNAP.TXT"}},
         {"<F1>  Printer  LPT1 ", "<F3>  Snap to editor ", "<F4>  Exit "}},
    };
    for (const Case& c : cases) {
        TestApp t;
        for (const Setting& s : c.settings) {
            t.app->store.settings[s.record].slot[s.slot] = s.text;
        }
        t.host.press(key::f(c.menu));
        EXPECT_EQ(c.menu, t.app->popup.show_info_menu(c.menu));
        for (const std::string& text : c.shown) {
            // The drawn rows stay on the page after the menu returns, so they can still be
            // searched here.
            EXPECT_TRUE(t.screen_contains(text)) << "menu " << c.menu << ": " << text;
        }
    }
}

TEST(HelpAction, AChosenHelpEntryAsksForItsFile)
{
    TestApp t;
    auto& app = *t.app;
    app.store.settings[1].slot[9] = "Getting started";
    app.store.settings[1].slot[7] = "START.HLP";
    app.store.settings[2].slot[9] = "Keys";
    app.store.settings[2].slot[7] = "KEYS.HLP";
    t.host.press(key::f(2));
    app.popup.help_action();
    EXPECT_TRUE(app.run.read_request);
    EXPECT_EQ("Keys", app.run.current_title.view());
    EXPECT_EQ("KEYS.HLP", app.run.current_file.view());
    EXPECT_EQ("KEYS.HLP", app.run.target_path.view());

    TestApp u;
    u.app->store.settings[1].slot[9] = "Getting started";
    u.app->store.settings[2].slot[9] = "Keys";
    u.app->run.read_request = true;
    u.host.press(key::escape);
    u.app->popup.help_action();
    EXPECT_FALSE(u.app->run.read_request);
    EXPECT_FALSE(u.app->input.cancelled());
}

TEST(HelpAction, NoHelpEntriesAskForNothing)
{
    TestApp t;
    // The result 0 is also a valid index into settings. The name placed in record 0 would turn up
    // in current_file if help_action used that result without testing it.
    t.app->store.settings[0].slot[7] = "NOT-HELP";
    t.app->popup.help_action();
    EXPECT_FALSE(t.app->run.read_request);
    EXPECT_TRUE(t.app->run.current_file.empty());
}

}  // namespace
}  // namespace torvela
