// Code page 437: the PC's character set, as glyphs for the terminal and back from typed
// Unicode characters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace torvela::platform {

// The Unicode character that shows the byte as the PC screen does: 0 as a blank, 1-31 and 127
// as their pictures (smileys, arrows, the house), 255 as a no-break space.
[[nodiscard]] char32_t cp437_glyph(std::uint8_t byte);

// An ASCII stand-in for terminals without UTF-8: line and shade characters become + - | = #,
// letters with accents their base letter. Never a control character.
[[nodiscard]] char cp437_ascii_fallback(std::uint8_t byte);

// The byte for a typed Unicode character: printable ASCII as itself, the characters of bytes
// 128-255 as those bytes. Control pictures are not mapped back, so typing a smiley can never
// give a control key. Nothing for a character the code page lacks.
[[nodiscard]] std::optional<std::uint8_t> cp437_from_unicode(char32_t character);

// Appends the UTF-8 form of a character.
void append_utf8(std::string& out, char32_t character);

// How the bytes at the start of a text read as UTF-8. Only well-formed sequences count: no
// over-long forms, no surrogates, nothing past U+10FFFF. A text that ends inside an otherwise
// well-formed sequence is cut, not malformed, so a reader of a byte stream can wait for the rest.
struct Utf8Read {
    enum class State { character, cut, malformed };
    State state = State::malformed;
    char32_t character = 0;
    std::size_t length = 1;  // bytes of the character, or of the malformed part
};
// text must not be empty.
[[nodiscard]] Utf8Read read_utf8(std::string_view text);

// Decodes one UTF-8 sequence at text[i]; nullopt for a malformed or cut one. i moves past what
// was read.
[[nodiscard]] std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& i);

}  // namespace torvela::platform
