// Escape-code texts: taking codes one by one, converting tokens, splitting off the rest line.
#include "print/escape_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvela {
namespace {

struct NextCodeCase {
    const char* codes;
    std::uint16_t value;
    const char* rest;
};

TEST(NextCode, TakesTheFirstCodeAndLeavesTheRest)
{
    const NextCodeCase cases[] = {
        {"27 69", 27, "69"}, {"69", 69, ""},         {"27  69", 27, " 69"},
        {" 69", 0, "69"},  // the empty token before a blank is the value 0
        {"27 E", 27, "E"},   {"E", 0, ""},           {"300", 300, ""},
        {"", 0, ""},         {"27 69   ", 27, "69"},  // trailing blanks of the rest go
        {"27 ", 27, ""},     {"1b 5", 0, "5"},        // not decimal
        {"-1", 65535, ""},   {"+12", 12, ""},        {"-", 0, ""},
        {"65536", 0, ""},  // wraps as a 16-bit number
        {";comment", 0, ""}, {"12;3 4", 0, "4"},
    };
    for (const NextCodeCase& c : cases) {
        std::string codes = c.codes;
        const std::uint16_t value = next_code(codes);
        EXPECT_EQ(c.value, value) << '"' << c.codes << '"';
        EXPECT_EQ(c.rest, codes) << '"' << c.codes << '"';
    }
}

TEST(CodeValue, LongNumbersWrapWithoutOverflow)
{
    // 10^20 mod 65536 = 0 (2^16 divides 10^20); 10^20 - 1 mod 65536 = 65535.
    EXPECT_EQ(0u, code_value("100000000000000000000").value());
    EXPECT_EQ(65535u, code_value("99999999999999999999").value());
    EXPECT_EQ(300u, code_value("300").value());
    EXPECT_FALSE(code_value("").has_value());
    EXPECT_FALSE(code_value("3 ").has_value());
    EXPECT_FALSE(code_value("0x1B").has_value());
    EXPECT_FALSE(code_value("+").has_value());
}

TEST(WholeNumber, BlanksAroundANumberAreAllowed)
{
    EXPECT_EQ(5, whole_number(" 5 ").value());
    EXPECT_EQ(-3, whole_number("-3").value());
    EXPECT_EQ(99999, whole_number("123456789012").value());
    EXPECT_FALSE(whole_number("").has_value());
    EXPECT_FALSE(whole_number("   ").has_value());
    EXPECT_FALSE(whole_number("5x").has_value());
    EXPECT_FALSE(whole_number("5 5").has_value());
}

struct BytesCase {
    const char* text;
    std::vector<int> bytes;
};

TEST(CodeBytes, EachCodeIsOneByte)
{
    const BytesCase cases[] = {
        {"27 69", {27, 69}},
        {"27  69", {27, 0, 69}},
        {"27 E", {27, 0}},
        {"300", {44}},
        {"  27 69  ", {27, 69}},
        {"\t\x01 27", {27}},  // leading control characters go
        {"", {}},
        {"   ", {}},
        {"27 69;Hello", {27, 69}},
        {"27 69 ;comment", {27, 69}},
        {";comment", {0}},  // a ";" at the start does not start a rest line
        {"DEMO.TXT", {0}},
        {"256 257 -1", {0, 1, 255}},
        // Cut to 30 characters: the 11th "65 " would start at character 31.
        {"65 65 65 65 65 65 65 65 65 65 65 65", {65, 65, 65, 65, 65, 65, 65, 65, 65, 65}},
    };
    for (const BytesCase& c : cases) {
        std::string expected;
        for (int b : c.bytes) {
            expected += static_cast<char>(b);
        }
        EXPECT_EQ(expected, code_bytes(c.text)) << '"' << c.text << '"';
    }
}

TEST(SplitCodeText, TheTextAfterTheFirstSemicolonIsTheRestLine)
{
    const CodeText split = split_code_text(" 27 69;Hello; there  ");
    EXPECT_EQ("27 69", split.codes);
    EXPECT_EQ("Hello; there", split.rest_line);
    EXPECT_EQ("", split_code_text(";x").rest_line);
    EXPECT_EQ(";x", split_code_text(";x").codes);
    EXPECT_EQ(30u, split_code_text(std::string(40, '7')).codes.size());
}

}  // namespace
}  // namespace torvela
