// The characters of a UTF-8 text held one byte each, so that a text of the editor counts its
// characters and columns in bytes as a code page 437 text does. Bytes below 128 are ASCII; every
// other byte stands for one character of the text as the text spells it (a character with the
// combining marks that follow it), given out as the text needs them: a character that code page
// 437 has takes that byte while it is free, any other the first free byte. Two spellings of one
// character (composed and decomposed) are two characters here, so each is written back as it was.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_form.h"

namespace torvela::platform {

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

private:
    [[nodiscard]] std::optional<std::uint8_t> free_code(std::string_view spelled) const;

    static constexpr std::size_t first_code = 128;
    std::array<std::string, 256 - first_code> spelled_{};
    std::map<std::string, std::uint8_t, std::less<>> codes_;
};

// The form in which a search compares a UTF-8 text: composed (NFC), ASCII letters in capitals.
[[nodiscard]] std::string search_form(std::string_view utf8);

}  // namespace torvela::platform
