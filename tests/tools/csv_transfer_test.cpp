// CSV export and import of data records, on the sample set written by another program and on
// small sets built for the case.
#include "csv_transfer.h"

#include <gtest/gtest.h>

#include "support/database_builder.h"

namespace torvela {
namespace {

namespace dt = database_text;
using csv_transfer::export_csv;
using csv_transfer::import_csv;

// The macro has to expand to a string literal: the compiler joins it with "/contacts" before the
// path is made.
std::filesystem::path contacts_dir() { return TORVELA_FIXTURES_DIR "/contacts"; }

// Splits at each CRLF without looking at quotes, so a quoted value that held a line break would be
// cut in two. Text after the last CRLF is dropped: "a\r\nb" gives just "a". The tests therefore
// count complete rows.
std::vector<std::string> csv_lines(const std::string& csv)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = csv.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(csv.substr(start, end - start));
    }
    return lines;
}

TEST(CsvExport, SampleSetInScreenOrderWithLinesMarksAndIsoDates)
{
    const auto lines = csv_lines(export_csv(testing::read_database(contacts_dir(), "CONTACTS")));
    // Stops the test here, since lines[0] and lines[1] are read below whatever an EXPECT finds.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(
        "Record,Company,Surname,First name,Phone,Town,Group,Code,Keywords,Remark,"
        "Notes 1,Notes 2,Notes 3,Notes 4,Notes 5,Notes 6,Notes 7,Notes 8,Notes 9,Notes 10,"
        "Marked,Added,Modified",
        lines[0]);
    // The row has the header's 23 columns: Record, nine fields, ten Notes, then Marked, Added and
    // Modified. Three Notes are filled, so seven empty ones and an empty Marked stand between the
    // last note and the dates.
    EXPECT_EQ(
        "1,Smith,Anna,Ltd One,555 1000,Leeds,A,X1,KEY ONE,first,line one of Smith,"
        "line two of Smith,!NOTES.TXT;The notes,,,,,,,,,2024-01-02,2024-03-04",
        lines[1]);
}

// The tests below depend on the shape of this set. Two fields and the label "Note" give 16
// columns: Record, Name, Town, Note 1 to Note 10, Marked, Added, Modified. Rows written out by
// hand need 15 commas, so another field here means new comma counts there. The limit of 4 and the
// one record with two lines are counted on too.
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

// The exported row still says Record 1, yet without Rows::update the import appends it as record
// 2. That lets one image hold the original and its copy side by side.
TEST(CsvTransfer, ExportThenImportGivesTheSameRecords)
{
    dt::DatabaseImage image = testing::database_image(small_set);
    const std::string csv = export_csv(image);
    EXPECT_NE(std::string::npos, csv.find("\"Hart, \"\"Jo\"\"\",\"Leeds, West\"")) << csv;

    // The day passed is 0 because the row brings its own Added and Modified; a day taken from the
    // argument would show up as a difference below.
    ASSERT_TRUE(import_csv(image, csv, 0).empty());
    // data[0] is the file's header and its link word the number of records, so records themselves
    // start at data[1].
    ASSERT_EQ(2, image.data[0].link_word());
    EXPECT_EQ(image.data[1].field(1), image.data[2].field(1));
    EXPECT_EQ(10000, image.data[2].type_word());
    EXPECT_EQ(image.data[1].added_word(), image.data[2].added_word());
    const std::string again = export_csv(image);
    const auto rows = csv_lines(again);
    ASSERT_EQ(3u, rows.size());
    // Cutting one character removes the record number, which works while both numbers have a
    // single digit.
    EXPECT_EQ(rows[1].substr(1), rows[2].substr(1))
        << "the imported record exports as the one it came from, but for its number";
    EXPECT_EQ("2,", rows[2].substr(0, 2));
    // The word at offset 2 of the first line entry is the highest LineRecord in use: the original
    // holds 1 and 2, the copy takes 3 and 4.
    EXPECT_EQ(4, read_word(&image.lines[0][2])) << "two new LineRecords were handed out";
}

TEST(CsvImport, OverLongValueIsReportedAndNothingChanges)
{
    dt::DatabaseImage image = testing::database_image(small_set);
    const dt::DatabaseImage before = image;
    const std::string header = csv_lines(export_csv(image))[0];
    // The first data row is good on purpose: it shows that a valid row ahead of a bad one is not
    // kept either. Each row is 2 commas plus 13, which makes the 16 columns.
    const std::string csv = header + "\r\n,fine,fine" + std::string(13, ',') + "\r\n,ok," +
                            std::string(31, 'x') + std::string(13, ',') + "\r\n";
    const auto errors = import_csv(image, csv, 0);
    ASSERT_EQ(1u, errors.size());
    // Rows count from 1 with the header as row 1, so the second data row is row 3. Columns also
    // count from 1: Record, Name, Town.
    EXPECT_EQ(3, errors[0].row);
    EXPECT_EQ(3, errors[0].column);
    EXPECT_NE(std::string::npos, errors[0].message.find("longer than 30"));
    EXPECT_EQ(dt::significant_files(before), dt::significant_files(image));
}

TEST(CsvImport, RecordLimitRefusesTheRowsBeyondIt)
{
    dt::DatabaseImage image = testing::database_image(small_set);
    const std::string header = csv_lines(export_csv(image))[0];
    std::string csv = header + "\r\n";
    for (int n = 0; n < 3; ++n) {
        // One comma before the name and 14 after it fill the 16 columns. The empty Record leaves
        // the numbering to the import.
        csv += ",name" + std::to_string(n) + std::string(14, ',') + "\r\n";
    }
    const auto errors = import_csv(image, csv, 0);
    ASSERT_EQ(1u, errors.size()) << "records 2 and 3 fit below the limit of 4, record 4 does not";
    // The header is row 1 and name0 row 2, so name2, which would become record 4, stands in row 4.
    EXPECT_EQ(4, errors[0].row);
    EXPECT_EQ(1, image.data[0].link_word()) << "nothing was added";
}

TEST(CsvImport, HeaderNamesColumnsInAnyOrderAndSubset)
{
    dt::DatabaseImage image = testing::database_image(small_set);
    const DayCode today = database_text::parse_date("2026-12-24").value();
    // Column names match whatever their case and with blanks around them cut: "note 2" is Note 2
    // and " Name " is Name.
    ASSERT_TRUE(import_csv(image, "note 2,Town, Name \r\nsecond,Leeds,Ann\r\n", today).empty());
    ASSERT_EQ(2, image.data[0].link_word());
    const StoredRecord& added = image.data[2];
    EXPECT_EQ("Ann", added.field(1));
    EXPECT_EQ("Leeds", added.field(2));
    // With no Marked, Added or Modified column the new record is unmarked and both its dates are
    // the day passed in.
    EXPECT_EQ(0, added.type_word());
    EXPECT_EQ(today, added.added_word());
    EXPECT_EQ(today, added.modified_word());
    const auto rows = csv_lines(export_csv(image));
    EXPECT_EQ("2,Ann,Leeds,second,,,,,,,,,,,2026-12-24,2026-12-24", rows[2])
        << "a given line slot with none before it moves up, as the record screen compacts them";
}

TEST(CsvImport, HeaderErrorsNameTheColumn)
{
    struct Case {
        const char* csv;
        int column;
        const char* says;
    };
    // All four fail in the header, before a data row counts. "name" repeats "Name" because case is
    // ignored, and Note 11 is past the ten lines of a record. In the last case "Name;Town" has no
    // comma, so it is read as one unknown name in column 1, and the message adds the hint about
    // commas.
    const Case cases[] = {
        {"Name,Phone\r\n", 2, "\"Phone\" is not a column"},
        {"Name,Town,name\r\n", 3, "\"name\" is named twice"},
        {"Note 11\r\n", 1, "\"Note 11\" is not a column"},
        {"Name;Town\r\nAnn;Leeds\r\n", 1, "; the values of a row are parted by commas"},
    };
    for (const Case& c : cases) {
        dt::DatabaseImage image = testing::database_image(small_set);
        const auto errors = import_csv(image, c.csv, 0);
        ASSERT_EQ(1u, errors.size()) << c.csv;
        EXPECT_EQ(1, errors[0].row) << c.csv;
        EXPECT_EQ(c.column, errors[0].column) << c.csv;
        EXPECT_NE(std::string::npos, errors[0].message.find(c.says)) << errors[0].message;
    }
}

// In update mode the Record value decides what a row does: a number changes that record, an empty
// value appends a new one. Columns the header does not name keep what the record had, here Name,
// Note 1, the mark and Added.
TEST(CsvImport, UpdateChangesTheGivenValuesAndKeepsTheRest)
{
    dt::DatabaseImage image = testing::database_image(small_set);
    const std::uint16_t lines_before = read_word(&image.lines[0][2]);
    const std::string csv =
        "Record,Town,Note 2\r\n"
        "1,Bradford,\"second, changed\"\r\n"
        ",York,\r\n";
    const DayCode today = database_text::parse_date("2026-12-24").value();
    ASSERT_TRUE(import_csv(image, csv, today, csv_transfer::Rows::update).empty());
    const auto rows = csv_lines(export_csv(image));
    ASSERT_EQ(3u, rows.size()) << "the row with a Record changed it, the other was appended";
    EXPECT_EQ(
        "1,\"Hart, \"\"Jo\"\"\",Bradford,first line,\"second, changed\",,,,,,,,,yes,2025-02-01,"
        "2026-12-24",
        rows[1]);
    // The eight characters "2,,York," show that the appended record got the next number and an
    // empty Name.
    EXPECT_EQ("2,,York,", rows[2].substr(0, 8));
    // The count stays at 2 for both rows: Note 2 of record 1 is overwritten where it is, and the
    // empty Note 2 of the new row takes no LineRecord.
    EXPECT_EQ(lines_before, read_word(&image.lines[0][2]))
        << "the changed line is written into the record's own LineRecord";

    // The same rows again change nothing, so Modified stays as it is.
    const dt::DatabaseImage once = image;
    // The day is three later than before, so a Modified date touched without need would make the
    // files differ.
    ASSERT_TRUE(
        import_csv(image, "Record,Town\r\n1,Bradford\r\n", today + 3, csv_transfer::Rows::update)
            .empty());
    EXPECT_EQ(dt::significant_files(once), dt::significant_files(image));

    // A spreadsheet's check column: FALSE and 0 clear the mark, TRUE and 1 set it.
    ASSERT_TRUE(
        import_csv(image, "Record,Marked\r\n1,FALSE\r\n2,1\r\n", today, csv_transfer::Rows::update)
            .empty());
    // Record 1 began with mark = yes and record 2 without one, so each value has to turn its
    // record's mark round.
    EXPECT_EQ(0, image.data[1].type_word());
    EXPECT_NE(0, image.data[2].type_word());
}

TEST(CsvImport, RefusedRowsChangeNothing)
{
    struct Case {
        const char* csv;
        int row;
        int column;
        const char* says;
    };
    // Column 0 means that the row as a whole is refused, as when it names a record the set lacks
    // or one an earlier row has named. Otherwise the column is that of the bad value. In the code
    // page case row 2 passes, since 437 has the o with diaeresis, and row 3 fails on the euro
    // sign. "yes" and "FALSE" are both good marks, so the first refusal there is "maybe" in row 4.
    const Case cases[] = {
        {"Record,Town\r\n1,Hull\r\n9,York\r\n", 3, 0, "names record 9"},
        {"Record,Town\r\nfirst,York\r\n", 2, 1, "not a record number"},
        {"Name,Town\r\nAnn,P\xc3\xb6rthaven\r\nBo,\xe2\x82\xac\r\n", 3, 2,
         "character 1 is one that code page 437 lacks"},
        {"Name,Added\r\nAnn,24.12.2026\r\n", 2, 2, "not a date"},
        {"Name,Town\r\nAnn,\"Leeds\r\nWest\"\r\n", 2, 2, "holds a line break"},
        {"Name,Marked\r\nAnn,yes\r\nBo,FALSE\r\nCy,maybe\r\n", 4, 2, "is not yes or no"},
        {"Record,Town\r\n1,Hull\r\n2,Leeds\r\n1,York\r\n", 4, 0, "names record 1, as row 2 does"},
    };
    for (const Case& c : cases) {
        // A new image for each case, so that no case sees what another did.
        dt::DatabaseImage image = testing::database_image(small_set);
        const dt::DatabaseImage before = image;
        const auto errors = import_csv(image, c.csv, 0, csv_transfer::Rows::update);
        ASSERT_EQ(1u, errors.size()) << c.csv;
        EXPECT_EQ(c.row, errors[0].row) << c.csv;
        EXPECT_EQ(c.column, errors[0].column) << c.csv;
        EXPECT_NE(std::string::npos, errors[0].message.find(c.says)) << errors[0].message;
        // Several cases have valid rows ahead of the refused one, so equal files mean that those
        // were not applied either.
        EXPECT_EQ(dt::significant_files(before), dt::significant_files(image)) << c.csv;
    }
}

TEST(CsvParse, QuotedFieldsDoubledQuotesAndLineEnds)
{
    struct Case {
        const char* text;
        std::vector<std::vector<std::string>> rows;
    };
    // Rows may end in CRLF or LF, and the last needs no end at all. A final line end adds no empty
    // row: ",\r\n" is one row of two empty values. Inside quotes a comma or a line break belongs
    // to the value, and a doubled quote stands for one.
    const Case cases[] = {
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"\"x, y\",\"say \"\"hi\"\"\"\r\n", {{"x, y", "say \"hi\""}}},
        {"\"two\r\nlines\",z\r\n", {{"two\r\nlines", "z"}}},
        {",\r\n", {{"", ""}}},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a parser that left the flag alone
        // would fail.
        bool well_formed = false;
        EXPECT_EQ(c.rows, csv_transfer::parse_csv(c.text, well_formed)) << c.text;
        EXPECT_TRUE(well_formed) << c.text;
    }
    // Starts true for the same reason: the quote that is never closed has to clear it.
    bool well_formed = true;
    (void)csv_transfer::parse_csv("\"open", well_formed);
    EXPECT_FALSE(well_formed);
}

}  // namespace
}  // namespace torvela
