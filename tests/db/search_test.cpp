// Keywords and search on the record screen: the keyword list from the .KEY file, the five kinds
// of search in both directions, the match highlight, pausing, and " not found!".
#include <gtest/gtest.h>

#include <functional>

#include "db/database_fixture.h"
#include "db/database_screens.h"
#include "store/text.h"

namespace torvela {
namespace {

using testing::DatabaseSpec;
using testing::TestApp;
namespace key = platform::key;

// Sets up searches on the record screen, through its menus or directly on the search object, and
// checks which record is reached and how the match is shown. The menu path goes from the kind of
// search to the field and words where they are needed, and then to the start record, after which
// the search runs to its first match. Later keys repeat it in either direction until a match, "
// not found!" or Esc. The search kind, the search text and the current record are shared by the
// search and the screen, so a test that skips the menus has to set them before it starts.
constexpr DayCode today = 37573;

// The four records are arranged so that the kinds of search give different answers. "Smith" is in
// field 2 of records 1 and 3 and in an extra line of record 2. "Acme" is field 3 of records 1 and
// 3, records 2 and 4 are marked, record 3 has a link, and record 4 was changed today.
DatabaseSpec people()
{
    DatabaseSpec spec;
    // The match starts at the sixth character and in small letters, which tests both the column of
    // the highlight and the comparison without regard to case.
    spec.records.push_back(testing::record_with("Anna", "xxxxxsmith", "Acme"));
    spec.records.push_back(testing::record_with("Bert", "Jones", "Other"));
    spec.records.push_back(testing::record_with("Carl", "Smithers", "Acme"));
    spec.records.push_back(testing::record_with("Dora", "Brown", "None"));
    spec.records[1].type = 10000;
    spec.records[3].type = 10000;
    spec.records[1].lines = {"nothing here", "call about the SMITH order"};
    spec.records[2].lines = {"!NOTES.TXT;notes"};
    spec.records[3].modified = today;
    return spec;
}

// Search menu, "a field", the field's number, no keywords, the words, start at record 1.
void script_field_search(platform::VirtualHost& host, char field, std::string_view words)
{
    host.press(key::f(5)).press(key::character('1'));
    host.press(key::character(static_cast<std::uint8_t>(field)));
    // The first Enter ends the words and the second accepts the start record as offered.
    host.press(key::character('n')).type(words).press(key::enter).press(key::enter);
}

// Lets a test with its own TestApp use the same script as the scenarios, which are handed the host
// alone.
void script_field_search(TestApp& t, char field, std::string_view words)
{
    script_field_search(t.host, field, words);
}

TEST(Search, FieldSearchHighlightsTheMatchAndGoesOnWithS)
{
    TestApp t;
    testing::write_database(t, people());
    script_field_search(t, '2', "SMITH");
    testing::run_record_screen(t, 3, 1);

    EXPECT_EQ(1, t.app->store.current_record()) << t.screen_dump();
    EXPECT_NE(std::string::npos, t.row_text(1).find("Search of First Field for SMITH"));
    // The record's text matched from its sixth character: columns 20-24 of row 4.
    EXPECT_EQ("SMITH", t.row_text(4, 20, 24));
    for (int c = 20; c <= 24; ++c) {
        EXPECT_EQ(t.app->screen.colour[6], t.attr_at(c, 4)) << "column " << c;
    }
    EXPECT_EQ(t.app->screen.colour[1], t.attr_at(19, 4));
    EXPECT_EQ(" <S> to repeat search ", t.row_text(23, 30, 51));

    // run_scenario builds a fresh app from the spec, the script, the view and the record, so this
    // second run starts from the beginning.
    const auto u = testing::run_scenario(
        people(),
        [](platform::VirtualHost& host) {
            script_field_search(host, '2', "SMITH");
            host.press(key::character('s'));
        },
        3, 1);
    // Record 2 is passed over, because its "SMITH" is in the extra lines and not in field 2.
    // "Smithers" in record 3 matches from its first character.
    EXPECT_EQ(3, u->app->store.current_record()) << u->screen_dump();
    EXPECT_EQ("SMITH", u->row_text(4, 15, 19));
}

// The first S goes from record 1 to 3 and the second finds nothing more. One script stops at the
// notice to read it; the other closes it and checks that the search has ended and that record 3,
// the last match, is current again.
TEST(Search, NoFurtherMatchReportsNotFoundAndReturnsToTheLastMatch)
{
    TestApp t;
    testing::write_database(t, people());
    script_field_search(t, '2', "SMITH");
    t.host.press(key::character('s')).press(key::character('s'));
    testing::run_record_screen(t, 3, 1);
    EXPECT_TRUE(t.screen_contains("SMITH not found!")) << t.screen_dump();
    EXPECT_TRUE(t.screen_contains(" Press <Enter> to continue. "));

    const auto u = testing::run_scenario(
        people(),
        [](platform::VirtualHost& host) {
            script_field_search(host, '2', "SMITH");
            host.press(key::character('s')).press(key::character('s'));
            host.press(key::enter).press(key::escape);
        },
        3, 1);
    EXPECT_EQ(search_kind::none, u->app->db.search.kind());
    EXPECT_EQ(3, u->app->store.current_record());
    EXPECT_EQ(0u, u->host.script_left()) << "the second Esc left the screen";
}

// A search without a single match ends with the same notice, before any record was shown as a
// match.
TEST(Search, AWordFoundNowhereReportsNotFound)
{
    TestApp t;
    testing::write_database(t, people());
    script_field_search(t, '3', "NOWHERE");
    testing::run_record_screen(t, 3, 1);
    EXPECT_TRUE(t.screen_contains("NOWHERE not found!")) << t.screen_dump();
}

// Record 1 holds "smith" in a field and must not count here. The match is in the second extra line
// of record 2.
TEST(Search, ExtraLinesSearchFindsTheLineThatHoldsTheWords)
{
    TestApp t;
    testing::write_database(t, people());
    script_field_search(t, '0', "SMITH");  // "0" chooses the tenth item: the extra lines
    testing::run_record_screen(t, 3, 1);
    EXPECT_EQ(2, t.app->store.current_record()) << t.screen_dump();
    EXPECT_NE(std::string::npos, t.row_text(1).find("Search of Notes Field for SMITH"));
    // Line 2 of the record is slot 11 on row 14; "SMITH" starts at its 16th character.
    EXPECT_EQ("SMITH", t.row_text(14, 21, 25));
    EXPECT_EQ(t.app->screen.colour[6], t.attr_at(21, 14));
}

// A case is run once for each number of F10 presses, from none up to the number of its matches.
// For the marked records that means record 2 after none, record 4 after one, and " not found!"
// after two.
TEST(Search, MarkedHyperTextAndTodaysChanges)
{
    struct KindCase {
        char item;
        const char* title;
        std::vector<std::uint16_t> matches;
    };
    const KindCase cases[] = {
        {'2', "Search of marked records", {2, 4}},
        {'3', "Search of hypertext records", {3}},
        {'4', "Search of today's changes", {4}},
    };
    for (const KindCase& c : cases) {
        for (std::size_t steps = 0; steps <= c.matches.size(); ++steps) {
            const auto t = testing::run_scenario(
                people(),
                [&](platform::VirtualHost& host) {
                    host.press(key::f(5)).press(key::character(static_cast<std::uint8_t>(c.item)));
                    // These kinds need no field and no words, so Enter answers the question for
                    // the start record straight away.
                    host.press(key::enter);
                    for (std::size_t i = 0; i < steps; ++i) {
                        host.press(key::f(10));
                    }
                },
                3, 1);
            if (steps < c.matches.size()) {
                EXPECT_EQ(c.matches[steps], t->app->store.current_record())
                    << c.title << " step " << steps << "\n"
                    << t->screen_dump();
                EXPECT_NE(std::string::npos, t->row_text(1).find(c.title)) << c.title;
            } else {
                EXPECT_TRUE(t->screen_contains(" not found!")) << c.title << "\n"
                                                               << t->screen_dump();
            }
        }
    }
}

// No Alt+V is pressed here, yet the dates line shows: this kind of search turns it on by itself.
// Record 4, the one changed today, is the match.
TEST(Search, TodaysChangesAlwaysShowTheDatesLine)
{
    TestApp t;
    testing::write_database(t, people());
    t.host.press(key::f(5)).press(key::character('4')).press(key::enter);
    testing::run_record_screen(t, 3, 1);
    EXPECT_EQ(" Added: ", t.row_text(12, 15, 22)) << t.screen_dump();
    EXPECT_EQ(" Modified: December 23, 2026 ", t.row_text(12, 50, 78));
}

TEST(Search, AllFieldsSearchFromAltF5)
{
    TestApp t;
    testing::write_database(t, people());
    // Alt+F5 asks for the words alone. There is no question for a field or a start record, so one
    // Enter starts the search.
    t.host.press(key::alt_f(5)).type("ACME").press(key::enter);
    testing::run_record_screen(t, 3, 2);
    // The screen was opened on record 2, but the search does not begin there.
    EXPECT_EQ(1, t.app->store.current_record()) << "an all-fields search starts at record 1";
    EXPECT_NE(std::string::npos, t.row_text(1).find("Search of all fields for ACME"))
        << t.screen_dump();
    EXPECT_EQ("ACME", t.row_text(5, 15, 18));
    EXPECT_EQ(3, t.app->db.search.search_field()) << "the slot of the match";

    const auto u = testing::run_scenario(
        people(),
        [](platform::VirtualHost& host) {
            // The second Enter repeats the search and goes from record 1 to the next match, record
            // 3.
            host.press(key::alt_f(5)).type("ACME").press(key::enter).press(key::enter);
        },
        3, 2);
    EXPECT_EQ(3, u->app->store.current_record()) << u->screen_dump();
}

// Record 1 is the match and has nothing before it, so F9 gives the notice and does not go round to
// the last record.
TEST(Search, BackwardFromTheFirstRecordReportsNotFoundAtOnce)
{
    TestApp t;
    testing::write_database(t, people());
    script_field_search(t, '1', "ANNA");
    t.host.press(key::f(9));
    testing::run_record_screen(t, 3, 1);
    EXPECT_TRUE(t.screen_contains("ANNA not found!")) << t.screen_dump();
}

TEST(Search, BackwardStepsToTheMatchBefore)
{
    TestApp t;
    testing::write_database(t, people());
    // The 4 replaces the start record that is offered. The start record is itself examined, so
    // record 4, which is marked, is the first match.
    t.host.press(key::f(5)).press(key::character('2')).press(key::character('4'));
    t.host.press(key::enter);  // marked records from record 4
    testing::run_record_screen(t, 3, 1);
    EXPECT_EQ(4, t.app->store.current_record()) << t.screen_dump();

    const auto script = [](int backward) {
        // The count is captured by value, because the inner function is called after the outer one
        // has returned and its parameter is gone.
        return [backward](platform::VirtualHost& host) {
            host.press(key::f(5)).press(key::character('2')).press(key::character('4'));
            host.press(key::enter);
            host.press(key::f(9));
            if (backward > 1) {
                // Up continues the search backward like F9. From record 2 there is one record
                // left, which is unmarked, so the notice follows.
                host.press(key::up);
            }
        };
    };
    const auto u = testing::run_scenario(people(), script(1), 3, 1);
    EXPECT_EQ(2, u->app->store.current_record()) << u->screen_dump();
    const auto v = testing::run_scenario(people(), script(2), 3, 1);
    EXPECT_TRUE(v->screen_contains(" not found!")) << v->screen_dump();
}

// During a search Esc has two steps. The first ends the search and keeps the screen open, so V can
// still ask for a record and Enter accept it; the last Esc then leaves.
TEST(Search, FirstEscEndsTheSearchTheSecondLeaves)
{
    TestApp t;
    testing::write_database(t, people());
    script_field_search(t, '2', "SMITH");
    t.host.press(key::escape).press(key::character('v')).press(key::enter).press(key::escape);
    testing::run_record_screen(t, 3, 1);
    EXPECT_EQ(search_kind::none, t.app->db.search.kind());
    EXPECT_NE(std::string::npos, t.row_text(1).find("View Database")) << t.screen_dump();
    EXPECT_EQ(0u, t.host.script_left());
}

// Marking writes the record in the middle of a search. The match must stay on the screen with its
// new flag, and the search must still be active, so that F10 goes on to record 3.
TEST(Search, MarkDuringASearchStaysOnTheMatch)
{
    TestApp t;
    testing::write_database(t, people());
    script_field_search(t, '2', "SMITH");
    t.host.press(key::character('m')).press(key::character('y'));
    testing::run_record_screen(t, 3, 1);
    EXPECT_EQ(10000, testing::stored_record_on_disk(t, "TEST", 1).type_word());
    EXPECT_EQ(1, t.app->store.current_record()) << t.screen_dump();
    EXPECT_EQ(" Marked ", t.row_text(1, 72, 79));

    const auto u = testing::run_scenario(
        people(),
        [](platform::VirtualHost& host) {
            script_field_search(host, '2', "SMITH");
            host.press(key::character('m')).press(key::character('y')).press(key::f(10));
        },
        3, 1);
    EXPECT_EQ(3, u->app->store.current_record()) << u->screen_dump();
}

TEST(Search, AKeyDuringTheSearchPausesOnTheRecordReached)
{
    TestApp t;
    DatabaseSpec spec;
    for (int n = 1; n <= 200; ++n) {
        spec.records.push_back(testing::record_with("Name " + std::to_string(n)));
    }
    testing::write_database(t, spec);
    t.app->store.open_data_files();
    ASSERT_EQ(200, t.app->store.record_count());
    // The kind, the field, the words and the records are set by hand here, in place of the menus.
    t.app->db.search.set_kind(search_kind::one_field);
    t.app->db.search.search_in_field(1);
    t.app->run.search_text = "NOWHERE";
    // The search examines the record after the current one, so 0 makes record 1 the first.
    t.app->store.set_current_record(0);
    t.app->store.set_anchor_record(1);
    t.host.press(key::character('x'));
    t.host.press_ahead(key::character('x'));  // waiting while the search runs
    try {
        t.app->input.read_key();  // takes the first key; the second stays waiting
        // The pause leaves the search waiting for another key, and the script may have none left.
        // The exception is therefore accepted, and the state at the pause is checked below.
        t.app->db.search.next_match();
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_EQ(1, t.app->store.current_record()) << "paused on the first record examined";
    EXPECT_EQ(search_kind::one_field, t.app->db.search.kind())
        << "the search goes on with the next key";
}

// Many records, read by the search in blocks: the words in one record only, next to the edges
// of the blocks, in a field or in the extra lines, found in both directions; and a key pressed
// while the search passes over records leaves the record reached fully read.
TEST(Search, ManyRecordsFindTheOneMatchInEitherDirection)
{
    struct Case {
        int holder;
        bool in_lines;
    };
    // The holders lie at the first and last record and on both sides of 256 and 512, with the word
    // in a field for some and in the extra lines for others.
    const Case cases[] = {{1, false},  {255, false}, {256, true}, {257, false},
                          {511, true}, {512, false}, {700, false}};
    for (const Case& c : cases) {
        DatabaseSpec spec;
        for (int n = 1; n <= 700; ++n) {
            spec.records.push_back(testing::record_with("Name " + std::to_string(n), "First"));
            // A third of the records get an extra line, so the search has to deal with records
            // that have a chain and records that have none.
            if (n % 3 == 0) {
                spec.records.back().lines = {"a line of record " + std::to_string(n)};
            }
        }
        // Record numbers start at 1 and the vector at 0, hence the one taken off.
        auto& holder = spec.records[static_cast<std::size_t>(c.holder - 1)];
        if (c.in_lines) {
            holder.lines = {"first line", "the Zebedee line"};
        } else {
            holder.fields[3] = "Zebedee Ltd";
        }
        for (const int direction : {1, -1}) {
            TestApp t;
            testing::write_database(t, spec);
            t.app->store.open_data_files();
            ASSERT_EQ(700, t.app->store.record_count());
            t.app->db.search.set_kind(search_kind::all_fields);
            t.app->run.search_text = "ZEBEDEE";
            // The start lies one place outside the records, 0 or 701, so that the first record
            // examined is 1 going forward or 700 going backward.
            t.app->store.set_current_record(direction > 0 ? 0 : 701);
            t.app->store.set_anchor_record(1);
            t.app->db.search.next_match(direction);
            EXPECT_EQ(c.holder, t.app->store.current_record())
                << "holder " << c.holder << " direction " << direction;
            // The work record must hold the texts of the match and not those of another record
            // from the same block.
            EXPECT_EQ("Name " + std::to_string(c.holder), t.app->store.work.slot[1].str());
            // A match in a field gives the field's slot, here 3. For the extra lines the value is
            // 10, although the word stands in the second line, so it does not tell which line
            // matched.
            EXPECT_EQ(c.in_lines ? 10 : 3, t.app->db.search.search_field())
                << "holder " << c.holder;
            EXPECT_TRUE(t.app->screen.search_repeatable());
        }
    }
}

// The key arrives while the search is busy, not before it. With 300 as the current record the
// pause is expected on 301, and its fields must be complete even though the search was only
// passing over it.
TEST(Search, AKeyWhileRecordsArePassedOverPausesOnAFullyReadRecord)
{
    TestApp t;
    DatabaseSpec spec;
    for (int n = 1; n <= 600; ++n) {
        spec.records.push_back(testing::record_with("Name " + std::to_string(n), "First"));
    }
    testing::write_database(t, spec);
    t.app->store.open_data_files();
    ASSERT_EQ(600, t.app->store.record_count());
    t.app->db.search.set_kind(search_kind::all_fields);
    t.app->run.search_text = "NOWHERE";
    t.app->store.set_current_record(300);
    t.app->store.set_anchor_record(300);
    t.host.press_while_busy(key::character('x'));
    try {
        t.app->db.search.next_match();
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_EQ(301, t.app->store.current_record()) << "paused on the first record examined";
    EXPECT_EQ("Name 301", t.app->store.work.slot[1].str());
    EXPECT_EQ("First", t.app->store.work.slot[2].str());
    // The number is shown left-aligned in five columns, so blanks follow the three digits.
    EXPECT_EQ("301  ", t.row_text(15, 48, 52)) << t.screen_dump();
}

TEST(Search, UseKeywordsOffersTheChosenKeyword)
{
    TestApp t;
    DatabaseSpec spec = people();
    spec.keyword_lines = {"Acme", "Other"};
    testing::write_database(t, spec);
    // The menu choices are a field search in field 3. The Y then asks for the keyword list, where
    // the words would otherwise be typed.
    t.host.press(key::f(5)).press(key::character('1')).press(key::character('3'));
    t.host.press(key::character('y')).type("1").press(key::enter);  // keyword 1: Acme
    t.host.press(key::enter).press(key::enter);  // the words as offered, record 1
    testing::run_record_screen(t, 3, 2);
    // The keyword keeps its small letters. The record side is turned to capitals before comparing,
    // so "Acme" does not match "ACME", although records 1 and 3 hold that word.
    EXPECT_EQ("Acme", t.app->run.search_text.str());
    EXPECT_TRUE(t.screen_contains("Acme not found!")) << "the record side is upper-cased, the "
                                                         "keyword is compared as it stands";
}

// The list has room for 60 entries, and the last is kept for "Choose your own", so 59 of the 70
// keywords are taken. Two blank lines after the third must not use up a number.
TEST(KeywordList, SeventyLinesGiveFiftyNineKeywordsAndChooseYourOwn)
{
    TestApp t;
    DatabaseSpec spec = people();
    for (int i = 1; i <= 70; ++i) {
        // Blanks are added at the end so that their removal can be checked on keyword 59.
        spec.keyword_lines.push_back("Key " + std::to_string(i) + "   ");
        if (i == 3) {
            spec.keyword_lines.push_back("   ");
            spec.keyword_lines.push_back("");
        }
    }
    testing::write_database(t, spec);
    t.host.press(key::escape);
    try {
        t.app->db.search.keyword_list("Include");
    } catch (const platform::ScriptExhausted&) {
    }
    // The count includes the entry for choosing your own.
    EXPECT_EQ(60, t.app->db.search.keyword_count());
    EXPECT_EQ("KEYWORDS", t.row_text(1, 36, 43)) << t.screen_dump();
    EXPECT_EQ("[1] Key 1", t.row_text(3, 2, 10));
    EXPECT_EQ("[4] Key 4", t.row_text(6, 2, 10)) << "blank lines use no number";
    EXPECT_EQ("[20] Key 20", t.row_text(22, 2, 12));
    // Twenty entries fill rows 3 to 22, and the next column starts 26 places to the right, at 28
    // and then 54. Entry 59 is the nineteenth of the third column, which is row 21.
    EXPECT_EQ("[21] Key 21", t.row_text(3, 28, 38));
    EXPECT_EQ("[41] Key 41", t.row_text(3, 54, 64));
    EXPECT_EQ("[59] Key 59", t.row_text(21, 54, 64));
    EXPECT_EQ("[60] Choose your own", t.row_text(22, 54, 73));
    EXPECT_EQ(t.app->screen.colour[6], t.attr_at(54, 22)) << "the last entry is highlighted";
    EXPECT_EQ("Key 59", t.app->db.search.keyword(59)) << "trailing blanks removed";
}

// Without a file the count is still 1, and its number is shown with no text after it.
TEST(KeywordList, WithoutAKeywordFileOnlyTheFirstNumberShows)
{
    TestApp t;
    testing::write_database(t, people());
    t.host.press(key::escape);
    try {
        t.app->db.search.keyword_list("Include");
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_EQ(1, t.app->db.search.keyword_count());
    EXPECT_EQ("[1] ", t.row_text(3, 2, 5)) << t.screen_dump();
    EXPECT_EQ(' ', t.char_at(6, 3));
}

}  // namespace
}  // namespace torvela

namespace torvela {
namespace {

// The menu follows the places on the screen, not the order in the file. With the two fields
// exchanged, item 1 stands for the stored field 3, so choosing it searches the company and finds
// "Acme" in record 1.
TEST(Search, TheFieldMenuListsLabelsInScreenOrder)
{
    // Position 1 shows stored field 3 and position 3 stored field 1.
    DatabaseSpec spec = people();
    spec.map[1] = 3;
    spec.map[3] = 1;
    const auto t = testing::run_scenario(
        spec, [](platform::VirtualHost& host) { host.press(key::f(5)).press(key::character('1')); },
        3, 1);
    EXPECT_NE(std::string::npos, t->row_text(10).find("Search Company Field")) << t->screen_dump();
    EXPECT_NE(std::string::npos, t->row_text(12).find("Search Name Field"));

    const auto u = testing::run_scenario(
        spec, [](platform::VirtualHost& host) { script_field_search(host, '1', "ACME"); }, 3, 2);
    EXPECT_EQ(1, u->app->store.current_record()) << u->screen_dump();
    EXPECT_NE(std::string::npos, u->row_text(1).find("Search of Company Field for ACME"));
    // Position 1 is on row 3, so the highlight has moved there together with the field.
    EXPECT_EQ("ACME", u->row_text(3, 15, 18)) << "the match is shown where the field stands";
}

// The value 1005 in place of a view starts the screen with the search the caller has prepared.
// Record 1 itself matches, so a search that began with the record after it would have ended on
// record 3.
TEST(Search, ASearchSetUpByTheCallerRunsFromTheGivenRecord)
{
    TestApp t;
    testing::write_database(t, people());
    t.app->db.search.set_kind(search_kind::one_field);
    t.app->db.search.search_in_field(2);
    t.app->run.search_text = "SMITH";
    testing::run_record_screen(t, 1005, 1);
    EXPECT_EQ(1, t.app->store.current_record()) << "the given record is examined first";
    EXPECT_NE(std::string::npos, t.row_text(1).find("Search of First Field for SMITH"))
        << t.screen_dump();
}

}  // namespace
}  // namespace torvela

namespace torvela {
namespace {

// Esc is pressed in the menu, at the start record, and at the words. After each of them Down must
// move from record 1 to 2 and one more Esc must leave. An active search would have taken these two
// keys for itself.
TEST(Search, EscInTheSearchMenuOrAtTheStartRecordAbandonsTheSearch)
{
    const std::vector<std::vector<platform::KeyPress>> cases = {
        {key::f(5), key::escape},
        {key::f(5), key::character('2'), key::escape},
        {key::f(5), key::character('1'), key::character('2'), key::character('n'), key::escape},
    };
    for (const auto& keys : cases) {
        const auto t = testing::run_scenario(
            people(),
            [&keys](platform::VirtualHost& host) {
                for (const auto& k : keys) {
                    host.press(k);
                }
                host.press(key::down).press(key::escape);
            },
            3, 1);
        EXPECT_EQ(search_kind::none, t->app->db.search.kind()) << keys.size();
        EXPECT_EQ(2, t->app->store.current_record()) << "the screen stayed " << keys.size();
        // An empty script shows that the keys after the first Esc were all taken up by the screen.
        EXPECT_EQ(0u, t->host.script_left());
    }
}

}  // namespace
}  // namespace torvela

namespace torvela {
namespace {

// Ending the search has to redraw the bottom rule, because the notice stands in it from column 30
// to 51. Column 40 lies inside that range and must be plain again.
TEST(Search, AfterEscTheRecordsNoLongerOfferToRepeatTheSearch)
{
    TestApp t;
    testing::write_database(t, people());
    script_field_search(t, '2', "SMITH");
    t.host.press(key::escape);
    testing::run_record_screen(t, 3, 1);
    EXPECT_EQ(search_kind::none, t.app->db.search.kind());
    EXPECT_FALSE(t.screen_contains("<S> to repeat search")) << t.screen_dump();
    EXPECT_EQ(205, t.char_at(40, 23));

    TestApp u;
    testing::write_database(u, people());
    script_field_search(u, '2', "SMITH");
    // "End of File" takes columns 34 to 46 of the same row, so it shows whether the normal notices
    // are back after the search.
    u.host.press(key::escape).press(key::end);
    testing::run_record_screen(u, 3, 1);
    EXPECT_EQ(4, u.app->store.current_record());
    EXPECT_EQ(" End of File ", u.row_text(23, 34, 46)) << u.screen_dump();
}

// Adding starts on a new record 5, one after the last. The match before it was record 2, which is
// marked, so the flag, the search title and the repeat notice all have to be cleared.
TEST(Search, AddingDuringASearchShowsTheAddTitleAndAPlainRule)
{
    TestApp t;
    testing::write_database(t, people());
    t.host.press(key::f(5)).press(key::character('2')).press(key::enter);
    t.host.press(key::f(7));
    testing::run_record_screen(t, 3, 1);
    EXPECT_EQ(5, t.app->store.current_record());
    EXPECT_NE(std::string::npos, t.row_text(1).find("Add to Database")) << t.screen_dump();
    EXPECT_EQ(std::string::npos, t.row_text(1).find("Search of"));
    EXPECT_EQ(std::string(8, ' '), t.row_text(1, 72, 79));
    EXPECT_EQ(" <Esc> to exit ", t.row_text(23, 33, 47));
    EXPECT_FALSE(t.screen_contains("<S")) << "no trace of the search's rule";
}

}  // namespace
}  // namespace torvela

namespace torvela {
namespace {

// What the record screen shows after a search: only notices that hold, and the record as it now
// is after a change.
TEST(Search, EditingTheMatchShowsACleanRuleUnderTheEscHint)
{
    // The Esc hint covers columns 33 to 47 and is narrower than the repeat notice, which covers 30
    // to 51. The columns on both sides of the hint therefore have to be drawn as a plain rule
    // again, which the loop checks across the whole row.
    const auto t = testing::run_scenario(
        people(),
        [](platform::VirtualHost& host) {
            host.press(key::alt_f(5)).type("ACME").press(key::enter).press(key::f(6));
        },
        3, 2);
    EXPECT_NE(std::string::npos, t->row_text(24).find("F2 - Save")) << t->screen_dump();
    EXPECT_EQ(" <Esc> to exit ", t->row_text(23, 33, 47)) << t->screen_dump();
    for (int column = 2; column <= 79; ++column) {
        if (column < 33 || column > 47) {
            EXPECT_EQ(205, t->char_at(column, 23)) << "column " << column << "\n"
                                                   << t->screen_dump();
        }
    }
}

TEST(Search, AfterASaveOrADeleteTheMatchShowsWhatTheRecordHolds)
{
    // A case is a change made to the match and the text that field 3 must hold afterwards, both on
    // the screen and in the file.
    struct Case {
        const char* name;
        std::function<void(platform::VirtualHost&)> change;
        const char* field_3;
    };
    const Case cases[] = {
        {"the field changed and saved",
         [](platform::VirtualHost& host) {
             // Down twice goes from field 1 to field 3, and Home puts the new text in front of
             // "Acme". The words now start six characters later, so a highlight left at the old
             // place would cover "CLUB,".
             host.press(key::f(6)).press(key::down).press(key::down).press(key::home);
             host.type("CLUB, ").press(key::f(2));
         },
         "CLUB, Acme"},
        {"the record deleted", [](platform::VirtualHost& host) { host.type("d").type("y"); }, ""},
    };
    // The change is made once after a search of one field and once after a search of all fields;
    // the two differ in how the match is found, but the record shown must be the same.
    for (const bool all_fields : {false, true}) {
        for (const Case& c : cases) {
            const auto t = testing::run_scenario(
                people(),
                [&](platform::VirtualHost& host) {
                    if (all_fields) {
                        host.press(key::alt_f(5)).type("ACME").press(key::enter);
                    } else {
                        script_field_search(host, '3', "ACME");
                    }
                    c.change(host);
                },
                3, 1);
            const std::string shown = t->row_text(5, 15, 40);
            // The trailing blanks of the field are cut before comparing. For a row of blanks
            // find_last_not_of returns npos, and adding 1 gives 0, so the deleted record compares
            // as an empty text.
            EXPECT_EQ(c.field_3, shown.substr(0, shown.find_last_not_of(' ') + 1))
                << c.name << (all_fields ? ", all fields" : ", one field") << "\n"
                << t->screen_dump();
            EXPECT_EQ(c.field_3, testing::stored_record_on_disk(*t, "TEST", 1).field(3));
            EXPECT_EQ(1, t->app->store.current_record()) << c.name;
        }
    }
}

// The kind of search is already chosen when Esc is pressed at the start record. Both the kind and
// the flag that offers a repeat must be cleared, or S would be offered for a search that was never
// run.
TEST(Search, EscAtTheStartRecordLeavesNoNoticeToRepeatTheSearch)
{
    const auto t = testing::run_scenario(
        people(),
        [](platform::VirtualHost& host) {
            host.press(key::f(5)).press(key::character('2')).press(key::escape);
        },
        3, 1);
    EXPECT_EQ(search_kind::none, t->app->db.search.kind());
    EXPECT_FALSE(t->app->screen.search_repeatable());
    EXPECT_FALSE(t->screen_contains("<S> to repeat search")) << t->screen_dump();
}

}  // namespace
}  // namespace torvela
