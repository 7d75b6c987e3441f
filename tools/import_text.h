// Texts between the UTF-8 of a transfer file and the code page 437 of a database set.
//
// Out: every byte as the character the screen shows for it, bytes 1-31 and 127 as their
// pictures (ESC as an arrow, BEL as a bullet), so that no control byte leaves the tool.
// In: the text is composed to NFC first; a character with a code page 437 form (a picture of
// bytes 1-31 and 127 included) is stored as that byte, and any other one is transliterated:
// utf8proc's compatibility decomposition with its lumping of quotes, dashes and blanks, the
// combining marks left out, then a small table of letters and signs without a decomposition
// (Ø as O, € as EUR, ...), and "?" for what is left. Nothing of this depends on the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace torvela::import_text {

// The UTF-8 form of a set's text, as the screen shows it.
[[nodiscard]] std::string from_cp437(std::string_view cp437);

// Where a file stops being UTF-8: the 1-based line of its first broken sequence.
[[nodiscard]] std::optional<int> line_not_utf8(std::string_view text);

struct Stored {
    std::string cp437;
    bool transliterated = false;  // a character was stored as another one
    // 1-based character positions of what refuses the text (0: none): a line end or another
    // control character, or (when transliteration is not wanted) a character the code page lacks.
    int control = 0;
    int lacking = 0;
    bool valid = true;  // false when the text is not UTF-8
};

// The code page 437 text for a UTF-8 value. With transliterate false, a character without a
// code page 437 form sets lacking instead.
[[nodiscard]] Stored to_cp437(std::string_view utf8, bool transliterate);

// The text composed to NFC (unchanged when it is not UTF-8).
[[nodiscard]] std::string composed(std::string_view utf8);

// The characters that stand for one that code page 437 lacks.
[[nodiscard]] std::string transliteration(char32_t character);

// A text safe to show on a terminal: control characters as their pictures.
[[nodiscard]] std::string printable(std::string_view utf8);

}  // namespace torvela::import_text
