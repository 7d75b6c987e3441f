// The characters of a text held one code each, so that the editor counts characters and columns
// in codes whatever a character's UTF-8 spelling. TextCharacters holds a whole text of any number
// of different characters; TextPage holds one line in bytes, for the one-line field editor.
// A character is a code point with the combining marks that follow it, kept as the text spells
// it: two spellings of one character (composed and decomposed) are two characters here, so each
// is written back as it was.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_form.h"

namespace torvela::platform {

// One character of a text: a code point, or a character with combining marks given a code of
// its own above the code points.
using TextCode = char32_t;
using TextCodes = std::u32string;
using TextCodesView = std::u32string_view;

class TextCharacters {
public:
    // Forgets the characters with combining marks.
    void clear();
    // The code of one character as the text spells it.
    [[nodiscard]] TextCode code_for(std::string_view spelled);
    // The codes of a UTF-8 text; a byte that is not UTF-8 counts as its code page 437 glyph.
    [[nodiscard]] TextCodes encode(std::string_view utf8);
    // The codes of a code page 437 text (a database field), each byte's character.
    [[nodiscard]] static TextCodes encode_cp437(std::string_view cp437);
    // The UTF-8 spelling of one code and of a run of codes.
    void append_spelling(std::string& utf8, TextCode code) const;
    [[nodiscard]] std::string decode(TextCodesView codes) const;

private:
    static constexpr TextCode first_marked = 0x110000;
    std::vector<std::string> marked_;
    std::map<std::string, TextCode, std::less<>> marked_codes_;
};

// The characters of one line held one byte each: bytes below 128 are ASCII; every other byte
// stands for one character, given out as the line needs them: a character that code page 437
// has takes that byte while it is free, any other the first free byte.
class TextPage {
public:
    // Forgets every character: all bytes from 128 are free again.
    void clear();

    // The byte for a character as the text spells it; nothing when no byte is free.
    [[nodiscard]] std::optional<std::uint8_t> code_for(std::string_view spelled);
    [[nodiscard]] std::optional<std::uint8_t> code_for(char32_t character);
    // The bytes of a UTF-8 text (one per character, combining marks with their character);
    // nothing when the characters do not all find a byte.
    [[nodiscard]] std::optional<std::string> encode(std::string_view utf8);
    // The bytes of a code page 437 text (a database field), each byte's character.
    [[nodiscard]] std::optional<std::string> encode_cp437(std::string_view cp437);
    // The UTF-8 text of bytes of this page.
    [[nodiscard]] std::string decode(std::string_view codes) const;
    // The UTF-8 spelling of one byte (empty for a free byte from 128).
    [[nodiscard]] std::string spelling(std::uint8_t code) const;
    // What the cell of a byte shows.
    [[nodiscard]] TextCell cell(std::uint8_t code) const;
    // Whether any byte from 128 stands for a character.
    [[nodiscard]] bool holds_characters() const { return !codes_.empty(); }
    // Frees every byte that the text in use does not hold, so that a line edited for long with
    // many different characters always finds a byte for the next one.
    void keep_only(std::string_view in_use);

private:
    [[nodiscard]] std::optional<std::uint8_t> free_code(std::string_view spelled) const;

    static constexpr std::size_t first_code = 128;
    std::array<std::string, 256 - first_code> spelled_{};
    std::map<std::string, std::uint8_t, std::less<>> codes_;
};

// The form in which a search compares a UTF-8 text: composed (NFC), ASCII letters in capitals.
[[nodiscard]] std::string search_form(std::string_view utf8);

}  // namespace torvela::platform
