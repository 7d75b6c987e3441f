// Real-world text for the tests of text files: a UTF-8 notes file with German, French,
// Scandinavian, Greek and Cyrillic words, an em dash, curly quotes, a euro sign, an emoji, a CJK
// word and a letter in decomposed form; and a code page 437 file with box characters and accented
// letters.
#pragma once

#include <string>
#include <vector>

namespace torvela::testing {

// The lines of the UTF-8 notes file, without line ends.
inline const std::vector<std::string> world_lines = {
    "Gr\u00fc\u00dfe aus M\u00fcnchen \u2014 na\u00efve caf\u00e9",
    "Fran\u00e7ais: \u00ab d\u00e9j\u00e0 vu \u00bb, l\u2019\u00e9t\u00e9, c\u0153ur",
    "Svenska: sm\u00f6rg\u00e5sbord, \u00c6r\u00f8, \u00d8resund",
    "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac: "
    "\u03ba\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1",
    "\u0420\u0443\u0441\u0441\u043a\u0438\u0439: \u041f\u0440\u0438\u0432\u0435\u0442, "
    "\u043c\u0438\u0440",
    "Price: 12 \u20ac \u201cquoted\u201d \u2018single\u2019 \U0001F389",
    "CJK: \u65e5\u672c\u8a9e",
    "Decomposed: cafe\u0301 au lait",
};

// The lines joined, each ended by the line end.
inline std::string world_text(const std::string& line_end)
{
    std::string text;
    for (const std::string& line : world_lines) {
        text += line + line_end;
    }
    return text;
}

// The world's lines and twenty lines of 40 CJK characters each (800 different ones) and one of
// 80, the most a line holds: far more different characters than a byte each could name.
inline std::vector<std::string> cjk_heavy_lines()
{
    auto append = [](std::string& text, char32_t c) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    };
    std::vector<std::string> lines = world_lines;
    char32_t c = 0x4E00;
    for (int line = 0; line < 21; ++line) {
        std::string text;
        for (int i = 0; i < (line < 20 ? 40 : 80); ++i) {
            append(text, c++);
        }
        lines.push_back(text);
    }
    return lines;
}

// Lines each ended by LF.
inline std::string joined_lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// A code page 437 file: a box of line characters around accented words, CR LF.
inline const std::string cp437_box_text =
    "\xc9\xcd\xcd\xcd\xcd\xbb\r\n"
    "\xba M\x81ller \x82t\x82 na\x8bve \xba\r\n"
    "\xc8\xcd\xcd\xcd\xcd\xbc\r\n";

}  // namespace torvela::testing
