// vCard export and import of data records.
#include "vcard_transfer.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <set>

#include "import_text.h"
#include "platform/cp437.h"

namespace torvela::vcard_transfer {

// Changes ASCII letters only. The octets of other UTF-8 characters pass unchanged, so the text
// stays valid, but labels that differ in the case of an accented letter do not match each other.
std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// A content line folded at 75 octets, never inside a character, ended by CR LF.
void append_folded(std::string& out, std::string_view line)
{
    std::size_t octets = 0;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t start = i;
        (void)platform::decode_utf8(line, i);
        // The test comes before the character is added, so one of several octets moves to the next
        // line whole. The count starts again at 1 for the blank: 200 ASCII characters give lines
        // with 75, 74 and 51 of them.
        if (octets + (i - start) > fold_octets) {
            out += "\r\n ";
            octets = 1;
        }
        out += line.substr(start, i - start);
        octets += i - start;
    }
    out += "\r\n";
}

namespace {

using database_text::DatabaseImage;
using namespace record_transfer;

// The parts of an ADR value, in their order there.
constexpr std::array<const char*, 7> address_parts = {"ADR.POBOX",    "ADR.EXTENDED", "ADR.STREET",
                                                      "ADR.LOCALITY", "ADR.REGION",   "ADR.CODE",
                                                      "ADR.COUNTRY"};

// Properties whose one value a field can hold.
constexpr std::array<const char*, 12> single_properties = {
    "FN",    "ORG", "TITLE", "ROLE", "NICKNAME",   "TEL",
    "EMAIL", "URL", "NOTE",  "BDAY", "CATEGORIES", "GENDER"};

// The properties of vCard 3.0 and 4.0: an extra line that starts with one of them (or an X-
// name) is written back as that property.
const std::set<std::string> known_properties = {
    "SOURCE", "KIND",        "XML",          "FN",         "N",     "NICKNAME", "PHOTO",
    "BDAY",   "ANNIVERSARY", "GENDER",       "ADR",        "LABEL", "TEL",      "EMAIL",
    "IMPP",   "LANG",        "TZ",           "GEO",        "TITLE", "ROLE",     "LOGO",
    "ORG",    "MEMBER",      "RELATED",      "CATEGORIES", "NOTE",  "PRODID",   "REV",
    "SOUND",  "UID",         "CLIENTPIDMAP", "URL",        "KEY",   "FBURL",    "CALADRURI",
    "CALURI", "MAILER",      "AGENT",        "CLASS",      "NAME",  "PROFILE",  "SORT-STRING"};

// Lines of the set's own that are not vCard lines, and fields without a property.
constexpr const char* line_property = "X-TORVELA-LINE";
// Export adds the field's label as the LABEL parameter, and CardReader::take finds the field again
// by that label, so a field needs no mapping to survive an export and import.
constexpr const char* field_property = "X-TORVELA-FIELD";

// Takes blanks and tabs from both ends and leaves line ends alone. Text of nothing but blanks
// needs the early return, because substr throws when it is given npos as its start.
std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// "TEL;TYPE=CELL" (upper case) as its property and type; nothing for a plain property.
std::optional<std::pair<std::string, std::string>> typed_property(std::string_view key)
{
    const auto semicolon = key.find(';');
    if (semicolon == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view parameter = key.substr(semicolon + 1);
    constexpr std::string_view type = "TYPE=";
    if (!parameter.starts_with(type)) {
        return std::pair<std::string, std::string>{std::string(key.substr(0, semicolon)), ""};
    }
    parameter.remove_prefix(type.size());
    return std::pair<std::string, std::string>{trimmed(key.substr(0, semicolon)),
                                               trimmed(parameter)};
}

// ---- Reading --------------------------------------------------------------------------------

struct Parameter {
    std::string name;  // upper case
    std::string value;
};

// One logical line of a card. The value stays escaped because a structured value must be split at
// its separators first: once "\;" has become ";", a part's own semicolon looks like a separator.
// The raw text is kept for lines that go to a record's extra lines.
struct ContentLine {
    int line = 0;      // where it starts in the file
    std::string raw;   // unfolded, as written
    std::string name;  // upper case, group removed
    std::vector<Parameter> parameters;
    std::string value;  // still escaped

    // Looks for one item in the comma-separated values of every parameter with this name, so both
    // "TYPE=work,pref" and "TYPE=work;TYPE=pref" contain PREF. Both arguments must be in upper
    // case, as the stored names and the compared values are; an item has to match whole.
    [[nodiscard]] bool has_parameter(std::string_view name_wanted,
                                     std::string_view value_wanted) const
    {
        for (const Parameter& p : parameters) {
            if (p.name == name_wanted) {
                std::size_t start = 0;
                const std::string values = upper(p.value);
                // The last item ends at values.size(), which sets start one past it and ends the
                // loop. Equality is let in so that an empty value, or an empty item after a last
                // comma, is compared as well.
                while (start <= values.size()) {
                    const std::size_t end = std::min(values.find(',', start), values.size());
                    if (values.substr(start, end - start) == value_wanted) {
                        return true;
                    }
                    start = end + 1;
                }
            }
        }
        return false;
    }
    // Gives the first parameter of this name with its value in the case it was written in; callers
    // that compare it change the case themselves. No such parameter and an empty value are
    // different results.
    [[nodiscard]] std::optional<std::string> parameter(std::string_view wanted) const
    {
        for (const Parameter& p : parameters) {
            if (p.name == wanted) {
                return p.value;
            }
        }
        return std::nullopt;
    }
};

// Splits "group.NAME;P=v;Q="a:b":value". False when the line has no name or no colon.
bool parse_content_line(std::string_view raw, ContentLine& out)
{
    // The start of the name moves behind each dot, so "item1.TEL:5" gives TEL. The raw text still
    // has the group, and a line kept among the extra lines keeps it too. The caller sets the line
    // number, and may use out only after true, since a late failure leaves it partly filled.
    std::size_t i = 0;
    auto name_char = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-';
    };
    std::size_t start = 0;
    while (i < raw.size() && (name_char(raw[i]) || raw[i] == '.')) {
        if (raw[i] == '.') {
            start = i + 1;  // a group name before the property's
        }
        ++i;
    }
    // Refuses an empty name, a line that ends with the name, and a name followed by anything but a
    // parameter or the value. A sentence such as "Call back: Monday" fails at the blank after
    // "Call".
    if (i == start || i == raw.size() || (raw[i] != ';' && raw[i] != ':')) {
        return false;
    }
    out.name = upper(raw.substr(start, i - start));
    out.parameters.clear();
    while (i < raw.size() && raw[i] == ';') {
        ++i;
        const std::size_t name_start = i;
        while (i < raw.size() && raw[i] != '=' && raw[i] != ';' && raw[i] != ':') {
            ++i;
        }
        Parameter parameter{upper(raw.substr(name_start, i - name_start)), {}};
        if (i < raw.size() && raw[i] == '=') {
            ++i;
            bool quoted = false;
            // Inside quotes a semicolon or colon belongs to the value: LABEL="Tel: home" gives
            // "Tel: home" and not a value that ends at "Tel". The quotes themselves are dropped
            // here and remain in raw only.
            while (i < raw.size() && (quoted || (raw[i] != ';' && raw[i] != ':'))) {
                if (raw[i] == '"') {
                    quoted = !quoted;
                } else {
                    parameter.value.push_back(raw[i]);
                }
                ++i;
            }
        } else {
            // vCard 3.0 also allows a bare TYPE value ("TEL;WORK:...").
            parameter.value = parameter.name;
            parameter.name = "TYPE";
        }
        out.parameters.push_back(std::move(parameter));
    }
    if (i == raw.size() || raw[i] != ':') {
        return false;
    }
    out.raw = std::string(raw);
    out.value = std::string(raw.substr(i + 1));
    return true;
}

// A line whose value vCard 2.1's quoted-printable encodes: its name and parameters say so.
bool quoted_printable_line(std::string_view line)
{
    return upper(line.substr(0, line.find(':'))).find("QUOTED-PRINTABLE") != std::string::npos;
}

// The physical lines of the file joined where a line starts with a blank or a tab, and where a
// quoted-printable value ends with "=" (its soft line break).
std::vector<std::pair<int, std::string>> unfolded_lines(std::string_view text)
{
    std::vector<std::pair<int, std::string>> lines;
    int number = 0;
    std::size_t start = 0;
    bool soft_break = false;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        ++number;
        if (soft_break) {
            lines.back().second.pop_back();
            lines.back().second += line;
        } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
            lines.back().second += line.substr(1);
        } else if (!line.empty()) {
            lines.emplace_back(number, std::string(line));
        }
        soft_break = !lines.empty() && lines.back().second.ends_with('=') &&
                     quoted_printable_line(lines.back().second);
        start = end + 1;
    }
    return lines;
}

// The bytes of a quoted-printable text: "=XX" is the byte XX.
std::string quoted_printable_bytes(std::string_view text)
{
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
            hex(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Bytes of a character set (as a CHARSET parameter names it) in UTF-8, through iconv, which
// converts between named sets the same in every locale. False when the set is not known or the
// bytes are not of it.
bool utf8_from_charset(const std::string& bytes, const std::string& charset, std::string& out)
{
    const std::string name = upper(charset);
    if (name == "UTF-8" || name == "US-ASCII" || name.empty()) {
        out = bytes;
        return !import_text::line_not_utf8(bytes);
    }
    const iconv_t converter = iconv_open("UTF-8", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    const std::unique_ptr<void, int (*)(iconv_t)> closed(converter, &iconv_close);
    std::string input = bytes;
    char* in = input.data();
    std::size_t in_left = input.size();
    out.assign(bytes.size() * 4 + 4, '\0');
    char* to = out.data();
    std::size_t out_left = out.size();
    if (iconv(converter, &in, &in_left, &to, &out_left) == static_cast<std::size_t>(-1)) {
        return false;
    }
    out.resize(out.size() - out_left);
    return true;
}

// A vCard 2.1 value given in quoted-printable, in UTF-8 or the character set its CHARSET names,
// as the value of a vCard 3.0 line: the raw line is written again without ENCODING and CHARSET,
// a line end in the value escaped as "\n".
bool decode_value(ContentLine& line, std::string& error)
{
    const bool quoted = upper(line.parameter("ENCODING").value_or("")) == "QUOTED-PRINTABLE" ||
                        line.has_parameter("TYPE", "QUOTED-PRINTABLE");
    if (!quoted) {
        return true;  // the file is UTF-8, whatever a CHARSET says
    }
    const auto charset = line.parameter("CHARSET");
    std::string utf8;
    if (!utf8_from_charset(quoted_printable_bytes(line.value), charset.value_or("UTF-8"), utf8)) {
        error = charset ? "the value is not in the character set " + *charset +
                              " (or that set is not one that iconv knows)"
                        : "the value is not UTF-8 (a CHARSET parameter names another set)";
        return false;
    }
    std::string value;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
            continue;
        }
        value += utf8[i] == '\r' || utf8[i] == '\n' ? std::string("\\n") : std::string(1, utf8[i]);
    }
    std::erase_if(line.parameters, [](const Parameter& p) {
        return p.name == "ENCODING" || p.name == "CHARSET" ||
               (p.name == "TYPE" && upper(p.value) == "QUOTED-PRINTABLE");
    });
    std::string raw = line.name;
    for (const Parameter& p : line.parameters) {
        const bool quote = p.value.find_first_of(":;") != std::string::npos;
        raw += ";" + p.name + "=" + (quote ? "\"" + p.value + "\"" : p.value);
    }
    line.value = value;
    line.raw = raw + ":" + value;
    return true;
}

// One value with its escapes undone: "\n" a line end, "\," "\;" "\\" the character itself.
std::string unescaped(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Steps over the character after the backslash, so "\\n" in the file is a backslash and an
        // n, not a line end. A single backslash at the very end has nothing to escape and is kept.
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            out.push_back(next == 'n' || next == 'N' ? '\n' : next);
        } else {
            out.push_back(value[i]);
        }
    }
    return out;
}

// The parts of a structured value (ADR, N, ORG), split at the semicolons not escaped.
std::vector<std::string> components(std::string_view value, char separator = ';')
{
    // Starts with one part, so even an empty value gives one empty part and back() is valid from
    // the start. Escapes are copied as they stand, for the caller to undo part by part: "a\;b;c"
    // gives "a\;b" and "c".
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            parts.back() += value.substr(i, 2);
            ++i;
        } else if (value[i] == separator) {
            parts.emplace_back();
        } else {
            parts.back().push_back(value[i]);
        }
    }
    return parts;
}

// A value as a field shows it: a list's items joined by ", ", line ends as blanks.
std::string field_text(std::string_view value)
{
    std::string out;
    // Splitting comes before unescaping, so only the commas that separate items are treated as
    // such: "red,,blue" becomes "red, blue" without the empty item, while "red\,blue" is one item
    // and stays "red,blue".
    for (const std::string& item : components(value, ',')) {
        const std::string text = trimmed(unescaped(item));
        if (!text.empty()) {
            out += (out.empty() ? "" : ", ") + text;
        }
    }
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

bool fits(const std::string& utf8, int stored_field, const ImportOptions& options)
{
    const auto stored = import_text::to_cp437(utf8, !options.strict);
    return stored.valid && stored.control == 0 && stored.lacking == 0 &&
           stored.cp437.size() <= field_capacity[static_cast<std::size_t>(stored_field)];
}

// decode_utf8 moves i past one character, and the loop header counts it. Positions in messages and
// the cutting of extra lines go by characters, not by octets.
int characters(std::string_view utf8)
{
    int count = 0;
    for (std::size_t i = 0; i < utf8.size(); ++count) {
        (void)platform::decode_utf8(utf8, i);
    }
    return count;
}

// A vCard line cut into extra lines of at most 70 characters, each after the first starting
// with a blank, as vCard folds its lines. With words set, a cut falls before a blank where the
// piece has one (the next piece then starts with two), so that no word is parted.
std::vector<std::string> line_pieces(std::string_view line, bool words)
{
    std::vector<std::string_view> characters;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t start = i;
        (void)platform::decode_utf8(line, i);
        characters.push_back(line.substr(start, i - start));
    }
    std::vector<std::string> pieces;
    std::size_t next = 0;
    while (next < characters.size()) {
        const std::size_t room = line_capacity - (pieces.empty() ? 0 : 1);
        std::size_t end = std::min(characters.size(), next + room);
        if (words && end < characters.size()) {
            std::size_t blank = end;
            while (blank > next + 1 && characters[blank] != " ") {
                --blank;
            }
            if (characters[blank] == " ") {
                end = blank;
            }
        }
        std::string piece = pieces.empty() ? "" : " ";
        for (std::size_t k = next; k < end; ++k) {
            piece += characters[k];
        }
        pieces.push_back(std::move(piece));
        next = end;
    }
    return pieces;
}

// Understands both ways to mark the first choice: PREF=1 of vCard 4.0 and TYPE=pref of 3.0. Other
// PREF numbers are not ranked against each other; such lines keep the order of the card.
bool preferred(const ContentLine& line)
{
    const auto pref = line.parameter("PREF");
    return (pref && trimmed(*pref) == "1") || line.has_parameter("TYPE", "PREF");
}

// Pictures, sounds and keys given inline: too large for the extra lines.
bool inline_binary(const ContentLine& line)
{
    static const std::set<std::string> binary = {"PHOTO", "LOGO", "SOUND", "KEY"};
    if (!binary.contains(line.name)) {
        return false;
    }
    const std::string encoding = upper(line.parameter("ENCODING").value_or(""));
    return encoding == "B" || encoding == "BASE64" || line.has_parameter("TYPE", "BASE64") ||
           upper(line.value).starts_with("DATA:");
}

class CardReader {
public:
    CardReader(const DatabaseImage& image, const Mapping& mapping, const ImportOptions& options,
               ImportResult& result)
        : image_(image), mapping_(mapping), options_(options), result_(result)
    {
    }

    RecordValues read(const std::vector<ContentLine>& card, int first_line)
    {
        RecordValues values;
        values.row = first_line;
        std::set<std::size_t> extra;  // the card's lines that go to the extra lines
        std::set<std::string> used;   // properties whose field is taken
        const bool has_fn = std::any_of(card.begin(), card.end(),
                                        [](const ContentLine& l) { return l.name == "FN"; });
        read_name_parts(card);
        // The preferred value of a property goes to its field; the others come after.
        std::vector<std::size_t> ordered;
        for (std::size_t n = 0; n < card.size(); ++n) {
            ordered.push_back(n);
        }
        std::stable_sort(ordered.begin(), ordered.end(), [&](std::size_t a, std::size_t b) {
            return preferred(card[a]) && !preferred(card[b]);
        });
        for (const std::size_t n : ordered) {
            const ContentLine& line = card[n];
            if (skipped(line, first_line)) {
                continue;
            }
            if (line.name == "N" && has_fn) {
                continue;  // FN is the same name as it is shown
            }
            if (!take(line, values, used, has_fn)) {
                extra.insert(n);
            }
        }
        // The extra lines keep the card's order; each names the line it came from, and a
        // character in it is counted as in that line.
        std::vector<Given> pieces;
        for (const std::size_t n : extra) {
            const ContentLine& line = card[n];
            if (line.name == line_property) {
                pieces.push_back(Given{unescaped(line.value), line.line, 0, line.name,
                                       characters(line.raw) - characters(line.value)});
                continue;
            }
            result_.changes.push_back({Change::Kind::moved, line.line, 0, line.name, line.raw, ""});
            int offset = 0;
            for (std::string& piece : line_pieces(line.raw, line.name == "NOTE")) {
                // A piece after the first starts with a blank that the line does not have.
                const int length = characters(piece);
                const int blank = offset == 0 ? 0 : 1;
                pieces.push_back(Given{std::move(piece), line.line, 0, line.name, offset - blank});
                offset += length - blank;
            }
        }
        if (pieces.size() > static_cast<std::size_t>(extra_lines)) {
            result_.errors.push_back({first_line, 0,
                                      "the card needs " + std::to_string(pieces.size()) +
                                          " extra lines for what has no field, a record holds " +
                                          std::to_string(extra_lines) +
                                          " (map more properties with --map)"});
        }
        for (std::size_t n = 0; n < pieces.size() && n < values.lines.size(); ++n) {
            values.lines[n] = std::move(pieces[n]);
        }
        return values;
    }

private:
    // With the mapping's name parts: the name as the field holds it ("Family, Given") when the
    // card's N is just a family and a given name.
    void read_name_parts(const std::vector<ContentLine>& card)
    {
        family_first_.reset();
        given_first_.clear();
        const auto n = std::find_if(card.begin(), card.end(),
                                    [](const ContentLine& l) { return l.name == "N"; });
        if (!mapping_.name_parts || n == card.end()) {
            return;
        }
        const auto parts = components(n->value);
        const std::string family = field_text(parts[0]);
        const std::string given = parts.size() > 1 ? field_text(parts[1]) : "";
        for (std::size_t k = 2; k < parts.size(); ++k) {
            if (!field_text(parts[k]).empty()) {
                return;  // other names, a prefix or a suffix: the card's own FN shows them
            }
        }
        if (!family.empty() && !given.empty()) {
            family_first_ = family + ", " + given;
            given_first_ = given + " " + family;
        }
    }

    // True for lines that go neither to a field nor to the extra lines. Export writes BEGIN,
    // VERSION and END itself, so keeping them would give a card two of each. Left-out binary data
    // is told to the user in a note.
    bool skipped(const ContentLine& line, int first_line)
    {
        static const std::set<std::string> structure = {"BEGIN", "END", "VERSION", "PRODID", "REV"};
        if (structure.contains(line.name)) {
            return true;
        }
        if (inline_binary(line)) {
            result_.notes.push_back("card at line " + std::to_string(first_line) + ": " +
                                    line.name +
                                    " left out (pictures, sounds and keys are not kept)");
            return true;
        }
        return false;
    }

    // Returns 0 for a property without a field, so callers must test for 0 before they use the
    // result as an index. If a property has several entries, the first one counts.
    int field_of(std::string_view key) const
    {
        for (const auto& [property, field] : mapping_.entries) {
            if (property == key) {
                return field;
            }
        }
        return 0;
    }

    // Puts the value into its field: true when all of it is there.
    bool take(const ContentLine& line, RecordValues& values, std::set<std::string>& used,
              bool has_fn)
    {
        if (line.name == field_property) {
            const std::string label = upper(trimmed(line.parameter("LABEL").value_or("")));
            for (const Column& column : field_columns(image_)) {
                const auto index = static_cast<std::size_t>(column.stored_field);
                if (upper(column.label) == label && !values.fields[index]) {
                    const std::string text = unescaped(line.value);
                    if (fits(text, column.stored_field, options_)) {
                        values.fields[index] = Given{text, line.line, 0, line.name};
                        return true;
                    }
                }
            }
            return false;
        }
        if (line.name == "ADR") {
            return take_address(line, values, used);
        }
        if (line.name == "N" && !has_fn && family_first_) {
            return put("FN", *family_first_, line, values, used);
        }
        if (line.name == "N" && !has_fn) {
            // No FN: the name as shown, given names first.
            const auto parts = components(line.value);
            std::string shown;
            for (std::size_t index : {3u, 1u, 2u, 0u, 4u}) {
                if (index < parts.size()) {
                    const std::string part = field_text(parts[index]);
                    if (!part.empty()) {
                        shown += (shown.empty() ? "" : " ") + part;
                    }
                }
            }
            return put("FN", shown, line, values, used) && parts.size() <= 2;
        }
        std::string text;
        if (line.name == "ORG") {
            for (const std::string& part : components(line.value)) {
                const std::string unit = field_text(part);
                if (!unit.empty()) {
                    text += (text.empty() ? "" : ", ") + unit;
                }
            }
        } else if (line.name == "TEL" && upper(line.value).starts_with("TEL:")) {
            // A tel: URI as it is dialled: "tel:+1-418-656-9254;ext=102" is
            // "+1-418-656-9254 x102".
            text = field_text(std::string_view(line.value).substr(4));
            if (const auto ext = text.find(";ext="); ext != std::string::npos) {
                text = text.substr(0, ext) + " x" + text.substr(ext + 5);
            }
        } else if (line.name == "EMAIL" || line.name == "URL" || line.name == "TEL" ||
                   line.name == "CATEGORIES") {
            text = field_text(line.value);
        } else {
            text = unescaped(line.value);
            if (text.find('\n') != std::string::npos) {
                return false;  // a field holds one line; the extra lines keep it whole
            }
            if (line.name == "FN" && family_first_ && trimmed(text) == given_first_) {
                text = *family_first_;
            }
        }
        return put_typed(text, line, values, used);
    }

    // A TEL or EMAIL goes to the field of its TYPE when the mapping names one and that field is
    // free, else to the property's own field.
    bool put_typed(const std::string& text, const ContentLine& line, RecordValues& values,
                   std::set<std::string>& used)
    {
        if (line.name == "TEL" || line.name == "EMAIL") {
            for (const auto& entry : mapping_.entries) {
                const auto type = typed_property(entry.first);
                if (type && type->first == line.name &&
                    (line.has_parameter("TYPE", type->second) ||
                     (type->second == "PREF" && preferred(line))) &&
                    put(entry.first, text, line, values, used)) {
                    return true;
                }
            }
        }
        return put(line.name, text, line, values, used);
    }

    bool put(const std::string& key, const std::string& text, const ContentLine& line,
             RecordValues& values, std::set<std::string>& used)
    {
        const int field = field_of(key);
        if (field == 0 || used.contains(key)) {
            return false;
        }
        std::string stored = text;
        if (!fits(stored, field, options_)) {
            // The blanks of a telephone number are only for the eye: without them it may fit.
            std::erase(stored, ' ');
            if (line.name != "TEL" || stored == text || !fits(stored, field, options_)) {
                return false;  // a later value of the property may fit
            }
            result_.changes.push_back(
                {Change::Kind::squeezed, line.line, 0, line.name, text, stored});
        }
        used.insert(key);
        values.fields[static_cast<std::size_t>(field)] = Given{stored, line.line, 0, line.name};
        return true;
    }

    bool take_address(const ContentLine& line, RecordValues& values, std::set<std::string>& used)
    {
        if (used.contains("ADR")) {
            return false;
        }
        used.insert("ADR");
        const auto parts = components(line.value);
        bool whole = parts.size() <= address_parts.size();
        for (std::size_t n = 0; n < parts.size() && n < address_parts.size(); ++n) {
            const std::string text = field_text(parts[n]);
            const int field = field_of(address_parts[n]);
            if (text.empty()) {
                continue;
            }
            if (field == 0 || !fits(text, field, options_)) {
                whole = false;
                continue;
            }
            values.fields[static_cast<std::size_t>(field)] = Given{text, line.line, 0, line.name};
        }
        return whole;
    }

    const DatabaseImage& image_;
    const Mapping& mapping_;
    const ImportOptions& options_;
    ImportResult& result_;
    std::optional<std::string> family_first_;  // the name as the field holds it, from N
    std::string given_first_;                  // the same as an FN shows it
};

// ---- Writing --------------------------------------------------------------------------------

std::string escaped(std::string_view text)
{
    // The counterpart of unescaped: "a,b;c" becomes "a\,b\;c". The parts of an ADR have to pass
    // through here one by one before they are joined, or the semicolons between them would be
    // escaped as well.
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == ',' || c == ';') {
            out.push_back('\\');
            out.push_back(c);
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The record's extra lines as whole lines again: a line starting with a blank continues a vCard
// line before it.
std::vector<std::string> joined_lines(const std::vector<std::string>& lines)
{
    std::vector<std::string> joined;
    ContentLine parsed;
    bool continues = false;
    for (const std::string& line : lines) {
        // Only a line that follows a vCard line is joined. A blank at the start of a user's own
        // text is part of that text and stays. The flag remains set after a join, so a third or
        // fourth piece is added too.
        if (continues && !line.empty() && line[0] == ' ') {
            joined.back() += line.substr(1);
            continue;
        }
        joined.push_back(line);
        // The flag is set only behind a push_back, which is why joined.back() above is valid. The
        // parsed name is read only after a successful parse.
        continues = parse_content_line(line, parsed) &&
                    (known_properties.contains(parsed.name) || parsed.name.starts_with("X-"));
    }
    return joined;
}

// An ADR among the lines whose every part that a field holds is that field's text.
bool holds_address(const std::vector<std::string>& lines,
                   const std::array<std::string, address_parts.size()>& fields)
{
    for (const std::string& line : lines) {
        ContentLine parsed;
        if (!parse_content_line(line, parsed) || parsed.name != "ADR") {
            continue;
        }
        const auto parts = components(parsed.value);
        bool same = true;
        for (std::size_t k = 0; k < fields.size() && same; ++k) {
            // An empty field matches every part, since import leaves a field empty when its part
            // did not fit. A field with text must equal its part in the form that take_address
            // stores, so a field edited after the import makes the comparison fail, and export
            // then writes an ADR from the fields.
            same = fields[k].empty() || (k < parts.size() && field_text(parts[k]) == fields[k]);
        }
        if (same) {
            return true;
        }
    }
    return false;
}

// "TEL;TYPE=CELL" as the start of its line: "TEL;VALUE=text;TYPE=CELL:".
std::string typed_line(const std::string& property)
{
    const auto type = typed_property(property);
    const std::string name = type ? type->first : property;
    return name + (name == "TEL" ? ";VALUE=text" : "") + (type ? ";TYPE=" + type->second : "") +
           ":";
}

// A field's "a, b" as the list of CATEGORIES: "a,b".
std::string category_list(std::string_view value)
{
    std::string list;
    for (const std::string& item : components(value, ',')) {
        const std::string category = trimmed(item);
        if (!category.empty()) {
            list += (list.empty() ? "" : ",") + escaped(category);
        }
    }
    return list;
}

// "Family, Given" as its family and given names; nothing for a name of another form.
std::optional<std::pair<std::string, std::string>> name_parts(std::string_view name)
{
    const auto comma = name.find(',');
    if (comma == std::string_view::npos || name.find(',', comma + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    std::pair<std::string, std::string> parts{trimmed(name.substr(0, comma)),
                                              trimmed(name.substr(comma + 1))};
    if (parts.first.empty() || parts.second.empty()) {
        return std::nullopt;
    }
    return parts;
}

std::string field_value(const StoredRecord& record, int field)
{
    return trimmed(import_text::from_cp437(record.field(field)));
}

}  // namespace

// Pairs properties with fields by label, ignoring the case of ASCII letters. A label that the set
// does not have gives no entry; its property then goes to the extra lines on import.
Mapping default_mapping(const DatabaseImage& image)
{
    static const std::pair<const char*, const char*> defaults[] = {
        {"FN", "Name"},           {"ORG", "Company"},       {"ADR.STREET", "Street"},
        {"ADR.LOCALITY", "Town"}, {"ADR.CODE", "Postcode"}, {"TEL", "Phone"},
        {"EMAIL", "Email"},       {"NOTE", "Notes"}};
    Mapping mapping;
    const auto columns = field_columns(image);
    for (const auto& [property, label] : defaults) {
        for (const Column& column : columns) {
            if (upper(column.label) == upper(label)) {
                mapping.entries.emplace_back(property, column.stored_field);
            }
        }
    }
    return mapping;
}

bool parse_mapping(const DatabaseImage& image, std::string_view text, Mapping& mapping,
                   std::string& error)
{
    mapping.entries.clear();
    const auto columns = field_columns(image);
    std::set<int> fields;
    for (const std::string& entry : components(text, ',')) {
        // The label is after the last "=": a property may name a TYPE ("TEL;TYPE=CELL=Mobile").
        const auto equals = entry.rfind('=');
        std::string property = upper(trimmed(entry.substr(0, equals)));
        const std::string label =
            equals == std::string::npos ? "" : trimmed(entry.substr(equals + 1));
        if (equals == std::string::npos || property.empty() || label.empty()) {
            error = "--map: \"" + entry + "\" is not PROPERTY=Label";
            return false;
        }
        if (const auto type = typed_property(property)) {
            if (type->second.empty()) {
                error = "--map: \"" + entry + "\" is not PROPERTY;TYPE=VALUE=Label";
                return false;
            }
            if (type->first != "TEL" && type->first != "EMAIL") {
                error = "--map: " + property + ": only TEL and EMAIL map by TYPE";
                return false;
            }
            property = type->first + ";TYPE=" + type->second;
        }
        const std::string base = property.substr(0, property.find(';'));
        const bool known =
            std::find(single_properties.begin(), single_properties.end(), base) !=
                single_properties.end() ||
            std::find(address_parts.begin(), address_parts.end(), base) != address_parts.end();
        if (!known) {
            std::string names;
            for (const char* name : single_properties) {
                names += std::string(names.empty() ? "" : ", ") + name;
            }
            for (const char* name : address_parts) {
                names += std::string(", ") + name;
            }
            error =
                "--map: " + property + " is not a property that a field can take (" + names + ")";
            return false;
        }
        const auto column = std::find_if(columns.begin(), columns.end(), [&](const Column& c) {
            return upper(c.label) == upper(label);
        });
        if (column == columns.end()) {
            std::string labels;
            for (const Column& c : columns) {
                labels += (labels.empty() ? "" : ", ") + c.label;
            }
            error =
                "--map: the database has no field \"" + label + "\" (its fields: " + labels + ")";
            return false;
        }
        if (!fields.insert(column->stored_field).second ||
            std::any_of(mapping.entries.begin(), mapping.entries.end(),
                        [&](const auto& e) { return e.first == property; })) {
            error = "--map: \"" + entry + "\" maps a property or a field a second time";
            return false;
        }
        mapping.entries.emplace_back(property, column->stored_field);
    }
    return true;
}

std::string export_vcards(const DatabaseImage& image, const Mapping& mapping, bool all)
{
    std::string out;
    // Counted wider than a record number: a set may hold record 65,535.
    const std::uint32_t count = record_count(image);
    for (std::uint32_t n = 1; n <= count; ++n) {
        const auto number = static_cast<std::uint16_t>(n);
        if (all || !empty_record(image, number)) {
            out += export_card(image, number, mapping);
        }
    }
    return out;
}

std::string export_card(const DatabaseImage& image, std::uint16_t number, const Mapping& mapping)
{
    std::string out;
    const auto columns = field_columns(image);
    {
        const StoredRecord& record = image.data[number];
        append_folded(out, "BEGIN:VCARD");
        append_folded(out, "VERSION:4.0");
        std::set<int> written;
        std::string name;
        std::array<std::string, address_parts.size()> address;  // as the fields hold them
        bool has_address = false;
        std::vector<std::string> lines;
        for (const auto& [property, field] : mapping.entries) {
            written.insert(field);
            const std::string value = field_value(record, field);
            const auto part = std::find(address_parts.begin(), address_parts.end(), property);
            if (part != address_parts.end()) {
                address[static_cast<std::size_t>(part - address_parts.begin())] = value;
                has_address = has_address || !value.empty();
            } else if (property == "FN") {
                name = value;
            } else if (property == "CATEGORIES" && !value.empty()) {
                lines.push_back("CATEGORIES:" + category_list(value));
            } else if (!value.empty()) {
                lines.push_back(typed_line(property) + escaped(value));
            }
        }
        const auto parts = mapping.name_parts ? name_parts(name) : std::nullopt;
        // A vCard always has an FN, if empty.
        append_folded(out, "FN:" + escaped(parts ? parts->second + " " + parts->first : name));
        if (parts) {
            append_folded(out, "N:" + escaped(parts->first) + ";" + escaped(parts->second) + ";;;");
        }
        std::vector<std::string> texts;
        for (const std::string& text : chain_texts(image, record.link_word())) {
            texts.push_back(import_text::from_cp437(text));
        }
        const std::vector<std::string> extra = joined_lines(texts);
        // An address that did not fit the fields whole is in the extra lines as it came; the
        // fields' parts of it are not written a second time.
        if (has_address && !holds_address(extra, address)) {
            std::string adr = "ADR:";
            for (std::size_t k = 0; k < address.size(); ++k) {
                adr += (k == 0 ? "" : ";") + escaped(address[k]);
            }
            lines.insert(lines.begin(), adr);
        }
        for (const std::string& line : lines) {
            append_folded(out, line);
        }
        for (const Column& column : columns) {
            const std::string value = field_value(record, column.stored_field);
            if (!written.contains(column.stored_field) && !value.empty()) {
                append_folded(out, std::string(field_property) + ";LABEL=\"" + column.label +
                                       "\":" + escaped(value));
            }
        }
        for (const std::string& line : extra) {
            ContentLine parsed;
            if (parse_content_line(line, parsed) &&
                (known_properties.contains(parsed.name) || parsed.name.starts_with("X-"))) {
                append_folded(out, line);
            } else {
                append_folded(out, std::string(line_property) + ":" + escaped(line));
            }
        }
        append_folded(out, "END:VCARD");
    }
    return out;
}

std::vector<RecordValues> read_vcards(const DatabaseImage& image, std::string_view text,
                                      const Mapping& mapping, ImportResult& result,
                                      const ImportOptions& options)
{
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";  // as some programs write it
    if (text.starts_with(byte_order_mark)) {
        text.remove_prefix(byte_order_mark.size());
    }
    if (const auto line = import_text::line_not_utf8(text)) {
        result.errors.push_back(
            {0, 0,
             "the file is not UTF-8 (line " + std::to_string(*line) +
                 " has a byte that UTF-8 does not allow, as a Windows code page writes it): save "
                 "it as UTF-8 and import it again"});
        return {};
    }
    CardReader reader(image, mapping, options, result);
    std::vector<RecordValues> records;
    std::vector<ContentLine> card;
    int card_line = 0;
    bool in_card = false;
    for (const auto& [number, raw] : unfolded_lines(text)) {
        ContentLine line;
        if (!parse_content_line(raw, line)) {
            if (in_card) {
                result.errors.push_back({number, 0, "is not a vCard line (NAME:value)"});
            }
            continue;
        }
        line.line = number;
        if (std::string error; !decode_value(line, error)) {
            result.errors.push_back({number, 0, error});
            continue;
        }
        const std::string value = upper(trimmed(line.value));
        if (line.name == "BEGIN" && value == "VCARD") {
            if (in_card) {
                result.errors.push_back(
                    {number, 0,
                     "a card begins inside the card of line " + std::to_string(card_line)});
            }
            in_card = true;
            card_line = number;
            card.clear();
            continue;
        }
        if (!in_card) {
            continue;
        }
        if (line.name == "VERSION" && value != "2.1" && value != "3.0" && value != "4.0") {
            result.errors.push_back(
                {number, 0,
                 "is vCard " + trimmed(line.value) + "; vCard 2.1, 3.0 and 4.0 are read"});
        }
        if (line.name == "END" && value == "VCARD") {
            in_card = false;
            records.push_back(reader.read(card, card_line));
            continue;
        }
        card.push_back(std::move(line));
    }
    if (in_card) {
        result.errors.push_back({card_line, 0, "the card has no END:VCARD"});
    }
    if (records.empty() && result.errors.empty()) {
        result.errors.push_back({1, 0, "holds no vCard (BEGIN:VCARD ... END:VCARD)"});
    }
    return records;
}

ImportResult import_vcards(DatabaseImage& image, std::string_view text, const Mapping& mapping,
                           DayCode today, const ImportOptions& options)
{
    ImportResult result;
    const std::vector<RecordValues> records = read_vcards(image, text, mapping, result, options);
    if (!result.errors.empty()) {
        return result;
    }
    apply(image, records, today, options, result);
    // What reading and writing noted, in the order of the file.
    std::stable_sort(result.changes.begin(), result.changes.end(),
                     [](const Change& a, const Change& b) { return a.row < b.row; });
    return result;
}

}  // namespace torvela::vcard_transfer
