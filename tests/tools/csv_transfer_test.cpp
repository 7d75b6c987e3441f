// CSV export and import of data records, on the sample set written by another program and on
// small sets built for the case.
#include "csv_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/database_builder.h"

namespace torvela {
namespace {

namespace dt = database_text;
using csv_transfer::export_csv;
using csv_transfer::import_csv;

// Sets the row mode alone and leaves the other options at their defaults, so a test that also
// needs strict or cut sets that on the result.
csv_transfer::Options rows(csv_transfer::Rows mode)
{
    csv_transfer::Options options;
    options.rows = mode;
    return options;
}

std::filesystem::path contacts_dir() { return TORVELA_FIXTURES_DIR "/contacts"; }

// Splits at CRLF and drops whatever follows the last one, so a row without its line end is not
// returned. Quotes are not looked at: a quoted value with a CRLF inside would come back as two
// lines, which the sets used here avoid.
std::vector<std::string> csv_lines(const std::string& csv)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The condition stores the position it finds in end, and the step then moves past both bytes
    // of the CRLF. For "a\r\nb\r\n" start goes 0, 3, 6, and the search from 6 finds nothing and
    // ends the loop.
    for (std::size_t end; (end = csv.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(csv.substr(start, end - start));
    }
    return lines;
}

TEST(CsvExport, SampleSetInScreenOrderWithLinesMarksAndIsoDates)
{
    // The header row is lines[0] and record 1 is lines[1]. The size is asserted first because
    // indexing a shorter vector would be undefined.
    const auto lines = csv_lines(export_csv(testing::read_database(contacts_dir(), "CONTACTS")));
    ASSERT_GE(lines.size(), 2u);
    // The header has 23 columns: the record number, nine fields, ten extra lines, then the mark
    // and the two dates.
    EXPECT_EQ(
        "Record,Company,Surname,First name,Phone,Town,Group,Code,Keywords,Remark,"
        "Notes 1,Notes 2,Notes 3,Notes 4,Notes 5,Notes 6,Notes 7,Notes 8,Notes 9,Notes 10,"
        "Marked,Added,Modified",
        lines[0]);
    // Three extra lines are filled. The nine commas after the third pass over Notes 4 to 10 and an
    // empty Marked, eight empty values in all, before the Added date.
    EXPECT_EQ(
        "1,Smith,Anna,Ltd One,555 1000,Leeds,A,X1,KEY ONE,first,line one of Smith,"
        "line two of Smith,!NOTES.TXT;The notes,,,,,,,,,2024-01-02,2024-03-04",
        lines[1]);
}

// One record with two extra lines in a set that may hold four. Its export has 16 columns: Record,
// Name, Town, Note 1 to Note 10, Marked, Added and Modified, so a full row has 15 commas. The
// tests below build rows by that count, and changing the settings here would shift their column
// numbers.
constexpr const char* small_set = R"(
[database]
name = SMALL
[settings 0]
record_limit = 4
[settings 1]
field6 = Name
field_map = 1
[settings 2]
field6 = Town
field_map = 2
[settings 10]
field6 = Note
[data]
[record]
field1 = Hart, "Jo"
field2 = Leeds, West
mark = yes
added = 2025-02-01
modified = 2025-03-01
line = first line
line = second, with "quotes"
)";

// Exports the single record, appends that export to the same image, and compares the new record 2
// with record 1, first in the stored words and then as exported text.
TEST(CsvTransfer, ExportThenImportGivesTheSameRecords)
{
    dt::DatabaseImage image = testing::database_image(small_set);
    const std::string csv = export_csv(image);
    // A value with a comma or a quote in it goes out in quotes with its own quotes doubled, so
    // Hart, "Jo" becomes "Hart, ""Jo""".
    EXPECT_NE(std::string::npos, csv.find("\"Hart, \"\"Jo\"\"\",\"Leeds, West\"")) << csv;

    // The exported row carries record number 1, and the default mode refuses numbered rows, so
    // append has to be asked for.
    ASSERT_TRUE(import_csv(image, csv, 0, rows(csv_transfer::Rows::append)).errors.empty());
    // data[0] is the header of the data file, and its link word holds the record count. The
    // records themselves start at data[1].
    ASSERT_EQ(2, image.data[0].link_word());
    EXPECT_EQ(image.data[1].field(1), image.data[2].field(1));
    // The "yes" in the Marked column is stored as type word 10000. A row without a mark gets 0.
    EXPECT_EQ(10000, image.data[2].type_word());
    EXPECT_EQ(image.data[1].added_word(), image.data[2].added_word());
    const std::string again = export_csv(image);
    const auto lines = csv_lines(again);
    ASSERT_EQ(3u, lines.size());
    // Cutting one character removes the record number, which works because both numbers have a
    // single digit.
    EXPECT_EQ(lines[1].substr(1), lines[2].substr(1))
        << "the imported record exports as the one it came from, but for its number";
    EXPECT_EQ("2,", lines[2].substr(0, 2));
    // The second word of the line file's header counts the LineRecords given out: two for the
    // original record and two more for its copy.
    EXPECT_EQ(4, read_word(&image.lines[0][2])) << "two new LineRecords were handed out";
}

TEST(CsvImport, OverLongValueIsReportedAndNothingChanges)
{
    dt::DatabaseImage image = testing::database_image(small_set);
    const dt::DatabaseImage before = image;
    const std::string header = csv_lines(export_csv(image))[0];
    // Both rows have 15 commas: two before Town's value and thirteen after it. The first is valid
    // and the second gives Town 31 characters where 30 fit, so the test also shows that a valid
    // row before the bad one is not stored.
    const std::string csv = header + "\r\n,fine,fine" + std::string(13, ',') + "\r\n,ok," +
                            std::string(31, 'x') + std::string(13, ',') + "\r\n";
    const auto errors = import_csv(image, csv, 0).errors;
    ASSERT_EQ(1u, errors.size());
    // Rows are counted from 1 with the header as row 1, and columns from 1 with Record as column
    // 1, so Town in the second data row is row 3, column 3.
    EXPECT_EQ(3, errors[0].row);
    EXPECT_EQ(3, errors[0].column);
    EXPECT_NE(std::string::npos, errors[0].message.find("longer than 30"));
    EXPECT_NE(std::string::npos, errors[0].message.find("--cut")) << errors[0].message;
    EXPECT_EQ(dt::significant_files(before), dt::significant_files(image));
}

// The set starts with record 1, so four new rows would become records 2 to 5 under a limit of 4.
// The first import must refuse the whole file, and the second, one row shorter, must fill the set
// exactly.
TEST(CsvImport, RecordLimitIsTheHighestNumberARecordMayHave)
{
    dt::DatabaseImage image = testing::database_image(small_set);
    const std::string header = csv_lines(export_csv(image))[0];
    std::string csv = header + "\r\n";
    for (int n = 0; n < 4; ++n) {
        csv += ",name" + std::to_string(n) + std::string(14, ',') + "\r\n";
    }
    const auto errors = import_csv(image, csv, 0).errors;
    ASSERT_EQ(1u, errors.size()) << "records 2, 3 and 4 fit the limit of 4, a fifth does not";
    EXPECT_EQ(5, errors[0].row);
    EXPECT_EQ(1, image.data[0].link_word()) << "nothing was added";

    // Cuts from the comma that opens the last row to the end of the text, leaving the header and
    // three complete rows.
    csv.erase(csv.rfind(",name3"));
    const auto result = import_csv(image, csv, 0);
    // The streamed message is evaluated only when the assertion fails, so errors[0] is not touched
    // while the list is empty.
    ASSERT_TRUE(result.errors.empty()) << result.errors[0].message;
    EXPECT_EQ(4, image.data[0].link_word()) << "adding may reach the limit";
    EXPECT_EQ(3, result.tally.added);
}

// Header names are matched without regard to case or to blanks around them, and columns may be
// left out. Here "note 2" comes first and " Name " last, yet each value reaches its own place.
TEST(CsvImport, HeaderNamesColumnsInAnyOrderAndSubset)
{
    dt::DatabaseImage image = testing::database_image(small_set);
    // The day is passed in instead of being read from a clock, so the dates expected below are
    // fixed. With no Added column in the file, a new record takes this day for both of its dates.
    const DayCode today = database_text::parse_date("2026-12-24").value();
    ASSERT_TRUE(
        import_csv(image, "note 2,Town, Name \r\nsecond,Leeds,Ann\r\n", today).errors.empty());
    ASSERT_EQ(2, image.data[0].link_word());
    const StoredRecord& added = image.data[2];
    EXPECT_EQ("Ann", added.field(1));
    EXPECT_EQ("Leeds", added.field(2));
    EXPECT_EQ(0, added.type_word());
    EXPECT_EQ(today, added.added_word());
    EXPECT_EQ(today, added.modified_word());
    // This local hides the helper function rows for the rest of the test.
    const auto rows = csv_lines(export_csv(image));
    EXPECT_EQ("2,Ann,Leeds,second,,,,,,,,,,,2026-12-24,2026-12-24", rows[2])
        << "a given line slot with none before it moves up, as the record screen compacts them";
}

// A header that cannot be matched stops the import with a single error in row 1, placed at the
// column that caused it.
TEST(CsvImport, HeaderErrorsNameTheColumn)
{
    struct Case {
        const char* csv;
        int column;
        const char* says;
    };
    // The first two cases read the same file and check two parts of one message. In the third,
    // "name" repeats "Name" because case is ignored, and the second use is the one reported. "Note
    // 11" goes past the ten line columns. With semicolons the whole header is one name, hence
    // column 1 and the hint about commas.
    const Case cases[] = {
        {"Name,Phone\r\n", 2,
         "\"Phone\" is not a column of this database (its columns: Record, Name, Town, Note 1, "},
        {"Name,Phone\r\n", 2, "--map 'Phone=Label' stores it in a column, --skip 'Phone' leaves"},
        {"Name,Town,name\r\n", 3, "\"name\" is named twice"},
        {"Note 11\r\n", 1, "\"Note 11\" is not a column"},
        {"Name;Town\r\nAnn;Leeds\r\n", 1, "; the values of a row are parted by commas"},
    };
    for (const Case& c : cases) {
        dt::DatabaseImage image = testing::database_image(small_set);
        const auto errors = import_csv(image, c.csv, 0).errors;
        ASSERT_EQ(1u, errors.size()) << c.csv;
        EXPECT_EQ(1, errors[0].row) << c.csv;
        EXPECT_EQ(c.column, errors[0].column) << c.csv;
        EXPECT_NE(std::string::npos, errors[0].message.find(c.says)) << errors[0].message;
    }
}

// The row with number 1 changes that record, and the row with an empty Record is appended as
// record 2. Columns that the file does not name, here Name, Note 1, Marked and Added, keep what
// the record holds.
TEST(CsvImport, UpdateChangesTheGivenValuesAndKeepsTheRest)
{
    dt::DatabaseImage image = testing::database_image(small_set);
    // Taken before the import to show that replacing a line uses up no new LineRecord. The
    // appended row's Note 2 is empty, so it takes none either.
    const std::uint16_t lines_before = read_word(&image.lines[0][2]);
    const std::string csv =
        "Record,Town,Note 2\r\n"
        "1,Bradford,\"second, changed\"\r\n"
        ",York,\r\n";
    const DayCode today = database_text::parse_date("2026-12-24").value();
    const auto result = import_csv(image, csv, today, rows(csv_transfer::Rows::update));
    ASSERT_TRUE(result.errors.empty());
    EXPECT_EQ(1, result.tally.added);
    EXPECT_EQ(1, result.tally.changed);
    const auto lines = csv_lines(export_csv(image));
    ASSERT_EQ(3u, lines.size()) << "the row with a Record changed it, the other was appended";
    // Town, Note 2 and Modified have new values, while the name, the first line, the mark and the
    // Added date are as they were.
    EXPECT_EQ(
        "1,\"Hart, \"\"Jo\"\"\",Bradford,first line,\"second, changed\",,,,,,,,,yes,2025-02-01,"
        "2026-12-24",
        lines[1]);
    EXPECT_EQ("2,,York,", lines[2].substr(0, 8));
    EXPECT_EQ(lines_before, read_word(&image.lines[0][2]))
        << "the changed line is written into the record's own LineRecord";

    // The same rows again change nothing, so Modified stays as it is.
    const dt::DatabaseImage once = image;
    // A later day is passed on purpose: if the import touched the Modified date of an unchanged
    // record, the file comparison below would differ.
    const auto again = import_csv(image, "Record,Town\r\n1,Bradford\r\n", today + 3,
                                  rows(csv_transfer::Rows::update));
    ASSERT_TRUE(again.errors.empty());
    EXPECT_EQ(1, again.tally.unchanged);
    EXPECT_EQ(dt::significant_files(once), dt::significant_files(image));

    // A spreadsheet's check column: FALSE and 0 clear the mark, TRUE and 1 set it.
    ASSERT_TRUE(import_csv(image, "Record,Marked\r\n1,FALSE\r\n2,1\r\n", today,
                           rows(csv_transfer::Rows::update))
                    .errors.empty());
    // Record 1 was marked by the set and record 2 was appended without a mark, so each of the two
    // values has to turn its record's mark round.
    EXPECT_EQ(0, image.data[1].type_word());
    EXPECT_NE(0, image.data[2].type_word());
}

// Each case holds one fault, often after rows that are valid, and must give one error and leave
// the files as they were. Column 0 means the row as a whole is at fault, and row 0 with column 0
// the file as a whole.
TEST(CsvImport, RefusedRowsChangeNothing)
{
    struct Case {
        const char* csv;
        int row;
        int column;
        const char* says;
    };
    // In the third case the first town passes, since code page 437 has its o with diaeresis, and
    // the euro sign in row 3 is refused. A quoted line break does not start a new row, so that
    // error stays in row 2. The last case puts a change with new lines and an appended row before
    // the bad number, and neither may remain.
    const Case cases[] = {
        {"Record,Town\r\n1,Hull\r\n9,York\r\n", 3, 0, "names record 9"},
        {"Record,Town\r\nfirst,York\r\n", 2, 1, "not a record number"},
        {"Name,Town\r\nAnn,P\xc3\xb6rthaven\r\nBo,\xe2\x82\xac\r\n", 3, 2,
         "character 1 is one that code page 437 lacks (--strict"},
        {"Name,Town\r\nAnn,Leeds\r\nBo,M\xfcller\r\n", 0, 0,
         "the file is not UTF-8 (line 3 has a byte that UTF-8 does not allow"},
        {"Name,Added\r\nAnn,24.12.2026\r\n", 2, 2, "not a date"},
        {"Name,Town\r\nAnn,\"Leeds\r\nWest\"\r\n", 2, 2, "holds a line break"},
        {"Name,Marked\r\nAnn,yes\r\nBo,FALSE\r\nCy,maybe\r\n", 4, 2, "is not yes or no"},
        {"Record,Town\r\n1,Hull\r\n2,Leeds\r\n1,York\r\n", 4, 0, "names record 1, as row 2 does"},
        {"Record,Town,Note 1,Note 2\r\n1,Hull,a new line,and another\r\n,York,,\r\n9,Leeds,,\r\n",
         4, 0, "names record 9"},
    };
    for (const Case& c : cases) {
        dt::DatabaseImage image = testing::database_image(small_set);
        const dt::DatabaseImage before = image;
        csv_transfer::Options options = rows(csv_transfer::Rows::update);
        // Without strict, a character the code page lacks may be replaced by a near one, as the
        // test of foreign columns shows. The euro case needs it to be an error.
        options.import.strict = true;
        const auto errors = import_csv(image, c.csv, 0, options).errors;
        ASSERT_EQ(1u, errors.size()) << c.csv;
        EXPECT_EQ(c.row, errors[0].row) << c.csv;
        EXPECT_EQ(c.column, errors[0].column) << c.csv;
        EXPECT_NE(std::string::npos, errors[0].message.find(c.says)) << errors[0].message;
        EXPECT_EQ(dt::significant_files(before), dt::significant_files(image)) << c.csv;
    }
}

// Checks the parser alone, without a database: what closes a quoted field, what ends a row, and
// which input counts as not well formed.
TEST(CsvParse, QuotedFieldsDoubledQuotesAndLineEnds)
{
    struct Case {
        const char* text;
        std::vector<std::vector<std::string>> rows;
    };
    // CRLF, LF and a lone CR each end a row, and the last row needs none of them. A blank line is
    // a row with one empty field. A quote is special at the start of a field only: "ab"cd gives
    // abcd, while a"b" keeps its quotes, and text after a closing quote is taken as it stands.
    const Case cases[] = {
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"\"x, y\",\"say \"\"hi\"\"\"\r\n", {{"x, y", "say \"hi\""}}},
        {"\"two\r\nlines\",z\r\n", {{"two\r\nlines", "z"}}},
        {",\r\n", {{"", ""}}},
        {"a,", {{"a", ""}}},
        {"\r\n\nx", {{""}, {""}, {"x"}}},
        {"\"ab\"cd,a\"b\"\r\n", {{"abcd", "a\"b\""}}},
        {"\"x\"\"\",\"\",\"\"\"\"\r", {{"x\"", "", "\""}}},
        {"\"a\"b\"c\"", {{"ab\"c\""}}},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, here and in the loop below, so a parser that
        // never sets the flag fails the test.
        bool well_formed = false;
        EXPECT_EQ(c.rows, csv_transfer::parse_csv(c.text, well_formed)) << c.text;
        EXPECT_TRUE(well_formed) << c.text;
    }
    // Both texts end inside a quoted field. In the second the doubled quote stands for one quote
    // and closes nothing, so the line end belongs to the value too.
    for (const char* open : {"\"open", "a,b\r\n\"c,\"\"d\r\n"}) {
        bool well_formed = true;
        (void)csv_transfer::parse_csv(open, well_formed);
        EXPECT_FALSE(well_formed) << open;
    }
}

// A file that numbers its rows came out of a set: read without --update it would add every
// record a second time, so it is refused, naming both ways on.
TEST(CsvImport, NumberedRowsNeedUpdateOrAppend)
{
    dt::DatabaseImage image = testing::database_image(small_set);
    const dt::DatabaseImage before = image;
    const std::string csv = export_csv(image);
    // No options are given, so this is the default mode. The error points at the number in the
    // first data row: row 2, column 1.
    const auto refused = import_csv(image, csv, 0);
    ASSERT_EQ(1u, refused.errors.size());
    EXPECT_EQ(2, refused.errors[0].row);
    EXPECT_EQ(1, refused.errors[0].column);
    EXPECT_NE(std::string::npos, refused.errors[0].message.find("--update changes the records"));
    EXPECT_NE(std::string::npos, refused.errors[0].message.find("--append adds every row"));
    EXPECT_EQ(dt::significant_files(before), dt::significant_files(image));

    // The refused import left the image as it was, so the same image and text can be used again
    // and the count goes from 1 to 2.
    const auto appended = import_csv(image, csv, 0, rows(csv_transfer::Rows::append));
    ASSERT_TRUE(appended.errors.empty());
    EXPECT_EQ(2, image.data[0].link_word()) << "--append adds the row as a new record";
    EXPECT_EQ(1, appended.tally.added);

    // A Record column left blank numbers nothing: the rows are new records.
    dt::DatabaseImage blank = testing::database_image(small_set);
    ASSERT_TRUE(import_csv(blank, "Record,Name\r\n,Ann\r\n", 0).errors.empty());
    EXPECT_EQ(2, blank.data[0].link_word());
}

// A file from another address book: its columns renamed with --map, one left out with --skip,
// an over-long value cut with --cut; the summary lists each value stored otherwise than given.
TEST(CsvImport, ForeignColumnsMappedSkippedAndCut)
{
    const std::string csv =
        "E-mail Address,Fax,Full Name,City\r\n"
        "ann@example.org,0113 000,Ann Hart,\xe2\x80\x9cLeeds\xe2\x80\x9d \xe2\x80\x93 West\r\n"
        "bo@example.org,,Bo Lund," +
        std::string(35, 'y') + "\r\n";
    csv_transfer::Options options;
    // Each pair is Column=Label, with the file's name on the left and the database's on the right.
    // Blanks after the commas and differences of case, as in "town" or "fax", do not matter.
    options.map = "Full Name=Name, City=town, E-mail Address=Note 1";
    options.skip = "fax";
    dt::DatabaseImage image = testing::database_image(small_set);
    const auto refused = import_csv(image, csv, 0, options);
    ASSERT_EQ(1u, refused.errors.size());
    // The place is counted in the file as given, with the skipped Fax column included, so City is
    // column 4. The curly quotes and the dash in row 2 are no error, as strict is off.
    EXPECT_EQ(3, refused.errors[0].row);
    EXPECT_EQ(4, refused.errors[0].column);

    options.import.cut = true;
    const auto result = import_csv(image, csv, 0, options);
    ASSERT_TRUE(result.errors.empty()) << result.errors[0].message;
    EXPECT_EQ("Ann Hart", image.data[2].field(1));
    // Two curly quotes and an en dash become their plain forms. The summary lists the value once,
    // as one mapping, though three characters changed.
    EXPECT_EQ("\"Leeds\" - West", image.data[2].field(2));
    EXPECT_EQ(std::string(30, 'y'), image.data[3].field(2));
    // The record's link word is the number of its first LineRecord, and chain_texts follows the
    // chain from there. E-mail Address was mapped to Note 1, so its text comes first.
    EXPECT_EQ("ann@example.org",
              record_transfer::chain_texts(image, image.data[2].link_word()).at(0));
    ASSERT_EQ(2u, result.changes.size());
    EXPECT_EQ(
        "row 2, column 4 (Town): mapped \"\xe2\x80\x9cLeeds\xe2\x80\x9d \xe2\x80\x93 West\" to "
        "\"\"Leeds\" - West\"",
        record_transfer::summary_line(result.changes[0]));
    EXPECT_EQ("row 3, column 4 (Town): cut \"" + std::string(35, 'y') + "\" to \"" +
                  std::string(30, 'y') + "\"",
              record_transfer::summary_line(result.changes[1]));
    EXPECT_EQ("added 2, changed 0, unchanged 0, mapped 1, cut 1",
              record_transfer::summary_total(result.tally));

    struct Case {
        const char* map;
        const char* skip;
        const char* says;
    };
    // Names that are looked up appear in lower case in the messages, as "mobile" for Mobile, but
    // an entry without an equals sign is quoted as it was given.
    const Case cases[] = {
        {"Mobile=Name", "", "--map: the header has no column \"mobile\""},
        {"Full Name", "", "--map: \"Full Name\" is not Column=Label"},
        {"Full Name=Surname", "", "\"surname\" is not a column of this database"},
        {"", "Birthday", "--skip: the header has no column \"birthday\""},
    };
    for (const Case& c : cases) {
        dt::DatabaseImage fresh = testing::database_image(small_set);
        csv_transfer::Options wrong;
        wrong.map = c.map;
        wrong.skip = c.skip;
        const auto errors = import_csv(fresh, csv, 0, wrong).errors;
        // Searches all the errors because the other foreign columns stay unmapped in these cases
        // and may be reported as well.
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const auto& e) {
            return e.message.find(c.says) != std::string::npos;
        })) << c.says;
    }
}

// A field or an extra line that the record screen would offer as a program link ("@command;
// label", leading blanks too) is refused, every one of them in one pass; with --allow-links it
// comes in and the summary lists it.
TEST(CsvImport, ProgramLinksAreRefusedUnlessAllowed)
{
    // Three values start with @, one of them after blanks and one without a label, and these are
    // refused. A leading semicolon, the !NOTES.TXT form and an @ in the middle of a text pass.
    const std::string csv =
        "Name,Town,Note 1,Note 2\r\n"
        "Ann,;touch ../PWNED,@echo hello;Meeting notes,!NOTES.TXT;Notes\r\n"
        "Bo,Leeds,plain,   @rm -rf x;Harmless next page\r\n"
        "Cy,@x,mail me @ home,\r\n";
    dt::DatabaseImage image = testing::database_image(small_set);
    const dt::DatabaseImage before = image;
    const auto refused = import_csv(image, csv, 0);
    ASSERT_EQ(3u, refused.errors.size());
    // Row and column of each refused value, in file order: Note 1 of Ann, Note 2 of Bo and Town of
    // Cy.
    const std::pair<int, int> places[] = {{2, 3}, {3, 4}, {4, 2}};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(places[k].first, refused.errors[k].row);
        EXPECT_EQ(places[k].second, refused.errors[k].column);
        EXPECT_NE(std::string::npos, refused.errors[k].message.find("--allow-links"));
    }
    EXPECT_EQ(dt::significant_files(before), dt::significant_files(image));

    csv_transfer::Options options;
    options.import.allow_links = true;
    const auto result = import_csv(image, csv, 0, options);
    ASSERT_TRUE(result.errors.empty());
    ASSERT_EQ(3u, result.changes.size());
    EXPECT_EQ(
        "row 3, column 4 (Note 2): let in as a program link \"   @rm -rf x;Harmless next page\"",
        record_transfer::summary_line(result.changes[1]));

    // Updating a record with the link it holds already lets in nothing new.
    csv_transfer::Options update = rows(csv_transfer::Rows::update);
    // The import above made Ann, Bo and Cy records 2, 3 and 4. Record 4 already has @x as its town
    // and passes, although links are not allowed here. Record 3 has Leeds, so @y would be a new
    // link and is refused.
    const auto same = import_csv(image, "Record,Town\r\n4,@x\r\n", 0, update);
    EXPECT_TRUE(same.errors.empty());
    EXPECT_FALSE(import_csv(image, "Record,Town\r\n3,@y\r\n", 0, update).errors.empty());
}

// Records that hold nothing (deleted, or added and never saved) are left out of an export;
// --all keeps them with their numbers, and the others keep theirs either way.
TEST(CsvExport, EmptyRecordsOnlyWithAll)
{
    // Adds two records to the small set: record 2 holds nothing at all, and record 3 has just a
    // town, which is enough to be exported.
    dt::DatabaseImage image = testing::database_image(std::string(small_set) + R"(
[record]
mark = no
[record]
field2 = York
)");
    const auto lines = csv_lines(export_csv(image));
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("1,", lines[1].substr(0, 2));
    EXPECT_EQ("3,,York,", lines[2].substr(0, 8));
    // The second argument asks for the empty records too, so record 2 comes back between 1 and 3
    // as a row with just its number.
    const auto all = csv_lines(export_csv(image, true));
    ASSERT_EQ(4u, all.size());
    EXPECT_EQ("2,,,", all[2].substr(0, 4));
}

// Bytes 1-31 and 127 of a field go out as the pictures the screen shows for them and come back
// as those bytes: the round trip is exact and no control byte leaves the tool.
TEST(CsvTransfer, ControlBytesTravelAsTheirPictures)
{
    dt::DatabaseImage image = testing::database_image(small_set);
    std::string every;
    // Byte 0 is left out, which gives 255 bytes. They are tested in pieces of 30, the most that
    // Town holds: eight full pieces and a last one of 15.
    for (int byte = 1; byte < 256; ++byte) {
        every.push_back(static_cast<char>(byte));
    }
    for (std::size_t start = 0, n = 1; start < every.size(); start += 30, ++n) {
        if (n == 1) {
            // The first piece, bytes 1 to 30, stays in the name throughout, and the pieces after
            // it take turns in the town. Each export therefore carries nearly all the control
            // bytes, CR and LF among them.
            image.data[1].set_field(1, every.substr(start, 30));
        } else {
            image.data[1].set_field(2, every.substr(start, 30));
            const std::string csv = export_csv(image);
            EXPECT_TRUE(std::none_of(csv.begin(), csv.end(), [](char c) {
                // char may be signed, and then bytes from 0x80 up would be negative and count as
                // below 0x20. CR and LF are let through because they end the rows of the export.
                const auto b = static_cast<unsigned char>(c);
                return (b < 0x20 && b != '\r' && b != '\n') || b == 0x7F;
            })) << "no control byte in the export";
            // The import goes into a fresh set, so equal fields can come only from the CSV. The
            // row is numbered 1 and updates the record there.
            dt::DatabaseImage again = testing::database_image(small_set);
            const auto result = import_csv(again, csv, 0, rows(csv_transfer::Rows::update));
            ASSERT_TRUE(result.errors.empty()) << result.errors[0].message;
            EXPECT_EQ(image.data[1].field(2), again.data[1].field(2)) << "bytes from " << start;
            EXPECT_EQ(image.data[1].field(1), again.data[1].field(1));
            EXPECT_TRUE(result.changes.empty()) << "a picture is its byte, nothing is mapped";
        }
    }
    // This is the sequence with which a terminal sets its window title. Once ESC and BEL leave as
    // pictures, printing the export cannot trigger it.
    image.data[1].set_field(1, "\x1b]0;title\x07");
    EXPECT_NE(std::string::npos, export_csv(image).find("\xe2\x86\x90]0;title\xe2\x80\xa2"))
        << "ESC as the arrow, BEL as the bullet";
}

}  // namespace
}  // namespace torvela
