// UTF-8 descriptions to code page 437 and back.
#include "description_text.h"

#include "platform/cp437.h"
#include "platform/dos_names.h"

namespace torvela::description_text {

// Each pass of the loop takes one character: ASCII bytes are copied as they are, longer sequences
// are decoded and then looked up in the code page. A bad character is recorded and the loop goes
// on, so that one run lists them all.
std::optional<std::string> from_utf8(std::string_view text,
                                     std::vector<database_text::TextError>& errors)
{
    std::string out;
    out.reserve(text.size());
    int line = 1;
    int column = 0;
    // The caller's list may already hold errors, so failure is judged by whether it grew.
    const std::size_t errors_before = errors.size();
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        ++column;
        if (byte < 0x80) {
            out.push_back(text[i++]);
            if (byte == '\n') {
                ++line;
                column = 0;
            }
            continue;
        }
        const auto code = platform::decode_utf8(text, i);
        const auto cp437 = code ? platform::cp437_from_unicode(*code) : std::nullopt;
        if (!code) {
            errors.push_back({line, "column " + std::to_string(column) +
                                        ": not UTF-8 (write a code page 437 byte as \\xHH)"});
        } else if (!cp437) {
            std::string character;
            platform::append_utf8(character, *code);
            errors.push_back({line, "column " + std::to_string(column) + ": \"" + character +
                                        "\" is a character that code page 437 lacks"});
        } else {
            out.push_back(static_cast<char>(*cp437));
        }
    }
    if (errors.size() != errors_before) {
        return std::nullopt;
    }
    return out;
}

database_text::ParseResult parse(std::string_view text)
{
    std::vector<database_text::TextError> errors;
    const auto cp437 = from_utf8(text, errors);
    if (!cp437) {
        // The reader runs only on text that converted completely, so a result never mixes
        // conversion errors with errors of the description itself.
        database_text::ParseResult result;
        result.errors = std::move(errors);
        return result;
    }
    return database_text::parse(*cp437);
}

std::string to_utf8(std::string_view cp437_text) { return platform::utf8_from_cp437(cp437_text); }

}  // namespace torvela::description_text
