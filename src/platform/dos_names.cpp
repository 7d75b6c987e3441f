// DOS name rules: code page 437, canonical 8.3 names, short names and aliases, wildcards.
#include "platform/dos_names.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/cp437.h"
#include "platform/dos_drives.h"

namespace torvela::platform {

namespace {

// The code-page-437 byte of a character: ASCII as itself, the characters of bytes 128-255 as
// those bytes; nothing for a character the code page lacks.
std::optional<unsigned char> cp437_byte(char32_t code)
{
    if (code < 0x80) {
        return static_cast<unsigned char>(code);
    }
    return cp437_from_unicode(code);
}

// Pads one part of a name or mask to its width with blanks; "*" fills the rest with "?".
std::string padded_part(std::string_view part, std::size_t width)
{
    std::string out;
    for (char c : part) {
        if (out.size() == width) {
            break;
        }
        if (c == '*') {
            out.append(width - out.size(), '?');
            break;
        }
        out += c;
    }
    out.append(width - out.size(), ' ');
    return out;
}

// The 8 + 3 form of a name or mask. "." and ".." are names of their own with no extension;
// a name without a dot has a blank extension.
std::string padded_name(std::string_view name)
{
    if (name == "." || name == "..") {
        return padded_part(name, 8) + padded_part("", 3);
    }
    const auto dot = name.find('.');
    if (dot == std::string_view::npos) {
        return padded_part(name, 8) + padded_part("", 3);
    }
    return padded_part(name.substr(0, dot), 8) + padded_part(name.substr(dot + 1), 3);
}

std::string_view trim_blanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::optional<std::string> cp437_from_utf8(std::string_view host_name)
{
    std::string out;
    out.reserve(host_name.size());
    std::size_t i = 0;
    while (i < host_name.size()) {
        // decode_utf8 moves i past the character it reads, which is what advances this loop.
        const auto code = decode_utf8(host_name, i);
        if (!code) {
            return std::nullopt;
        }
        const auto byte = cp437_byte(*code);
        if (!byte) {
            return std::nullopt;
        }
        out += static_cast<char>(*byte);
    }
    return out;
}

std::string utf8_from_cp437(std::string_view dos_name)
{
    std::string out;
    out.reserve(dos_name.size());
    for (char c : dos_name) {
        // The cast comes first because char may be signed, and a byte above 127 would then compare
        // as negative and pass for ASCII.
        const auto byte = static_cast<unsigned char>(c);
        append_utf8(out, byte < 0x80 ? char32_t{byte} : cp437_glyph(byte));
    }
    return out;
}

std::string dos_upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

bool is_dos_name_char(unsigned char c)
{
    // A table, as every name of every listing is checked character by character.
    static constexpr auto allowed = [] {
        std::array<bool, 256> table{};
        for (unsigned k = 0x21; k < 256; ++k) {
            table[k] = k != 0x7F;
        }
        for (const char bad : std::string_view("\"*+,./:;<=>?[\\]|")) {
            table[static_cast<unsigned char>(bad)] = false;
        }
        return table;
    }();
    return allowed[c];
}

bool is_valid_dos_name(std::string_view dos_name)
{
    // With no dot, find gives npos and substr then takes the whole name as the base. A second dot
    // ends up in the extension, where the character test refuses it: "A.B.C" has the extension
    // "B.C".
    const auto dot = dos_name.find('.');
    const auto base = dos_name.substr(0, dot);
    const auto extension =
        dot == std::string_view::npos ? std::string_view{} : dos_name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3) {
        return false;
    }
    // A dot must be followed by something, so "NAME." is refused although "NAME" is valid.
    if (dot != std::string_view::npos && extension.empty()) {
        return false;
    }
    const auto valid = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(),
                           [](char c) { return is_dos_name_char(static_cast<unsigned char>(c)); });
    };
    return valid(base) && valid(extension);
}

std::optional<std::string> plain_short_name(std::string_view host_name)
{
    // ASCII is the same in code page 437: the name is looked at as it is.
    if (std::all_of(host_name.begin(), host_name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        if (!is_valid_dos_name(host_name)) {
            return std::nullopt;
        }
        return dos_upper(host_name);
    }
    const auto dos_name = cp437_from_utf8(host_name);
    if (!dos_name || !is_valid_dos_name(*dos_name)) {
        return std::nullopt;
    }
    return dos_upper(*dos_name);
}

bool is_short_name(std::string_view host_name) { return plain_short_name(host_name).has_value(); }

AliasStem alias_stem(std::string_view host_name)
{
    // Work on characters: each UTF-8 character that code page 437 lacks, and each byte that is
    // not UTF-8, becomes one "_".
    std::string dos;
    std::size_t i = 0;
    while (i < host_name.size()) {
        const auto start = i;
        const auto code = decode_utf8(host_name, i);
        const auto byte = code ? cp437_byte(*code) : std::nullopt;
        if (!code) {
            // After a bad sequence only one byte is skipped, so a valid character right behind it
            // is still read as itself.
            i = start + 1;
        }
        dos += byte ? static_cast<char>(*byte) : '_';
    }
    std::string_view rest = dos;
    // Leading dots go before the last dot is looked for; otherwise ".profile" would be all
    // extension and no base. It gives the base "PROFILE" with no extension.
    while (!rest.empty() && (rest.front() == '.' || rest.front() == ' ')) {
        rest.remove_prefix(1);
    }
    const auto last_dot = rest.rfind('.');
    const auto base_part = rest.substr(0, last_dot);
    const auto extension_part =
        last_dot == std::string_view::npos ? std::string_view{} : rest.substr(last_dot + 1);
    // Blanks and dots vanish before the length is cut, so they use up no places.
    // "report.final.html" has the base part "report.final", which becomes "REPORTFI", and the
    // extension "HTM".
    const auto clean = [](std::string_view part, std::size_t limit) {
        std::string out;
        for (char c : part) {
            if (c == ' ' || c == '.') {
                continue;
            }
            out += is_dos_name_char(static_cast<unsigned char>(c)) ? c : '_';
        }
        if (out.size() > limit) {
            out.resize(limit);
        }
        return dos_upper(out);
    };
    AliasStem stem{clean(base_part, 8), clean(extension_part, 3)};
    if (stem.base.empty()) {
        stem.base = "_";
    }
    return stem;
}

std::string alias_text(const AliasStem& stem, unsigned n)
{
    const std::string tail = "~" + std::to_string(n);
    // The base gives way as the number grows, keeping base and tail within 8 characters:
    // "REPORTFI" gives "REPORT~1" for 1 and "REPOR~10" for 10. A shorter base is used whole, as in
    // "A~1".
    std::string name = stem.base.substr(0, tail.size() >= 8 ? 0 : 8 - tail.size()) + tail;
    if (!stem.extension.empty()) {
        name += "." + stem.extension;
    }
    return name;
}

std::string canonical_name(std::string_view name)
{
    name = trim_blanks(name);
    if (name == "." || name == "..") {
        return std::string(name);
    }
    // The base ends at the first dot and the extension at the next one, as DOS reads a name.
    const auto dot = name.find('.');
    auto base = trim_blanks(name.substr(0, dot));
    std::string_view extension;
    if (dot != std::string_view::npos) {
        extension = name.substr(dot + 1);
        // Anything from a second dot on is dropped, so "readme.text.old" leaves "text" here and
        // becomes "README.TEX".
        extension = trim_blanks(extension.substr(0, extension.find('.')));
    }
    // Trimmed again because the cut can expose a blank: "program  x" is cut to "program " and then
    // becomes "program".
    base = trim_blanks(base.substr(0, 8));
    extension = trim_blanks(extension.substr(0, 3));
    if (base.empty()) {
        // An empty result means that there is no usable base, as for ".txt" or a name of blanks.
        return {};
    }
    std::string out(base);
    if (!extension.empty()) {
        out += '.';
        out += extension;
    }
    return dos_upper(out);
}

bool wildcard_match(std::string_view mask, std::string_view name)
{
    const auto padded_mask = padded_name(dos_upper(mask));
    const auto padded = padded_name(dos_upper(name));
    for (std::size_t k = 0; k < padded.size(); ++k) {
        // A "?" also matches the padding blank, so "A?.TXT" finds "A.TXT" and "*.*" finds names
        // without an extension. A plain "*" has a blank extension and so does not match "A.TXT".
        if (padded_mask[k] != '?' && padded_mask[k] != padded[k]) {
            return false;
        }
    }
    return true;
}

bool matches_every_name(std::string_view mask)
{
    const auto padded = padded_name(mask);
    return std::all_of(padded.begin(), padded.end(), [](char c) { return c == '?'; });
}

void ShortNameTable::update(const std::vector<std::string>& host_names)
{
    // The names seen again are marked present with this update's generation; new ones get it
    // when they are named.
    ++generation_;
    by_host_.reserve(host_names.size());
    by_short_.reserve(host_names.size());
    std::vector<const std::string*> fresh;
    fresh.reserve(host_names.size());
    const bool first_names = by_host_.empty();
    for (const auto& host_name : host_names) {
        const auto known = first_names ? by_host_.end() : by_host_.find(host_name);
        if (known == by_host_.end()) {
            fresh.push_back(&host_name);
        } else {
            known->second.generation = generation_;
        }
    }
    release_gone_plain_names();
    auto need_alias = give_plain_names(fresh);
    std::sort(need_alias.begin(), need_alias.end());
    give_aliases(need_alias);
}

bool ShortNameTable::present(const std::string& host_name) const
{
    const auto found = by_host_.find(host_name);
    return found != by_host_.end() && found->second.generation == generation_;
}

void ShortNameTable::release_gone_plain_names()
{
    // A plain name goes with its file; an alias stays reserved for its file.
    for (auto it = by_host_.begin(); it != by_host_.end();) {
        const bool gone = it->second.generation != generation_;
        if (gone && plain_short_name(it->first) == it->second.short_name) {
            by_short_.erase(it->second.short_name);
            it = by_host_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<std::string> ShortNameTable::give_plain_names(
    const std::vector<const std::string*>& fresh)
{
    // A name that is its own plain name (upper-case ASCII) wins its claim over every other
    // claimant, so it takes the name at once; the others are grouped by the name they would
    // show.
    std::unordered_map<std::string, std::vector<std::string>> claims;
    std::vector<std::string> need_alias;
    for (const std::string* fresh_name : fresh) {
        const std::string& host_name = *fresh_name;
        auto plain = plain_short_name(host_name);
        if (!plain) {
            need_alias.push_back(host_name);
        } else if (*plain == host_name) {
            if (!claim_plain_name(*plain, host_name)) {
                need_alias.push_back(host_name);
            }
        } else {
            claims[*plain].push_back(host_name);
        }
    }
    for (auto& [plain, claimants] : claims) {
        if (claimants.size() > 1) {
            // The claimant already in upper case wins; else the first in byte order.
            std::sort(claimants.begin(), claimants.end());
            // Captured by a name of its own: clang 14 cannot capture a structured binding.
            std::stable_partition(
                claimants.begin(), claimants.end(),
                [&wanted = plain](const std::string& h) { return cp437_from_utf8(h) == wanted; });
        }
        const bool first_wins = claim_plain_name(plain, claimants.front());
        need_alias.insert(need_alias.end(), claimants.begin() + (first_wins ? 1 : 0),
                          claimants.end());
    }
    return need_alias;
}

bool ShortNameTable::claim_plain_name(const std::string& plain, const std::string& host_name)
{
    const auto [holder, free] = by_short_.try_emplace(plain, host_name);
    if (!free) {
        if (present(holder->second)) {
            return false;  // a present file has it (its own, or as an alias)
        }
        by_host_.erase(holder->second);  // an alias of a file that has gone
        holder->second = host_name;
    }
    by_host_[host_name] = Known{plain, generation_};
    return true;
}

void ShortNameTable::give_aliases(const std::vector<std::string>& host_names)
{
    for (const auto& host_name : host_names) {
        const auto stem = alias_stem(host_name);
        for (unsigned n = 1;; ++n) {
            auto alias = alias_text(stem, n);
            if (by_short_.count(alias) == 0) {
                by_host_[host_name] = Known{alias, generation_};
                by_short_[alias] = host_name;
                break;
            }
        }
    }
}

const std::string* ShortNameTable::short_name_of(const std::string& host_name) const
{
    const auto found = by_host_.find(host_name);
    return found == by_host_.end() || found->second.generation != generation_
               ? nullptr
               : &found->second.short_name;
}

const std::string* ShortNameTable::host_name_of(const std::string& short_name) const
{
    const auto found = by_short_.find(short_name);
    if (found == by_short_.end() || !present(found->second)) {
        return nullptr;
    }
    return &found->second;
}

}  // namespace torvela::platform
