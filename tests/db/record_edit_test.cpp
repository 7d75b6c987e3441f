// Record editing and adding: every key of the record editor, word wrap into the extra lines,
// keywords, pull up and push down, and adding records up to the limit, each checked in the data
// record, the header's count, the line chain and the line header.
#include <gtest/gtest.h>

#include <fstream>

#include "db/database_fixture.h"
#include "db/database_screens.h"
#include "store/text.h"

namespace torvela {
namespace {

using testing::DatabaseSpec;
using testing::TestApp;
namespace key = platform::key;

// The day code expected wherever a save or an add stamps a record. Records as built carry 35001,
// so a missing stamp shows at once.
constexpr DayCode today = 37573;

// The set that most counts below rest on: five records, of which record 1 owns LineRecords 1 and
// 2, so the next free one is 3. The records vector counts from 0 but a record's fields from 1:
// records[1].fields[8] is field 8 of record 2, the keywords.
DatabaseSpec contacts()
{
    DatabaseSpec spec;
    for (int n = 1; n <= 5; ++n) {
        spec.records.push_back(testing::record_with("Name " + std::to_string(n),
                                                    "First " + std::to_string(n), "Company"));
    }
    spec.records[0].lines = {"old line one", "old line two"};  // LineRecords 1 and 2
    spec.records[1].fields[8] = "red";
    return spec;
}

// Reads the file and not the store's memory, so a change that was never written fails the test.
// The text is made into a std::string while the temporary record still lives.
std::string field_on_disk(TestApp& t, std::uint16_t n, int field)
{
    return std::string(testing::stored_record_on_disk(t, "TEST", n).field(field));
}

// Starts at the record's link word, the number of its first LineRecord, and follows the chain from
// there. A record without extra lines has link word 0 and gives an empty list.
std::vector<std::string> lines_on_disk(TestApp& t, std::uint16_t n)
{
    return testing::line_chain_on_disk(t, "TEST",
                                       testing::stored_record_on_disk(t, "TEST", n).link_word());
}

// Thirteen five-letter words: typed one after another they run past the end of a line.
const std::vector<std::string> words = {"alpha", "bravo", "charl", "delta", "echos",
                                        "foxtr", "golfs", "hotel", "india", "julie",
                                        "kilos", "limas", "mikes"};

// Takes words from up to but not including to, with one blank between them and none at the end. n
// words are 6n - 1 characters long: joined(0, 11) has 65 and joined(0, 13) has 77.
std::string joined(std::size_t from, std::size_t to)
{
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        text += (text.empty() ? "" : " ") + words[i];
    }
    return text;
}

TEST(ModifyRecord, F2SavesTheFieldAndStampsToday)
{
    // run_scenario takes the set, the keys, the start mode and the record, and hands back the app
    // after the run, so that its screen, its store and its files can all be looked at.
    const auto t = testing::run_scenario(
        contacts(),
        [](platform::VirtualHost& host) {
            host.press(key::character('e')).press(key::end).type(" Junior").press(key::f(2));
            host.press(key::escape);
        },
        3, 3);
    // Besides the new text, the save must leave the rest alone: the added date stays 35001, the
    // link word 0 because there are no extra lines, and the header's count 5.
    const StoredRecord record = testing::stored_record_on_disk(*t, "TEST", 3);
    EXPECT_EQ("Name 3 Junior", record.field(1)) << t->screen_dump();
    EXPECT_EQ("First 3", record.field(2));
    EXPECT_EQ(today, record.modified_word());
    EXPECT_EQ(35001, record.added_word());
    EXPECT_EQ(0, record.link_word());
    EXPECT_EQ(5, testing::header_count_on_disk(*t, "TEST"));
    EXPECT_EQ(3, t->app->store.current_record());
    EXPECT_FALSE(t->app->db.editing.editing());
}

TEST(ModifyRecord, AfterSavingTheLastRecordItsRuleIsWholeAroundEndOfFile)
{
    // F2 on the last record, and the end of an add series.
    struct SaveCase {
        std::uint16_t mode;
        std::uint16_t record;
        std::vector<platform::KeyPress> keys;
    };
    // Neither script ends with Esc, so the screen is still up when the run stops and its bottom
    // rule can be read. In mode 7 the n ends the add series after one record.
    const SaveCase cases[] = {
        {3, 5, {key::f(6), key::f(2)}},
        {7, 0, {key::f(2), key::character('n')}},
    };
    for (const SaveCase& c : cases) {
        const auto t = testing::run_scenario(
            contacts(),
            [&](platform::VirtualHost& host) {
                for (const platform::KeyPress k : c.keys) {
                    host.press(k);
                }
            },
            c.mode, c.record);
        EXPECT_EQ(" End of File ", t->row_text(23, 34, 46)) << t->screen_dump();
        // " End of File " fills columns 34 to 46, while the editor's " <Esc> to exit " fills 33 to
        // 47. Columns 33 and 47 are thus the two that the shorter text does not cover, where a
        // piece of the hint would stay if the rule were not drawn again.
        EXPECT_EQ(205, t->char_at(33, 23)) << "mode " << c.mode;
        EXPECT_EQ(205, t->char_at(47, 23)) << "mode " << c.mode;
    }
}

TEST(ModifyRecord, EscAndYesSavesAndStampsTodayEscAndNoKeepsTheRecord)
{
    for (const char answer : {'y', 'n'}) {
        // Both answers start from a fresh set and the same typed X. The first Esc brings up the
        // question, the answer ends the editing, and the last Esc leaves the record screen.
        const auto t = testing::run_scenario(
            contacts(),
            [answer](platform::VirtualHost& host) {
                host.press(key::character('e')).press(key::end).type("X").press(key::escape);
                host.press(key::character(static_cast<std::uint8_t>(answer))).press(key::escape);
            },
            3, 3);
        const StoredRecord record = testing::stored_record_on_disk(*t, "TEST", 3);
        if (answer == 'y') {
            EXPECT_EQ("Name 3X", record.field(1)) << t->screen_dump();
            EXPECT_EQ(today, record.modified_word());
        } else {
            EXPECT_EQ("Name 3", record.field(1)) << t->screen_dump();
            EXPECT_EQ(35001, record.modified_word());
        }
    }
}

TEST(ModifyRecord, TheEditingScreenShowsItsKeyBarsAndTitle)
{
    // The script stops after e, so the run ends with the editor waiting for a key: its screen is
    // still up and editing() is still true.
    const auto t = testing::run_scenario(
        contacts(), [](platform::VirtualHost& host) { host.press(key::character('e')); }, 3, 3);
    EXPECT_NE(std::string::npos, t->row_text(1).find("Modify Database")) << t->screen_dump();
    EXPECT_NE(std::string::npos, t->row_text(24).find("F2 - Save"));
    EXPECT_NE(std::string::npos, t->row_text(25).find("F7 - Pull up"));
    EXPECT_EQ(" <Esc> to exit ", t->row_text(23, 33, 47));
    EXPECT_TRUE(t->app->db.editing.editing());
}

// Modify chosen in the list view (F6 there, or a menu item that starts the screen to modify)
// edits in the record view: labels, every field, the rules and the Esc hint, as in the single
// view.
TEST(ModifyRecord, ChosenInTheListViewItEditsInTheRecordView)
{
    struct Start {
        const char* name;
        std::uint16_t mode;
        std::vector<platform::KeyPress> keys;
    };
    // The two ways in differ just in how the prompt for the record number is reached: mode 0 shows
    // the list and needs F6, mode 6 asks at once. From there on both get the same keys.
    const Start starts[] = {
        {"F6 in the list view", 0, {key::f(6)}},
        {"started to modify", 6, {}},
    };
    for (const Start& s : starts) {
        const auto t = testing::run_scenario(
            contacts(),
            [&](platform::VirtualHost& host) {
                for (const platform::KeyPress k : s.keys) {
                    host.press(k);
                }
                // 2 and Enter choose the record. X is typed without End before it, so "XName 2"
                // also shows that editing begins at the first character of field 1.
                host.type("2").press(key::enter).type("X");
            },
            s.mode, 0);
        EXPECT_NE(std::string::npos, t->row_text(1).find("Modify Database")) << s.name << "\n"
                                                                             << t->screen_dump();
        // In the record view field n stands on row n + 2, its label from column 2 and its text
        // from column 15, so "XName 2" takes columns 15 to 21 of row 3.
        EXPECT_EQ("Name:", t->row_text(3, 2, 6)) << s.name;
        EXPECT_EQ("First:", t->row_text(4, 2, 7)) << s.name;
        EXPECT_EQ("Company", t->row_text(5, 15, 21)) << s.name;
        EXPECT_EQ("XName 2", t->row_text(3, 15, 21)) << s.name;
        EXPECT_EQ(" <Esc> to exit ", t->row_text(23, 33, 47)) << s.name;
        EXPECT_NE(std::string::npos, t->row_text(24).find("F2 - Save")) << s.name;

        // Saved, the list comes back, with the change.
        const auto saved = testing::run_scenario(
            contacts(),
            [&](platform::VirtualHost& host) {
                for (const platform::KeyPress k : s.keys) {
                    host.press(k);
                }
                host.type("2").press(key::enter).type("X").press(key::f(2));
            },
            s.mode, 0);
        EXPECT_EQ("XName 2", field_on_disk(*saved, 2, 1)) << s.name;
        EXPECT_NE(std::string::npos, saved->row_text(1).find("Scan Database"))
            << s.name << "\n"
            << saved->screen_dump();
        // The list must show the new text, not the one it had before the editing, so it has to be
        // drawn from the saved record.
        EXPECT_TRUE(saved->screen_contains("[2] XName 2")) << s.name;
    }
}

TEST(ModifyRecord, BelowTheProtectedLimitIsRefused)
{
    DatabaseSpec spec = contacts();
    // Record 2 lies below this limit, so it may be looked at but not modified, by e or by F6.
    spec.first_changeable = 3;
    const auto t = testing::run_scenario(
        spec, [](platform::VirtualHost& host) { host.press(key::character('e')); }, 3, 2);
    EXPECT_TRUE(t->screen_contains("This Record cannot be MODIFIED!")) << t->screen_dump();

    const auto u = testing::run_scenario(
        spec,
        [](platform::VirtualHost& host) {
            // After the refusal Enter answers the message. Down then moves to record 3, which it
            // would not do inside the editor, where it goes to the next field; Esc leaves the
            // screen.
            host.press(key::f(6)).press(key::enter).press(key::down).press(key::escape);
        },
        3, 2);
    EXPECT_EQ("Name 2", field_on_disk(*u, 2, 1));
    EXPECT_EQ(3, u->app->store.current_record()) << "the screen stays after the refusal";
    EXPECT_EQ(0u, u->host.script_left());
}

TEST(ModifyRecord, TypingPastTheEndOfAnExtraLineWrapsIntoTheNext)
{
    const auto t = testing::run_scenario(
        contacts(),
        [](platform::VirtualHost& host) {
            host.press(key::character('e')).press(key::page_down);  // the first empty line
            // The words make 77 characters and a line holds 70. Eleven words take 65 and the
            // twelfth would end at 71, so it goes to the next line as a whole, and the thirteenth
            // follows it there.
            host.type(joined(0, 13)).press(key::f(2)).press(key::escape);
        },
        3, 4);
    const StoredRecord record = testing::stored_record_on_disk(*t, "TEST", 4);
    EXPECT_EQ(3, record.link_word()) << "the next free LineRecord after 1 and 2";
    EXPECT_EQ((std::vector<std::string>{joined(0, 11), joined(11, 13)}), lines_on_disk(*t, 4))
        << t->screen_dump();
    const LineRecord first = testing::line_record_on_disk(*t, "TEST", 3);
    const LineRecord second = testing::line_record_on_disk(*t, "TEST", 4);
    // The 4s mean different things: owner is data record 4, next is LineRecord 4, where the second
    // line is stored. That line ends the chain with next 0.
    EXPECT_EQ(4, first.owner);
    EXPECT_EQ(4, first.next);
    EXPECT_EQ(4, second.owner);
    EXPECT_EQ(0, second.next);
    // LineRecord 0 is the header of the line file. Its next rises from 2 to 4, the last LineRecord
    // in use, after two lines were added.
    EXPECT_EQ(4, testing::line_record_on_disk(*t, "TEST", 0).next) << "the line header";
    // Record 1's own chain must come through untouched, since both chains share one line file.
    EXPECT_EQ((std::vector<std::string>{"old line one", "old line two"}), lines_on_disk(*t, 1));
}

TEST(ModifyRecord, ALineFollowedByTextStopsAtSeventyCharacters)
{
    DatabaseSpec spec = contacts();
    // 69 characters leave room for one more: b is taken as the 70th, c and d are refused with a
    // beep. Nothing wraps, because the line below already has text that must stay as it is.
    spec.records[3].lines = {std::string(69, 'a'), "kept"};
    const auto t = testing::run_scenario(
        spec,
        [](platform::VirtualHost& host) {
            // PgDn goes to the first empty line (the third), Up twice to the first.
            host.press(key::character('e')).press(key::page_down).press(key::up).press(key::up);
            host.press(key::end).type("bcd").press(key::f(2)).press(key::escape);
        },
        3, 4);
    EXPECT_EQ((std::vector<std::string>{std::string(69, 'a') + "b", "kept"}), lines_on_disk(*t, 4))
        << t->screen_dump();
    EXPECT_GE(t->host.beeps, 1);
}

TEST(ModifyRecord, MovementBetweenFieldsAndLines)
{
    struct MoveCase {
        const char* name;
        std::vector<platform::KeyPress> keys;
        int field;  // stored field that receives the text, 0 for the extra lines
    };
    const std::vector<platform::KeyPress> to_field_9(8, key::down);
    std::vector<platform::KeyPress> down_from_9 = to_field_9;
    down_from_9.push_back(key::down);
    const MoveCase cases[] = {
        {"Up on field 1 goes to line 19", {key::up}, 0},
        {"Down on field 9 goes to line 10", down_from_9, 0},
        {"Enter moves on", {key::enter, key::enter}, 3},
        {"PgUp on a line goes to field 9", {key::page_down, key::page_up}, 9},
        {"PgUp on a field goes to field 1", {key::down, key::page_up}, 1},
    };
    for (const MoveCase& c : cases) {
        const auto t = testing::run_scenario(
            contacts(),
            [&c](platform::VirtualHost& host) {
                host.press(key::character('e'));
                for (const auto& k : c.keys) {
                    host.press(k);
                }
                // The Q marks where the keys led. End puts it behind whatever text is there, so
                // the check can look at the last character whether the field was filled or empty.
                host.press(key::end).type("Q").press(key::f(2)).press(key::escape);
            },
            3, 5);
        if (c.field == 0) {
            EXPECT_EQ((std::vector<std::string>{"Q"}), lines_on_disk(*t, 5)) << c.name;
        } else {
            EXPECT_EQ('Q', field_on_disk(*t, 5, c.field).back()) << c.name;
        }
    }
}

TEST(ModifyRecord, AHiddenPositionIsSkippedInTheDirectionOfTravel)
{
    DatabaseSpec spec = contacts();
    // A 0 in the map hides position 2. The field behind it is filled below, so the test can tell a
    // skipped field from one that lost its text in the save.
    spec.map[2] = 0;
    spec.records[4].fields[2] = "hidden text";
    for (const bool upward : {false, true}) {
        const auto t = testing::run_scenario(
            spec,
            [upward](platform::VirtualHost& host) {
                // Down from position 1 lands on 3, so Q goes behind "Company". With Up after it
                // the cursor passes 2 again and Q goes behind "Name 5".
                host.press(key::character('e')).press(key::down);  // past position 2
                if (upward) {
                    host.press(key::up);  // back past position 2 to position 1
                }
                host.press(key::end).type("Q").press(key::f(2)).press(key::escape);
            },
            3, 5);
        EXPECT_EQ(upward ? "Name 5Q" : "Name 5", field_on_disk(*t, 5, 1)) << t->screen_dump();
        EXPECT_EQ(upward ? "Company" : "CompanyQ", field_on_disk(*t, 5, 3));
        EXPECT_EQ("hidden text", field_on_disk(*t, 5, 2)) << "a hidden field keeps its text";
    }
}

// A left click on another field or extra line stores the field being edited and moves there,
// the cursor on the clicked column (at most just after the text). On a hidden position, the
// dates row, a label or below the lines it stays Enter, which moves on to the next field.
TEST(ModifyRecord, ALeftClickOnAnotherFieldOrLineMovesThereAtTheClickedColumn)
{
    struct ClickCase {
        const char* name;
        int downs;  // Down keys before typing X and clicking
        int column;
        int row;
        int field;  // where Q goes: a stored field, or 10 + n for extra line n
        const char* expected;
    };
    // Field text starts in column 15, so column 17 is the third character and Q lands before the m
    // of "Company". Extra lines start in column 6 on row 13, so column 9 of row 14 is the o of
    // "second". Column 40 lies past "Name 5" and falls back to just after it. Where the click
    // counts as Enter, the cursor goes to the start of field 2 and gives "QFirst 5".
    const ClickCase cases[] = {
        {"a field below", 0, 17, 5, 3, "CoQmpany"},
        {"a field above, past its text", 2, 40, 3, 1, "Name 5Q"},
        {"an extra line", 0, 9, 14, 11, "secQond"},
        {"a hidden position is Enter", 0, 16, 6, 2, "QFirst 5"},
        {"the dates row is Enter", 0, 20, 12, 2, "QFirst 5"},
        {"a label is Enter", 0, 3, 5, 2, "QFirst 5"},
        {"below the lines is Enter", 0, 40, 24, 2, "QFirst 5"},
    };
    DatabaseSpec spec = contacts();
    // Hides position 4, which is row 6 on the screen, for the click on a hidden position.
    spec.map[4] = 0;
    spec.records[4].lines = {"first", "second"};
    for (const ClickCase& c : cases) {
        const auto t = testing::run_scenario(
            spec,
            [&c](platform::VirtualHost& host) {
                host.press(key::character('e'));
                for (int i = 0; i < c.downs; ++i) {
                    host.press(key::down);
                }
                host.type("X").click_at(c.column, c.row);
                host.type("Q").press(key::f(2)).press(key::escape);
            },
            3, 5);
        // The X is typed at the start of the field that is left, field 1 without Downs and field 3
        // after two. It must be on disk although F2 is pressed later, in another field.
        const std::string edited = c.downs == 0 ? "XName 5" : "XCompany";
        EXPECT_EQ(edited, field_on_disk(*t, 5, c.downs == 0 ? 1 : 3)) << c.name;
        if (c.field > 10) {
            const auto lines = lines_on_disk(*t, 5);
            ASSERT_EQ(2u, lines.size()) << c.name;
            // Taking 10 off gives the index from 0: 11 is lines[1], the second extra line. The
            // count is checked with ASSERT first, because a shorter list would be read past its
            // end.
            EXPECT_EQ(c.expected, lines[static_cast<std::size_t>(c.field - 10)]) << c.name;
        } else {
            EXPECT_EQ(c.expected, field_on_disk(*t, 5, c.field)) << c.name << "\n"
                                                                 << t->screen_dump();
        }
    }
}

TEST(ModifyRecord, PullUpAndPushDown)
{
    // F7 on field 1 takes out its text: every later slot moves up by one.
    const auto t = testing::run_scenario(
        contacts(),
        [](platform::VirtualHost& host) {
            host.press(key::character('e')).press(key::f(7)).press(key::f(2)).press(key::escape);
        },
        3, 1);
    // The fields and the extra lines act as one column of slots: "First 1" goes from 2 to 1,
    // "Company" from 3 to 2, and slot 3 takes the empty text of 4.
    EXPECT_EQ("First 1", field_on_disk(*t, 1, 1)) << t->screen_dump();
    EXPECT_EQ("Company", field_on_disk(*t, 1, 2));
    EXPECT_EQ("", field_on_disk(*t, 1, 3));
    EXPECT_EQ((std::vector<std::string>{"old line two"}), lines_on_disk(*t, 1))
        << "line one moved up into field 9";
    // Slot 10, the first extra line, moves over the border into field 9, so the chain of record 1
    // shrinks from two lines to one.
    EXPECT_EQ("old line one", field_on_disk(*t, 1, 9));

    // F8 on field 2 pushes the texts down and leaves field 2 empty.
    const auto u = testing::run_scenario(
        contacts(),
        [](platform::VirtualHost& host) {
            host.press(key::character('e')).press(key::down).press(key::f(8)).press(key::f(2));
            host.press(key::escape);
        },
        3, 1);
    // Slots above the cursor do not move. From field 2 on each text goes down by one: "First 1" to
    // field 3 and "Company" to field 4.
    EXPECT_EQ("Name 1", field_on_disk(*u, 1, 1));
    EXPECT_EQ("", field_on_disk(*u, 1, 2));
    EXPECT_EQ("First 1", field_on_disk(*u, 1, 3));
    EXPECT_EQ("Company", field_on_disk(*u, 1, 4));
}

TEST(ModifyRecord, F7OnLineNineteenEmptiesItAndF8WithLineNineteenFilledDoesNothing)
{
    DatabaseSpec spec = contacts();
    // Ten lines fill slots 10 to 19, so there is no empty slot at the end, which is the case both
    // keys have to deal with.
    spec.records[4].lines = {"l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "l9", "l10"};
    const auto t = testing::run_scenario(
        spec,
        [](platform::VirtualHost& host) {
            host.press(key::character('e')).press(key::up).press(key::f(7)).press(key::f(2));
            host.press(key::escape);
        },
        3, 5);
    EXPECT_EQ((std::vector<std::string>{"l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "l9"}),
              lines_on_disk(*t, 5));

    const auto u = testing::run_scenario(
        spec,
        [](platform::VirtualHost& host) {
            host.press(key::character('e')).press(key::f(8)).press(key::f(2)).press(key::escape);
        },
        3, 5);
    // Pushing down would drop "l10" off the end, so F8 is refused: field 1 keeps its text and all
    // ten lines are still there.
    EXPECT_EQ("Name 5", field_on_disk(*u, 5, 1));
    EXPECT_EQ(10u, lines_on_disk(*u, 5).size());
}

TEST(ModifyRecord, F3PutsTheKeywordInFrontOfTheKeywordsField)
{
    DatabaseSpec spec = contacts();
    // These are choices 1 and 2 of the F3 menu. "Choose your own" comes after them, which makes it
    // choice 3 in the last run.
    spec.keyword_lines = {"blue", "green"};
    const auto t = testing::run_scenario(
        spec,
        [](platform::VirtualHost& host) {
            host.press(key::character('e')).press(key::f(3)).type("2").press(key::enter);
            host.press(key::f(2)).press(key::escape);
        },
        3, 2);
    // The keyword goes in front with a comma and a blank, since field 8 of record 2 already holds
    // "red". The cursor was in field 1, which must not take the keyword.
    EXPECT_EQ("green, red", field_on_disk(*t, 2, 8)) << t->screen_dump();
    EXPECT_EQ("Name 2", field_on_disk(*t, 2, 1)) << "whichever slot is being edited";

    const auto u = testing::run_scenario(
        spec,
        [](platform::VirtualHost& host) {
            host.press(key::character('e')).press(key::f(3)).type("1").press(key::enter);
            host.press(key::f(2)).press(key::escape);
        },
        3, 3);
    EXPECT_EQ("blue ", field_on_disk(*u, 3, 8)) << "an empty target takes the keyword and a blank";

    // "Choose your own" inserts nothing.
    const auto v = testing::run_scenario(
        spec,
        [](platform::VirtualHost& host) {
            host.press(key::character('e')).press(key::f(3)).type("3").press(key::enter);
            host.press(key::f(2)).press(key::escape);
        },
        3, 2);
    EXPECT_EQ("red", field_on_disk(*v, 2, 8));
}

TEST(AddRecords, AddsARecordTypedFieldByFieldWithWrappedLines)
{
    const auto t = testing::run_scenario(
        contacts(),
        [](platform::VirtualHost& host) {
            // Adding opens the editor in field 1 of the new record, so typing starts at once.
            // Enter goes to field 2 and PgDn to the first extra line; after F2, n ends the series
            // and Esc leaves the screen.
            host.type("New Name").press(key::enter).type("New First").press(key::page_down);
            host.type(joined(0, 13)).press(key::f(2));
            host.press(key::character('n')).press(key::escape);
        },
        7, 0);
    EXPECT_EQ(6, testing::header_count_on_disk(*t, "TEST")) << t->screen_dump();
    // The data file counts one more than the header says, 7 against 6, because record 0, the
    // header itself, is in it too.
    EXPECT_EQ(7u, testing::data_file_records(*t, "TEST"));
    const StoredRecord record = testing::stored_record_on_disk(*t, "TEST", 6);
    EXPECT_EQ("New Name", record.field(1));
    EXPECT_EQ("New First", record.field(2));
    // A new record gets today as both its added and its modified date, unlike a modified one,
    // whose added date stays.
    EXPECT_EQ(today, record.added_word());
    EXPECT_EQ(today, record.modified_word());
    EXPECT_EQ(0, record.type_word());
    EXPECT_EQ((std::vector<std::string>{joined(0, 11), joined(11, 13)}), lines_on_disk(*t, 6));
    // LineRecords 1 and 2 belong to record 1, so the two wrapped lines take 3 and 4.
    EXPECT_EQ(4, testing::line_record_on_disk(*t, "TEST", 0).next);
    EXPECT_EQ(6, t->app->store.current_record());
    EXPECT_EQ(6, t->app->store.record_count());
    EXPECT_FALSE(t->app->db.editing.adding());
}

TEST(AddRecords, TheAddTitleAndTheQuestionAfterEachRecord)
{
    // The run stops at the question without an answer. The count is already 6, so the record is
    // saved before the question is asked.
    const auto t = testing::run_scenario(
        contacts(), [](platform::VirtualHost& host) { host.press(key::f(2)); }, 7, 0);
    EXPECT_TRUE(t->screen_contains("Add a record (X = stop asking)? (Y/N) N")) << t->screen_dump();
    EXPECT_EQ(6, testing::header_count_on_disk(*t, "TEST"));
}

TEST(AddRecords, AtTheLimitAddingIsRefused)
{
    DatabaseSpec spec = contacts();
    // The set has five records already, so adding is refused before any key is read. The empty
    // script leaves the message on the screen, and the file keeps its five records and the header.
    spec.record_limit = 5;
    const auto t = testing::run_scenario(
        spec, [](platform::VirtualHost&) {}, 7, 0);
    EXPECT_TRUE(t->screen_contains("This Record cannot be ADDED!")) << t->screen_dump();
    EXPECT_EQ(5, testing::header_count_on_disk(*t, "TEST"));
    EXPECT_EQ(6u, testing::data_file_records(*t, "TEST"));
}

TEST(AddRecords, XKeepsAddingWithoutTheQuestionUntilTheLimit)
{
    DatabaseSpec spec = contacts();
    // Five records and a limit of 8 leave room for three. The x answers the question after the
    // first; if it were asked again, the next word typed would go to the question and not into
    // field 1.
    spec.record_limit = 8;
    const auto t = testing::run_scenario(
        spec,
        [](platform::VirtualHost& host) {
            host.type("six").press(key::f(2)).press(key::character('x'));
            host.type("seven").press(key::f(2));
            host.type("eight").press(key::f(2));
            host.press(key::escape);
        },
        7, 0);
    EXPECT_EQ(8, testing::header_count_on_disk(*t, "TEST")) << t->screen_dump();
    EXPECT_EQ("six", field_on_disk(*t, 6, 1));
    EXPECT_EQ("seven", field_on_disk(*t, 7, 1));
    EXPECT_EQ("eight", field_on_disk(*t, 8, 1));
    // No key is left over: at record 8 the series ended by itself, and the one Esc was enough.
    EXPECT_EQ(0u, t->host.script_left());
}

TEST(AddRecords, EscInARecordOfTheSeriesAsksAgainEvenAfterX)
{
    // Esc and no: the record added for it stays empty, and the series asks whether to go on.
    const auto t = testing::run_scenario(
        contacts(),
        [](platform::VirtualHost& host) {
            host.type("six").press(key::f(2)).press(key::character('x'));
            host.type("seven").press(key::escape).press(key::character('n'));
        },
        7, 0);
    EXPECT_TRUE(t->screen_contains("Add a record (X = stop asking)? (Y/N)")) << t->screen_dump();
    // The new record is written before its text is typed, so Esc and n drop "seven" but not the
    // record: the count stays 7, and record 7 is empty with today as its added date.
    EXPECT_EQ(7, testing::header_count_on_disk(*t, "TEST"));
    EXPECT_EQ("six", field_on_disk(*t, 6, 1));
    const StoredRecord empty = testing::stored_record_on_disk(*t, "TEST", 7);
    EXPECT_EQ("", empty.field(1)) << "not saved: an empty record";
    EXPECT_EQ(today, empty.added_word());

    // Esc and yes saves the record and asks too; no then ends the series.
    const auto u = testing::run_scenario(
        contacts(),
        [](platform::VirtualHost& host) {
            host.type("six").press(key::escape).press(key::character('y'));
            host.press(key::character('n')).press(key::escape);
        },
        7, 0);
    EXPECT_EQ("six", field_on_disk(*u, 6, 1)) << u->screen_dump();
    EXPECT_EQ(6, testing::header_count_on_disk(*u, "TEST"));
    EXPECT_EQ(0u, u->host.script_left()) << "the series ended and Esc left the screen";
}

}  // namespace
}  // namespace torvela

namespace torvela {
namespace {

// F5, "Text File" or "Program", then the file named at the browser's path prompt.
void script_attach(platform::VirtualHost& host, char kind, std::string_view file)
{
    // Queues keys without running anything, so it has to be called before run_record_screen. The
    // kind picks the entry of the F5 menu, 1 for a text file and 2 for a program.
    host.press(key::character('e'))
        .press(key::f(5))
        .press(key::character(static_cast<std::uint8_t>(kind)));
    host.type(file).press(key::enter);
    host.press(key::f(2)).press(key::escape);
}

// Opened as binary so that the line ends reach the file as given. The stream is a temporary and
// closes at the end of the statement, so the file is complete before a screen looks for it.
void write_host_file(testing::TestApp& t, const std::string& name, const std::string& text)
{
    std::ofstream(t.host.root() / name, std::ios::binary) << text;
}

TEST(ModifyRecord, F5AttachesATextFileToTheEmptyFileField)
{
    DatabaseSpec spec = contacts();
    // This label makes field 9 the file field. Without it, F5 puts the link in an extra line, as
    // the next test shows.
    spec.labels[9] = "Linked file";
    auto t = std::make_unique<TestApp>();
    // The file must be there before the run for the browser to find it, so this test builds the
    // app step by step and does not use run_scenario.
    write_host_file(*t, "NOTES.TXT", "notes\r\n");
    testing::write_database(*t, spec);
    script_attach(t->host, '1', "NOTES.TXT");
    testing::run_record_screen(*t, 3, 3);
    // The link is the file name behind a mark, "!" for a text file and "@" for a program. It went
    // into field 9, so no extra line was made.
    EXPECT_EQ("!NOTES.TXT", field_on_disk(*t, 3, 9)) << t->screen_dump();
    EXPECT_TRUE(lines_on_disk(*t, 3).empty());
}

TEST(ModifyRecord, F5WithoutAFileFieldLinksAProgramInTheFirstEmptyLine)
{
    auto t = std::make_unique<TestApp>();
    write_host_file(*t, "TOOL.SH", "echo\n");
    testing::write_database(*t, contacts());
    script_attach(t->host, '2', "TOOL.SH");
    testing::run_record_screen(*t, 3, 1);
    // Record 1 has two lines already, so the first empty one is the third. The link is added to
    // the chain behind them and overwrites neither.
    EXPECT_EQ((std::vector<std::string>{"old line one", "old line two", "@TOOL.SH"}),
              lines_on_disk(*t, 1))
        << t->screen_dump();
}

}  // namespace
}  // namespace torvela

namespace torvela {
namespace {

// Record 1 is asked for but the file has none, so e, m and d must each be refused with a beep,
// three in all. Had e opened the editor, F2 would have saved a record; here the Esc after it
// closes the print menu, and the last Esc leaves the screen.
TEST(ModifyRecord, AnEmptyDataFileHasNoRecordToEditMarkOrDelete)
{
    DatabaseSpec spec;
    const auto t = testing::run_scenario(
        spec,
        [](platform::VirtualHost& host) {
            host.press(key::character('e')).press(key::f(2));  // F2 is then the print menu
            host.press(key::escape);
            host.press(key::character('m')).press(key::character('d')).press(key::escape);
        },
        3, 1);
    // Just record 0, the header, is in the file: no key has made a record by writing to number 1.
    EXPECT_EQ(1u, testing::data_file_records(*t, "TEST")) << t->screen_dump();
    EXPECT_EQ(0, testing::header_count_on_disk(*t, "TEST"));
    EXPECT_EQ(3, t->host.beeps);
    EXPECT_EQ(0u, t->host.script_left());
}

}  // namespace
}  // namespace torvela
