// The form of a text file: its encoding (UTF-8 or code page 437) and its line ends, found from
// its bytes so that a save writes the file back as it came; and the characters of a UTF-8 text
// as the cells of the 80-column screen show them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvela::platform {

enum class TextEncoding : std::uint8_t {
    ascii,  // only bytes below 128: both encodings read it alike
    utf8,   // valid UTF-8 with at least one byte above 127
    cp437,  // any byte sequence that is not valid UTF-8, taken byte for byte
};
enum class LineEnd : std::uint8_t { crlf, lf };

struct TextForm {
    TextEncoding encoding = TextEncoding::cp437;
    LineEnd line_end = LineEnd::crlf;

    friend bool operator==(const TextForm&, const TextForm&) = default;
};

// The encoding of a text. With cut_allowed, a sequence cut off by the end of the bytes (the end
// of the first window a reader reads) does not make it code page 437.
[[nodiscard]] TextEncoding detect_encoding(std::string_view bytes, bool cut_allowed = false);
// The line end of a text from its first line end: LF alone is LF; CR LF, a lone CR or no line
// end at all is CR LF.
[[nodiscard]] LineEnd detect_line_end(std::string_view bytes);
[[nodiscard]] TextForm detect_text_form(std::string_view bytes, bool cut_allowed = false);

// Whether the locale the environment names is a UTF-8 one: the first of LC_ALL, LC_CTYPE and
// LANG that is set and not empty says it.
[[nodiscard]] bool utf8_locale(const std::optional<std::string>& lc_all,
                               const std::optional<std::string>& lc_ctype,
                               const std::optional<std::string>& lang);
// The form of a new text file: UTF-8 in a UTF-8 locale, code page 437 otherwise; CR LF.
[[nodiscard]] TextForm new_text_form(bool in_utf8_locale);

// Characters.
// A character a terminal draws two columns wide (East Asian wide characters, emoji).
[[nodiscard]] bool wide_character(char32_t character);
// A combining mark, which joins the character before it and takes no cell of its own.
[[nodiscard]] bool combining_mark(char32_t character);
// A character a cell may send to the terminal as itself: not a control or format character
// (C1 controls, direction overrides, zero-width characters), a surrogate or unassigned.
[[nodiscard]] bool drawable_character(char32_t character);
// The one character that base and mark compose to (NFC); nothing when there is none.
[[nodiscard]] std::optional<char32_t> composed(char32_t base, char32_t mark);
// The glyph a cell shows for a wide character.
inline constexpr char32_t wide_stand_in = 0xFFFD;

// The NFC and NFD forms of a UTF-8 text; the text itself when it is not valid UTF-8.
[[nodiscard]] std::string nfc_form(std::string_view utf8);
[[nodiscard]] std::string nfd_form(std::string_view utf8);

// One screen cell of a text: its character and the combining mark drawn with it (0: none). A
// byte that is not part of a valid UTF-8 sequence is the character of its code page 437 glyph.
struct TextCell {
    char32_t character = ' ';
    char32_t mark = 0;

    friend bool operator==(const TextCell&, const TextCell&) = default;
};
// The cells of a UTF-8 text: one per character, a combining mark joined to the cell before it
// (composed with it where a composed form exists, further marks dropped from the cell).
[[nodiscard]] std::vector<TextCell> utf8_cells(std::string_view utf8);
// How many cells a text of the encoding takes (code page 437 and ASCII: one a byte).
[[nodiscard]] std::size_t cell_count(std::string_view text, TextEncoding encoding);
// The bytes of the first `cells` cells of a text of the encoding.
[[nodiscard]] std::size_t bytes_of_cells(std::string_view text, std::size_t cells,
                                         TextEncoding encoding);
// Cut to `cells` cells and padded with blanks to that many.
[[nodiscard]] std::string fit_cells(std::string_view text, std::size_t cells,
                                    TextEncoding encoding);

// Conversions (code page 437 to UTF-8 is utf8_from_cp437 of dos_names.h). UTF-8 to code page
// 437 as a PC printer takes it: each character its code page 437 byte (composed first), one
// without a form the replacement; a byte that is not valid UTF-8 is kept as it is.
[[nodiscard]] std::string cp437_for_printer(std::string_view utf8, char replacement = '?');
// The same, or nothing when a character has no code page 437 form.
[[nodiscard]] std::optional<std::string> exact_cp437(std::string_view utf8);

}  // namespace torvela::platform
