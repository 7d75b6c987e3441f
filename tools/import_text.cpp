// Code page 437 and UTF-8 for the transfers, with utf8proc for composition and decomposition.
#include "import_text.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/cp437.h"

namespace torvela::import_text {

namespace {

constexpr unsigned char first_printable = 0x20;
constexpr unsigned char delete_byte = 0x7F;

bool control_character(char32_t c) { return c < first_printable || c == delete_byte; }

// The byte a character stands for on the PC screen: printable ASCII as itself, the pictures of
// bytes 1-31 and 127 as those bytes, the rest of the code page by its table.
std::optional<std::uint8_t> cp437_byte(char32_t c)
{
    if (c >= first_printable && c < delete_byte) {
        return static_cast<std::uint8_t>(c);
    }
    static const auto pictures = [] {
        std::array<std::pair<char32_t, std::uint8_t>, 32> table{};
        for (std::uint8_t byte = 1; byte < first_printable; ++byte) {
            table[byte - 1u] = {platform::cp437_glyph(byte), byte};
        }
        table[31] = {platform::cp437_glyph(delete_byte), delete_byte};
        return table;
    }();
    for (const auto& [picture, byte] : pictures) {
        if (picture == c) {
            return byte;
        }
    }
    return platform::cp437_from_unicode(c);
}

// Letters and signs that have no decomposition and no code page 437 form, with the characters
// that stand for them. Quotes, dashes and blanks are not here: utf8proc lumps those.
struct Stand_in {
    char32_t character;
    const char* text;
};
constexpr Stand_in stand_ins[] = {
    {U'\u00D0', "D"},   {U'\u00D8', "O"},  {U'\u00DE', "TH"},  {U'\u00F0', "d"},
    {U'\u00F8', "o"},   {U'\u00FE', "th"}, {U'\u0110', "D"},   {U'\u0111', "d"},
    {U'\u0126', "H"},   {U'\u0127', "h"},  {U'\u0131', "i"},   {U'\u0141', "L"},
    {U'\u0142', "l"},   {U'\u0152', "OE"}, {U'\u0153', "oe"},  {U'\u0166', "T"},
    {U'\u0167', "t"},   {U'\u0192', "f"},  {U'\u2022', "*"},   {U'\u20AC', "EUR"},
    {U'\u2116', "No"},  {U'\u2122', "TM"}, {U'\u00A9', "(C)"}, {U'\u00AE', "(R)"},
    {U'\u2026', "..."}, {U'\u00D7', "x"},  {U'\u201A', "'"},   {U'\u201B', "'"},
    {U'\u201C', "\""},  {U'\u201D', "\""}, {U'\u201E', "\""},  {U'\u201F', "\""},
    {U'\u2039', "<"},   {U'\u203A', ">"},
};

std::optional<std::string> stand_in(char32_t c)
{
    for (const Stand_in& entry : stand_ins) {
        if (entry.character == c) {
            return std::string(entry.text);
        }
    }
    return std::nullopt;
}

bool combining_mark(char32_t c)
{
    const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC ||
           category == UTF8PROC_CATEGORY_ME;
}

}  // namespace

std::string from_cp437(std::string_view cp437)
{
    std::string out;
    out.reserve(cp437.size());
    for (const char c : cp437) {
        const auto byte = static_cast<std::uint8_t>(c);
        platform::append_utf8(out, byte >= first_printable && byte < delete_byte
                                       ? char32_t{byte}
                                       : platform::cp437_glyph(byte));
    }
    return out;
}

std::optional<int> line_not_utf8(std::string_view text)
{
    // ASCII is passed over eight bytes at a time; lines are counted only for the message.
    constexpr std::uint64_t high_bits = 0x8080808080808080u;
    for (std::size_t i = 0; i < text.size();) {
        std::uint64_t eight = 0;
        if (i + sizeof eight <= text.size()) {
            std::memcpy(&eight, text.data() + i, sizeof eight);
            if ((eight & high_bits) == 0) {
                i += sizeof eight;
                continue;
            }
        }
        const std::size_t start = i;
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
        } else if (!platform::decode_utf8(text, i)) {
            return 1 + static_cast<int>(std::count(
                           text.begin(), text.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
        }
    }
    return std::nullopt;
}

std::string composed(std::string_view utf8)
{
    const bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        return std::string(utf8);
    }
    utf8proc_uint8_t* result = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                     static_cast<utf8proc_ssize_t>(utf8.size()), &result,
                     static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(result, &std::free);
    if (length < 0 || result == nullptr) {
        return std::string(utf8);
    }
    return std::string(reinterpret_cast<const char*>(result), static_cast<std::size_t>(length));
}

std::string transliteration(char32_t c)
{
    if (const auto text = stand_in(c)) {
        return *text;
    }
    std::array<utf8proc_int32_t, 32> parts{};
    int boundary = 0;
    const utf8proc_ssize_t count = utf8proc_decompose_char(
        static_cast<utf8proc_int32_t>(c), parts.data(), static_cast<utf8proc_ssize_t>(parts.size()),
        static_cast<utf8proc_option_t>(UTF8PROC_COMPAT | UTF8PROC_DECOMPOSE | UTF8PROC_LUMP |
                                       UTF8PROC_IGNORE),
        &boundary);
    if (count < 0 || count > static_cast<utf8proc_ssize_t>(parts.size())) {
        return "?";
    }
    // The decomposition composed again as far as the code page has the result: with all its
    // marks, then leaving out the last mark and the last but one (ǘ to ü, ő to o). A part that is
    // still missing has a stand-in or makes the attempt fail.
    std::vector<char32_t> kept(parts.begin(), parts.begin() + count);
    std::string bare;
    for (const char32_t part : kept) {
        if (!combining_mark(part)) {
            platform::append_utf8(bare, part);
        }
    }
    for (;;) {
        std::string decomposed;
        for (const char32_t part : kept) {
            platform::append_utf8(decomposed, part);
        }
        const std::string candidate = composed(decomposed);
        std::string out;
        bool whole = true;
        for (std::size_t i = 0; i < candidate.size() && whole;) {
            const auto part = platform::decode_utf8(candidate, i);
            if (!part || *part == c) {
                whole = false;
            } else if (cp437_byte(*part) && !control_character(*part)) {
                platform::append_utf8(out, *part);
            } else if (const auto text = stand_in(*part)) {
                out += *text;
            } else {
                whole = false;
            }
        }
        if (whole) {
            return out;
        }
        const auto mark = std::find_if(kept.rbegin(), kept.rend(), combining_mark);
        if (mark == kept.rend()) {
            break;
        }
        kept.erase(std::next(mark).base());
    }
    return combining_mark(c) || bare.empty() ? "" : "?";
}

Stored to_cp437(std::string_view utf8, bool transliterate)
{
    Stored stored;
    // Printable ASCII, most of what a file holds, is stored as it is.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) {
            return c >= static_cast<char>(first_printable) && c < static_cast<char>(delete_byte);
        })) {
        stored.cp437 = utf8;
        return stored;
    }
    const std::string text = composed(utf8);
    int position = 0;
    for (std::size_t i = 0; i < text.size();) {
        ++position;
        const auto c = platform::decode_utf8(text, i);
        if (!c) {
            stored.valid = false;
            stored.lacking = stored.lacking == 0 ? position : stored.lacking;
            return stored;
        }
        if (control_character(*c)) {
            stored.control = stored.control == 0 ? position : stored.control;
            continue;
        }
        if (const auto byte = cp437_byte(*c)) {
            stored.cp437.push_back(static_cast<char>(*byte));
            continue;
        }
        if (!transliterate) {
            stored.lacking = stored.lacking == 0 ? position : stored.lacking;
            continue;
        }
        stored.transliterated = true;
        const std::string stand = transliteration(*c);
        for (std::size_t j = 0; j < stand.size();) {
            // A stand-in holds only characters with a code page 437 form (ü from ǘ).
            if (const auto part = platform::decode_utf8(stand, j)) {
                if (const auto byte = cp437_byte(*part)) {
                    stored.cp437.push_back(static_cast<char>(*byte));
                }
            }
        }
    }
    return stored;
}

std::string printable(std::string_view utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = platform::decode_utf8(utf8, i);
        if (!c) {
            out += "?";
        } else if (control_character(*c)) {
            platform::append_utf8(out, platform::cp437_glyph(static_cast<std::uint8_t>(*c)));
        } else if (*c >= 0x80 && *c < 0xA0) {
            out += "?";  // C1 controls
        } else {
            platform::append_utf8(out, *c);
        }
    }
    return out;
}

}  // namespace torvela::import_text
