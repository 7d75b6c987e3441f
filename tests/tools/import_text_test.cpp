// Texts on their way into a set: NFC first, code page 437 where it has the character, a
// transliteration where it does not, and the same result whatever the locale.
#include "import_text.h"

#include <gtest/gtest.h>

#include <clocale>

#include "platform/cp437.h"

namespace torvela {
namespace {

struct Case {
    const char* given;
    const char* stored;  // code page 437 bytes
    bool transliterated;
};

// Phone and spreadsheet texts: apostrophes and quotes as phones type them, dashes, the euro,
// the ellipsis, letters without a decomposition, NFD accents as macOS writes them, marks the
// code page has no letter for, emoji (with a variation selector and a joiner), CJK.
const Case cases[] = {
    {"O\xe2\x80\x99"
     "Brien",
     "O'Brien", true},
    {"\xe2\x80\x98quoted\xe2\x80\x99 \xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x80\x9elow\xe2\x80\x9c",
     "'quoted' \"quoted\" \"low\"", true},
    {"1\xe2\x80\x93"
     "2 \xe2\x80\x94 3 \xe2\x88\x92"
     "4",
     "1-2 - 3 -4", true},
    {"5 \xe2\x82\xac", "5 EUR", true},
    {"and\xe2\x80\xa6", "and...", true},
    {"\xc3\x98ster \xc3\xb8 \xc5\x81\xc3\xb3"
     "d\xc5\xba \xc5\x92uvre",
     "Oster o L\xa2"
     "dz OEuvre",
     true},
    {"caf\x65\xcc\x81", "caf\x82", false},
    {"M\xc3\xbcller", "M\x81ller", false},
    {"Dvo\xc5\x99\xc3\xa1k \xc5\x91z", "Dvor\xa0k oz", true},
    {"\xc7\x98", "\x81", true},
    {"party \xf0\x9f\x8e\x89", "party ?", true},
    {"\xe2\x9d\xa4\xef\xb8\x8f love", "? love", true},
    {"\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9", "??", true},
    {"\xe5\xbc\xa0\xe4\xbc\x9f", "??", true},
    {"thin\xe2\x80\x89space", "thin space", true},
    {"\xe2\x86\x90\xe2\x80\xa2\xe2\x8c\x82", "\x1b\x07\x7f", false},
    {"plain", "plain", false},
};

TEST(ImportText, StoresTheCodePageAndTransliteratesTheRest)
{
    for (const Case& c : cases) {
        const auto stored = import_text::to_cp437(c.given, true);
        EXPECT_TRUE(stored.valid) << c.given;
        EXPECT_EQ(0, stored.control) << c.given;
        EXPECT_EQ(0, stored.lacking) << c.given;
        EXPECT_EQ(c.stored, stored.cp437) << c.given;
        EXPECT_EQ(c.transliterated, stored.transliterated) << c.given;
    }
}

TEST(ImportText, SameResultInEveryLocale)
{
    const std::string before = std::setlocale(LC_ALL, nullptr);
    std::vector<std::string> first;
    for (const char* locale : {"C", "C.UTF-8", "POSIX"}) {
        if (std::setlocale(LC_ALL, locale) == nullptr) {
            continue;
        }
        std::vector<std::string> results;
        for (const Case& c : cases) {
            results.push_back(import_text::to_cp437(c.given, true).cp437);
        }
        if (first.empty()) {
            first = results;
        }
        EXPECT_EQ(first, results) << locale;
    }
    std::setlocale(LC_ALL, before.c_str());
}

TEST(ImportText, StrictNamesTheFirstLackingCharacterAndControlsAreRefused)
{
    const auto strict = import_text::to_cp437(
        "ab\xe2\x82\xac"
        "c\xe2\x80\x99",
        false);
    EXPECT_EQ(3, strict.lacking);
    EXPECT_FALSE(strict.transliterated);
    EXPECT_EQ(4, import_text::to_cp437("abc\tx", true).control);
    EXPECT_EQ(2, import_text::to_cp437("a\nb", true).control);
    EXPECT_FALSE(import_text::to_cp437("M\xfcller", true).valid);
}

TEST(ImportText, EveryByteComesBackFromItsUtf8Form)
{
    for (int byte = 1; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        const std::string shown = import_text::from_cp437(one);
        EXPECT_TRUE(byte >= 0x20 && byte < 0x7F ? shown == one
                                                : static_cast<unsigned char>(shown[0]) >= 0x80)
            << byte;
        const auto back = import_text::to_cp437(shown, false);
        EXPECT_EQ(one, back.cp437) << byte;
        EXPECT_FALSE(back.transliterated) << byte;
    }
}

TEST(ImportText, FilesThatAreNotUtf8AreNamedByLine)
{
    EXPECT_EQ(std::nullopt, import_text::line_not_utf8("a\r\nb \xc3\xbc\r\n"));
    EXPECT_EQ(3, import_text::line_not_utf8("a\r\nb\r\nM\xfcller\r\n"));
    EXPECT_EQ(1, import_text::line_not_utf8("\xe2\x82"));
    EXPECT_EQ("\xe2\x86\x90]0;x\xe2\x80\xa2", import_text::printable("\x1b]0;x\x07"));
}

}  // namespace
}  // namespace torvela
