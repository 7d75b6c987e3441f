// Escape-code texts: decimal byte values separated by single blanks, such as "27 69", each the
// value of one byte to send to the printer. Plain functions over text, so that the parsing can
// be checked by tables and fuzzed on its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace torvela {

// The codes that put the printer back to its power-on state.
inline constexpr std::string_view reset_codes = "27 26 63";

// The longest codes text that is sent at once; longer texts are cut.
inline constexpr std::size_t codes_capacity = 30;

// The value of a token that is a decimal number (an optional sign and at least one digit,
// nothing else), taken modulo 65,536 as a 16-bit number; nullopt for anything else.
[[nodiscard]] std::optional<std::uint16_t> code_value(std::string_view token);

// The whole number a text holds between optional blanks, limited to -99,999..99,999; nullopt
// when the text is not a number.
[[nodiscard]] std::optional<int> whole_number(std::string_view text);

// Removes the first code from the codes and returns its value: the token before the first
// blank (the whole text when it has none) converted as a decimal number, 0 when it is not one
// or when the codes are empty. The token, the blank after it and trailing blanks of the rest
// are removed, so two blanks in a row give an empty token, which is the value 0.
[[nodiscard]] std::uint16_t next_code(std::string& codes);

// An escape-code text made ready for sending: leading blanks and control characters and
// trailing blanks removed, cut to 30 characters, and a ";" after the first character splitting
// off the line that is printed after the codes.
struct CodeText {
    std::string codes;
    std::string rest_line;
};
[[nodiscard]] CodeText split_code_text(std::string_view text);

// True when the text has a character other than a blank.
[[nodiscard]] bool has_codes(std::string_view codes);

// The bytes an escape-code text sends to the printer (its rest line is not among them).
[[nodiscard]] std::string code_bytes(std::string_view text);

}  // namespace torvela
