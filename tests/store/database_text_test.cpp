// The text description of a database: texts and dates, errors by line, and the round trip
// dump then build on the sample set written by another program and on a fully filled set.
#include <gtest/gtest.h>

#include <filesystem>

#include "store/database_image.h"
#include "support/database_builder.h"

namespace torvela {
namespace {

namespace dt = database_text;

struct TextCase {
    std::string text;
    std::string written;
};

TEST(DatabaseText, TextsAreEscapedOnlyWhereTheyWouldBeMisread)
{
    // A backslash is doubled where it would otherwise be read as the start of an escape, so plain
    // paths stay as they are. In C:\\TWO the first backslash is followed by another and is
    // doubled, while the second is followed by T and stays single, which makes three. A backslash
    // before a byte that is itself written as \x0A or \xFF is doubled for the same reason. Blanks
    // at either end and the empty text get surrounding quotes; inner quotes need no escape.
    const std::vector<TextCase> cases = {
        {"plain", "plain"},
        {"C:\\DOCS\\NOTES.TXT", "C:\\DOCS\\NOTES.TXT"},
        {"C:\\\\TWO", "C:\\\\\\TWO"},
        {"\\x41 is no escape", "\\\\x41 is no escape"},
        {" lead", "\" lead\""},
        {"trail ", "\"trail \""},
        {"", "\"\""},
        {"\"quoted\"", "\"\"quoted\"\""},
        {std::string("box \xC9\xCD\xBB", 7), std::string("box \xC9\xCD\xBB", 7)},
        {"caf\x82 M\x81ller", "caf\x82 M\x81ller"},
        {"\x7F and \xFF", "\\x7F and \\xFF"},
        {"C:\\\x82T\\\xFF", "C:\\\x82T\\\\\\xFF"},
        {std::string("tab\there", 8), "tab\\x09here"},
        {"a;b = c", "a;b = c"},
        {std::string("C:\\\n", 4), "C:\\\\\\x0A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.written, dt::quote_text(c.text)) << c.text;
        EXPECT_EQ(c.text, dt::unquote_text(c.written)) << c.written;
    }
}

TEST(DatabaseText, DatesAreIsoWhenTheyAreCalendarDates)
{
    // The codes follow (year - 1989) * 1000 + (month - 1) * 50 + day: 1991-12-31 gives 2000 + 550
    // + 31 = 2581. A code whose parts are no calendar date is written as a plain number, so
    // nothing is lost: 2139 would be day 39 of March and 2000 day 0 of January.
    const std::vector<std::pair<DayCode, std::string>> cases = {{2101, "1991-03-01"},
                                                                {2581, "1991-12-31"},
                                                                {35002, "2024-01-02"},
                                                                {65530, "2054-11-30"},
                                                                {0, "0"},
                                                                {2000, "2000"},
                                                                {650, "650"},
                                                                {2139, "2139"},
                                                                {2130, "1991-03-30"},
                                                                {37052, "2026-02-02"},
                                                                {37081, "37081"} /* 31 February */};
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(text, dt::date_text(code)) << code;
        EXPECT_EQ(code, dt::parse_date(text)) << text;
    }
    // By the same arithmetic this date would be 66001, more than 16 bits hold, and a year before
    // 1989 would fall below zero.
    EXPECT_FALSE(dt::parse_date("2055-01-01")) << "beyond the last DayCode";
    EXPECT_FALSE(dt::parse_date("1988-05-01"));
    EXPECT_FALSE(dt::parse_date("2024-02-30"));
    EXPECT_FALSE(dt::parse_date("65536"));
    EXPECT_EQ(DayCode{35079}, dt::parse_date("2024-02-29"));
}

// Every day code reads back from its text, and texts of ten characters that are no plain
// YYYY-MM-DD are read as before: a sign or a blank in a part, a part too short, a letter.
TEST(DatabaseText, EveryDayCodeReadsBackFromItsText)
{
    // The counter has to be wider than DayCode: a 16-bit one would wrap from 65535 to 0 and the
    // loop would never end.
    for (std::uint32_t n = 0; n <= 0xFFFF; ++n) {
        const auto code = static_cast<DayCode>(n);
        const std::string text = dt::date_text(code);
        ASSERT_EQ(code, dt::parse_date(text)) << text;
        ASSERT_EQ(dt::is_calendar_date(code), text.find('-') != std::string::npos) << text;
    }
    // A sign or blank in the month part still reads as month 1 and gives 35002, the code of
    // 2024-01-02. The same sign before the year moves the first hyphen from position 4 to 5, and
    // the text is refused.
    const std::vector<std::pair<std::string, std::optional<DayCode>>> cases = {
        {"2024-+1-02", DayCode{35002}}, {"2024- 1-02", DayCode{35002}},
        {"2024-1-02x", std::nullopt},   {"2024-01-0x", std::nullopt},
        {"2024/01/02", std::nullopt},   {"+2024-1-02", std::nullopt},
    };
    for (const auto& [text, code] : cases) {
        EXPECT_EQ(code, dt::parse_date(text)) << text;
    }
}

TEST(DatabaseText, BadDescriptionsAreReportedByLine)
{
    // line is that of the first reported error, counted from 1, and words is a piece of its
    // message, so the rest of the wording may change.
    struct BadCase {
        std::string text;
        int line;
        std::string words;
    };
    const std::vector<BadCase> cases = {
        {"[settings 0]\nfield1 = " + std::string(51, 'x') + "\n", 2, "at most 50"},
        {"[record]\nfield6 = 0123456789abcdef\n", 2, "at most 15"},
        {"[menu 5]\nfield1 = x\n", 1, "start at record 11"},
        {"[menu]\nfield1 = x\n[menu 11]\n", 3, "twice"},
        {"[record]\nadded = 2024-13-01\n", 2, "date"},
        {"[record]\nmark = perhaps\n", 2, "mark"},
        {"[settings 1]\ncolour = 70000\n", 2, "65535"},
        {"[settings 11]\n", 1, "0 to 10"},
        {"[colours]\n", 1, "unknown section"},
        {"[menu]\ncolour = 3\n", 2, "unknown name"},
        {"field1 = x\n", 1, "before the first section"},
        {"[menu]\njust words\n", 2, "name = value"},
        {"[record]\nline = a\nline = b\nline = c\nline = d\nline = e\nline = f\nline = g\n"
         "line = h\nline = i\nline = j\nline = k\n",
         12, "at most 10"},
        {"[record]\nline = " + std::string(71, 'l') + "\n", 2, "at most 70"},
        {"[record]\nline 5 = a\n[record]\nline 5 = b\n", 4, "used twice"},
        {"[record]\nfield1 = a\nfield1 = b\n", 3, "twice"},
        {"[database]\nname = TOO.LONG.NAME\n", 2, "database name"},
        {"[record]\nlink = 4\nline = x\n", 1, "not both"},
    };
    for (const auto& c : cases) {
        const dt::ParseResult result = dt::parse(c.text);
        ASSERT_FALSE(result.errors.empty()) << c.text;
        EXPECT_EQ(c.line, result.errors.front().line) << c.text;
        EXPECT_NE(std::string::npos, result.errors.front().message.find(c.words))
            << c.text << "\n"
            << result.errors.front().message;
    }
}

TEST(DatabaseText, EveryErrorIsReportedNotOnlyTheFirst)
{
    const dt::ParseResult result = dt::parse("[menu]\nfield9 = " + std::string(31, 'x') +
                                             "\n[record]\nmark = maybe\n[nonsense]\n");
    ASSERT_EQ(3u, result.errors.size());
    EXPECT_EQ(2, result.errors[0].line);
    EXPECT_EQ(4, result.errors[1].line);
    EXPECT_EQ(5, result.errors[2].line);
}

TEST(DatabaseText, BuildLaysOutRecordsChainsAndCounts)
{
    // Unnumbered sections take a number by themselves: the first [menu] becomes record 11 and the
    // first [record] becomes 1. The numbered ones leave gaps, so menu records 12 to 14 and data
    // record 2 exist but stay empty, which gives 16 menu records and 4 data records with record 0
    // counted.
    const dt::DatabaseImage image = testing::database_image(R"(
[database]
name = demo
[settings 0]
field1 = Heading
menu_start = 11
[settings 3]
field_map = 1
colour = 28
[menu]
field1 = First item
type = 1
[menu 15]
field1 = Fifth
[record]
field1 = Ann
mark = yes
added = 2024-01-02
line = one
line = two
[record 3]
field1 = Cy
line = three
[keywords]
word = ALPHA
word = "  "
)");
    EXPECT_EQ("DEMO", image.name);
    ASSERT_EQ(16u, image.menu.size());
    EXPECT_EQ("Heading", image.menu[0].field(1));
    EXPECT_EQ(11, image.menu[0].link_word());
    EXPECT_EQ(1, image.menu[3].type_word());
    EXPECT_EQ(28, image.menu[3].link_word());
    EXPECT_EQ("First item", image.menu[11].field(1));
    EXPECT_EQ("Fifth", image.menu[15].field(1));
    ASSERT_EQ(4u, image.data.size());
    EXPECT_EQ(3, image.data[0].link_word()) << "the header counts the last record";
    EXPECT_EQ(10000, image.data[1].type_word());
    EXPECT_EQ(35002, image.data[1].added_word());
    EXPECT_EQ(1, image.data[1].link_word());
    EXPECT_EQ(0, image.data[2].link_word());
    // LineRecord numbers are handed out in the order of the records: record 1 took 1 and 2, so
    // record 3 starts its chain at 3.
    EXPECT_EQ(3, image.data[3].link_word());
    ASSERT_EQ(4u, image.lines.size());
    const LineRecord header = decode_line_record(image.lines[0]);
    EXPECT_EQ(3, header.next);
    const LineRecord first = decode_line_record(image.lines[1]);
    EXPECT_EQ(1, first.owner);
    EXPECT_EQ(2, first.next);
    EXPECT_EQ("one", first.text);
    EXPECT_EQ(0, decode_line_record(image.lines[2]).next);
    EXPECT_EQ(3, decode_line_record(image.lines[3]).owner);
    EXPECT_EQ(std::string("ALPHA\r\n  \r\n"), image.keywords);
}

std::filesystem::path contacts_dir() { return TORVELA_FIXTURES_DIR "/contacts"; }

TEST(DatabaseText, SampleSetWrittenElsewhereDumpsAndBuildsToTheSameSignificantBytes)
{
    const dt::DatabaseImage original = testing::read_database(contacts_dir(), "CONTACTS");
    const std::string description = dt::describe(original);
    const dt::DatabaseImage rebuilt = testing::database_image(description);
    EXPECT_EQ(dt::significant_files(original), dt::significant_files(rebuilt)) << description;
    EXPECT_EQ(description, dt::describe(rebuilt));
    // The sample's chains are laid out in order, so every line file byte comes back.
    EXPECT_EQ(testing::read_host_file(contacts_dir() / "CONTACTS.LIN"),
              dt::file_bytes(rebuilt).at("CONTACTS.LIN"));
    EXPECT_EQ(testing::read_host_file(contacts_dir() / "CONTACTS.KEY"),
              dt::file_bytes(rebuilt).at("CONTACTS.KEY"));
}

// Every field to its capacity, every word non-zero, chains out of order, a cycle, a chain
// beyond the file, unreachable and stray LineRecords, a keyword file without a last line end.
dt::DatabaseImage filled_set()
{
    dt::DatabaseImage image;
    image.name = "FULL";
    image.menu.resize(40);
    std::uint16_t word = 1;
    for (std::size_t n = 0; n < image.menu.size(); ++n) {
        for (int k = 1; k <= 9; ++k) {
            std::string text;
            for (std::size_t i = 0; i < field_capacity[static_cast<std::size_t>(k)]; ++i) {
                // The value runs from 1 to 255 and is never 0; record 0, field 1 starts with 1 + 7
                // = 8. The range takes in control bytes, backslashes and high bytes, so escaping
                // is tested as well.
                text += static_cast<char>(1 + (n * 31 + static_cast<std::size_t>(k) * 7 + i) % 255);
            }
            image.menu[n].set_field(k, text);
        }
        image.menu[n].set_link_word(word++);
        image.menu[n].set_type_word(static_cast<std::uint16_t>(65535 - n));
        image.menu[n].set_added_word(word++);
        image.menu[n].set_modified_word(static_cast<std::uint16_t>(40000 + n));
    }
    // These are copies of menu records 0 to 7. word advances twice per record, so their link words
    // start as 1, 3, 5 and so on, and records 5 to 7 keep 11, 13 and 15 as chain starts.
    image.data = std::vector<StoredRecord>(image.menu.begin(), image.menu.begin() + 8);
    image.lines.resize(30);
    for (std::size_t n = 0; n < image.lines.size(); ++n) {
        LineRecord line;
        // Owners run through 0 to 7 in turn: LineRecord 25 gets 25 % 8 = 1 and LineRecord 26 gets
        // 2.
        line.owner = static_cast<std::uint16_t>(n % 8);
        line.next = static_cast<std::uint16_t>(n + 1 < image.lines.size() ? n + 1 : 0);
        line.text = std::string(70, static_cast<char>('A' + n % 26));
        image.lines[n] = encode_line_record(line);
    }
    image.data[1].set_link_word(25);   // 25 to 29, all owned by record 1: a clean chain
    image.data[2].set_link_word(500);  // beyond the file
    image.data[3].set_link_word(3);    // a chain longer than ten LineRecords
    LineRecord cycle = decode_line_record(image.lines[10]);
    // LineRecord 10 pointed to 11 until here. A walk that starts at 3 meets this loop too, after 3
    // to 10.
    cycle.next = 9;
    image.lines[10] = encode_line_record(cycle);
    image.data[4].set_link_word(9);  // 9 -> 10 -> 9
    image.keywords = std::string("ONE\r\nTWO\rx\nTHREE", 16);
    return image;
}

TEST(DatabaseText, FullyFilledSetDumpsAndBuildsToTheSameSignificantBytes)
{
    const dt::DatabaseImage original = filled_set();
    const std::string description = dt::describe(original);
    const dt::DatabaseImage rebuilt = testing::database_image(description);
    EXPECT_EQ(dt::significant_files(original), dt::significant_files(rebuilt));
    EXPECT_EQ(description, dt::describe(rebuilt));
}

TEST(DatabaseText, LengthBytesAboveTheCapacityAreReadAsTheCapacity)
{
    dt::DatabaseImage image = testing::database_image("[record]\nfield6 = short\n");
    // The length byte is overwritten directly in the stored form and claims 200 characters where
    // 15 fit. Reading that many would run on into the bytes after the field.
    image.data[1].bytes[field_offset[6]] = 200;  // field 6 holds 15
    std::array<std::uint8_t, line_record_size>& line = image.lines[0];
    line[4] = 250;
    const dt::DatabaseImage rebuilt = testing::database_image(dt::describe(image));
    EXPECT_EQ(15u, rebuilt.data[1].field(6).size());
    EXPECT_EQ(70u, decode_line_record(rebuilt.lines[0]).text.size());
}

TEST(DatabaseText, FixturesAreWrittenAsFiles)
{
    const auto dir = std::filesystem::temp_directory_path() / "torvela-builder-test";
    // The directory has a constant name, so leftovers of an interrupted run must go first, or an
    // old SMALL.KEY could spoil the check below.
    std::filesystem::remove_all(dir);
    testing::build_database(dir, "[database]\nname = SMALL\n[menu]\nfield1 = Item\ntype = 7\n");
    // The unnumbered [menu] becomes record 11, so records 0 to 11 make 12. Without a [record] the
    // data and line files still get their record 0, and without [keywords] there is no keyword
    // file.
    EXPECT_EQ(12u * stored_record_size, std::filesystem::file_size(dir / "SMALL.MDF"));
    EXPECT_EQ(stored_record_size, std::filesystem::file_size(dir / "SMALL.DTA"));
    EXPECT_EQ(line_record_size, std::filesystem::file_size(dir / "SMALL.LIN"));
    EXPECT_FALSE(std::filesystem::exists(dir / "SMALL.KEY"));
    EXPECT_THROW(testing::build_database(dir, "[menu 3]\n"), std::runtime_error);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace torvela
