// DOS name rules as pure functions over bytes: code page 437 to and from the UTF-8 of host
// names, the 8.3 rules, the aliases given to host names that are not 8.3, and the table that
// keeps one host directory's short names stable for the whole run.
//
// DOS names are code-page-437 bytes; host names are taken to be UTF-8. Upper-casing is that of
// the letters a-z only, as the program's own upper_case does, so a name typed in any case finds
// the same file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace torvela::platform {

// The code-page-437 form of a UTF-8 host name; nullopt when the name is not UTF-8 or holds a
// character that code page 437 does not have. Bytes 0-127 are the same in both.
[[nodiscard]] std::optional<std::string> cp437_from_utf8(std::string_view host_name);
// The UTF-8 form of code-page-437 bytes.
[[nodiscard]] std::string utf8_from_cp437(std::string_view dos_name);

// The letters a-z made capitals; every other byte unchanged.
[[nodiscard]] std::string dos_upper(std::string_view text);

// Whether a character may stand in a DOS name (letters, digits, code-page bytes above 127 and
// the punctuation DOS allows; not the blank, the dot or any of " * + , / : ; < = > ? [ \ ] |).
[[nodiscard]] bool is_dos_name_char(unsigned char c);

// Whether a name in DOS bytes is a valid 8.3 name (1-8 characters, optionally a dot and 1-3
// more, every one allowed). Case does not matter. "." and ".." are not names.
[[nodiscard]] bool is_valid_dos_name(std::string_view dos_name);

// The short name under which a valid 8.3 host name is shown (its code-page form upper-cased),
// or nullopt when the host name needs an alias.
[[nodiscard]] std::optional<std::string> plain_short_name(std::string_view host_name);

// The parts of a host name from which its alias is made: leading dots and blanks removed,
// blanks and inner dots removed, invalid or unconvertible characters made "_", upper case; the
// extension is the first three characters after the last dot. A name with nothing left has
// the base "_".
struct AliasStem {
    std::string base;
    std::string extension;
};
[[nodiscard]] AliasStem alias_stem(std::string_view host_name);
// The alias number n of a stem: the base cut to leave room for "~n", then the extension.
// alias_text({"ALONGFIL", "TXT"}, 1) is "ALONGF~1.TXT".
[[nodiscard]] std::string alias_text(const AliasStem& stem, unsigned n);

// The short names of one host directory. Every host name gets one: its plain name when it is
// a valid 8.3 name and free, else an alias. Once given, a short name stays with its host name
// for the life of the table; an alias whose file has gone stays reserved for it (so it never
// moves to another file), unless a new host file carries that very name as its plain name.
class ShortNameTable {
public:
    // The directory now holds exactly these host names (any order). Names seen before keep
    // their short names; new ones get theirs: plain names first, where several differ only in
    // case the one already in upper case (else the smallest in byte order) keeps the plain
    // name; then aliases in the byte order of the host names, each the smallest free number.
    void update(const std::vector<std::string>& host_names);

    // The short name of a present host name; nullptr when it is not present.
    [[nodiscard]] const std::string* short_name_of(const std::string& host_name) const;
    // The present host name that has this short name (upper case); nullptr when none.
    [[nodiscard]] const std::string* host_name_of(const std::string& short_name) const;

private:
    void release_gone_plain_names();
    // Gives the free plain names; returns the host names that need an alias.
    std::vector<std::string> give_plain_names(const std::vector<const std::string*>& fresh);
    // Gives the plain name to the host name unless a present file holds it; true when given.
    bool claim_plain_name(const std::string& plain, const std::string& host_name);
    void give_aliases(const std::vector<std::string>& host_names);

    // Whether a host name was in the last update.
    [[nodiscard]] bool present(const std::string& host_name) const;

    // A host name's short name, and the last update that found it in the directory.
    struct Known {
        std::string short_name;
        std::uint32_t generation = 0;
    };
    // Hashed rather than ordered: a directory of tens of thousands of files is named at every
    // new listing, and no lookup here needs the names in order.
    std::unordered_map<std::string, Known> by_host_;         // host name -> short name, gone too
    std::unordered_map<std::string, std::string> by_short_;  // short name -> host name
    std::uint32_t generation_ = 0;                           // updates so far
};

}  // namespace torvela::platform
