// Escape-code texts: splitting, converting and taking codes one by one.
#include "print/escape_codes.h"

#include "store/text.h"

namespace torvela {

// Turns texts of decimal numbers into printer bytes. code_bytes drives the work: split_code_text
// trims and cuts the text, then next_code takes tokens off the front, converting each with
// code_value, until has_codes finds only blanks. A token that is no number still yields a byte, 0.
// whole_number stands apart and limits large values instead of wrapping them.
std::optional<std::uint16_t> code_value(std::string_view token)
{
    bool negative = false;
    if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
        negative = token.front() == '-';
        token.remove_prefix(1);
    }
    if (token.empty()) {
        return std::nullopt;
    }
    // Only the value modulo 65,536 matters (a code is sent as its low byte), so any number of
    // digits converts without overflow.
    std::uint32_t value = 0;
    for (char c : token) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = (value * 10 + static_cast<std::uint32_t>(c - '0')) & 0xFFFFU;
    }
    if (negative) {
        // Two's complement in 16 bits: -1 becomes 65,535, whose low byte is 255; the mask turns -0
        // back into 0.
        value = (0x10000U - value) & 0xFFFFU;
    }
    return static_cast<std::uint16_t>(value);
}

std::optional<int> whole_number(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    constexpr int limit = 99999;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // Limiting at each digit keeps the next step below 1,000,000, so int cannot overflow,
        // while later characters are still checked.
        if (value > limit) {
            value = limit;
        }
    }
    return negative ? -value : value;
}

std::uint16_t next_code(std::string& codes)
{
    std::size_t end = codes.find(' ');
    if (end == std::string::npos) {
        if (codes.empty()) {
            return 0;
        }
        end = codes.size();
    }
    const std::uint16_t value = code_value(std::string_view(codes).substr(0, end)).value_or(0);
    // For the last token the count reaches one past the end, which erase allows; "27 69" leaves
    // "69".
    codes.erase(0, end + 1);
    trim_right(codes, ' ');
    return value;
}

CodeText split_code_text(std::string_view text)
{
    CodeText result;
    result.codes = trim_left(text);
    trim_right(result.codes, ' ');
    if (result.codes.size() > codes_capacity) {
        result.codes.resize(codes_capacity);
    }
    const std::size_t semicolon = result.codes.find(';');
    // A ";" in first place does not split. The cut came earlier, so the rest line shares the 30
    // characters: a ";" at index 10 leaves it at most 19.
    if (semicolon != std::string::npos && semicolon > 0) {
        result.rest_line = result.codes.substr(semicolon + 1);
        result.codes.resize(semicolon);
    }
    return result;
}

bool has_codes(std::string_view codes)
{
    return codes.find_first_not_of(' ') != std::string_view::npos;
}

std::string code_bytes(std::string_view text)
{
    std::string codes = split_code_text(text).codes;
    std::string bytes;
    while (has_codes(codes)) {
        // Each call removes at least one character, so the loop ends. "27  69" with two blanks
        // gives 27, 0, 69, and 300 is sent as 44.
        bytes += static_cast<char>(next_code(codes) & 0xFF);
    }
    return bytes;
}

}  // namespace torvela
