// Text forms: encoding and line-end detection, the cells of UTF-8 texts, conversions. Unicode
// normalisation and character widths come from utf8proc.
#include "platform/text_form.h"

#include <utf8proc.h>

#include <cstdlib>

#include "platform/cp437.h"

namespace torvela::platform {

namespace {

constexpr char cr = 13;
constexpr char lf = 10;

// A control character stands for its own byte: line ends, tabs and the pictures of 1-31.
bool control_byte(char32_t c) { return c < 0x20 || c == 0x7F; }

// utf8proc_map over a text with the given options; nothing when it is not valid UTF-8.
std::optional<std::string> mapped(std::string_view utf8, int options)
{
    // An empty text maps to itself without a call, so a missing result means that utf8proc refused
    // the input.
    if (utf8.empty()) {
        return std::string();
    }
    utf8proc_uint8_t* out = nullptr;
    // The length is passed because a string_view need not end in a zero byte. utf8proc allocates
    // the output and stores its address in out.
    const utf8proc_ssize_t length = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
        static_cast<utf8proc_ssize_t>(utf8.size()), &out, static_cast<utf8proc_option_t>(options));
    // A negative length is a utf8proc error code, such as the one for invalid UTF-8; no buffer has
    // to be freed then.
    if (length < 0) {
        return std::nullopt;
    }
    std::string result(reinterpret_cast<const char*>(out), static_cast<std::size_t>(length));
    std::free(out);  // NOLINT: utf8proc hands out memory from malloc
    return result;
}

// Each character of a text: valid UTF-8 sequences as their characters, any other byte as the
// character of its code page 437 glyph.
template <typename Visit>
void for_each_character(std::string_view text, const Visit& visit)
{
    // The visitor also gets the bytes each character came from, as a slice of text itself;
    // bytes_of_cells computes offsets from that.
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = i;
        const std::optional<char32_t> c = decode_utf8(text, i);
        if (c) {
            visit(*c, text.substr(at, i - at));
        } else {
            // Set from at, so that exactly one byte is consumed whatever the failed decode did to
            // i. In C3 41 the C3 is visited alone as its glyph, then 41 as the letter A.
            i = at + 1;
            visit(cp437_glyph(static_cast<std::uint8_t>(text[at])), text.substr(at, 1));
        }
    }
}

}  // namespace

TextEncoding detect_encoding(std::string_view bytes, bool cut_allowed)
{
    bool high = false;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Read read = read_utf8(bytes.substr(i));
        // The cut sequence does not set high: "abc" followed by a lone C3 gives ascii here, and
        // cp437 when cut_allowed is false.
        if (read.state == Utf8Read::State::cut && cut_allowed) {
            break;
        }
        // One bad sequence decides for the whole text, however much valid UTF-8 came before it.
        if (read.state != Utf8Read::State::character) {
            return TextEncoding::cp437;
        }
        high = true;
        i += read.length;
    }
    return high ? TextEncoding::utf8 : TextEncoding::ascii;
}

LineEnd detect_line_end(std::string_view bytes)
{
    // The first CR or LF decides and later ones are not looked at: "a\nb\r\n" is lf, "a\r\nb\n" is
    // crlf.
    const std::size_t end = bytes.find_first_of("\r\n");
    if (end != std::string_view::npos && bytes[end] == lf) {
        return LineEnd::lf;
    }
    return LineEnd::crlf;
}

TextForm detect_text_form(std::string_view bytes, bool cut_allowed)
{
    return {detect_encoding(bytes, cut_allowed), detect_line_end(bytes)};
}

bool utf8_locale(const std::optional<std::string>& lc_all,
                 const std::optional<std::string>& lc_ctype, const std::optional<std::string>& lang)
{
    // The order of the list is the precedence. The first non-empty value settles the answer even
    // when it names no encoding: LC_ALL=C with LANG=en_US.UTF-8 gives false.
    for (const auto* name : {&lc_all, &lc_ctype, &lang}) {
        if (name->has_value() && !(*name)->empty()) {
            std::string lower;
            for (const char c : **name) {
                // Dropping hyphens and lowering ASCII capitals lets one search match the usual
                // spellings: "en_US.UTF-8" becomes "en_us.utf8".
                if (c != '-') {
                    lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
                }
            }
            return lower.find("utf8") != std::string::npos;
        }
    }
    return false;
}

TextForm new_text_form(bool in_utf8_locale)
{
    return {in_utf8_locale ? TextEncoding::utf8 : TextEncoding::cp437, LineEnd::crlf};
}

bool wide_character(char32_t character)
{
    return utf8proc_charwidth(static_cast<utf8proc_int32_t>(character)) >= 2;
}

bool combining_mark(char32_t character)
{
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(character))) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME: return true;
    default: return false;
    }
}

bool drawable_character(char32_t character)
{
    const auto c = static_cast<utf8proc_int32_t>(character);
    switch (utf8proc_category(c)) {
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CN:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP: return false;
    // The width test also turns away characters that pass the categories but fill no column, such
    // as nonspacing marks.
    default: return utf8proc_charwidth(c) >= 1;
    }
}

std::optional<char32_t> composed(char32_t base, char32_t mark)
{
    std::string pair;
    append_utf8(pair, base);
    append_utf8(pair, mark);
    const std::optional<std::string> nfc = mapped(pair, UTF8PROC_STABLE | UTF8PROC_COMPOSE);
    if (!nfc || nfc->empty()) {
        return std::nullopt;
    }
    std::size_t i = 0;
    const std::optional<char32_t> c = decode_utf8(*nfc, i);
    // Normalising succeeds even when the pair does not combine, so the result must be a single
    // character. e with U+0301 becomes U+00E9 and passes; x with U+0301 stays two characters, i
    // stops at 1 of 3 bytes and nothing is returned.
    if (!c || i != nfc->size()) {
        return std::nullopt;
    }
    return c;
}

std::string nfc_form(std::string_view utf8)
{
    return mapped(utf8, UTF8PROC_STABLE | UTF8PROC_COMPOSE).value_or(std::string(utf8));
}

std::string nfd_form(std::string_view utf8)
{
    return mapped(utf8, UTF8PROC_STABLE | UTF8PROC_DECOMPOSE).value_or(std::string(utf8));
}

std::vector<TextCell> utf8_cells(std::string_view utf8)
{
    std::vector<TextCell> cells;
    // An upper bound, since each cell uses up at least one byte.
    cells.reserve(utf8.size());
    for_each_character(utf8, [&cells](char32_t c, std::string_view /*bytes*/) {
        if (!combining_mark(c) || control_byte(c)) {
            cells.push_back({c, 0});
            return;
        }
        if (cells.empty()) {
            cells.push_back({' ', c});  // a mark with nothing before it stands on a blank
            return;
        }
        TextCell& cell = cells.back();
        // A mark that composes leaves cell.mark at 0, so the next one can compose too: e, U+0302,
        // U+0301 ends as the single U+1EBF. Once a mark is stored, further marks are dropped: x,
        // U+0301, U+0302 keeps just U+0301.
        if (cell.mark == 0) {
            if (const std::optional<char32_t> one = composed(cell.character, c)) {
                cell.character = *one;
            } else {
                cell.mark = c;
            }
        }
    });
    return cells;
}

std::size_t cell_count(std::string_view text, TextEncoding encoding)
{
    if (encoding != TextEncoding::utf8) {
        return text.size();
    }
    std::size_t cells = 0;
    for_each_character(text, [&cells](char32_t c, std::string_view /*bytes*/) {
        // The test for zero cells counts a leading mark as one, matching the blank that utf8_cells
        // puts under it.
        if (cells == 0 || !combining_mark(c) || control_byte(c)) {
            ++cells;
        }
    });
    return cells;
}

std::size_t bytes_of_cells(std::string_view text, std::size_t cells, TextEncoding encoding)
{
    if (encoding != TextEncoding::utf8) {
        return std::min(cells, text.size());
    }
    std::size_t taken = 0;
    std::size_t end = 0;
    bool any = false;
    // The visitor cannot end the walk, so this flag makes it ignore the remaining characters.
    bool stop = false;
    for_each_character(text, [&](char32_t c, std::string_view bytes) {
        if (stop) {
            return;
        }
        const bool joins = any && combining_mark(c) && !control_byte(c);
        if (!joins) {
            // The limit is tested when a new cell would start, so marks belonging to the last cell
            // are still taken. For e, U+0301, b and one cell, end goes from 1 to 3, then b stops
            // it.
            if (taken == cells) {
                stop = true;
                return;
            }
            ++taken;
        }
        any = true;
        end = static_cast<std::size_t>(bytes.data() - text.data()) + bytes.size();
    });
    return end;
}

std::string fit_cells(std::string_view text, std::size_t cells, TextEncoding encoding)
{
    const std::size_t bytes = bytes_of_cells(text, cells, encoding);
    std::string out(text.substr(0, bytes));
    const std::size_t have = cell_count(out, encoding);
    // The comparison keeps the unsigned subtraction from wrapping around. "ab" fitted to 5 cells
    // gets three blanks.
    out.append(cells > have ? cells - have : 0, ' ');
    return out;
}

namespace {

// The code page 437 form of a text, each character without one given to `missing`.
template <typename Missing>
std::string to_cp437(std::string_view utf8, const Missing& missing)
{
    // Composing first lets e with U+0301 become the one byte 82 instead of an e and a missing
    // mark. Text that is not valid UTF-8 cannot be normalised and goes in unchanged; its valid
    // sequences are still converted below.
    const std::string nfc =
        detect_encoding(utf8) == TextEncoding::cp437 ? std::string(utf8) : nfc_form(utf8);
    std::string out;
    out.reserve(nfc.size());
    std::size_t i = 0;
    while (i < nfc.size()) {
        const std::size_t at = i;
        const std::optional<char32_t> c = decode_utf8(nfc, i);
        if (!c) {
            i = at + 1;
            out.push_back(nfc[at]);  // kept as the byte it is
        } else if (control_byte(*c)) {
            out.push_back(static_cast<char>(*c));
        } else if (const std::optional<std::uint8_t> b = cp437_from_unicode(*c)) {
            out.push_back(static_cast<char>(*b));
        } else {
            missing(out);
        }
    }
    return out;
}

}  // namespace

std::string cp437_for_printer(std::string_view utf8, char replacement)
{
    return to_cp437(utf8, [replacement](std::string& out) { out.push_back(replacement); });
}

std::optional<std::string> exact_cp437(std::string_view utf8)
{
    bool exact = true;
    // The callback adds nothing to the output, so a text with a missing character comes out short
    // and is discarded below. Invalid bytes are copied without reaching it and do not count as
    // inexact.
    std::string out = to_cp437(utf8, [&exact](std::string& /*out*/) { exact = false; });
    if (!exact) {
        return std::nullopt;
    }
    return out;
}

}  // namespace torvela::platform
