// The database file set and the record I/O on the virtual host's drive C:: opening databases,
// the fallback and exit code 1, menu pages, data records, line chains, and bad files.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "support/app_fixture.h"
#include "support/database_builder.h"

namespace torvela {
namespace {

using testing::TestApp;
namespace fs = std::filesystem;

// The text ends inside a [record], and tests append further sections to it. Menu records 12 and 14
// are left empty, which gives the first page gaps, and record 21 lies on the next page. Ann has a
// chain of two lines and Bob has none, so both kinds of data record are there. Changing a number
// or a count here shifts values that the tests expect.
constexpr const char* small_database = R"(
[database]
name = TORVELA
[settings 0]
field3 = Read the news
menu_start = 11
record_limit = 100
[settings 1]
field6 = Name
colour = 31
field_map = 1
[settings 2]
field6 = Town
colour = 27
field_map = 2
[settings 3]
field6 = Phone
field_map = 1
[settings 9]
right_margin = 66
[settings 10]
field1 = The main menu
[menu 11]
field1 = First
type = 1
[menu 13]
field1 = Third
type = 1
[menu 15]
field1 = Fifth
type = 7
[menu 21]
field1 = Next page
[record]
field1 = Ann
line = one
line = two
[record]
field1 = Bob
)";

// Runs an operation that shows a message and waits for a key: the message is read off the
// screen while the operation waits (the key script runs out there).
template <typename Operation>
std::string message_of(TestApp& t, Operation operation)
{
    // The caller must not have queued a key. The wait then ends in ScriptExhausted and the
    // operation is left halfway, at its message, so whatever it does after the key press has not
    // happened when this returns.
    try {
        operation();
    } catch (const platform::ScriptExhausted&) {
        return t.screen_dump();
    }
    return "(no message was shown)";
}

// gtest makes a new Store for each test, so files, screen and run state start afresh. t has to
// stay ahead of store and run, because they are references into it and members are set up in the
// order of declaration.
struct Store : ::testing::Test {
    TestApp t;
    RecordStore& store = t.app->store;
    RunState& run = t.app->run;

    Store() { store.read_current_directory(); }

    void build(std::string_view text, const fs::path& sub = {})
    {
        testing::build_database(t.host.root() / sub, text);
    }
    void open(std::string_view name = "TORVELA")
    {
        // The name has to be set before open_database, which takes it from the store and replaces
        // it with the full path of the menu file.
        store.database_name = name;
        store.open_database();
    }
    fs::path host(std::string_view name) const { return t.host.root() / std::string(name); }
};

TEST_F(Store, BareNameIsOpenedInTheCurrentDirectory)
{
    build(small_database, "WORK");
    ASSERT_EQ(0, t.host.drives().change_directory("C:\\WORK"));
    run.current_directory = "C:\\WORK";
    open("torvela");
    EXPECT_EQ("C:\\WORK\\TORVELA.MDF", store.database_name);
    EXPECT_EQ("C:\\WORK\\TORVELA.DTA", store.data_file_name());
    EXPECT_EQ("C:\\WORK\\TORVELA.LIN", store.line_file_name());
    EXPECT_EQ("C:\\WORK\\TORVELA.KEY", store.keyword_file_name());
    EXPECT_EQ("C:\\WORK", run.current_directory);
    EXPECT_EQ("C:\\WORK", run.home_directory);
}

TEST_F(Store, FullPathMakesItsDirectoryTheWorkingDirectory)
{
    build(small_database, "SETS");
    // Just the menu file is renamed, so BOOKS.DTA does not exist. The open still succeeds, since
    // the data files are opened later by open_data_files.
    fs::rename(host("SETS/TORVELA.MDF"), host("SETS/BOOKS.MDF"));
    open("C:\\SETS\\BOOKS.MDF");
    EXPECT_EQ("C:\\SETS\\BOOKS.MDF", store.database_name);
    EXPECT_EQ("C:\\SETS\\BOOKS.DTA", store.data_file_name());
    EXPECT_EQ("C:\\SETS", run.current_directory);
    EXPECT_EQ("C:\\SETS", t.host.drives().current_directory());
    EXPECT_EQ("C:\\SETS", t.app->line_input.file_history[10]) << "the directory is remembered";
}

TEST_F(Store, BaseNameEndsAtTheFirstFullStopOfTheFileName)
{
    // A folder's own "." is part of the path; the file name's first "." ends the base name.
    build(small_database, "MY.SET");
    // The second name is cut before .MDF.OLD and gets .MDF again, so it leads to the same file as
    // the first. Cutting at the first full stop of the whole path would end inside MY.SET.
    for (const char* given : {"C:\\MY.SET\\TORVELA", "C:\\MY.SET\\TORVELA.MDF.OLD"}) {
        open(given);
        EXPECT_EQ("C:\\MY.SET\\TORVELA.MDF", store.database_name) << given;
        EXPECT_EQ("C:\\MY.SET\\TORVELA.DTA", store.data_file_name()) << given;
    }
}

TEST_F(Store, RootDirectoryIsJoinedWithOneBackslash)
{
    build(small_database);
    run.current_directory = "C:\\";
    open("torvela.mdf");
    EXPECT_EQ("C:\\TORVELA.MDF", store.database_name);
    EXPECT_EQ("C:\\", run.current_directory);
}

TEST_F(Store, SettingsRecordsGiveMapLabelsColoursMarginAndTitle)
{
    build(small_database);
    open();
    EXPECT_EQ(1, store.field_map.map[3]) << "settings record 3's type word";
    EXPECT_EQ("Phone", store.field_map.labels[3]);
    // map[3] is 1, so field 3 takes the label of field 1, although its own settings record says
    // Phone.
    EXPECT_EQ("Name", store.field_label(3));
    EXPECT_EQ(31, t.app->screen.colour[1]);
    EXPECT_EQ(27, t.app->screen.colour[2]);
    EXPECT_EQ(0, t.app->screen.colour[3]) << "a colour that the settings leave 0 is 0";
    EXPECT_EQ(31, t.app->screen.last_frame_colour);
    EXPECT_EQ(66, store.settings[9].link) << "the right margin";
    EXPECT_EQ("The main menu", run.menu_history.at(1).title);
    EXPECT_EQ("Read the news", store.settings[0].slot[3]);
    EXPECT_EQ(11, store.settings[0].link);
    EXPECT_EQ(3, store.menu_page_items());
    EXPECT_EQ(1, store.anchor_record());
    EXPECT_EQ(1, store.current_record());
    EXPECT_TRUE(t.app->files.sound_on());
}

TEST_F(Store, TodayIsTheSystemDateButNeverBeforeTheHeadingDate)
{
    struct Case {
        std::string heading;
        platform::Date date;
        DayCode today;
    };
    // The later of the two dates wins. 15 May 1991 is 2000 + 200 + 15 = 2215, so a heading date of
    // 2101 gives way to it and 2300 does not. 37574 is the closest case, one more than the code of
    // 23 December 2026.
    const std::vector<Case> cases = {
        {"2101", {1991, 5, 15}, 2215},    {"2300", {1991, 5, 15}, 2300},
        {"0", {2026, 12, 23}, 37573},     {"40000", {2026, 12, 23}, 40000},
        {"37574", {2026, 12, 23}, 37574},
    };
    for (const auto& c : cases) {
        TestApp app;
        testing::build_database(app.host.root(),
                                "[settings 1]\nheading_date = " + c.heading + "\n");
        app.host.date = c.date;
        app.app->store.open_database();
        EXPECT_EQ(c.today, app.app->run.today) << c.heading;
    }
}

TEST_F(Store, MissingMenuFileFallsBackToZodidiv)
{
    build("[database]\nname = ZODIDIV\n[menu]\nfield1 = Fallback item\n");
    open();
    EXPECT_EQ("C:\\ZODIDIV.MDF", store.database_name);
    EXPECT_EQ(1, store.menu_page_items());
    EXPECT_EQ("Fallback item", store.menu_page[1].field(1));
}

TEST_F(Store, NoMenuFileEndsWithExitCode1NamingTheHostDirectory)
{
    try {
        open();
        FAIL() << "open_database returned without a menu file";
    } catch (const platform::ProgramExit& exit) {
        EXPECT_EQ(1, exit.code());
        EXPECT_NE(std::string::npos, exit.message().find("TORVELA.MDF")) << exit.message();
        EXPECT_NE(std::string::npos, exit.message().find(t.host.root().string())) << exit.message();
        EXPECT_EQ(std::string::npos, exit.message().find('\n'));
    }
    EXPECT_EQ(0, t.host.presents) << "nothing is shown";
}

TEST_F(Store, MissingDirectoryIsNamedInTheExitMessage)
{
    try {
        open("C:\\NOPE\\BOOKS.MDF");
        FAIL() << "open_database returned without a menu file";
    } catch (const platform::ProgramExit& exit) {
        EXPECT_EQ(1, exit.code());
        EXPECT_EQ("no menu file BOOKS.MDF in C:\\NOPE", exit.message());
    }
    EXPECT_EQ("C:\\", t.host.drives().current_directory()) << "the failed change is ignored";
}

TEST_F(Store, FallbackThatCannotBeOpenedEndsInsteadOfTryingAgain)
{
    // A link to nothing is listed in the directory but cannot be opened.
    fs::create_symlink(host("NOWHERE/ZODIDIV.MDF"), host("ZODIDIV.MDF"));
    // Whether a dangling link appears in the listing decides if the fallback is tried at all.
    // Where it does not appear, the open would end earlier for want of a menu file and the test
    // would prove nothing.
    if (!t.app->files.file_exists("ZODIDIV.MDF")) {
        GTEST_SKIP() << "the directory listing leaves out dangling links";
    }
    try {
        open();
        FAIL() << "open_database returned";
    } catch (const platform::ProgramExit& exit) {
        EXPECT_EQ(1, exit.code());
        EXPECT_NE(std::string::npos, exit.message().find("ZODIDIV.MDF")) << exit.message();
    }
}

TEST_F(Store, MenuFileWithFewerThanElevenRecordsGivesEmptySettings)
{
    build(small_database);
    const std::string bytes = testing::read_host_file(host("TORVELA.MDF"));
    // This keeps 2 * 302 + 100 = 704 bytes: records 0 and 1 whole and the first 100 bytes of
    // record 2. A record cut short counts as empty as a whole, so colour 2 is 0 while record 1
    // still gives map[1].
    testing::write_host_file(host("TORVELA.MDF"), bytes.substr(0, 2 * 302 + 100));
    open();
    EXPECT_EQ(1, store.field_map.map[1]);
    EXPECT_EQ(0, store.field_map.map[3]);
    EXPECT_EQ("", store.field_map.labels[3]);
    EXPECT_EQ(0, t.app->screen.colour[2]) << "record 2 is cut off";
    EXPECT_EQ(0, store.menu_page_items());
}

TEST_F(Store, RandomBytesNeverCrashTheStore)
{
    // The constant seed gives the same files in every run, so a crash can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        TestApp app;
        for (const char* name : {"TORVELA.MDF", "TORVELA.DTA", "TORVELA.LIN"}) {
            std::string bytes(static_cast<std::size_t>(random() % 8000), '\0');
            for (char& c : bytes) {
                c = static_cast<char>(random());
            }
            testing::write_host_file(app.host.root() / name, bytes);
        }
        // Bad files can bring up messages that wait for a key. With no key queued the host throws
        // ScriptExhausted, which would end the test.
        app.host.press(platform::key::enter).press(platform::key::enter);
        RecordStore& s = app.app->store;
        s.open_database();
        s.show_menu_page(static_cast<std::int16_t>(random()));
        s.open_data_files();
        // At most 7999 bytes hold 26 records of 302 bytes, so numbers from 26 to 39 lie past the
        // end of the data file, and 0 reads the header as if it were a record.
        for (int i = 0; i < 30 && s.data_files_open(); ++i) {
            app.app->store.set_current_record(static_cast<std::uint16_t>(random() % 40));
            s.read_data_record();
            s.load_lines();
        }
    }
}

TEST_F(Store, MenuPageLeavesOutEmptyRecords)
{
    build(small_database);
    open();
    // The page from 11 stops before 21. Filled records move up without gaps, so record 15 becomes
    // item 3 and the item after it is empty.
    store.show_menu_page(11);
    ASSERT_EQ(3, store.menu_page_items());
    EXPECT_EQ("First", store.menu_page[1].field(1));
    EXPECT_EQ("Third", store.menu_page[2].field(1));
    EXPECT_EQ("Fifth", store.menu_page[3].field(1));
    EXPECT_EQ(7, store.menu_page[3].type_word());
    EXPECT_EQ("", store.menu_page[4].field(1));
    store.show_menu_page(21);
    EXPECT_EQ(1, store.menu_page_items());
    store.show_menu_page(30000);
    EXPECT_EQ(0, store.menu_page_items()) << "records beyond the file read as empty";
}

TEST_F(Store, MenuPageBelowTheFirstMenuRecordStartsThere)
{
    build(small_database);
    open();
    for (const std::int16_t start : {std::int16_t{-5}, std::int16_t{3}, std::int16_t{0}}) {
        // The level is raised to 4 first, so that the return to level 1 can be seen. Records below
        // 11 are settings, not menu items, so such a start is replaced by 11.
        run.menu_history.go_to(4);
        store.show_menu_page(start);
        EXPECT_EQ(11, store.page_start()) << start;
        EXPECT_EQ(1, run.menu_history.level()) << start;
        EXPECT_EQ(3, store.menu_page_items()) << start;
    }
    run.menu_history.go_to(2);
    // 300 does not fit in one byte, so a page start stored too narrowly would come back as 44.
    store.show_menu_page(300);
    EXPECT_EQ(300, store.page_start());
    EXPECT_EQ(300, run.menu_history.at(2).page_start) << "the history keeps the whole page";
    store.set_reloading(true);
    run.menu_history.go_to(3);
    // With reloading set the argument is ignored: 5 would otherwise lead to record 11 and level 1,
    // as above.
    store.show_menu_page(5);
    EXPECT_EQ(3, run.menu_history.level()) << "a reload keeps the level";
    EXPECT_EQ(300, store.page_start()) << "and the page start";
}

TEST_F(Store, DataFilesOpenOnDemandAndReadRecords)
{
    build(small_database);
    open();
    store.open_data_files();
    ASSERT_TRUE(store.data_files_open());
    EXPECT_EQ(2, store.record_count());
    EXPECT_EQ(2, store.last_line_number());
    // These steps depend on each other: the number selects the record, reading it brings in the
    // link word, and load_lines follows that link. Lines go into slots from 10 on, behind the
    // fields, so two lines end at slot 11.
    store.set_current_record(1);
    store.read_data_record();
    EXPECT_EQ("Ann", store.work.slot[1]);
    EXPECT_TRUE(store.work.has_lines);
    store.load_lines();
    EXPECT_EQ("one", store.work.slot[10]);
    EXPECT_EQ("two", store.work.slot[11]);
    EXPECT_EQ(11, store.last_line_slot());
    store.set_current_record(2);
    store.read_data_record();
    EXPECT_EQ("Bob", store.work.slot[1]);
    EXPECT_FALSE(store.work.has_lines);
    store.close_data_files();
    store.read_data_record();
    EXPECT_TRUE(store.work.slot[1].empty()) << "closed files give empty records";
}

TEST_F(Store, MissingDataFileIsReportedNotFound)
{
    build(small_database);
    fs::remove(host("TORVELA.DTA"));
    open();
    const std::string screen = message_of(t, [&] { store.open_data_files(); });
    EXPECT_NE(std::string::npos, screen.find("C:\\TORVELA.DTA not found")) << screen;
    EXPECT_FALSE(store.data_files_open());
    EXPECT_FALSE(t.app->files.io_ok());
}

TEST_F(Store, EmptyDataFileHeaderIsAnIOErrorAndCountsZero)
{
    build(small_database);
    testing::write_host_file(host("TORVELA.DTA"), "");
    open();
    const std::string screen = message_of(t, [&] { store.open_data_files(); });
    EXPECT_NE(std::string::npos, screen.find("C:\\TORVELA.DTA (I/O Error)")) << screen;
    EXPECT_EQ(0, store.record_count());
    // message_of left the first attempt at its message, so the files are closed and opened again,
    // this time with Enter queued to get past it.
    t.host.press(platform::key::enter);
    store.close_data_files();
    store.open_data_files();
    EXPECT_TRUE(store.data_files_open()) << "an unreadable header counts as 0";
    EXPECT_EQ(0, store.record_count());
}

TEST_F(Store, HeaderCountingMoreRecordsThanTheFileHoldsReadsEmptyRecords)
{
    build(std::string(small_database) + "[data]\ncount = 900\n");
    const std::string bytes = testing::read_host_file(host("TORVELA.DTA"));
    // Cutting 100 bytes spoils record 2, the last one in the file. 3 and 899 lie beyond the end
    // but below the count of 900, so the count is no promise that a record is there.
    testing::write_host_file(host("TORVELA.DTA"), bytes.substr(0, bytes.size() - 100));
    open();
    store.open_data_files();
    EXPECT_EQ(900, store.record_count());
    for (const std::uint16_t n : {std::uint16_t{2}, std::uint16_t{3}, std::uint16_t{899}}) {
        store.set_current_record(n);
        store.read_data_record();
        EXPECT_FALSE(t.app->files.io_ok()) << n;
        EXPECT_TRUE(store.work.slot[1].empty()) << "a truncated record reads as empty: " << n;
    }
}

TEST_F(Store, WriteErrorNamesTheRecord)
{
    build(small_database);
    open();
    // The data file is not open, so the write fails.
    const std::string screen = message_of(t, [&] { store.write_data_record(5); });
    EXPECT_NE(std::string::npos, screen.find("Error writing record 5")) << screen;
    EXPECT_TRUE(store.write_failed());
}

TEST_F(Store, RefusalSaysAddedOrModified)
{
    build(small_database);
    open();
    std::string screen = message_of(t, [&] { store.report_refused(true); });
    EXPECT_NE(std::string::npos, screen.find("This Record cannot be ADDED!")) << screen;
    screen = message_of(t, [&] { store.report_refused(false); });
    EXPECT_NE(std::string::npos, screen.find("This Record cannot be MODIFIED!")) << screen;
}

// A data file whose record 1 starts a chain of LineRecords described one by one.
std::string chain_database(const std::string& lines, int link)
{
    // link is the number of the first LineRecord, and it may name one that the file does not have.
    // last = 60 puts the last used number above the LineRecords that the tests describe.
    return "[database]\nname = TORVELA\n[record]\nfield1 = Chain\nlink = " + std::to_string(link) +
           "\n[lines]\nlast = 60\n" + lines;
}

std::string line_section(int n, int next, const std::string& text)
{
    return "[line " + std::to_string(n) + "]\nowner = 1\nnext = " + std::to_string(next) +
           "\ntext = " + text + "\n";
}

// The record has to be read before its lines, because load_lines starts from the link that the
// record holds. Tests also call this again with the files still open, to read back what was just
// saved.
void load_record_1(TestApp& t)
{
    t.app->store.open_data_files();
    t.app->store.set_current_record(1);
    t.app->store.read_data_record();
    t.app->store.load_lines();
}

TEST_F(Store, ChainOfTwelveLineRecordsIsReadToItsTenth)
{
    std::string lines;
    for (int n = 1; n <= 12; ++n) {
        lines += line_section(n, n < 12 ? n + 1 : 0, "line " + std::to_string(n));
    }
    build(chain_database(lines, 1));
    open();
    load_record_1(t);
    for (std::size_t s = 10; s <= 19; ++s) {
        EXPECT_EQ("line " + std::to_string(s - 9), store.work.slot[s].str());
    }
    EXPECT_EQ(19, store.last_line_slot());
    // The argument counts positions in the chain from 1, not slots, and the result is 0 where no
    // LineRecord was taken up.
    EXPECT_EQ(10, store.line_record_number(10));
    EXPECT_EQ(0, store.line_record_number(11));
    EXPECT_EQ(1, store.work.stored_link);
}

TEST_F(Store, ChainThatComesBackToItselfEndsAtTheRepeat)
{
    build(chain_database(line_section(4, 5, "four") + line_section(5, 4, "five"), 4));
    open();
    load_record_1(t);
    EXPECT_EQ("four", store.work.slot[10]);
    EXPECT_EQ("five", store.work.slot[11]);
    EXPECT_TRUE(store.work.slot[12].empty());
    // Saving it writes each LineRecord once, and the chain then ends.
    store.work.slot[10] = "changed";
    store.save_lines(1);
    store.close_data_files();
    load_record_1(t);
    EXPECT_EQ("changed", store.work.slot[10]);
    EXPECT_EQ("five", store.work.slot[11]);
    EXPECT_TRUE(store.work.slot[12].empty());
}

TEST_F(Store, ChainWithNumbersBeyondTheFileEndsThere)
{
    // The file ends long before 40000, so the number is treated as the end of the chain and brings
    // up no message.
    build(chain_database(line_section(1, 40000, "only"), 1));
    open();
    load_record_1(t);
    EXPECT_EQ("only", store.work.slot[10]);
    EXPECT_TRUE(store.work.slot[11].empty());
    EXPECT_EQ(1, store.line_record_number(1));
    EXPECT_EQ(0, store.line_record_number(2));

    TestApp wild;
    testing::build_database(wild.host.root(), chain_database("", 65535));
    wild.app->store.open_database();
    load_record_1(wild);
    EXPECT_TRUE(wild.app->store.work.slot[10].empty());
}

TEST_F(Store, SaveLinesCompactsTheFilledLinesIntoAChain)
{
    build(small_database);
    open();
    store.open_data_files();
    store.set_current_record(2);
    store.read_data_record();
    store.load_lines();
    // The gaps between the filled slots have to close, since a chain stores an order of lines but
    // no slot numbers.
    store.work.slot[10] = "first";
    store.work.slot[13] = "second";
    store.work.slot[19] = "third";
    store.save_lines(2);
    EXPECT_EQ("first", store.work.slot[10]);
    EXPECT_EQ("second", store.work.slot[11]);
    EXPECT_EQ("third", store.work.slot[12]);
    store.close_data_files();
    const auto image = testing::read_database(t.host.root(), "TORVELA");
    EXPECT_EQ(3, image.data[2].link_word());
    EXPECT_EQ("Bob", image.data[2].field(1));
    const std::vector<std::string> expected = {"first", "second", "third"};
    // Ann's lines hold 1 and 2 and Bob had no chain, so the three lines get 3, 4 and 5. The walk
    // must come to 0 after the third.
    std::uint16_t n = 3;
    for (const auto& text : expected) {
        const LineRecord line = decode_line_record(image.lines[n]);
        EXPECT_EQ(text, line.text);
        EXPECT_EQ(2, line.owner);
        n = line.next;
    }
    EXPECT_EQ(0, n);
    EXPECT_EQ(5, decode_line_record(image.lines[0]).next);
}

TEST_F(Store, SaveLinesHandsOutNumbersAfterTheHeader)
{
    build("[database]\nname = TORVELA\n[record]\nfield1 = New\n[lines]\nlast = 57\n");
    open();
    store.open_data_files();
    store.set_current_record(1);
    store.read_data_record();
    store.load_lines();
    store.work.slot[10] = "a";
    store.work.slot[11] = "b";
    store.save_lines(1);
    store.close_data_files();
    const auto image = testing::read_database(t.host.root(), "TORVELA");
    // The header says 57, so the two lines become 58 and 59, and the file has to grow to hold
    // LineRecords 0 to 59. New numbers go by the header, not by what the description filled in.
    ASSERT_EQ(60u, image.lines.size());
    EXPECT_EQ(59, decode_line_record(image.lines[0]).next);
    EXPECT_EQ(58, image.data[1].link_word());
    EXPECT_EQ(59, decode_line_record(image.lines[58]).next);
    EXPECT_EQ(1, decode_line_record(image.lines[58]).owner);
    EXPECT_EQ(0, decode_line_record(image.lines[59]).next);
    EXPECT_EQ("b", decode_line_record(image.lines[59]).text);
}

TEST_F(Store, SaveLinesReusesTheChainAndDropsItWhenAllLinesAreBlank)
{
    build(small_database);
    open();
    load_record_1(t);
    store.work.slot[11] = "two, changed";
    store.save_lines(1);
    EXPECT_EQ(2, store.last_line_number()) << "no new number was needed";
    load_record_1(t);
    EXPECT_EQ("two, changed", store.work.slot[11]);
    // A slot of blanks counts as empty, the same as a cleared one. With no line left the record's
    // link becomes 0, while LineRecords 1 and 2 stay in the file without an entry from the record.
    store.work.slot[10] = "  ";
    store.work.slot[11].clear();
    store.save_lines(1);
    store.close_data_files();
    const auto image = testing::read_database(t.host.root(), "TORVELA");
    EXPECT_EQ(0, image.data[1].link_word());
    EXPECT_EQ(3u, image.lines.size()) << "no LineRecord was written";
}

TEST_F(Store, LineNumbersNeverWrapPast65535)
{
    // The counter is at the largest 16-bit number. One more would wrap to 0, which is the header
    // and also means no chain, so the save has to fail before the data record or a LineRecord is
    // written.
    build("[database]\nname = TORVELA\n[record]\nfield1 = Full\n[lines]\nlast = 65535\n");
    open();
    load_record_1(t);
    store.work.slot[10] = "one line too many";
    const std::string screen = message_of(t, [&] { store.save_lines(1); });
    EXPECT_NE(std::string::npos, screen.find("Error writing record 1")) << screen;
    EXPECT_TRUE(store.write_failed());
    store.close_data_files();
    const auto image = testing::read_database(t.host.root(), "TORVELA");
    EXPECT_EQ(0, image.data[1].link_word()) << "the record was not written with a chain at 0";
    EXPECT_EQ(65535, decode_line_record(image.lines[0]).next);
    EXPECT_EQ(1u, image.lines.size());
}

TEST_F(Store, WriteDataHeaderKeepsTheRestOfRecord0)
{
    build(std::string(small_database) + "[data]\nfield1 = kept\ntype = 77\n");
    open();
    store.open_data_files();
    // The count goes into the link word of record 0, whose fields and type word have to be kept,
    // so the record cannot simply be written anew from the count. Reading the header back checks
    // the count in the file.
    store.write_data_header(9);
    store.read_data_header();
    EXPECT_EQ(9, store.record_count());
    store.close_data_files();
    const auto image = testing::read_database(t.host.root(), "TORVELA");
    EXPECT_EQ("kept", image.data[0].field(1));
    EXPECT_EQ(77, image.data[0].type_word());
}

}  // namespace
}  // namespace torvela
