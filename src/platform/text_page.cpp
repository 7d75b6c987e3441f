// A text's characters one code each, a line's one byte each, and the form searches compare in.
#include "platform/text_page.h"

#include "platform/cp437.h"

namespace torvela::platform {

namespace {

// Free bytes are given out from the line and block characters first, then the Greek and
// mathematical ones, then the accented letters: the characters a text of the world is least
// likely to hold itself keep their bytes longest for the characters that have them.
constexpr std::array<std::pair<int, int>, 4> free_order = {
    {{0xB0, 0xDF}, {0xE0, 0xFE}, {0x80, 0xAF}, {0xFF, 0xFF}}};

// Each character of a text with the combining marks after it: valid UTF-8 as it is spelled, any
// other byte as the UTF-8 of its code page 437 glyph.
template <typename Visit>
void for_each_spelling(std::string_view utf8, const Visit& visit)
{
    // Holds the character being built until the next one shows that no more marks follow. "e",
    // U+0301, "x" gives two visits: "e" with its mark, then "x".
    std::string spelled;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t at = i;
        std::string one;
        char32_t c = 0;
        if (const std::optional<char32_t> read = decode_utf8(utf8, i)) {
            c = *read;
            one.assign(utf8.substr(at, i - at));
        } else {
            // A byte that does not decode moves the walk on by exactly one, so the loop always
            // ends and the byte after it gets its own chance to start a sequence.
            i = at + 1;
            c = cp437_glyph(static_cast<std::uint8_t>(utf8[at]));
            append_utf8(one, c);
        }
        // A mark at the very start has nothing to join and becomes a character by itself; a mark
        // after a stray byte joins that byte's glyph.
        const bool joins = !spelled.empty() && c >= 0x80 && combining_mark(c);
        if (!joins && !spelled.empty()) {
            visit(std::string_view(spelled));
            spelled.clear();
        }
        spelled += one;
    }
    // The last character has no successor to push it out, so it is handed over here.
    if (!spelled.empty()) {
        visit(std::string_view(spelled));
    }
}

}  // namespace

// Both containers go together, because the next code is counted from the size of marked_. Codes
// from first_marked up that were given out before lose their meaning, so texts holding them must
// be encoded again.
void TextCharacters::clear()
{
    marked_.clear();
    marked_codes_.clear();
}

TextCode TextCharacters::code_for(std::string_view spelled)
{
    // The decoded length must cover the whole spelling: a lone code point is its own code and
    // needs no table, while "e" with U+0301 stops short of the end and goes on to the table.
    std::size_t i = 0;
    if (const std::optional<char32_t> c = decode_utf8(spelled, i); c && i == spelled.size()) {
        return *c;
    }
    if (const auto known = marked_codes_.find(spelled); known != marked_codes_.end()) {
        return known->second;
    }
    // The code is the entry's index in marked_ plus first_marked, taken before the entry is added:
    // the first is 0x110000, the second 0x110001. Removing or reordering single entries would
    // change what existing codes mean.
    const auto code = static_cast<TextCode>(first_marked + marked_.size());
    marked_.emplace_back(spelled);
    marked_codes_.emplace(std::string(spelled), code);
    return code;
}

TextCodes TextCharacters::encode(std::string_view utf8)
{
    TextCodes codes;
    // Each character uses up at least one byte, so the byte count is an upper bound for the codes.
    codes.reserve(utf8.size());
    for_each_spelling(utf8, [&](std::string_view spelled) { codes.push_back(code_for(spelled)); });
    return codes;
}

TextCodes TextCharacters::encode_cp437(std::string_view cp437)
{
    TextCodes codes;
    codes.reserve(cp437.size());
    for (const char byte : cp437) {
        const auto b = static_cast<std::uint8_t>(byte);
        // Every byte gives exactly one code and marks are not joined, so no table is needed and
        // the method can be static. 0x82 becomes U+00E9.
        codes.push_back(b < 128 ? b : cp437_glyph(b));
    }
    return codes;
}

void TextCharacters::append_spelling(std::string& utf8, TextCode code) const
{
    if (code < 128) {
        utf8.push_back(static_cast<char>(code));
    } else if (code < first_marked) {
        // Codes below first_marked are plain code points; those above index marked_, and one past
        // its end adds nothing to the text.
        append_utf8(utf8, code);
    } else if (code - first_marked < marked_.size()) {
        utf8 += marked_[code - first_marked];
    }
}

std::string TextCharacters::decode(TextCodesView codes) const
{
    std::string utf8;
    utf8.reserve(codes.size() * 2);
    for (const TextCode code : codes) {
        append_spelling(utf8, code);
    }
    return utf8;
}

// Takes bytes of this page, not UTF-8. Bytes still in use keep their characters, so a line already
// encoded stays valid.
void TextPage::keep_only(std::string_view in_use)
{
    std::array<bool, 256 - first_code> used{};
    for (const char byte : in_use) {
        if (const auto code = static_cast<std::uint8_t>(byte); code >= first_code) {
            used[code - first_code] = true;
        }
    }
    for (std::size_t i = 0; i < used.size(); ++i) {
        if (!used[i] && !spelled_[i].empty()) {
            // The map entry goes first, since its key is read from the very string that the next
            // line empties.
            codes_.erase(spelled_[i]);
            spelled_[i].clear();
        }
    }
}

void TextPage::clear()
{
    spelled_.fill(std::string());
    codes_.clear();
}

std::optional<std::uint8_t> TextPage::free_code(std::string_view spelled) const
{
    // An empty spelling marks a free byte. The code must be 128 or more, or the index would wrap
    // below zero.
    auto is_free = [this](std::size_t code) { return spelled_[code - first_code].empty(); };
    // A single code point is its own composed form but for a few singletons: only a character
    // with marks is composed first. Which byte a character gets does not change what it shows.
    std::size_t one = 0;
    const std::optional<char32_t> single = decode_utf8(spelled, one);
    const std::string nfc =
        single && one == spelled.size() ? std::string(spelled) : nfc_form(spelled);
    std::size_t i = 0;
    // "e" with U+0301 composes to U+00E9 and asks for byte 0x82. If the composed spelling already
    // holds that byte, the decomposed one takes the first free byte below, from 0xB0 on.
    if (const std::optional<char32_t> c = decode_utf8(nfc, i); c && i == nfc.size()) {
        if (const std::optional<std::uint8_t> own = cp437_from_unicode(*c);
            own && *own >= first_code && is_free(*own)) {
            return own;
        }
    }
    // The four ranges cover all 128 bytes once (48 + 31 + 48 + 1), so nothing is returned only
    // when the page is full. The counter is an int because a byte could never pass 0xFF and end
    // the last range.
    for (const auto& [from, to] : free_order) {
        for (int code = from; code <= to; ++code) {
            if (is_free(static_cast<std::size_t>(code))) {
                return static_cast<std::uint8_t>(code);
            }
        }
    }
    return std::nullopt;
}

std::optional<std::uint8_t> TextPage::code_for(std::string_view spelled)
{
    if (spelled.size() == 1 && static_cast<unsigned char>(spelled[0]) < first_code) {
        return static_cast<std::uint8_t>(spelled[0]);
    }
    if (const auto known = codes_.find(spelled); known != codes_.end()) {
        return known->second;
    }
    const std::optional<std::uint8_t> code = free_code(spelled);
    // spelled_ and codes_ mirror each other and change together. On a full page neither is
    // touched, so the same character can succeed later, once keep_only has freed a byte.
    if (code) {
        spelled_[*code - first_code] = std::string(spelled);
        codes_.emplace(std::string(spelled), *code);
    }
    return code;
}

std::optional<std::uint8_t> TextPage::code_for(char32_t character)
{
    std::string spelled;
    append_utf8(spelled, character);
    return code_for(std::string_view(spelled));
}

std::optional<std::string> TextPage::encode(std::string_view utf8)
{
    std::string codes;
    codes.reserve(utf8.size());
    // The visitor cannot stop the walk, so a failure is only noted. Characters after it are still
    // looked up, and those given a byte keep it even though no text is returned.
    bool complete = true;
    for_each_spelling(utf8, [&](std::string_view spelled) {
        if (const std::optional<std::uint8_t> code = code_for(spelled)) {
            codes.push_back(static_cast<char>(*code));
        } else {
            complete = false;
        }
    });
    if (!complete) {
        return std::nullopt;
    }
    return codes;
}

std::optional<std::string> TextPage::encode_cp437(std::string_view cp437)
{
    std::string codes;
    codes.reserve(cp437.size());
    for (const char byte : cp437) {
        const auto b = static_cast<std::uint8_t>(byte);
        // The byte cannot be copied as it is: on this page 0x82 may stand for another character,
        // or U+00E9 may already sit elsewhere, so its glyph is looked up like any other character.
        const std::optional<std::uint8_t> code = b < first_code ? b : code_for(cp437_glyph(b));
        if (!code) {
            return std::nullopt;
        }
        codes.push_back(static_cast<char>(*code));
    }
    return codes;
}

std::string TextPage::spelling(std::uint8_t code) const
{
    if (code < first_code) {
        return std::string(1, static_cast<char>(code));
    }
    return spelled_[code - first_code];
}

std::string TextPage::decode(std::string_view codes) const
{
    std::string utf8;
    utf8.reserve(codes.size() * 2);
    for (const char code : codes) {
        utf8 += spelling(static_cast<std::uint8_t>(code));
    }
    return utf8;
}

TextCell TextPage::cell(std::uint8_t code) const
{
    if (code < first_code) {
        return {code, 0};
    }
    // A byte fills one screen cell, so only the first cell of its spelling is shown.
    const std::vector<TextCell> cells = utf8_cells(spelled_[code - first_code]);
    if (cells.empty()) {
        return {cp437_glyph(code), 0};  // a free byte shows its own glyph
    }
    return cells.front();
}

std::string search_form(std::string_view utf8)
{
    // Composing first makes both spellings of an accented letter compare equal. The loop can then
    // go byte by byte, since every byte of a longer UTF-8 sequence is 0x80 or more; accented
    // letters therefore keep their case.
    std::string form = nfc_form(utf8);
    for (char& c : form) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - ('a' - 'A'));
        }
    }
    return form;
}

}  // namespace torvela::platform
