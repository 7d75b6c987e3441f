// Reading the text description of a database set: its lines into sections and each section
// into its records, with every error reported by its line. The records are put together into
// the files' images in database_assemble.cpp.
#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "store/database_image.h"
#include "store/database_parser.h"
#include "store/database_words.h"

namespace torvela::database_text {

namespace {

// Reads a database description in two steps and collects errors instead of stopping at the first
// one. The text is first cut into sections_, each with its entries and their line numbers; the
// section readers then turn these, in text order, into the maps and header values that assemble
// builds the files from. Text order matters because a [menu] or [record] without a number takes
// the one after the highest so far. A section or value with an error is skipped or replaced by a
// default, and reading goes on. Parser::run directs all this and hands its result away, so a
// Parser serves for one text.
std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The whole text must be the number: "12a" is refused because from_chars stops before its end, and
// so is an empty text. Leading blanks are not skipped, so callers trim first. A minus sign is
// accepted, which is why callers test the lower bound too.
std::optional<long> to_number(std::string_view text)
{
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

namespace parsing {

void Parser::read_line(std::string_view raw, int number)
{
    const std::string_view line = trim(raw);
    // A "#" starts a comment only at the beginning of a line; further on it belongs to the value.
    if (line.empty() || line.front() == '#') {
        return;
    }
    if (line.front() == '[') {
        // A line of "[" alone ends here as well, so the substr below has both brackets to take
        // off.
        if (line.back() != ']') {
            error(number, "a section line ends with \"]\"");
            return;
        }
        const std::string_view inside = trim(line.substr(1, line.size() - 2));
        Section section;
        section.line = number;
        // "[record 12]" splits into kind "record" and number 12; without a blank the number stays
        // unset, and the section's reader decides whether it may be missing.
        const std::size_t blank = inside.find_first_of(" \t");
        section.kind = std::string(inside.substr(0, blank));
        if (blank != std::string_view::npos) {
            const auto n = to_number(trim(inside.substr(blank)));
            if (!n || *n < 0 || *n > 0xFFFF) {
                error(number, "the section number must be a number from 0 to 65535");
                return;
            }
            section.number = static_cast<int>(*n);
        }
        // The last branch of Parser::run takes any remaining kind as keywords, so a kind added
        // here needs its own branch there.
        static const std::set<std::string> kinds = {"database", "settings", "menu", "data",
                                                    "record",   "lines",    "line", "keywords"};
        if (kinds.count(section.kind) == 0) {
            error(number, "unknown section [" + section.kind +
                              "]; sections are database, settings N, menu N, data, record N, "
                              "lines, line N and keywords");
            return;
        }
        sections_.push_back(std::move(section));
        return;
    }
    // Only the first "=" separates, so a value may hold more of them.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        error(number, "expected \"name = value\"");
        return;
    }
    // The entry is added to sections_.back(), which needs at least one section.
    if (sections_.empty()) {
        error(number, "a value before the first section");
        return;
    }
    Entry entry;
    entry.line = number;
    const std::string_view key = trim(line.substr(0, equals));
    const std::size_t blank = key.find_first_of(" \t");
    entry.key = std::string(key.substr(0, blank));
    if (blank != std::string_view::npos) {
        const auto n = to_number(trim(key.substr(blank)));
        if (!n || *n < 1 || *n > 0xFFFF) {
            error(number, "\"" + std::string(key) + "\": the number must be from 1 to 65535");
            return;
        }
        entry.index = static_cast<int>(*n);
    }
    // Trimming takes the blanks around the value, so a text with blanks at its ends must stand in
    // quotes. Those are still there now and come off in unquote_text.
    entry.value = std::string(trim(line.substr(equals + 1)));
    sections_.back().entries.push_back(std::move(entry));
}

void Parser::read_sections(std::string_view text)
{
    int number = 0;
    while (!text.empty()) {
        // Every line is counted, blank ones and comments too, so the numbers match the description
        // as an editor shows it. The "\r" of a DOS line end stays on the line until read_line
        // trims it.
        ++number;
        const std::size_t end = text.find('\n');
        read_line(text.substr(0, end), number);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
}

// Both bounds are included. The error is already reported when nullopt comes back, so callers only
// have to leave the value unset or choose a default.
std::optional<int> Parser::parse_number(std::string_view text, long low, long high, int line,
                                        std::string_view what)
{
    const auto n = to_number(text);
    if (!n || *n < low || *n > high) {
        error(line, std::string(what) + " must be a number from " + std::to_string(low) + " to " +
                        std::to_string(high) + ", not \"" + std::string(text) + "\"");
        return std::nullopt;
    }
    return static_cast<int>(*n);
}

std::optional<std::string> Parser::text_value(const Entry& entry, std::size_t capacity)
{
    auto text = unquote_text(entry.value);
    if (!text) {
        error(entry.line, entry.key + ": control characters must be written as \\xHH");
        return std::nullopt;
    }
    // The capacity is compared after the escapes are resolved, so \x41 counts as one character and
    // not as four.
    if (text->size() > capacity) {
        error(entry.line, entry.key + " holds at most " + std::to_string(capacity) +
                              " characters; this text has " + std::to_string(text->size()));
        return std::nullopt;
    }
    return text;
}

// A field or a word of a StoredRecord; false when the key is none of them.
bool Parser::record_entry(StoredRecord& record, const Entry& entry, std::string_view section,
                          int number)
{
    // The size is tested first, so that reading the sixth character stays within the key.
    if (entry.key.size() == 6 && entry.key.compare(0, 5, "field") == 0 && entry.key[5] >= '1' &&
        entry.key[5] <= '9' && !entry.index) {
        const int k = entry.key[5] - '0';
        if (auto text = text_value(entry, field_capacity[static_cast<std::size_t>(k)])) {
            record.set_field(k, *text);
        }
        // True means that the key is known, even when its value was refused. The caller would
        // otherwise add an "unknown name" error to the one already reported.
        return true;
    }
    // Which names a word has depends on the section and the record number; its plain name is
    // accepted beside the special one.
    for (const WordKey& key : word_keys(section, number)) {
        if ((entry.key != key.name && entry.key != plain_word_name(key.word)) || entry.index) {
            continue;
        }
        std::optional<int> value;
        if (key.form == WordForm::date) {
            if (const auto code = parse_date(entry.value)) {
                value = *code;
            } else {
                error(entry.line, entry.key +
                                      " must be a date YYYY-MM-DD (1989 to 2054) or a "
                                      "day number from 0 to 65535, not \"" +
                                      entry.value + "\"");
            }
        } else if (key.form == WordForm::mark && (entry.value == "yes" || entry.value == "no")) {
            // Yes and no are a shorter way to write a mark; any other value goes to the number
            // branch below, so a mark can also be given as a plain word.
            value = entry.value == "yes" ? marked : 0;
        } else {
            value = parse_number(entry.value, 0, 0xFFFF, entry.line, entry.key);
        }
        // After an error the word keeps the value it had in the record.
        if (value) {
            set_word(record, key.word, static_cast<std::uint16_t>(*value));
        }
        return true;
    }
    return false;
}

void Parser::database_section(const Section& section)
{
    // Assembly reports counts that are too small at this line. Such errors need a count given
    // here, so the line is set whenever they can occur.
    records_line_ = section.line;
    for (const Entry& entry : section.entries) {
        if (entry.key == "name" && !entry.index) {
            std::string name;
            // Only a to z are changed, by their fixed distance of 32 from the capitals, so the
            // result does not depend on a locale.
            for (char c : entry.value) {
                name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
            }
            const bool valid = !name.empty() && name.size() <= 8 &&
                               std::all_of(name.begin(), name.end(), [](char c) {
                                   return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                          c == '_' || c == '-' || c == '$' || c == '~' || c == '!';
                               });
            if (!valid) {
                error(entry.line,
                      "the database name has 1 to 8 letters, digits or _ - $ ~ ! and no "
                      "extension, not \"" +
                          entry.value + "\"");
            } else {
                result_.image.name = name;
                name_given_ = true;
            }
        } else if (entry.key == "menu_records" && !entry.index) {
            // A count may be one more than the highest record number: records 0 to 65535 make
            // 65536.
            menu_records_ = parse_number(entry.value, 0, 65536, entry.line, entry.key);
        } else if (entry.key == "data_records" && !entry.index) {
            data_records_ = parse_number(entry.value, 0, 65536, entry.line, entry.key);
        } else if (entry.key == "line_records" && !entry.index) {
            line_records_ = parse_number(entry.value, 0, 65536, entry.line, entry.key);
        } else {
            error(entry.line, "unknown name \"" + entry.key + "\" in [database]");
        }
    }
}

void Parser::settings_section(const Section& section)
{
    // Negative numbers were already refused in read_line, so only a missing number and the upper
    // bound are tested.
    if (!section.number || *section.number > 10) {
        error(section.line, "settings records are numbered 0 to 10: [settings N]");
        return;
    }
    StoredRecord& record = settings_[*section.number];
    for (const Entry& entry : section.entries) {
        // Tells assemble_menu to keep this link instead of pointing it to the first record after
        // the settings.
        if (*section.number == 0 && (entry.key == "menu_start" || entry.key == "link")) {
            menu_start_given_ = true;
        }
        if (!record_entry(record, entry, "settings", *section.number)) {
            error(entry.line, "unknown name \"" + entry.key + "\" in [settings " +
                                  std::to_string(*section.number) + "]");
        }
    }
}

void Parser::menu_section(const Section& section)
{
    // Without a number the record follows the highest one so far, not the one before it in the
    // text: after [menu 20] and [menu 15] the next [menu] is 21. The first one comes right after
    // the settings.
    const int number = section.number
                           ? *section.number
                           : (menu_.empty() ? settings_count : menu_.rbegin()->first + 1);
    if (number < settings_count) {
        error(section.line, "menu records start at record 11; records 0 to 10 are [settings N]");
        return;
    }
    if (number > 0xFFFF || menu_.count(number) != 0) {
        error(section.line, "menu record " + std::to_string(number) + " is described twice");
        return;
    }
    StoredRecord& record = menu_[number];
    for (const Entry& entry : section.entries) {
        if (!record_entry(record, entry, "menu", number)) {
            error(entry.line, "unknown name \"" + entry.key + "\" in a menu record");
        }
    }
}

void Parser::data_section(const Section& section)
{
    for (const Entry& entry : section.entries) {
        // Both names set the header's link word; either keeps assemble_data from filling in the
        // count itself.
        if (entry.key == "count" || entry.key == "link") {
            count_given_ = true;
        }
        if (!record_entry(data_header_, entry, "data", 0)) {
            error(entry.line, "unknown name \"" + entry.key + "\" in [data]");
        }
    }
}

void Parser::record_section(const Section& section)
{
    const int number =
        section.number ? *section.number : (records_.empty() ? 1 : records_.rbegin()->first + 1);
    if (number < 1) {
        error(section.line, "data records start at record 1; record 0 is the [data] header");
        return;
    }
    // A number above 65535 can only come from counting on after record 65535, since read_line
    // refuses a written one.
    if (number > 0xFFFF || records_.count(number) != 0) {
        error(section.line, "data record " + std::to_string(number) +
                                (number > 0xFFFF ? " is beyond 65535" : " is described twice"));
        return;
    }
    DataRecord& data = records_[number];
    data.line = section.line;
    for (const Entry& entry : section.entries) {
        // This test comes before record_entry because "line" may be repeated and is no field or
        // word of the record. The lines are kept in text order, which becomes the order of the
        // chain.
        if (entry.key == "line") {
            if (data.lines.size() == max_extra_lines) {
                error(entry.line, "a record has at most 10 extra lines");
                continue;
            }
            // A refused text adds no line, so it takes no LineRecord number later.
            if (auto text = text_value(entry, 70)) {
                data.lines.push_back({entry.index, *text, entry.line});
            }
            continue;
        }
        if (entry.key == "link") {
            // With a raw link assemble_lines leaves the record's link word alone, so the link may
            // point to LineRecords described by [line N].
            data.raw_link = true;
        }
        if (!record_entry(data.record, entry, "record", number)) {
            error(entry.line, "unknown name \"" + entry.key + "\" in a data record");
        }
    }
    if (data.raw_link && !data.lines.empty()) {
        error(section.line, "a record gives either its lines or a link, not both");
    }
}

// These values only concern the header, LineRecord 0. What is not given here is filled in by
// assemble_lines, after the highest line number is known.
void Parser::lines_section(const Section& section)
{
    for (const Entry& entry : section.entries) {
        if (entry.key == "last" && !entry.index) {
            last_line_ = parse_number(entry.value, 0, 0xFFFF, entry.line, entry.key);
        } else if (entry.key == "owner" && !entry.index) {
            line_header_owner_ = parse_number(entry.value, 0, 0xFFFF, entry.line, entry.key);
        } else if (entry.key == "text" && !entry.index) {
            if (auto text = text_value(entry, 70)) {
                line_header_text_ = *text;
            }
        } else {
            error(entry.line, "unknown name \"" + entry.key + "\" in [lines]");
        }
    }
}

// Describes one LineRecord with owner and next exactly as given, apart from any record's own
// lines. It is encoded at once and placed in raw_lines_, from which assemble_lines starts.
void Parser::line_section(const Section& section)
{
    if (!section.number || *section.number < 1) {
        error(section.line, "LineRecords are numbered from 1: [line N]");
        return;
    }
    if (raw_lines_.count(*section.number) != 0) {
        error(section.line,
              "LineRecord " + std::to_string(*section.number) + " is described twice");
        return;
    }
    LineRecord line;
    for (const Entry& entry : section.entries) {
        if (entry.key == "owner" && !entry.index) {
            // A refused number becomes 0 so that the rest of the section is still read; the error
            // itself is already in the result.
            line.owner = static_cast<std::uint16_t>(
                parse_number(entry.value, 0, 0xFFFF, entry.line, entry.key).value_or(0));
        } else if (entry.key == "next" && !entry.index) {
            line.next = static_cast<std::uint16_t>(
                parse_number(entry.value, 0, 0xFFFF, entry.line, entry.key).value_or(0));
        } else if (entry.key == "text" && !entry.index) {
            line.text = text_value(entry, 70).value_or("");
        } else {
            error(entry.line, "unknown name \"" + entry.key + "\" in a LineRecord");
        }
    }
    raw_lines_[*section.number] = encode_line_record(line);
}

void Parser::keywords_section(const Section& section)
{
    std::string bytes;
    bool final_line_end = true;
    for (const Entry& entry : section.entries) {
        if (entry.key == "word" && !entry.index) {
            if (auto text = unquote_text(entry.value)) {
                // Each word ends in "\r\n", so the words A and B give the six bytes A, CR, LF, B,
                // CR, LF.
                bytes += *text + "\r\n";
            } else {
                error(entry.line, "word: control characters must be written as \\xHH");
            }
        } else if (entry.key == "final_line_end" && !entry.index &&
                   (entry.value == "yes" || entry.value == "no")) {
            final_line_end = entry.value == "yes";
        } else {
            error(entry.line, "unknown name \"" + entry.key +
                                  "\" in [keywords] (word = ..., "
                                  "final_line_end = yes or no)");
        }
    }
    // Only the last line end is cut off, after all words are joined, so final_line_end may stand
    // anywhere in the section. The size test covers a section without words.
    if (!final_line_end && bytes.size() >= 2) {
        bytes.resize(bytes.size() - 2);
    }
    // Set even when there are no words: an empty [keywords] section describes an empty keyword
    // file, and leaving the section out describes a set without one.
    result_.image.keywords = bytes;
}

ParseResult Parser::run(std::string_view text)
{
    read_sections(text);
    for (const Section& section : sections_) {
        const bool single = section.kind == "database" || section.kind == "data" ||
                            section.kind == "lines" || section.kind == "keywords" ||
                            section.kind == "settings";
        if (single) {
            // The number is part of the id, so [settings 1] and [settings 2] may stand together
            // while a second [settings 1] is refused. Repeated menu, record and line numbers are
            // found by their own readers.
            const std::string id =
                section.kind + (section.number ? " " + std::to_string(*section.number) : "");
            if (!seen_sections_.insert(id).second) {
                error(section.line, "[" + id + "] is given twice");
                continue;
            }
        }
        if (section.number && (section.kind == "database" || section.kind == "data" ||
                               section.kind == "lines" || section.kind == "keywords")) {
            error(section.line, "[" + section.kind + "] has no number");
            continue;
        }
        if (section.kind == "database") {
            database_section(section);
        } else if (section.kind == "settings") {
            settings_section(section);
        } else if (section.kind == "menu") {
            menu_section(section);
        } else if (section.kind == "data") {
            data_section(section);
        } else if (section.kind == "record") {
            record_section(section);
        } else if (section.kind == "lines") {
            lines_section(section);
        } else if (section.kind == "line") {
            line_section(section);
        } else {
            keywords_section(section);
        }
    }
    // A key given twice in one section is a mistake that would silently lose one value.
    for (const Section& section : sections_) {
        std::set<std::string> keys;
        for (const Entry& entry : section.entries) {
            // These two keys form lists and may be repeated. For the others the index joins the
            // key, so the same name with another number counts as another key.
            if (entry.key == "line" || entry.key == "word") {
                continue;
            }
            if (!keys.insert(entry.key + (entry.index ? std::to_string(*entry.index) : ""))
                     .second) {
                error(entry.line, "\"" + entry.key + "\" is given twice in this section");
            }
        }
    }
    // The files are assembled even after errors, because assembly can find more of them, such as a
    // LineRecord number used twice.
    assemble();
    // The errors come from several passes and are put into line order here. The stable sort keeps
    // those of one line in the order they were found.
    std::stable_sort(result_.errors.begin(), result_.errors.end(),
                     [](const TextError& a, const TextError& b) { return a.line < b.line; });
    return std::move(result_);
}

}  // namespace parsing

ParseResult parse(std::string_view text)
{
    parsing::Parser parser;
    return parser.run(text);
}

}  // namespace torvela::database_text
