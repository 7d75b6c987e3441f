// A UTF-8 text one byte a character: which byte each character takes, spellings kept as they
// were, code page 437 texts taken in, the cells shown, and a page that runs full.
#include "platform/text_page.h"

#include <gtest/gtest.h>

#include <string>

namespace torvela::platform {
namespace {

TEST(TextPage, EachCharacterTakesOneByteAndComesBackAsItWasSpelled)
{
    TextPage page;
    const std::string text = "caf\u00e9 cafe\u0301 \u20ac \u0416 \U0001F389";
    const std::optional<std::string> codes = page.encode(text);
    ASSERT_TRUE(codes);
    EXPECT_EQ(15u, codes->size()) << "one byte a character, the accent with its letter";
    EXPECT_EQ('\x82', (*codes)[3]) << "a character of code page 437 takes its own byte";
    EXPECT_NE((*codes)[3], (*codes)[8]) << "the decomposed spelling is a character of its own";
    EXPECT_EQ(text, page.decode(*codes));
    EXPECT_EQ(TextCell({0xE9, 0}), page.cell(static_cast<std::uint8_t>((*codes)[8])))
        << "shown composed";
}

TEST(TextPage, ACodePage437TextTakesThePageBytesOfItsCharacters)
{
    TextPage page;
    ASSERT_TRUE(page.encode("\u2554"));  // takes the byte of another character first
    const std::optional<std::string> codes = page.encode_cp437("M\x81ller \xc9");
    ASSERT_TRUE(codes);
    EXPECT_EQ("M\u00fcller \u2554", page.decode(*codes));
}

TEST(TextPage, APageOfMoreThan128CharactersIsFull)
{
    TextPage page;
    for (char32_t c = 0x400; c < 0x400 + 128; ++c) {
        ASSERT_TRUE(page.code_for(c)) << static_cast<int>(c);
    }
    EXPECT_FALSE(page.code_for(char32_t{0x500}));
    EXPECT_TRUE(page.code_for(char32_t{0x400})) << "a character it holds keeps its byte";
    EXPECT_TRUE(page.code_for(char32_t{'a'}));
    page.clear();
    EXPECT_TRUE(page.code_for(char32_t{0x500}));
}

TEST(SearchForm, ComposedAndInCapitalsForAsciiLettersOnly)
{
    EXPECT_EQ("CAF\u00e9", search_form("cafe\u0301"));
    EXPECT_EQ(search_form("Caf\u00e9"), search_form("CAFe\u0301"));
    EXPECT_NE(search_form("caf\u00e9"), search_form("CAF\u00c9")) << "an accented letter is itself";
}

}  // namespace
}  // namespace torvela::platform
