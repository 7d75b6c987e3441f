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

std::filesystem::path contacts_dir() { return TORVELA_FIXTURES_DIR "/contacts"; }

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
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(
        "Company,Surname,First name,Phone,Town,Group,Code,Keywords,Remark,"
        "Notes 1,Notes 2,Notes 3,Notes 4,Notes 5,Notes 6,Notes 7,Notes 8,Notes 9,Notes 10,"
        "Marked,Added,Modified",
        lines[0]);
    EXPECT_EQ(
        "Smith,Anna,Ltd One,555 1000,Leeds,A,X1,KEY ONE,first,line one of Smith,"
        "line two of Smith,!NOTES.TXT;The notes,,,,,,,,,2024-01-02,2024-03-04",
        lines[1]);
}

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

TEST(CsvTransfer, ExportThenImportGivesTheSameRecords)
{
    dt::DatabaseImage image = testing::database_image(small_set);
    const std::string csv = export_csv(image);
    EXPECT_NE(std::string::npos, csv.find("\"Hart, \"\"Jo\"\"\",\"Leeds, West\"")) << csv;

    ASSERT_TRUE(import_csv(image, csv, 0).empty());
    ASSERT_EQ(2, image.data[0].link_word());
    EXPECT_EQ(image.data[1].field(1), image.data[2].field(1));
    EXPECT_EQ(10000, image.data[2].type_word());
    EXPECT_EQ(image.data[1].added_word(), image.data[2].added_word());
    const std::string again = export_csv(image);
    const auto rows = csv_lines(again);
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(rows[1], rows[2]) << "the imported record exports as the one it came from";
    EXPECT_EQ(4, read_word(&image.lines[0][2])) << "two new LineRecords were handed out";
}

TEST(CsvImport, OverLongValueIsReportedAndNothingChanges)
{
    dt::DatabaseImage image = testing::database_image(small_set);
    const dt::DatabaseImage before = image;
    const std::string header = csv_lines(export_csv(image))[0];
    const std::string csv = header + "\r\nfine,fine" + std::string(13, ',') + "\r\nok," +
                            std::string(31, 'x') + std::string(13, ',') + "\r\n";
    const auto errors = import_csv(image, csv, 0);
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(3, errors[0].row);
    EXPECT_EQ(2, errors[0].column);
    EXPECT_NE(std::string::npos, errors[0].message.find("longer than 30"));
    EXPECT_EQ(dt::significant_files(before), dt::significant_files(image));
}

TEST(CsvImport, RecordLimitRefusesTheRowsBeyondIt)
{
    dt::DatabaseImage image = testing::database_image(small_set);
    const std::string header = csv_lines(export_csv(image))[0];
    std::string csv = header + "\r\n";
    for (int n = 0; n < 3; ++n) {
        csv += "name" + std::to_string(n) + std::string(14, ',') + "\r\n";
    }
    const auto errors = import_csv(image, csv, 0);
    ASSERT_EQ(1u, errors.size()) << "records 2 and 3 fit below the limit of 4, record 4 does not";
    EXPECT_EQ(4, errors[0].row);
    EXPECT_EQ(1, image.data[0].link_word()) << "nothing was added";
}

TEST(CsvImport, HeaderMustMatchTheSet)
{
    dt::DatabaseImage image = testing::database_image(small_set);
    const auto errors = import_csv(image, "Other,Columns\r\n", 0);
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(1, errors[0].row);
}

TEST(CsvParse, QuotedFieldsDoubledQuotesAndLineEnds)
{
    struct Case {
        const char* text;
        std::vector<std::vector<std::string>> rows;
    };
    const Case cases[] = {
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"\"x, y\",\"say \"\"hi\"\"\"\r\n", {{"x, y", "say \"hi\""}}},
        {"\"two\r\nlines\",z\r\n", {{"two\r\nlines", "z"}}},
        {",\r\n", {{"", ""}}},
    };
    for (const Case& c : cases) {
        bool well_formed = false;
        EXPECT_EQ(c.rows, csv_transfer::parse_csv(c.text, well_formed)) << c.text;
        EXPECT_TRUE(well_formed) << c.text;
    }
    bool well_formed = true;
    (void)csv_transfer::parse_csv("\"open", well_formed);
    EXPECT_FALSE(well_formed);
}

}  // namespace
}  // namespace torvela
