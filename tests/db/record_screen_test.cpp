// The record screen: single view and list view, moving, Mark, Delete, Copy, printing a record
// and the HyperText popup, each checked on the screen and in the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "db/database_fixture.h"
#include "db/database_screens.h"
#include "print/printing.h"
#include "store/text.h"

namespace torvela {
namespace {

using testing::DatabaseSpec;
using testing::DataRecordSpec;
using testing::TestApp;
namespace key = platform::key;

// Drives the record screen of a small database with scripted keys and checks what is left on the
// virtual screen, in the store and in the files. A test writes the database from a DatabaseSpec,
// queues its keys on the virtual host, and then calls run_record_screen with a view (3 for a
// single record, 0 for the list) and a record number. The keys have to be queued before that call,
// because the screen reads them while it runs. A script ending in Esc leaves the screen, while one
// that runs out stops at the open prompt or notice, which can then be read from the screen.
constexpr DayCode today = 37573;  // the virtual host's date, 23 December 2026

// Record n gets the texts "Name n" and "First n", so a wrong record on the screen is recognised by
// its number. The vector counts from 0 and the records from 1: records[6] is record 7.
DatabaseSpec numbered_records(int count)
{
    DatabaseSpec spec;
    for (int n = 1; n <= count; ++n) {
        spec.records.push_back(
            testing::record_with("Name " + std::to_string(n), "First " + std::to_string(n)));
    }
    return spec;
}

// Reads from the data file rather than from the store's memory, so a change that was shown but not
// written is noticed. The text is copied into a string before the temporary record it comes from
// goes away.
std::string field_on_disk(TestApp& t, std::uint16_t n, int field)
{
    return std::string(testing::stored_record_on_disk(t, "TEST", n).field(field));
}

TEST(RecordScreen, ViewModeWithARecordShowsItAtOnce)
{
    TestApp t;
    DatabaseSpec spec = numbered_records(10);
    // Field 3 of record 7. Slot k stands on row k + 2, so this text is expected on row 5, from
    // column 15.
    spec.records[6].fields[3] = "Acme";
    testing::write_database(t, spec);
    t.host.press(key::escape);
    testing::run_record_screen(t, 3, 7);

    // row_text takes the row first and then an inclusive range of columns, while char_at and
    // attr_at take the column first and then the row.
    EXPECT_EQ(" Record: 7 ", t.row_text(1, 1, 11)) << t.screen_dump();
    EXPECT_NE(std::string::npos, t.row_text(1).find("View Database"));
    EXPECT_EQ("Name:", t.row_text(3, 2, 6));
    EXPECT_EQ("Name 7", t.row_text(3, 15, 20));
    EXPECT_EQ("Company:", t.row_text(5, 2, 9));
    EXPECT_EQ("Acme", t.row_text(5, 15, 18));
    EXPECT_EQ("Notes:", t.row_text(12, 2, 7));
    EXPECT_EQ(205, t.char_at(2, 23)) << "a record before the last shows the rule";
    EXPECT_FALSE(t.screen_contains(" End of File "));
    EXPECT_NE(std::string::npos, t.row_text(24).find("F3 - Browse"));
    EXPECT_EQ(7, t.app->store.current_record());
}

// Record 0 means that no record was given. The script is empty, so the run ends at the question
// and leaves it on the screen.
TEST(RecordScreen, ViewModeWithoutARecordAsksWhichRecord)
{
    TestApp t;
    testing::write_database(t, numbered_records(10));
    testing::run_record_screen(t, 3, 0);
    EXPECT_TRUE(t.screen_contains("View which record?")) << t.screen_dump();
}

// Two notices depend on the record shown: "End of File" on the bottom rule for the last one, and
// "Marked" at the right of the title row for type word 10000. The second app shows record 2 of 3,
// which is unmarked, and expects eight blanks where the flag would stand.
TEST(RecordScreen, LastRecordShowsEndOfFileAndMarkedFlag)
{
    TestApp t;
    DatabaseSpec spec = numbered_records(3);
    spec.records[2].type = 10000;
    testing::write_database(t, spec);
    t.host.press(key::escape);
    testing::run_record_screen(t, 3, 3);
    EXPECT_EQ(" End of File ", t.row_text(23, 34, 46)) << t.screen_dump();
    EXPECT_EQ(" Marked ", t.row_text(1, 72, 79));
    EXPECT_EQ(t.app->screen.colour[6], t.attr_at(72, 1));

    TestApp u;
    testing::write_database(u, numbered_records(3));
    u.host.press(key::escape);
    testing::run_record_screen(u, 3, 2);
    EXPECT_EQ(std::string(8, ' '), u.row_text(1, 72, 79));
}

// Row 12 is shared by two displays. A record with a link line shows the HyperText notice there,
// and Alt+V puts the two dates in its place. The same spec serves two separate apps, so the second
// starts from a fresh screen.
TEST(RecordScreen, HyperTextNoticeOrDatesLine)
{
    DatabaseSpec spec = numbered_records(2);
    spec.records[0].lines = {"plain line", "!NOTES.TXT;The notes"};
    // The day codes used here fit (year - 1989) * 1000 + (month - 1) * 50 + day: 2101 is 2000 +
    // 100 + 1, March 1, 1991, and 2581 is 2000 + 550 + 31, December 31, 1991.
    spec.records[0].added = 2101;
    spec.records[0].modified = 2581;
    {
        TestApp t;
        testing::write_database(t, spec);
        t.host.press(key::escape);
        testing::run_record_screen(t, 3, 1);
        EXPECT_EQ(" <space> = HyperText ", t.row_text(12, 30, 50)) << t.screen_dump();
        EXPECT_EQ("plain line", t.row_text(13, 6, 15));
        EXPECT_EQ("!NOTES.TXT;The notes", t.row_text(14, 6, 25));
    }
    {
        TestApp t;
        testing::write_database(t, spec);
        // Alt+V comes before Esc, so the dates line is drawn while the record is still open.
        t.host.press(key::alt('v')).press(key::escape);
        testing::run_record_screen(t, 3, 1);
        EXPECT_EQ(" Added: March 1, 1991 ", t.row_text(12, 15, 36)) << t.screen_dump();
        EXPECT_EQ(" Modified: December 31, 1991 ", t.row_text(12, 50, 78));
        EXPECT_EQ('*', t.char_at(45, 12));
    }
}

TEST(RecordScreen, FieldIsShownCutToTheCapacityOfTheFieldItShows)
{
    // Position 1 shows stored field 6 (15 characters), position 6 stored field 1 (50).
    TestApp t;
    DatabaseSpec spec = numbered_records(1);
    // map[position] names the stored field shown at that position. The two entries are swapped
    // together so that both fields stay on the screen.
    spec.map[1] = 6;
    spec.map[6] = 1;
    spec.records[0].fields[1] = std::string(50, 'L');
    spec.records[0].fields[6] = std::string(15, 'S');
    testing::write_database(t, spec);
    t.host.press(key::escape);
    testing::run_record_screen(t, 3, 1);
    // The label follows the stored field as well: position 1 now reads "Group:".
    EXPECT_EQ("Group:", t.row_text(3, 2, 7)) << t.screen_dump();
    // The fifteen characters fill columns 15 to 29, and columns 30 and 31 have to stay blank.
    EXPECT_EQ(std::string(15, 'S') + "  ", t.row_text(3, 15, 31));
    // This is the check that tells the two capacities apart. If the limit came from the position
    // instead of the stored field, the fifty characters would be cut to fifteen here.
    EXPECT_EQ(std::string(50, 'L'), t.row_text(8, 15, 64));
}

// Record n of the first page stands on row n + 2, so twenty records fill rows 3 to 22 and the rule
// follows on row 23. With 45 records there is more to come, so "End of File" must not show.
TEST(RecordScreen, ListViewShowsTwentyRecordsPerPage)
{
    TestApp t;
    DatabaseSpec spec = numbered_records(45);
    spec.records[4].type = 10000;
    testing::write_database(t, spec);
    t.host.press(key::escape);
    testing::run_record_screen(t, 0, 0);

    EXPECT_EQ("[1] Name 1", t.row_text(3, 2, 11)) << t.screen_dump();
    EXPECT_EQ("First 1", t.row_text(3, 56, 62)) << "slot 2 stands 50 columns after slot 1";
    EXPECT_EQ("[20] Name 20", t.row_text(22, 2, 13));
    EXPECT_EQ(205, t.char_at(2, 23));
    EXPECT_FALSE(t.screen_contains(" End of File "));
    // Record 5 is the marked one and stands on row 7. Its number has a colour of its own, while
    // record 4 on row 6 keeps the normal one.
    EXPECT_EQ(t.app->screen.colour[5], t.attr_at(2, 7)) << "a marked record's number";
    EXPECT_EQ(t.app->screen.colour[1], t.attr_at(2, 6));
    EXPECT_NE(std::string::npos, t.row_text(24).find("F3 - Select"));
    EXPECT_NE(std::string::npos, t.row_text(1).find("Scan Database"));
}

TEST(RecordScreen, ListViewPagesWithF10AndEndsWithEndOfFile)
{
    TestApp t;
    testing::write_database(t, numbered_records(45));
    // A page moves the list by 19 records, not 20, so the last record of one page is the first of
    // the next: from 1 to 20.
    t.host.press(key::f(10)).press(key::escape);
    testing::run_record_screen(t, 0, 0);
    EXPECT_EQ("[20] Name 20", t.row_text(3, 2, 13)) << t.screen_dump();

    TestApp u;
    testing::write_database(u, numbered_records(45));
    // With record number 0 the list starts at the store's current record. Records 40 to 45 then
    // fill rows 3 to 8, row 9 is blank, and the end notice appears.
    u.app->store.set_current_record(40);
    u.host.press(key::escape);
    testing::run_record_screen(u, 0, 0);
    EXPECT_EQ("[40] Name 40", u.row_text(3, 2, 13)) << u.screen_dump();
    EXPECT_EQ("[45] Name 45", u.row_text(8, 2, 13));
    EXPECT_EQ(std::string(20, ' '), u.row_text(9, 2, 21));
    EXPECT_EQ(" End of File ", u.row_text(23, 34, 46));
}

// The moves are limited to 1 and the record count, so a step past either end stops there and does
// not wrap round.
TEST(RecordScreen, MovingStopsAtTheFirstAndLastRecord)
{
    struct MoveCase {
        const char* name;
        std::uint16_t start;
        platform::KeyPress key;
        std::uint16_t expected;
    };
    // PgUp and PgDn step by 19 as in the list: 3 + 19 is 22, 40 + 19 is held at 45, and 5 - 19 is
    // held at 1. Enter goes one record forward, and so does Space when the record has no links.
    const MoveCase cases[] = {
        {"Home", 20, key::home, 1},
        {"PgUp near the start", 5, key::page_up, 1},
        {"F9 on the first", 1, key::f(9), 1},
        {"Up", 5, key::up, 4},
        {"Down", 5, key::down, 6},
        {"End", 3, key::end, 45},
        {"PgDn near the end", 40, key::page_down, 45},
        {"PgDn", 3, key::page_down, 22},
        {"F10 on the last", 45, key::f(10), 45},
        {"Enter", 7, key::enter, 8},
        {"Space without links", 7, key::character(' '), 8},
    };
    for (const MoveCase& c : cases) {
        TestApp t;
        testing::write_database(t, numbered_records(45));
        t.host.press(c.key).press(key::escape);
        testing::run_record_screen(t, 3, c.start);
        EXPECT_EQ(c.expected, t.app->store.current_record()) << c.name;
        // The fixed part of " Record: n " is ten characters, so the last column is 10 plus the
        // number of digits, for example 12 for record 45.
        EXPECT_EQ(" Record: " + int_text(c.expected) + " ",
                  t.row_text(1, 1, static_cast<int>(10 + int_text(c.expected).size())))
            << c.name;
    }
}

TEST(RecordScreen, ThreeTogglesTheViewsAndTLeavesForTheTopMenu)
{
    TestApp t;
    testing::write_database(t, numbered_records(5));
    // The menu level is raised to 3 first. Otherwise level 1 after the run would not show that T
    // had reset it.
    t.app->run.menu_history.go_to(3);
    t.host.press(key::f(3)).press(key::character('t'));
    const bool returned = testing::run_record_screen(t, 3, 2);
    EXPECT_FALSE(t.app->db.in_single_view());
    // The script holds no Esc, so the true result shows that T itself left the screen and that the
    // run did not end for want of keys.
    EXPECT_TRUE(returned);
    EXPECT_EQ(1, t.app->run.menu_history.level()) << "T leaves for the top menu";
    EXPECT_EQ(11, t.app->store.page_start());
    EXPECT_EQ("[2] Name 2", t.row_text(3, 2, 11)) << t.screen_dump();
}

// Marking changes the type word alone. The chain link, both dates and the nine fields are compared
// with a copy of the record read from the file before the run.
TEST(RecordScreen, MarkWritesTypeWordTenThousandAndKeepsTheRest)
{
    TestApp t;
    DatabaseSpec spec = numbered_records(3);
    // Gives the record an extra line, so that the comparison of the link words below is about a
    // chain that exists.
    spec.records[1].lines = {"a line"};
    testing::write_database(t, spec);
    const StoredRecord before = testing::stored_record_on_disk(t, "TEST", 2);
    t.host.press(key::character('m')).press(key::character('y')).press(key::escape);
    testing::run_record_screen(t, 3, 2);

    const StoredRecord after = testing::stored_record_on_disk(t, "TEST", 2);
    EXPECT_EQ(10000, after.type_word());
    EXPECT_EQ(before.link_word(), after.link_word()) << "the chain is kept";
    EXPECT_EQ(before.modified_word(), after.modified_word()) << "marking is no modification";
    EXPECT_EQ(before.added_word(), after.added_word());
    for (int k = 1; k <= 9; ++k) {
        EXPECT_EQ(before.field(k), after.field(k)) << "field " << k;
    }
    EXPECT_EQ(" Marked ", t.row_text(1, 72, 79)) << t.screen_dump();
    // The record is rewritten in its own place. A higher count would mean that a record had been
    // appended.
    EXPECT_EQ(3, testing::header_count_on_disk(t, "TEST"));
}

// The same command toggles the mark: M and Y clear the 10000 of record 1. The second question
// would set it again but is answered no, so the type word has to stay 0. Capital and small letters
// are both used.
TEST(RecordScreen, UnmarkAndRefusedMarkLeaveTheFileRight)
{
    TestApp t;
    DatabaseSpec spec = numbered_records(3);
    spec.records[0].type = 10000;
    spec.first_changeable = 3;  // marking is allowed on protected records
    testing::write_database(t, spec);
    t.host.press(key::character('M')).press(key::character('Y'));
    t.host.press(key::character('m')).press(key::character('n')).press(key::escape);
    testing::run_record_screen(t, 3, 1);
    EXPECT_EQ(0, testing::stored_record_on_disk(t, "TEST", 1).type_word())
        << "unmarked, and the second question answered no";
}

// The list has no single record to act on, so M first asks for a number. Record 1, which tops the
// list, must stay unmarked while record 4 gets the mark.
TEST(RecordScreen, MarkInTheListViewAsksWhichRecord)
{
    TestApp t;
    testing::write_database(t, numbered_records(6));
    t.host.press(key::character('m')).type("4").press(key::enter).press(key::character('y'));
    t.host.press(key::escape);
    testing::run_record_screen(t, 0, 0);
    EXPECT_EQ(10000, testing::stored_record_on_disk(t, "TEST", 4).type_word());
    EXPECT_EQ(0, testing::stored_record_on_disk(t, "TEST", 1).type_word());
}

// Deleting empties a record but does not close the gap. Record 4 keeps its number and its texts,
// the header still counts five, and the emptied record 3 stays the current one.
TEST(RecordScreen, DeleteWritesAnEmptyRecordInItsPlace)
{
    TestApp t;
    DatabaseSpec spec = numbered_records(5);
    // An extra line and a mark are set beforehand, so that the zero link and type words expected
    // afterwards are real changes.
    spec.records[2].lines = {"line"};
    spec.records[2].type = 10000;
    testing::write_database(t, spec);
    t.host.press(key::character('d')).press(key::character('y')).press(key::escape);
    testing::run_record_screen(t, 3, 3);

    const StoredRecord gone = testing::stored_record_on_disk(t, "TEST", 3);
    for (int k = 1; k <= 9; ++k) {
        EXPECT_EQ("", gone.field(k)) << "field " << k;
    }
    EXPECT_EQ(0, gone.link_word());
    EXPECT_EQ(0, gone.type_word());
    // Both dates are set to the day of the deletion, the added date included.
    EXPECT_EQ(today, gone.added_word());
    EXPECT_EQ(today, gone.modified_word());
    EXPECT_EQ(5, testing::header_count_on_disk(t, "TEST")) << "the number stays in use";
    EXPECT_EQ("Name 4", field_on_disk(t, 4, 1));
    EXPECT_EQ(3, t.app->store.current_record());
}

// Records numbered below first_changeable are protected, so with a limit of 3 record 2 is refused
// even after the question was answered yes. The first script ends there, which keeps the notice on
// the screen.
TEST(RecordScreen, DeleteBelowTheProtectedLimitIsRefused)
{
    TestApp t;
    DatabaseSpec spec = numbered_records(5);
    spec.first_changeable = 3;
    testing::write_database(t, spec);
    t.host.press(key::character('d')).press(key::character('y'));
    testing::run_record_screen(t, 3, 2);
    EXPECT_TRUE(t.screen_contains("This Record cannot be MODIFIED!")) << t.screen_dump();
    EXPECT_EQ("Name 2", field_on_disk(t, 2, 1));

    // After the refusal the screen stays.
    TestApp u;
    testing::write_database(u, spec);
    // Enter closes the notice. Down then moves from record 2 to 3, which shows that the refusal
    // did not leave the screen.
    u.host.press(key::character('d')).press(key::character('y')).press(key::enter);
    u.host.press(key::down).press(key::escape);
    testing::run_record_screen(u, 3, 2);
    EXPECT_EQ(3, u.app->store.current_record());
    EXPECT_EQ("Name 2", field_on_disk(u, 2, 1));
}

// The question has to be answered yes before anything is written; N leaves record 4 as it was in
// the file.
TEST(RecordScreen, DeleteAnsweredNoChangesNothing)
{
    TestApp t;
    testing::write_database(t, numbered_records(5));
    t.host.press(key::character('d')).press(key::character('n')).press(key::escape);
    testing::run_record_screen(t, 3, 4);
    EXPECT_EQ("Name 4", field_on_disk(t, 4, 1));
}

// Copy fills the record on the screen from the one whose number is typed, here 4 from 6. Fields
// that already hold text are kept, so field 1 stays "Name 4" while fields 2 and 3 and the extra
// lines come from record 6.
TEST(RecordScreen, CopyFillsTheEmptyPlacesFromAnotherRecord)
{
    TestApp t;
    DatabaseSpec spec = numbered_records(6);
    spec.records[3].fields[2] = "";  // record 4: field 1 filled, fields 2 and 3 empty
    spec.records[5].fields[3] = "Source Company";
    spec.records[5].lines = {"source line one", "source line two"};
    testing::write_database(t, spec);
    t.host.press(key::character('c')).type("6").press(key::enter).press(key::escape);
    testing::run_record_screen(t, 3, 4);

    EXPECT_EQ("Name 4", field_on_disk(t, 4, 1)) << "a filled field is kept";
    EXPECT_EQ("First 6", field_on_disk(t, 4, 2));
    EXPECT_EQ("Source Company", field_on_disk(t, 4, 3));
    const StoredRecord target = testing::stored_record_on_disk(t, "TEST", 4);
    // The line checks below follow this link, so the test stops here when it is 0.
    ASSERT_NE(0, target.link_word());
    EXPECT_EQ((std::vector<std::string>{"source line one", "source line two"}),
              testing::line_chain_on_disk(t, "TEST", target.link_word()));
    // The lines are written anew with record 4 as their owner. Sharing the chain of record 6 would
    // tie two records to the same lines.
    EXPECT_EQ(4, testing::line_record_on_disk(t, "TEST", target.link_word()).owner);
    // LineRecord 0 keeps the number of the last one in use: two for the lines of record 6 and two
    // for the copies make 4.
    EXPECT_EQ(4, testing::line_record_on_disk(t, "TEST", 0).next) << "two new LineRecords";
    EXPECT_EQ(4, t.app->store.current_record());
}

// Copy writes to the current record, so the protection limit applies to it: record 2 lies below 3,
// and its empty field 2 stays empty.
TEST(RecordScreen, CopyOntoAProtectedRecordDoesNothing)
{
    TestApp t;
    DatabaseSpec spec = numbered_records(6);
    spec.records[1].fields[2] = "";
    spec.first_changeable = 3;
    testing::write_database(t, spec);
    t.host.press(key::character('c')).type("6").press(key::enter).press(key::escape);
    testing::run_record_screen(t, 3, 2);
    EXPECT_EQ("", field_on_disk(t, 2, 2));
}

// A field without text prints no line of its own, so record 2 gives its three filled fields and
// its one extra line. The expected text is built from the margin the dialog left, not from a fixed
// number of blanks.
TEST(RecordScreen, PrintingARecordSendsItsFilledTexts)
{
    TestApp t;
    DatabaseSpec spec = numbered_records(3);
    spec.records[1].fields[3] = "Company";
    spec.records[1].lines = {"the one line"};
    testing::write_database(t, spec);
    // Print menu, "a record", the record chooser, the left margin, the align-paper prompt.
    t.host.press(key::f(2)).press(key::f(1)).press(key::enter);
    t.host.press(key::enter).press(key::enter).press(key::escape);
    testing::run_record_screen(t, 3, 2);
    // Each line goes out after the left margin that the dialog left.
    const std::string m(t.app->print.left_margin(), ' ');
    EXPECT_EQ(m + "\r\r\n" + m + "Name 2\r\n" + m + "First 2\r\n" + m + "Company\r\n" + m +
                  "the one line\r\n",
              t.host.printer_bytes)
        << t.screen_dump();
    // The print mode has to be back at 0 after the job.
    EXPECT_EQ(0, t.app->run.print_mode);
}

// A line starting with "@" is a program link. Space opens the popup because this record has a
// link, and F1 takes the first entry.
TEST(RecordScreen, HyperTextProgramLinkRunsTheProgram)
{
    TestApp t;
    DatabaseSpec spec = numbered_records(2);
    spec.records[0].lines = {"@tool.sh;Run the tool"};
    testing::write_database(t, spec);
    t.host.press(key::character(' ')).press(key::f(1)).press(key::escape);
    testing::run_record_screen(t, 3, 1);
    ASSERT_FALSE(t.host.program_runs.empty()) << t.screen_dump();
}

// A line starting with "!" names a text file before the semicolon and a title after it. The first
// script stops in the popup; the second goes on with F1 and stops in the reader, so the text of
// the file is on the screen.
TEST(RecordScreen, HyperTextTextLinkOpensTheFileInTheReader)
{
    TestApp t;
    DatabaseSpec spec = numbered_records(2);
    spec.records[0].lines = {"!NOTES.TXT;The notes"};
    testing::write_database(t, spec);
    t.host.press(key::character(' '));
    testing::run_record_screen(t, 3, 1);
    EXPECT_TRUE(t.screen_contains("HyperText")) << t.screen_dump();
    EXPECT_TRUE(t.screen_contains("The notes"));

    TestApp u;
    // The file has to exist before the link is followed. Binary mode writes the line end exactly
    // as given.
    std::ofstream(u.host.root() / "NOTES.TXT", std::ios::binary) << "Notes of the meeting\r\n";
    testing::write_database(u, spec);
    u.host.press(key::character(' ')).press(key::f(1));
    testing::run_record_screen(u, 3, 1);
    EXPECT_TRUE(u.screen_contains("Notes of the meeting")) << u.screen_dump();
}

// On the record itself F1 opens the help file named in the database, unlike in the popup, where it
// takes the first entry. The script ends inside the reader, so the help text can be read from the
// screen.
TEST(RecordScreen, HelpOpensTheHelpFileInTheReader)
{
    TestApp t;
    DatabaseSpec spec = numbered_records(2);
    spec.help_title = "How it works";
    spec.help_file = "HELP.TXT";
    std::ofstream(t.host.root() / "HELP.TXT", std::ios::binary)
        << "Press F6 to modify a record\r\n";
    testing::write_database(t, spec);
    t.host.press(key::f(1));
    testing::run_record_screen(t, 3, 2);
    EXPECT_TRUE(t.screen_contains("Press F6 to modify a record")) << t.screen_dump();
    EXPECT_EQ("HELP.TXT", t.app->run.current_file.str());
}

// run_pending carries out a request that another part of the program left in the run state. The
// target does not exist, so the reader shows a notice first, and the request and the command code
// must be cleared all the same.
TEST(RunPending, ReadRequestOpensTheTargetAndClears)
{
    TestApp t;
    t.app->run.read_request = true;
    t.app->run.target_path = "C:\\NOTHING.TXT";
    t.app->input.command_code = 5;
    t.host.press(platform::key::character(13));  // past the reader's " not found!" notice
    // The reader may ask for more keys than the script holds. That is accepted here, since the
    // checks below look at the state and not at how the reader ended.
    try {
        t.app->db.run_pending();
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_FALSE(t.app->run.read_request);
    EXPECT_EQ("C:\\NOTHING.TXT", t.app->run.current_file.str());
    EXPECT_EQ(0, t.app->input.command_code);

    // The first call has cleared the request, so nothing is pending now and code 8000 has to pass
    // through unchanged.
    t.app->input.command_code = 8000;
    t.app->db.run_pending();
    EXPECT_EQ(8000, t.app->input.command_code) << "8000 is left for the screens to leave";
}

}  // namespace
}  // namespace torvela

namespace torvela {
namespace {

// A finish below the start does not turn the range round. The start record is printed and the job
// ends, so neither 4 nor 3 reaches the printer.
TEST(RecordScreen, PrintingARangeFromFiveToThreePrintsRecordFiveOnly)
{
    TestApp t;
    testing::write_database(t, numbered_records(6));
    t.host.press(key::f(2)).press(key::f(2));
    t.host.type("5").press(key::enter).type("3").press(key::enter);  // start and finish
    t.host.press(key::enter).press(key::enter).press(key::escape);   // margin, paper
    testing::run_record_screen(t, 3, 1);
    EXPECT_NE(std::string::npos, t.host.printer_bytes.find("Name 5")) << t.screen_dump();
    EXPECT_EQ(std::string::npos, t.host.printer_bytes.find("Name 3"));
    EXPECT_EQ(std::string::npos, t.host.printer_bytes.find("Name 4"));
}

// The search and the print job work together: a match is printed and the search goes on without a
// key, until " not found!" ends both. Records 2 and 5 are marked, so their names are expected and
// those of 1 and 3 are not.
TEST(RecordScreen, PrintingASearchPrintsEveryMatch)
{
    TestApp t;
    DatabaseSpec spec = numbered_records(6);
    spec.records[1].type = 10000;
    spec.records[4].type = 10000;
    testing::write_database(t, spec);
    t.host.press(key::f(2)).press(key::f(3));             // print a search
    t.host.press(key::character('2')).press(key::enter);  // marked records, from record 1
    t.host.press(key::enter).press(key::enter);           // margin, paper
    t.host.press(key::enter).press(key::escape);          // " not found!", leave
    const bool returned = testing::run_record_screen(t, 3, 1);
    EXPECT_TRUE(returned) << t.screen_dump();
    const std::string& printed = t.host.printer_bytes;
    EXPECT_NE(std::string::npos, printed.find("Name 2\r\n")) << printed;
    EXPECT_NE(std::string::npos, printed.find("Name 5\r\n"));
    EXPECT_EQ(std::string::npos, printed.find("Name 1\r\n"));
    EXPECT_EQ(std::string::npos, printed.find("Name 3\r\n"));
    // The print mode and the search both have to be reset. With either left on, the screen would
    // not be back in its normal state.
    EXPECT_EQ(0, t.app->run.print_mode);
    EXPECT_EQ(search_kind::none, t.app->db.search.kind());
}

// A stored length byte above its field's capacity is written back cut to the capacity, whether
// the record is marked or saved.
TEST(RecordScreen, AnOverlongLengthByteIsCutToTheCapacityWhenWritten)
{
    // Two ways of writing a record lead to the same check: the mark question answered yes, and F6
    // to modify followed by F2 to save.
    struct WriteCase {
        const char* what;
        std::vector<platform::KeyPress> keys;
    };
    const WriteCase cases[] = {
        {"marked", {key::character('m'), key::character('y')}},
        {"saved", {key::f(6), key::f(2)}},
    };
    constexpr std::size_t phone = 4;  // stored field 4 holds 20 characters
    for (const WriteCase& c : cases) {
        TestApp t;
        DatabaseSpec spec = numbered_records(3);
        spec.records[1].fields[phone] = "01234567890123456789";
        testing::write_database(t, spec);
        // Opening for both reading and writing keeps the contents of the file; output alone would
        // empty it.
        std::fstream data(t.host.root() / "TEST.DTA",
                          std::ios::binary | std::ios::in | std::ios::out);
        // Record 0 is the header, so record 2 starts at twice the record size. The field's offset
        // then leads to its length byte, which stands before the text.
        data.seekp(static_cast<std::streamoff>(stored_record_size * 2 + field_offset[phone]));
        data.put(static_cast<char>(200));
        // Closing writes the changed byte out before the screen reads the record.
        data.close();
        for (const platform::KeyPress k : c.keys) {
            t.host.press(k);
        }
        t.host.press(key::escape);
        testing::run_record_screen(t, 3, 2);
        const StoredRecord record = testing::stored_record_on_disk(t, "TEST", 2);
        // The length 200 has become 20. The twenty characters themselves were not touched and read
        // back as they were.
        EXPECT_EQ(20, record.bytes[field_offset[phone]]) << c.what << "\n" << t.screen_dump();
        EXPECT_EQ("01234567890123456789", record.field(static_cast<int>(phone))) << c.what;
    }
}

// 40000 does not fit a signed 16-bit number, whose largest value is 32767, but it does fit the
// unsigned one used for record numbers. End is tried in the single view and Ctrl+End in the list.
TEST(RecordScreen, EndReachesTheLastOfMoreThan32767RecordsInOnePress)
{
    constexpr std::uint16_t count = 40000;
    struct EndCase {
        platform::KeyPress end_key;
        std::uint16_t record;  // 0: the list view
    };
    const EndCase cases[] = {{key::end, 1}, {key::extended(platform::scan::ctrl_end), 0}};
    for (const EndCase& c : cases) {
        TestApp t;
        const DatabaseSpec spec = numbered_records(3);
        // Writes the files without opening them, because they are enlarged before the store reads
        // them.
        testing::write_database_files(t, spec);
        {
            // Empty records up to the count, and the header counting them.
            const auto path = t.host.root() / "TEST.DTA";
            // The added one is for the header: 40001 records of space hold the header and records
            // 1 to 40000.
            std::filesystem::resize_file(path, stored_record_size * (count + 1));
            StoredRecord header = testing::stored_record_on_disk(t, "TEST", 0);
            // In record 0 the link word holds the number of records.
            header.set_link_word(count);
            std::fstream data(path, std::ios::binary | std::ios::in | std::ios::out);
            data.write(reinterpret_cast<const char*>(header.bytes.data()), stored_record_size);
        }
        t.app->store.database_name = "C:\\TEST.MDF";
        // The database is opened after the new header is on the disk, so that the store works with
        // 40000 records and not with the three written first.
        t.app->store.open_database();
        t.host.press(c.end_key);
        testing::run_record_screen(t, c.record == 0 ? 0 : 3, c.record);
        EXPECT_EQ(count, t.app->store.current_record()) << "record " << c.record << "\n"
                                                        << t.screen_dump();
        EXPECT_TRUE(t.screen_contains(c.record == 0 ? "[40000] " : " Record: 40000 "));
    }
}

}  // namespace
}  // namespace torvela

namespace torvela {
namespace {

// A left click on a row of the list view shows that record; elsewhere it is Enter, which pages.
TEST(RecordScreen, LeftClickOnAListRowShowsThatRecord)
{
    testing::TestApp t;
    testing::write_database(t, numbered_records(45));
    // The click is at column 10, row 7. Row 3 holds record 1, so row 7 is record 5.
    t.host.click_at(10, 7).press(platform::key::escape);
    testing::run_record_screen(t, 0, 0);
    EXPECT_EQ(5, t.app->store.current_record()) << t.screen_dump();
    EXPECT_TRUE(t.app->db.in_single_view());
    EXPECT_TRUE(t.screen_contains("Name 5")) << t.screen_dump();
    // The single view has replaced the list, so the neighbouring row must be gone.
    EXPECT_FALSE(t.screen_contains("[6] Name 6"));

    testing::TestApp below;  // on the rule below the rows: Enter, the next page
    testing::write_database(below, numbered_records(45));
    // Row 23 lies just below the last list row, 22. The click counts as Enter there and turns the
    // page to record 20.
    below.host.click_at(10, 23).press(platform::key::escape);
    testing::run_record_screen(below, 0, 0);
    EXPECT_EQ("[20] Name 20", below.row_text(3, 2, 13)) << below.screen_dump();
}

}  // namespace
}  // namespace torvela
