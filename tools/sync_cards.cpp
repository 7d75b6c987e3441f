// Cards of the vdir folder read into records and written from them.
#include "sync_cards.h"

#include <algorithm>
#include <map>

#include "import_text.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"

namespace torvela::sync_cards {

namespace {

using database_text::DatabaseImage;
using record_transfer::Given;
using record_transfer::RecordValues;

// Turns a card file into record values and a record back into card text. read_card parses the text
// repeatedly, leaving out one more content line each time, until what remains fits the record; the
// lines left out stay in the card. CardWriter works the other way by exporting a scratch set that
// holds one record. rewritten_card joins the two: the line numbers noted while reading tell which
// old lines gave a changed part, those are replaced by freshly exported ones, and the rest are
// kept. It therefore needs the same card text that its CardValues were read from.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::size_t fold_octets = 75;
constexpr unsigned char first_printable = 0x20;

// Only ASCII letters change and the length stays the same, so version_3_form can use a position
// found in the result on the original text.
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

std::string_view without_mark(std::string_view text)
{
    if (text.starts_with(byte_order_mark)) {
        text.remove_prefix(byte_order_mark.size());
    }
    return text;
}

// The name of a content line ("item1.TEL;TYPE=cell:..." is TEL), upper case; empty when the
// line has none.
std::string property_name(std::string_view raw)
{
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < raw.size() && raw[i] != ';' && raw[i] != ':') {
        // A group prefix ends at the dot: in "item1.TEL:" start moves to 6. Dots in parameters or
        // the value are not reached, since the loop stops at the first ";" or ":".
        if (raw[i] == '.') {
            start = i + 1;
        }
        ++i;
    }
    if (i == raw.size()) {
        return {};
    }
    return upper(raw.substr(start, i - start));
}

// The value after the first colon that is not inside a quoted parameter.
std::string_view property_value(std::string_view raw)
{
    bool quoted = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '"') {
            quoted = !quoted;
        } else if (raw[i] == ':' && !quoted) {
            return raw.substr(i + 1);
        }
    }
    return {};
}

// Lines that belong to the card as a whole: last_optional_line does not offer them, and
// rewritten_card drops the old ones, since card_text writes BEGIN, VERSION, UID and END anew and
// an old PRODID or REV is not carried over.
bool structure_line(const std::string& name)
{
    return name == "BEGIN" || name == "END" || name == "VERSION" || name == "UID" ||
           name == "PRODID" || name == "REV";
}

// The stored text of a value: nothing when code page 437 cannot hold it as it is or it is not
// one line.
std::optional<std::string> cp437_text(std::string_view utf8)
{
    // A character the code page lacks is refused rather than replaced. The byte test also refuses
    // pictures of control bytes, such as ♥, which to_cp437 stores as byte 3; read_card then leaves
    // the line in the card.
    import_text::Stored stored = import_text::to_cp437(utf8, false);
    if (!stored.valid || stored.lacking != 0 || stored.control != 0 ||
        std::any_of(stored.cp437.begin(), stored.cp437.end(),
                    [](char c) { return static_cast<unsigned char>(c) < first_printable; })) {
        return std::nullopt;
    }
    return std::move(stored.cp437);
}

bool storable(const Given& given) { return cp437_text(given.text).has_value(); }

std::string stored_text(const std::optional<Given>& given)
{
    return given ? cp437_text(given->text).value_or("") : "";
}

// The text with the given content lines blanked out, so that the rest keeps its line numbers.
std::string without_lines(std::string_view text, const std::set<int>& dropped)
{
    if (dropped.empty()) {
        return std::string(text);
    }
    std::string out;
    int number = 0;
    int content_start = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end;
        const std::string_view line = text.substr(start, end - start);
        ++number;
        const bool continues = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        if (!continues && !line.empty() && line != "\r") {
            content_start = number;
        }
        const bool blank = line.empty() || line == "\r";
        if (blank || !dropped.contains(content_start)) {
            out += line;
        }
        out += '\n';
        start = end + 1;
    }
    return out;
}

// The last line that may be left in the card to make room: not the name, not a line of the
// set's own, not one of a mapped property.
std::optional<int> last_optional_line(const std::vector<CardLine>& lines,
                                      const vcard_transfer::Mapping& mapping,
                                      const std::set<int>& dropped)
{
    // A mapping names the parts of an address one by one (ADR. and the part), but the card has one
    // ADR line for them, so a single mapped part protects the whole line.
    std::set<std::string> mapped;
    for (const auto& [property, field] : mapping.entries) {
        mapped.insert(property.starts_with("ADR.") ? "ADR" : property);
    }
    // Searching from the end gives up the last lines first and keeps as much of the card's
    // beginning as fits.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (dropped.contains(it->line) || structure_line(it->name) || it->name == "FN" ||
            it->name == "N" || it->name.starts_with("X-TORVELA-") || mapped.contains(it->name)) {
            continue;
        }
        return it->line;
    }
    return std::nullopt;
}

int given_lines(const RecordValues& values)
{
    return static_cast<int>(std::count_if(values.lines.begin(), values.lines.end(),
                                          [](const auto& line) { return line.has_value(); }));
}

// A value that cannot be stored: the line it came from, when leaving it in the card helps.
std::optional<int> unstorable_line(const RecordValues& values)
{
    // Unlike last_optional_line this spares no property: a mapped line is left in the card too,
    // and its field then reads as blank.
    for (const auto& field : values.fields) {
        if (field && !storable(*field)) {
            return field->row;
        }
    }
    for (const auto& line : values.lines) {
        if (line && !storable(*line)) {
            return line->row;
        }
    }
    return std::nullopt;
}

sync_state::RecordDigest digest_of(const RecordValues& values)
{
    // Taken over the values as they would be stored, with all ten lines passed on, blank ones
    // included; the line number a value came from makes no difference.
    StoredRecord record;
    for (int field = 1; field <= 9; ++field) {
        record.set_field(field, stored_text(values.fields[static_cast<std::size_t>(field)]));
    }
    std::vector<std::string> lines;
    for (const auto& line : values.lines) {
        lines.push_back(stored_text(line));
    }
    return sync_state::digest(record, lines);
}

std::string escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == ',' || c == ';') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

std::string unescaped(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
            // An escaped line break becomes a blank because the callers want one line; other
            // escaped characters stand for themselves, and a lone backslash at the end is kept.
            out += value[i] == 'n' || value[i] == 'N' ? ' ' : value[i];
        } else {
            out += value[i];
        }
    }
    return out;
}

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// vCard 3.0 requires N: it is made from the name as shown, "Family, Given" or "Given Family".
std::string name_line(std::string_view shown_value)
{
    const std::string shown = trimmed(unescaped(shown_value));
    std::string family = shown;
    std::string given;
    // A comma decides first: "B, A" gives N:B;A;;; while "A1 A2 B" is split at its last blank into
    // N:B;A1 A2;;;. A single word becomes the family name.
    if (const auto comma = shown.find(','); comma != std::string::npos) {
        family = trimmed(shown.substr(0, comma));
        given = trimmed(shown.substr(comma + 1));
    } else if (const auto blank = shown.rfind(' '); blank != std::string::npos) {
        family = shown.substr(blank + 1);
        given = trimmed(shown.substr(0, blank));
    }
    return "N:" + escaped(family) + ";" + escaped(given) + ";;;";
}

// A content line folded at 75 octets, never inside a character, ended by CR LF.
void append_folded(std::string& out, std::string_view line)
{
    std::size_t octets = 0;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t start = i;
        (void)platform::decode_utf8(line, i);
        // start to i is one whole character, as decode_utf8 has moved i past it. The blank that
        // opens a continuation counts: a line of 80 ASCII characters is written as 75, then the
        // blank and 5.
        if (octets + (i - start) > fold_octets) {
            out += "\r\n ";
            octets = 1;
        }
        out += line.substr(start, i - start);
        octets += i - start;
    }
    out += "\r\n";
}

// vCard 4.0's TEL;VALUE=text is a plain TEL in 3.0.
std::string version_3_form(const std::string& raw)
{
    const std::size_t colon = raw.find(':');
    std::string head = raw.substr(0, colon);
    const std::string upper_head = upper(head);
    if (property_name(raw) == "TEL") {
        // TEL;VALUE=text;TYPE=cell:1 becomes TEL;TYPE=cell:1. Only the part before the first colon
        // is searched, so the value is not touched.
        if (const auto at = upper_head.find(";VALUE=TEXT"); at != std::string::npos) {
            head.erase(at, std::string(";VALUE=TEXT").size());
        }
    }
    return colon == std::string::npos ? raw : head + raw.substr(colon);
}

std::string card_text(const std::vector<std::string>& lines, const std::string& uid)
{
    std::string out;
    append_folded(out, "BEGIN:VCARD");
    append_folded(out, "VERSION:3.0");
    if (!uid.empty()) {
        append_folded(out, "UID:" + escaped(uid));
    }
    // Decided over all lines first, as an N may stand after FN; name_line fills in only when the
    // lines have none.
    const bool has_name = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return property_name(line) == "N";
    });
    for (const std::string& line : lines) {
        append_folded(out, line);
        if (!has_name && property_name(line) == "FN") {
            append_folded(out, name_line(property_value(line)));
        }
    }
    append_folded(out, "END:VCARD");
    return out;
}

}  // namespace

std::vector<CardLine> card_lines(std::string_view text)
{
    text = without_mark(text);
    std::vector<CardLine> lines;
    // Counts the lines of the file, blank and folded ones too, so that CardLine::line matches the
    // numbers of without_lines and the rows that come from read_vcards, which read_card relies on.
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end;
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        ++number;
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
            lines.back().raw += line.substr(1);
        } else if (!line.empty()) {
            lines.push_back({number, std::string(line), {}});
        }
        start = end + 1;
    }
    // Names are taken after joining, since a fold can fall inside the name.
    for (CardLine& line : lines) {
        line.name = property_name(line.raw);
    }
    return lines;
}

std::string card_uid(std::string_view text)
{
    for (const CardLine& line : card_lines(text)) {
        if (line.name == "UID") {
            return trimmed(unescaped(property_value(line.raw)));
        }
    }
    return {};
}

std::optional<CardValues> read_card(const DatabaseImage& image, std::string_view text,
                                    const vcard_transfer::Mapping& mapping, int reserved_lines,
                                    std::string& error)
{
    text = without_mark(text);
    const std::vector<CardLine> lines = card_lines(text);
    // The card's identity is the sync's, never a line of the record.
    std::set<int> dropped;
    for (const CardLine& line : lines) {
        if (line.name == "UID") {
            dropped.insert(line.line);
        }
    }
    // A pass that finds something to give up adds one line to dropped and reads the whole card
    // anew with that line blanked out. The loop ends with a card that fits, or with an error when
    // last_optional_line has nothing left to offer.
    for (;;) {
        vcard_transfer::ImportResult result;
        const std::string kept = without_lines(text, dropped);
        auto records = vcard_transfer::read_vcards(image, kept, mapping, result);
        std::optional<int> drop;
        // Checked before records.front() is used: when there are no errors, exactly one record is
        // there from here on.
        if (result.errors.empty() && records.size() != 1) {
            error = "holds " + std::to_string(records.size()) + " cards, a card file holds one";
            return std::nullopt;
        }
        // reserved_lines of the ten are not open to the card: with 2 reserved, a card that gives 9
        // lines loses optional ones until at most 8 are left.
        if (!result.errors.empty() ||
            given_lines(records.front()) > record_transfer::extra_lines - reserved_lines) {
            drop = last_optional_line(lines, mapping, dropped);
            if (!drop) {
                const auto& first = result.errors.empty()
                                        ? record_transfer::ImportError{0, 0, "needs more lines"}
                                        : result.errors.front();
                error = "line " + std::to_string(first.row) + ": " + first.message;
                return std::nullopt;
            }
        } else {
            drop = unstorable_line(records.front());
        }
        if (drop) {
            dropped.insert(*drop);
            continue;
        }
        CardValues card;
        card.values = std::move(records.front());
        // A value not given would keep the record's old one on an update; a blank Given clears it,
        // so the record follows the card. Its row 0 tells rewritten_card that no line gave it.
        for (auto& field : card.values.fields) {
            field = field ? field : Given{};
        }
        card.values.fields[0].reset();
        for (auto& line : card.values.lines) {
            line = line ? line : Given{};
        }
        // UID lines were dropped only to keep them from the reader; left_in_card names just the
        // lines given up for room, for an error or for their text.
        std::erase_if(dropped, [&](int line) {
            return std::any_of(lines.begin(), lines.end(), [&](const CardLine& l) {
                return l.line == line && l.name == "UID";
            });
        });
        card.left_in_card = std::move(dropped);
        card.digest = digest_of(card.values);
        card.uid = card_uid(text);
        return card;
    }
}

ChangedParts changed_parts(const sync_state::RecordDigest& before,
                           const sync_state::RecordDigest& now)
{
    // Parts are compared by position; rewritten_card takes 1 to 9 as the stored fields and
    // lines_part as the extra lines.
    ChangedParts changed{};
    for (std::size_t k = 0; k < changed.size(); ++k) {
        changed[k] = before.parts[k] != now.parts[k];
    }
    return changed;
}

ChangedParts all_parts()
{
    ChangedParts changed{};
    changed.fill(true);
    return changed;
}

CardWriter::CardWriter(const DatabaseImage& image, const vcard_transfer::Mapping& mapping)
    : mapping_(mapping)
{
    // Name and menu are what scratch_ takes from the set; exported fills in the record for each
    // call, so the real set is not touched.
    scratch_.name = image.name;
    scratch_.menu = image.menu;
    for (const auto& [property, field] : mapping.entries) {
        if (property == "FN") {
            name_field_ = field;
        }
    }
}

std::vector<CardLine> CardWriter::exported(const StoredRecord& record,
                                           const std::vector<std::string>& lines)
{
    // Builds a set of one record: entry 0 with the count 1, then the record. The data and lines
    // are replaced on each call, so nothing of an earlier export remains.
    scratch_.data.assign(2, StoredRecord{});
    scratch_.data[0].set_link_word(1);
    scratch_.data[1] = record;
    scratch_.lines.assign(1, database_text::LineBytes{});
    // The record's own link points into the real line file; here the chain starts at 1, and three
    // lines get the next numbers 2, 3 and 0.
    scratch_.data[1].set_link_word(lines.empty() ? 0 : 1);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        LineRecord line;
        line.owner = 1;
        line.next = k + 1 < lines.size() ? static_cast<std::uint16_t>(k + 2) : 0;
        line.text = lines[k];
        scratch_.lines.push_back(encode_line_record(line));
    }
    std::vector<CardLine> out;
    for (CardLine& line : card_lines(vcard_transfer::export_vcards(scratch_, mapping_))) {
        if (line.name == "BEGIN" || line.name == "END" || line.name == "VERSION") {
            continue;
        }
        line.raw = version_3_form(line.raw);
        out.push_back(std::move(line));
    }
    return out;
}

std::string CardWriter::new_card(const StoredRecord& record, const std::vector<std::string>& lines,
                                 const std::string& uid)
{
    std::vector<std::string> raws;
    for (const CardLine& line : exported(record, lines)) {
        raws.push_back(line.raw);
    }
    return card_text(raws, uid);
}

std::string CardWriter::rewritten_card(std::string_view old, const CardValues& old_values,
                                       const StoredRecord& record,
                                       const std::vector<std::string>& lines,
                                       const ChangedParts& changed, const std::string& uid)
{
    // Which parts of the record each line of the old card gave.
    std::map<int, std::set<std::size_t>> gave;
    for (std::size_t field = 1; field <= 9; ++field) {
        if (const auto& given = old_values.values.fields[field]; given && given->row > 0) {
            // One line can give several parts, as an ADR line does when more than one part of the
            // address is mapped.
            gave[given->row].insert(field);
        }
    }
    for (const auto& line : old_values.values.lines) {
        if (line && line->row > 0) {
            gave[line->row].insert(sync_state::lines_part);
        }
    }
    const std::vector<CardLine> old_lines = card_lines(old);
    const bool has_shown_name = std::any_of(old_lines.begin(), old_lines.end(),
                                            [](const CardLine& l) { return l.name == "FN"; });
    std::vector<std::string> kept;
    for (const CardLine& line : old_lines) {
        if (structure_line(line.name)) {
            continue;
        }
        // Empty for a line that gave nothing, and none_of is then true: such lines, among them
        // those in left_in_card, pass into the new card as they were.
        std::set<std::size_t> parts = gave[line.line];
        if (line.name == "N" && has_shown_name && name_field_ != 0) {
            parts = {static_cast<std::size_t>(name_field_)};  // N follows the name shown
        }
        if (std::none_of(parts.begin(), parts.end(), [&](std::size_t p) { return changed[p]; })) {
            kept.push_back(line.raw);
        }
    }
    // The changed parts, written from the record one group of fields at a time: the fields of
    // one property (the parts of ADR) together.
    std::map<std::string, std::vector<int>> groups;
    std::set<int> mapped;
    // A probe with only a changed town would write an ADR without the street, which is why the
    // parts of an address share a group.
    for (const auto& [property, field] : mapping_.entries) {
        groups[property.starts_with("ADR.") ? "ADR" : property].push_back(field);
        mapped.insert(field);
    }
    for (const auto& column : record_transfer::field_columns(scratch_)) {
        if (!mapped.contains(column.stored_field)) {
            groups["field " + std::to_string(column.stored_field)].push_back(column.stored_field);
        }
    }
    std::vector<std::string> written;
    const auto write_part = [&](const StoredRecord& probe, const std::vector<std::string>& texts,
                                bool name_group) {
        // Without this, each group would add the FN that export makes even for a probe without a
        // name.
        bool first_name = true;
        for (const CardLine& line : exported(probe, texts)) {
            // export always starts with the name shown; only the name's group takes it.
            if (line.name == "FN" && first_name) {
                first_name = false;
                if (!name_group) {
                    continue;
                }
            }
            written.push_back(line.raw);
        }
    };
    for (const auto& [group, fields] : groups) {
        if (std::none_of(fields.begin(), fields.end(),
                         [&](int f) { return changed[static_cast<std::size_t>(f)]; })) {
            continue;
        }
        StoredRecord probe;
        for (const int field : fields) {
            probe.set_field(field, record.field(field));
        }
        write_part(probe, {}, group == "FN");
    }
    if (changed[sync_state::lines_part]) {
        // The extra lines are one part: when one changes, the whole list is written again.
        write_part(StoredRecord{}, lines, false);
    }
    // One name shown: a new one replaces the one kept; a card without one gets the record's.
    const auto is_shown_name = [](const std::string& raw) { return property_name(raw) == "FN"; };
    if (std::any_of(written.begin(), written.end(), is_shown_name)) {
        std::erase_if(kept, is_shown_name);
    }
    // The name comes first, as export writes it.
    std::stable_partition(written.begin(), written.end(), is_shown_name);
    const auto names = std::count_if(written.begin(), written.end(), is_shown_name);
    // With FN and TEL written and NOTE kept, the card becomes FN, NOTE, TEL: the name in front,
    // the other new lines after the old ones.
    kept.insert(kept.begin(), written.begin(), written.begin() + names);
    kept.insert(kept.end(), written.begin() + names, written.end());
    // Reached when neither the old card nor the changed parts had an FN; export makes one from the
    // name field alone.
    if (std::none_of(kept.begin(), kept.end(), is_shown_name)) {
        StoredRecord probe;
        if (name_field_ != 0) {
            probe.set_field(name_field_, record.field(name_field_));
        }
        for (const CardLine& line : exported(probe, {})) {
            if (line.name == "FN") {
                kept.insert(kept.begin(), line.raw);
                break;
            }
        }
    }
    // When an old N was dropped above, card_text makes a new one from the FN.
    return card_text(kept, uid);
}

}  // namespace torvela::sync_cards
