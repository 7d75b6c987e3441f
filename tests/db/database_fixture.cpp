/*
 * Creates databases for the screen tests and reads the resulting files back. A DatabaseSpec is
 * first turned into a text description, from which build_database writes the files under the
 * host's root; write_database then opens them in the application. The readers go to the files
 * themselves rather than to the store, so they show what was really saved. run_scenario joins the
 * steps: build and open, queue the keys, run the record screen, and hand the application back for
 * inspection.
 */
#include "db/database_fixture.h"

#include <filesystem>
#include <fstream>

#include "db/database_screens.h"
#include "platform/dos_drives.h"
#include "support/database_builder.h"

namespace torvela::testing {

namespace {

std::filesystem::path host_file(TestApp& t, const std::string& name, const char* extension)
{
    return t.host.root() / (name + extension);
}

// Binary mode keeps line-end translation from altering the bytes. A file that cannot be opened
// gives an empty vector, which the readers below treat like a file that is too short.
std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A value of the description format that reads back as exactly these bytes, cut to the
// capacity as the record fields cut what is stored in them.
std::string value(std::string_view text, std::size_t capacity)
{
    // Cut before escaping, so that the capacity counts stored bytes and not the longer escaped
    // form.
    text = text.substr(0, std::min(text.size(), capacity));
    std::string out = "\"";
    for (const char c : text) {
        // Plain char may be signed; without the cast a byte above 127 could be negative and index
        // outside the hex digits. Byte 233, for example, becomes \xE9: 233 >> 4 is 14, E, and the
        // low half is 9.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (byte < 32 || byte >= 127) {
            static constexpr char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string field(int k, std::string_view text)
{
    return "field" + std::to_string(k) + " = " +
           value(text, field_capacity[static_cast<std::size_t>(k)]) + "\n";
}

std::string word(const char* name, std::uint16_t number)
{
    return std::string(name) + " = " + std::to_string(number) + "\n";
}

// The DatabaseSpec as a description in the text format that torvela-db builds from.
std::string description(const DatabaseSpec& spec)
{
    std::string text = "[database]\nname = " + spec.name + "\n";
    // The menu_start of 11 has to agree with the [menu 11] section below, which follows settings 0
    // to 10.
    text += "[settings 0]\n" + field(1, "TEST DATABASE") + word("menu_start", 11) +
            word("record_limit", spec.record_limit) +
            word("protected_below", spec.first_changeable);
    for (int k = 1; k <= 10; ++k) {
        const auto index = static_cast<std::size_t>(k);
        text += "[settings " + std::to_string(k) + "]\n" + field(6, spec.labels[index]) +
                word("type", spec.map[index]);
        // The heading date and the help item belong to settings record 1 alone.
        if (k == 1) {
            text += word("heading_date", spec.heading_date) + field(9, spec.help_title) +
                    field(7, spec.help_file);
        }
    }
    text += "[menu 11]\n" + field(1, "Records");
    // The count must equal the number of [record] sections that follow; being a 16-bit word, it
    // can express at most 65535.
    text += "[data]\n" + word("count", static_cast<std::uint16_t>(spec.records.size()));
    for (const DataRecordSpec& r : spec.records) {
        text += "[record]\n";
        for (int k = 1; k <= 9; ++k) {
            text += field(k, r.fields[static_cast<std::size_t>(k)]);
        }
        text += word("mark", r.type) + word("added", r.added) + word("modified", r.modified);
        for (const std::string& line : r.lines) {
            text += "line = " + value(line, 70) + "\n";
        }
    }
    // The flag alone produces an empty section, which lets a test have a keyword file without any
    // words.
    if (spec.keyword_file || !spec.keyword_lines.empty()) {
        text += "[keywords]\n";
        for (const std::string& line : spec.keyword_lines) {
            text += "word = " + value(line, 200) + "\n";
        }
    }
    return text;
}

}  // namespace

DataRecordSpec record_with(std::string f1, std::string f2, std::string f3)
{
    DataRecordSpec r;
    r.fields[1] = std::move(f1);
    r.fields[2] = std::move(f2);
    r.fields[3] = std::move(f3);
    return r;
}

void write_database_files(TestApp& t, const DatabaseSpec& spec)
{
    build_database(t.host.root(), description(spec));
}

void write_database(TestApp& t, const DatabaseSpec& spec)
{
    // The files have to exist before the store is pointed at them and opened.
    write_database_files(t, spec);
    t.app->store.database_name = "C:\\" + spec.name + ".MDF";
    t.app->store.open_database();
}

// Records lie back to back with the header as record 0, so record n starts at stored_record_size *
// n. If the file does not hold the whole record, a default StoredRecord comes back instead of an
// error.
StoredRecord stored_record_on_disk(TestApp& t, const std::string& name, std::uint16_t n)
{
    const auto bytes = file_bytes(host_file(t, name, ".DTA"));
    StoredRecord record;
    const std::size_t offset = stored_record_size * n;
    if (bytes.size() >= offset + stored_record_size) {
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), stored_record_size,
                    record.bytes.begin());
    }
    return record;
}

std::uint16_t header_count_on_disk(TestApp& t, const std::string& name)
{
    // In the header the link word holds the record count; in a data record it is the start of the
    // line chain.
    return stored_record_on_disk(t, name, 0).link_word();
}

std::size_t data_file_records(TestApp& t, const std::string& name)
{
    // Counts the header too, so five data records give 6; the division drops an incomplete record
    // at the end.
    return file_bytes(host_file(t, name, ".DTA")).size() / stored_record_size;
}

LineRecord line_record_on_disk(TestApp& t, const std::string& name, std::uint16_t n)
{
    const auto bytes = file_bytes(host_file(t, name, ".LIN"));
    // Starts as zeros, which is what gets decoded when the file is too short for record n.
    std::array<std::uint8_t, line_record_size> record{};
    const std::size_t offset = line_record_size * n;
    if (bytes.size() >= offset + line_record_size) {
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), line_record_size,
                    record.begin());
    }
    return decode_line_record(record);
}

std::vector<std::string> line_chain_on_disk(TestApp& t, const std::string& name,
                                            std::uint16_t first)
{
    std::vector<std::string> texts;
    std::uint16_t n = first;
    // Link 0 ends a chain, so a first of 0 gives no texts. The limit of 12 stops a chain that
    // loops back on itself, and also cuts a longer one.
    while (n != 0 && texts.size() < 12) {
        const LineRecord line = line_record_on_disk(t, name, n);
        texts.push_back(line.text.str());
        n = line.next;
    }
    return texts;
}

bool run_record_screen(TestApp& t, std::uint16_t mode, std::uint16_t record)
{
    try {
        t.app->db.record_screen(mode, record);
    } catch (const platform::ScriptExhausted&) {
        return false;
    }
    return true;
}

std::unique_ptr<TestApp> run_scenario(const DatabaseSpec& spec,
                                      const std::function<void(platform::VirtualHost&)>& script,
                                      std::uint16_t mode, std::uint16_t record)
{
    auto t = std::make_unique<TestApp>();
    write_database(*t, spec);
    // The keys are queued after the database is open and before the screen starts reading. The
    // result of the run is ignored, so a script may stop in the middle of a screen.
    script(t->host);
    run_record_screen(*t, mode, record);
    return t;
}

}  // namespace torvela::testing
