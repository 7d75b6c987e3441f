// Descriptions in UTF-8: characters of code page 437 become its bytes, others are refused with
// their line and column, through torvela-db build as a user runs it.
#include "description_text.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/database_builder.h"
#include "support/temporary_directory.h"

namespace torvela {
namespace {

// A case with bytes must convert to exactly those; one with nullptr must give no text and a single
// error with its line.
TEST(DescriptionText, Utf8BecomesCodePage437OrIsRefusedWithItsPlace)
{
    struct Case {
        const char* text;
        const char* bytes;  // nullptr when refused
        int line;
        const char* says;
    };
    // Columns count characters from 1: "field1 = 5 " is 11 long, so the euro sign is at column 12.
    // The last case has the code page's own byte 0x94, which cannot begin a character in UTF-8.
    const Case cases[] = {
        {"field1 = P\xc3\xb6rthaven\n", "field1 = P\x94rthaven\n", 0, ""},
        {"a = \xe2\x95\x94\xe2\x95\x90\n", "a = \xc9\xcd\n", 0, ""},
        {"a = b\nfield1 = 5 \xe2\x82\xac\n", nullptr, 2,
         "column 12: \"\xe2\x82\xac\" is a character"},
        {"a = \x94\n", nullptr, 1, "column 5: not UTF-8"},
    };
    for (const Case& c : cases) {
        std::vector<database_text::TextError> errors;
        const auto out = description_text::from_utf8(c.text, errors);
        if (c.bytes != nullptr) {
            // An assertion, because the next line reads the optional.
            ASSERT_TRUE(out.has_value()) << c.text;
            EXPECT_EQ(c.bytes, *out);
            continue;
        }
        EXPECT_FALSE(out.has_value()) << c.text;
        ASSERT_EQ(1u, errors.size()) << c.text;
        EXPECT_EQ(c.line, errors[0].line);
        EXPECT_NE(std::string::npos, errors[0].message.find(c.says)) << errors[0].message;
    }
}

TEST(DescriptionText, EveryCodePageCharacterComesBackFromItsUtf8Form)
{
    EXPECT_EQ("P\xc3\xb6rthaven \xe2\x95\x94", description_text::to_utf8("P\x94rthaven \xc9"));
    // Holds the bytes 32 to 254 without 127, 222 in all. Two of them sharing one UTF-8 form could
    // not both come back, so the comparison also shows that the table is one to one over this
    // range.
    std::string every;
    for (int byte = 32; byte <= 254; ++byte) {
        if (byte != 127) {
            every.push_back(static_cast<char>(byte));
        }
    }
    every += "\n";
    std::vector<database_text::TextError> errors;
    EXPECT_EQ(every, description_text::from_utf8(description_text::to_utf8(every), errors));
    EXPECT_TRUE(errors.empty());
}

TEST(DescriptionText, BuildStoresTheCodePageByte)
{
    testing::TemporaryDirectory dir;
    dir.write("u.txt",
              "[database]\nname = U\n[settings 0]\nrecord_limit = 5\n[settings 1]\n"
              "field6 = Town\nfield_map = 1\n[data]\n[record]\nfield1 = P\xc3\xb6rthaven\n");
    // The paths stand in single quotes for the shell, and the tool writes the set into the new
    // directory u beside its source.
    const std::string command = "'" TORVELA_BINARY_DIR "/torvela-db' build '" + dir.str() +
                                "/u.txt' '" + dir.str() + "/u' 2>/dev/null";
    ASSERT_EQ(0, std::system(command.c_str()));
    const auto image = testing::read_database(dir.path() / "u", "U");
    // data[0] is the header, so record 1 exists when there are two entries.
    ASSERT_GE(image.data.size(), 2u);
    EXPECT_EQ("P\x94rthaven", image.data[1].field(1));
}

}  // namespace
}  // namespace torvela
