// Text forms: encoding and line-end detection, the locale's form for new files, the cells of
// UTF-8 texts (wide characters, combining marks, invalid bytes) and the code page 437
// conversion that printing uses.
#include "platform/text_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvela::platform {
namespace {

TEST(TextForm, EncodingIsFoundFromTheBytes)
{
    struct Case {
        std::string bytes;
        bool cut_allowed;
        TextEncoding expected;
    };
    const std::vector<Case> cases = {
        {"", false, TextEncoding::ascii},
        {"plain words\r\n", false, TextEncoding::ascii},
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         false, TextEncoding::utf8},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\x89", false, TextEncoding::utf8},
        {"caf\x82", false, TextEncoding::cp437},             // code page 437 e acute
        {"\xC9\xCD\xCD\xBB", false, TextEncoding::cp437},    // box corners and lines
        {"\xC3\xA9\x82", false, TextEncoding::cp437},        // valid, then invalid
        {"\xC0\xAF", false, TextEncoding::cp437},            // over-long
        {"\xED\xA0\x80", false, TextEncoding::cp437},        // surrogate
        {"ok \xE2\x82", false, TextEncoding::cp437},         // cut at the end of a file
        {"ok \xC3\xA9 \xE2\x82", true, TextEncoding::utf8},  // cut at a window's end
        {"ok \xE2\x82", true, TextEncoding::ascii},          // nothing whole above 127
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detect_encoding(c.bytes, c.cut_allowed), c.expected) << c.bytes;
    }
}

TEST(TextForm, LineEndsComeFromTheFirstLineEnd)
{
    EXPECT_EQ(detect_line_end("a\r\nb\nc"), LineEnd::crlf);
    EXPECT_EQ(detect_line_end("a\nb\r\nc"), LineEnd::lf);
    EXPECT_EQ(detect_line_end("a\rb"), LineEnd::crlf);
    EXPECT_EQ(detect_line_end("no line end"), LineEnd::crlf);
    EXPECT_EQ(detect_line_end(""), LineEnd::crlf);
}

TEST(TextForm, TheFirstLocaleVariableSetDecidesTheFormOfNewFiles)
{
    using O = std::optional<std::string>;
    EXPECT_TRUE(utf8_locale(O{}, O{}, O{"en_GB.UTF-8"}));
    EXPECT_TRUE(utf8_locale(O{}, O{"de_DE.utf8"}, O{"C"}));
    EXPECT_FALSE(utf8_locale(O{"C"}, O{"de_DE.UTF-8"}, O{"de_DE.UTF-8"}));
    EXPECT_TRUE(utf8_locale(O{""}, O{}, O{"C.UTF-8"})) << "an empty variable counts as unset";
    EXPECT_FALSE(utf8_locale(O{}, O{}, O{"POSIX"}));
    EXPECT_FALSE(utf8_locale(O{}, O{}, O{}));
    EXPECT_EQ(new_text_form(true), (TextForm{TextEncoding::utf8, LineEnd::crlf}));
    EXPECT_EQ(new_text_form(false), (TextForm{TextEncoding::cp437, LineEnd::crlf}));
}

TEST(TextForm, CellsHoldOneCharacterEachAndMarksJoinTheCellBefore)
{
    // e + combining acute composes to one e acute; q + acute has no composed form and keeps
    // the mark in q's cell; a wide character and an emoji take one cell each.
    const std::vector<TextCell> cells =
        utf8_cells("e\xCC\x81q\xCC\x81\xE4\xB8\xAD\xF0\x9F\x8E\x89\x82");
    const std::vector<TextCell> expected = {
        {U'\u00E9', 0}, {U'q', U'\u0301'}, {U'\u4E2D', 0}, {U'\U0001F389', 0}, {U'\u00E9', 0}};
    EXPECT_EQ(cells, expected) << "the last cell is the invalid byte 130 as its glyph";
    EXPECT_EQ(utf8_cells("\xCC\x81"), (std::vector<TextCell>{{U' ', U'\u0301'}}));
    EXPECT_TRUE(wide_character(U'\u4E2D'));
    EXPECT_TRUE(wide_character(U'\U0001F389'));
    EXPECT_FALSE(wide_character(U'\u00E9'));
    EXPECT_FALSE(wide_character(U'\u2014'));
    EXPECT_TRUE(combining_mark(U'\u0301'));
    EXPECT_FALSE(drawable_character(U'\u0085')) << "a C1 control";
    EXPECT_FALSE(drawable_character(U'\u202E')) << "a direction override";
    EXPECT_TRUE(drawable_character(U'\u20AC'));
}

TEST(TextForm, CellCountsCutsAndPaddingCountCellsNotBytes)
{
    const std::string text =
        "na\xC3\xAFve e\xCC\x81t\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC";  // naïve été — €
    EXPECT_EQ(cell_count(text, TextEncoding::utf8), 13U);
    EXPECT_EQ(cell_count(text, TextEncoding::cp437), text.size());
    EXPECT_EQ(bytes_of_cells(text, 3, TextEncoding::utf8), 4U) << "n a i-diaeresis";
    EXPECT_EQ(bytes_of_cells(text, 7, TextEncoding::utf8), 10U) << "the mark stays with its e";
    EXPECT_EQ(fit_cells(text, 15, TextEncoding::utf8), text + "  ");
    EXPECT_EQ(fit_cells(text, 2, TextEncoding::utf8), "na");
    EXPECT_EQ(fit_cells("abc", 5, TextEncoding::cp437), "abc  ");
}

TEST(TextForm, PrintingTakesCodePage437AndAQuestionMarkForTheRest)
{
    struct Case {
        std::string utf8;
        std::string cp437;
    };
    const std::vector<Case> cases = {
        {"plain\r\n\t", "plain\r\n\t"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr\x81\xE1"
         "e"},
        {"caf\x65\xCC\x81", "caf\x82"},                           // NFD e acute composed first
        {"\xE2\x82\xAC 5 \xE2\x80\x94 \xE2\x80\x99", "? 5 ? ?"},  // euro, em dash, apostrophe
        {"\xE2\x95\x94\xE2\x95\x90", "\xC9\xCD"},                 // box drawing
        {"\xF0\x9F\x8E\x89", "?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437_for_printer(c.utf8), c.cp437) << c.utf8;
    }
    EXPECT_EQ(exact_cp437("Gr\xC3\xBC\xC3\x9F"
                          "e"),
              std::optional<std::string>("Gr\x81\xE1"
                                         "e"));
    EXPECT_EQ(exact_cp437("\xE2\x82\xAC"), std::nullopt);
}

}  // namespace
}  // namespace torvela::platform
