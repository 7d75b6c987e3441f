#include "db/database_fixture.h"

#include <filesystem>
#include <fstream>

#include "platform/dos_drives.h"

namespace torvela::testing {

namespace {

std::filesystem::path host_file(TestApp& t, const std::string& name, const char* extension)
{
    return t.host.root() / (name + extension);
}

std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_bytes(std::vector<std::uint8_t>& file, std::size_t offset, const std::uint8_t* bytes,
               std::size_t size)
{
    if (file.size() < offset + size) {
        file.resize(offset + size, 0);
    }
    std::copy_n(bytes, size, file.begin() + static_cast<std::ptrdiff_t>(offset));
}

void save(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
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
    std::vector<std::uint8_t> menu;
    StoredRecord settings0;
    settings0.set_field(1, "TEST DATABASE");
    settings0.set_link_word(11);
    settings0.set_type_word(spec.record_limit);
    settings0.set_added_word(spec.first_changeable);
    put_bytes(menu, 0, settings0.bytes.data(), stored_record_size);
    for (int k = 1; k <= 10; ++k) {
        StoredRecord settings;
        settings.set_field(6, spec.labels[static_cast<std::size_t>(k)]);
        settings.set_type_word(spec.map[static_cast<std::size_t>(k)]);
        if (k == 1) {
            settings.set_modified_word(spec.heading_date);
            settings.set_field(9, spec.help_title);
            settings.set_field(7, spec.help_file);
        }
        put_bytes(menu, stored_record_size * static_cast<std::size_t>(k), settings.bytes.data(),
                  stored_record_size);
    }
    StoredRecord item;
    item.set_field(1, "Records");
    put_bytes(menu, stored_record_size * 11, item.bytes.data(), stored_record_size);
    save(host_file(t, spec.name, ".MDF"), menu);

    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> lines;
    std::uint16_t last_line = 0;
    StoredRecord header;
    header.set_link_word(static_cast<std::uint16_t>(spec.records.size()));
    put_bytes(data, 0, header.bytes.data(), stored_record_size);
    for (std::size_t i = 0; i < spec.records.size(); ++i) {
        const DataRecordSpec& r = spec.records[i];
        const auto n = static_cast<std::uint16_t>(i + 1);
        StoredRecord record;
        for (int k = 1; k <= 9; ++k) {
            record.set_field(k, r.fields[static_cast<std::size_t>(k)]);
        }
        record.set_type_word(r.type);
        record.set_added_word(r.added);
        record.set_modified_word(r.modified);
        if (!r.lines.empty()) {
            record.set_link_word(static_cast<std::uint16_t>(last_line + 1));
            for (std::size_t j = 0; j < r.lines.size(); ++j) {
                ++last_line;
                LineRecord line;
                line.owner = n;
                line.next = j + 1 < r.lines.size() ? static_cast<std::uint16_t>(last_line + 1) : 0;
                line.text = r.lines[j];
                const auto bytes = encode_line_record(line);
                put_bytes(lines, line_record_size * last_line, bytes.data(), line_record_size);
            }
        }
        put_bytes(data, stored_record_size * n, record.bytes.data(), stored_record_size);
    }
    LineRecord line_header;
    line_header.next = last_line;
    const auto header_bytes = encode_line_record(line_header);
    put_bytes(lines, 0, header_bytes.data(), line_record_size);
    save(host_file(t, spec.name, ".DTA"), data);
    save(host_file(t, spec.name, ".LIN"), lines);

    if (spec.keyword_file || !spec.keyword_lines.empty()) {
        std::ofstream out(host_file(t, spec.name, ".KEY"), std::ios::binary | std::ios::trunc);
        for (const std::string& line : spec.keyword_lines) {
            out << line << "\r\n";
        }
    }
}

void write_database(TestApp& t, const DatabaseSpec& spec)
{
    write_database_files(t, spec);
    t.app->store.database_name = "C:\\" + spec.name + ".MDF";
    t.app->store.open_database();
}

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
    return stored_record_on_disk(t, name, 0).link_word();
}

std::size_t data_file_records(TestApp& t, const std::string& name)
{
    return file_bytes(host_file(t, name, ".DTA")).size() / stored_record_size;
}

LineRecord line_record_on_disk(TestApp& t, const std::string& name, std::uint16_t n)
{
    const auto bytes = file_bytes(host_file(t, name, ".LIN"));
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
    script(t->host);
    run_record_screen(*t, mode, record);
    return t;
}

}  // namespace torvela::testing
