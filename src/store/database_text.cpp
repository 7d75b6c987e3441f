// Writing the text description of a database set from its records.
#include <algorithm>
#include <sstream>
#include <unordered_set>

#include "store/database_image.h"
#include "store/database_words.h"

namespace torvela::database_text {

namespace {

// What each field of a settings record is for, written as a comment above it.
std::string settings_field_use(int record, int field)
{
    // Record 0 has its own table. Fields count from 1, so the empty first entry only keeps the
    // index equal to the field number. The index is not checked here: field must be 0 to 9, and
    // describe_fields passes 1 to 9.
    if (record == 0) {
        static constexpr std::array<std::string_view, 10> uses = {
            "",
            "heading, row 2, centred",
            "heading, row 4, centred in columns 25-54",
            "welcome question asked at start",
            "heading, row 4 from column 6 (the date is shown only when this is filled)",
            "file shown when the welcome question is answered yes",
            "not used",
            "first line of the title box",
            "heading, row 3, centred",
            "directory in which the reader looks for files it cannot find"};
        return std::string(uses[static_cast<std::size_t>(field)]);
    }
    const std::string k = std::to_string(record);
    switch (field) {
    case 1:
        // Tested before the range check below, which would otherwise call the title of record 10
        // "not used".
        if (record == 10) {
            return "title of the main menu";
        }
        return record <= 5 ? "snapshot menu item " + k + ": text" : "not used";
    case 2: return record <= 5 ? "snapshot menu item " + k + ": the file written" : "not used";
    case 3: return "utilities menu item " + k + ": text";
    case 4: return "utilities menu item " + k + ": command";
    case 5:
        if (record == 1) {
            return "title box line 2, sender's address line 1, the name Alt-N inserts";
        }
        return record <= 5
                   ? "title box line " + std::to_string(record + 1) + ", sender's address line " + k
                   : "not used";
    case 6: return record <= 9 ? "label of stored field " + k : "not used";
    case 7: return "help menu item " + k + ": file shown";
    case 8: return "text that Ctrl-F" + k + " inserts";
    case 9: return "help menu item " + k + ": text";
    default: return {};
    }
}

// The ranges here have to agree with those in word_keys, which picks the key printed under this
// comment. If only one of them is changed, the description explains a word under the wrong name.
std::string word_comment(int record, Word word)
{
    if (record == 0) {
        switch (word) {
        case Word::link: return "first menu record";
        case Word::type: return "largest number of data records";
        case Word::added: return "records numbered below this cannot be modified or deleted";
        case Word::modified: return "not used";
        }
    }
    switch (word) {
    case Word::link:
        // Record 0 has returned above, so this covers 1 to 6. Record 9 is the only later one whose
        // link word has a use.
        if (record <= 6) {
            return "colour " + std::to_string(record) + " (low byte)";
        }
        return record == 9 ? "editor's right margin" : "not used";
    case Word::type:
        return record <= 9 ? "stored field shown at screen position " + std::to_string(record) +
                                 " (low byte; 0 = position not used)"
                           : "not used";
    case Word::added: return "not used";
    case Word::modified: return record == 1 ? "heading date, the earliest today" : "not used";
    }
    return {};
}

// A record with blank fields but one nonzero word does not count as empty, so that word still
// reaches the description. Only menu records after the settings are tested with this.
bool record_is_empty(const StoredRecord& record)
{
    for (int k = 1; k <= 9; ++k) {
        if (!record.field(k).empty()) {
            return false;
        }
    }
    return record.link_word() == 0 && record.type_word() == 0 && record.added_word() == 0 &&
           record.modified_word() == 0;
}

// With all set, empty fields are written too, as "field3 =" with no blank after the sign. A
// negative settings_record turns the explaining comments off, and 0 is a real record number.
void describe_fields(std::ostringstream& out, const StoredRecord& record, bool all,
                     int settings_record)
{
    for (int k = 1; k <= 9; ++k) {
        const std::string_view text = record.field(k);
        if (text.empty() && !all) {
            continue;
        }
        if (settings_record >= 0) {
            out << "# " << settings_field_use(settings_record, k) << '\n';
        }
        out << "field" << k << " =";
        if (!text.empty()) {
            out << ' ' << quote_text(text);
        }
        out << '\n';
    }
}

// A mark that is neither 0 nor the marked value is written as its number, so an unexpected value
// is kept and not rounded to yes or no.
std::string word_value(std::uint16_t value, WordForm form)
{
    switch (form) {
    case WordForm::date: return date_text(value);
    case WordForm::mark:
        if (value == 0) {
            return "no";
        }
        return value == marked ? "yes" : std::to_string(value);
    case WordForm::number: break;
    }
    return std::to_string(value);
}

// The keys come out in the order word_keys returns them. Zero words are left out unless all is
// set, so a missing key in a menu section stands for 0.
void describe_words(std::ostringstream& out, const StoredRecord& record, std::string_view section,
                    int number, bool all, int settings_record)
{
    for (const WordKey& key : word_keys(section, number)) {
        const std::uint16_t value = word_of(record, key.word);
        if (value == 0 && !all) {
            continue;
        }
        if (settings_record >= 0) {
            out << "# " << word_comment(settings_record, key.word) << '\n';
        }
        out << key.name << " = " << word_value(value, key.form) << '\n';
    }
}

// A data record's chain as the description can write it: every LineRecord inside the file,
// none met twice or claimed by an earlier chain, owned by the record, at most ten, ending
// with next 0. Anything else is written LineRecord by LineRecord.
std::optional<std::vector<std::uint16_t>> clean_chain(
    const DatabaseImage& image, std::uint16_t record, std::uint16_t link,
    const std::unordered_set<std::uint16_t>& claimed)
{
    std::vector<std::uint16_t> chain;
    std::unordered_set<std::uint16_t> seen;
    std::uint16_t n = link;
    while (n != 0) {
        // The range test has to come first, since the number indexes image.lines below. The length
        // is tested before adding, so a chain of exactly max_extra_lines passes and one more line
        // rejects it.
        if (n >= image.lines.size() || chain.size() == max_extra_lines || !seen.insert(n).second ||
            claimed.count(n) != 0) {
            return std::nullopt;
        }
        const LineRecord line = decode_line_record(image.lines[n]);
        if (line.owner != record) {
            return std::nullopt;
        }
        chain.push_back(n);
        n = line.next;
    }
    return chain;
}

// Writes the sections of a description one after the other.
class Describer {
public:
    // Keeps a reference and no copy, so the image must outlive the Describer.
    explicit Describer(const DatabaseImage& described) : image(described) {}

    std::string run()
    {
        out << "# The " << image.name << " database, as torvela-db describes it.\n"
            << "# Texts are code page 437 characters in UTF-8. \\xHH is one byte (written for\n"
            << "# control codes, 127 and 255). Quotes keep blanks at either end.\n"
            << "# Dates are YYYY-MM-DD, or the day number when they are no calendar date.\n\n";
        // Has to run before the sections: database_section reads highest_line, data_sections reads
        // chains and line_sections reads claimed. The text collects in out, so an object is good
        // for one run.
        find_chains();
        database_section();
        menu_sections();
        data_sections();
        line_sections();
        keyword_section();
        return out.str();
    }

private:
    // The chains first: a chain is written as its record's lines whenever it can be.
    void find_chains();
    void database_section();
    void menu_sections();
    void data_sections();
    void line_sections();
    void keyword_section();

    const DatabaseImage& image;
    std::ostringstream out;
    std::unordered_set<std::uint16_t> claimed;
    // Indexed by data record number. No value means either that the link is 0 or that the chain
    // cannot be written as lines; data_sections looks at the link word to tell the two apart.
    std::vector<std::optional<std::vector<std::uint16_t>>> chains;
    std::size_t highest_line = 0;
};

void Describer::find_chains()
{
    // Sized to the data file so that data_sections can index it by any record number. Entry 0
    // stays without a value, because record 0 is the header.
    chains.resize(image.data.size());
    for (std::size_t n = 1; n < image.data.size(); ++n) {
        const std::uint16_t link = image.data[n].link_word();
        if (link == 0) {
            continue;
        }
        chains[n] = clean_chain(image, static_cast<std::uint16_t>(n), link, claimed);
        // Lines are claimed only once the whole chain is accepted. The lines of a rejected chain
        // stay unclaimed and get their own [line] sections, so their contents are not lost.
        if (chains[n]) {
            claimed.insert(chains[n]->begin(), chains[n]->end());
        }
    }
    highest_line = 0;
    for (std::size_t n = 1; n < image.lines.size(); ++n) {
        // A line whose significant bytes are five zeros counts as unused and does not raise
        // highest_line.
        if (claimed.count(static_cast<std::uint16_t>(n)) != 0 ||
            significant_bytes(image.lines[n]) != std::string(5, '\0')) {
            highest_line = n;
        }
    }
}

void Describer::database_section()
{
    // Starts at the last settings record, so empty menu records after the settings do not raise
    // it. The loop keeps the last record that holds something.
    std::size_t highest_menu = settings_count - 1;
    for (std::size_t n = settings_count; n < image.menu.size(); ++n) {
        if (!record_is_empty(image.menu[n])) {
            highest_menu = n;
        }
    }
    out << "[database]\nname = " << image.name << '\n';
    // The size is written only when it cannot be told from the highest record described, as with
    // empty records at the end or a file shorter than the settings.
    if (image.menu.size() != highest_menu + 1) {
        out << "menu_records = " << image.menu.size() << '\n';
    }
    // Other sizes need no entry, because data_sections writes a section for every record after the
    // header, even a blank one.
    if (image.data.empty()) {
        out << "data_records = 0\n";
    }
    if (image.lines.size() != highest_line + 1) {
        out << "line_records = " << image.lines.size() << '\n';
    }
}

void Describer::menu_sections()
{
    // The smaller of the two limits keeps the loop inside a menu file that has fewer records than
    // settings_count.
    for (std::size_t k = 0; k < std::min<std::size_t>(settings_count, image.menu.size()); ++k) {
        const int number = static_cast<int>(k);
        out << "\n[settings " << k << "]\n";
        describe_fields(out, image.menu[k], true, number);
        describe_words(out, image.menu[k], "settings", number, true, number);
    }
    for (std::size_t n = settings_count; n < image.menu.size(); ++n) {
        // Skipping leaves gaps in the numbers, which is harmless since each section carries its
        // own.
        if (record_is_empty(image.menu[n])) {
            continue;
        }
        out << "\n[menu " << n << "]\n";
        describe_fields(out, image.menu[n], false, -1);
        describe_words(out, image.menu[n], "menu", static_cast<int>(n), false, -1);
    }
}

void Describer::data_sections()
{
    out << "\n[data]\n";
    // An empty data file gets a default record here, so the [data] section is written without
    // reading a missing header.
    const StoredRecord header = image.data.empty() ? StoredRecord{} : image.data[0];
    out << "# number of the last data record in use\ncount = " << header.link_word() << '\n';
    describe_fields(out, header, false, -1);
    for (const WordKey& key : word_keys("data", 0)) {
        // The link word is passed over because it already stands above as count.
        if (key.word != Word::link && word_of(header, key.word) != 0) {
            out << key.name << " = " << word_of(header, key.word) << '\n';
        }
    }

    std::size_t cursor = 1;
    for (std::size_t n = 1; n < image.data.size(); ++n) {
        const StoredRecord& record = image.data[n];
        out << "\n[record " << n << "]\n";
        describe_fields(out, record, false, -1);
        for (const WordKey& key : word_keys("record", 0)) {
            // The link is left to the code below, as it depends on the chain. The other words are
            // written even when they are 0.
            if (key.word == Word::link) {
                continue;
            }
            out << key.name << " = " << word_value(word_of(record, key.word), key.form) << '\n';
        }
        // For a rejected chain the bare link is kept, and its lines follow later in [line]
        // sections.
        if (record.link_word() != 0 && !chains[n]) {
            out << "link = " << record.link_word() << '\n';
        }
        if (chains[n]) {
            for (const std::uint16_t line_number : *chains[n]) {
                const LineRecord line = decode_line_record(image.lines[line_number]);
                out << "line";
                if (line_number != cursor) {
                    out << ' ' << line_number;
                }
                out << " = " << quote_text(line.text.view()) << '\n';
                cursor = std::size_t{line_number} + 1;
            }
        }
    }
}

void Describer::line_sections()
{
    out << "\n[lines]\n# the highest LineRecord number handed out\nlast = ";
    const LineRecord line_header =
        image.lines.empty() ? LineRecord{} : decode_line_record(image.lines[0]);
    out << line_header.next << '\n';
    if (line_header.owner != 0) {
        out << "owner = " << line_header.owner << '\n';
    }
    if (!line_header.text.empty()) {
        out << "text = " << quote_text(line_header.text.view()) << '\n';
    }
    for (std::size_t n = 1; n < image.lines.size(); ++n) {
        // Claimed lines already stand under their record, and writing them again would describe
        // them twice.
        if (claimed.count(static_cast<std::uint16_t>(n)) != 0 ||
            significant_bytes(image.lines[n]) == std::string(5, '\0')) {
            continue;
        }
        const LineRecord line = decode_line_record(image.lines[n]);
        // Owner and next are written even when 0, since a line gets here by having any nonzero
        // byte, whichever part it is in.
        out << "\n[line " << n << "]\nowner = " << line.owner << "\nnext = " << line.next << '\n';
        if (!line.text.empty()) {
            out << "text = " << quote_text(line.text.view()) << '\n';
        }
    }
}

void Describer::keyword_section()
{
    // A present but empty keyword file still gets its heading, which keeps it apart from an absent
    // one.
    if (image.keywords) {
        out << "\n[keywords]\n";
        std::string_view rest = *image.keywords;
        while (!rest.empty()) {
            const std::size_t end = rest.find("\r\n");
            // Without a line end, end is npos and substr takes all that is left. "A\r\nB" gives
            // the words A and B and then final_line_end = no; with a closing "\r\n" the loop ends
            // by itself.
            out << "word = " << quote_text(rest.substr(0, end)) << '\n';
            if (end == std::string_view::npos) {
                out << "final_line_end = no\n";
                break;
            }
            rest.remove_prefix(end + 2);
        }
    }
}

}  // namespace

std::string describe(const DatabaseImage& image) { return Describer(image).run(); }

}  // namespace torvela::database_text
