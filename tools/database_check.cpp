// The consistency check of a database set, on the bytes of its four files.
#include "database_check.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "store/record.h"

namespace torvela::database_check {

namespace {

using database_text::FileContents;

constexpr std::size_t settings_records = 11;
constexpr std::size_t link_offset = 294;
constexpr std::size_t line_next_offset = 2;
constexpr std::size_t line_length_offset = 4;
constexpr std::size_t line_text_capacity = 70;
constexpr std::size_t keyword_field = 8;
// The keyword list shows 59 keywords and the entry for a word of one's own.
constexpr std::size_t keyword_limit = 59;
// A record's extra lines: at most this many LineRecords in its chain.
constexpr std::size_t chain_limit = 10;
constexpr std::size_t added_offset = 298;
constexpr std::size_t modified_offset = 300;

std::uint16_t word_at(std::string_view bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                      static_cast<std::uint8_t>(bytes[offset + 1]) << 8);
}

void put_word(std::string& bytes, std::size_t offset, std::uint16_t value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

// One file of records: its whole records, a partial one at its end cut off in the repair.
class Examiner {
public:
    Examiner(const std::string& name, const FileViews& files, FileContents* fix, Report& report)
        : name_(name), files_(files), fix_(fix), report_(report)
    {
    }

    void run()
    {
        const auto menu_records =
            whole_records(files_.menu, fix_ ? &fix_->menu : nullptr, "MDF", stored_record_size);
        field_lengths(files_.menu, fix_ ? &fix_->menu : nullptr, "MDF", 0, menu_records);
        if (menu_records < settings_records) {
            problem(file("MDF") + ": holds " + std::to_string(menu_records) +
                    " records, fewer than the " + std::to_string(settings_records) +
                    " settings records");
            add_settings_records(menu_records);
        }
        const auto data_records = data_file();
        const auto line_records = line_file();
        if (data_records > 0) {
            dates(data_records);
        }
        // Without a line file every chain is broken; the repair cuts them all, so the check
        // itself names only the missing file.
        if (data_records > 0 && (line_records > 0 || fix_ != nullptr)) {
            chains(data_records, std::max<std::size_t>(line_records, 1));
        }
        keywords();
    }

private:
    std::string file(const char* extension) const { return name_ + "." + extension; }
    void problem(std::string text) { report_.problems.push_back(std::move(text)); }
    void note(std::string text) { report_.notes.push_back(std::move(text)); }

    std::size_t whole_records(std::string_view bytes, std::string* fixed, const char* extension,
                              std::size_t size)
    {
        if (const auto tail = bytes.size() % size; tail != 0) {
            problem(file(extension) + ": " + std::to_string(tail) +
                    " bytes after the last whole record of " + std::to_string(size) + " bytes");
            if (fixed != nullptr) {
                fixed->resize(bytes.size() - tail);
            }
        }
        return bytes.size() / size;
    }

    // The records first to records - 1; the rest of the data file's header is not used and
    // holds whatever it held.
    void field_lengths(std::string_view bytes, std::string* fixed, const char* extension,
                       std::size_t first, std::size_t records)
    {
        for (std::size_t r = first; r < records; ++r) {
            for (std::size_t k = 1; k < field_capacity.size(); ++k) {
                const std::size_t at = r * stored_record_size + field_offset[k];
                const auto length = static_cast<std::uint8_t>(bytes[at]);
                if (length > field_capacity[k]) {
                    problem(file(extension) + " record " + std::to_string(r) + ": field " +
                            std::to_string(k) + " has length " + std::to_string(length) +
                            ", above its capacity of " + std::to_string(field_capacity[k]));
                    if (fixed != nullptr) {
                        (*fixed)[at] = static_cast<char>(field_capacity[k]);
                    }
                }
            }
        }
    }

    // A menu file cut short gets empty settings records; menus start after them.
    void add_settings_records(std::size_t records)
    {
        if (fix_ == nullptr) {
            return;
        }
        fix_->menu.resize(settings_records * stored_record_size, '\0');
        if (records == 0) {
            put_word(fix_->menu, link_offset, static_cast<std::uint16_t>(settings_records));
        }
    }

    // A data or line file that is missing or has no whole header: the repair makes one that
    // holds an empty header only.
    void header_only(std::optional<std::string> FileContents::*file_of, std::size_t size)
    {
        if (fix_ != nullptr) {
            fix_->*file_of = std::string(size, '\0');
        }
    }

    // Returns the number of records that the count and the file both hold (header included).
    std::size_t data_file()
    {
        if (!files_.data) {
            problem(file("DTA") + ": missing");
            header_only(&FileContents::data, stored_record_size);
            return 0;
        }
        std::string* fixed = fix_ && fix_->data ? &*fix_->data : nullptr;
        const auto records = whole_records(*files_.data, fixed, "DTA", stored_record_size);
        if (records == 0) {
            problem(file("DTA") + ": has no header record");
            header_only(&FileContents::data, stored_record_size);
            return 0;
        }
        field_lengths(*files_.data, fixed, "DTA", 1, records);
        const std::size_t count = word_at(*files_.data, link_offset);
        if (count > records - 1) {
            problem(file("DTA") + ": the header counts " + std::to_string(count) +
                    " records, the file holds " + std::to_string(records - 1));
            if (fixed != nullptr) {
                put_word(*fixed, link_offset, static_cast<std::uint16_t>(records - 1));
            }
            return records;
        }
        if (count < records - 1) {
            note(file("DTA") + ": " + std::to_string(records - 1 - count) +
                 " unused records after the " + std::to_string(count) + " counted");
        }
        return count + 1;
    }

    std::size_t line_file()
    {
        if (!files_.lines) {
            problem(file("LIN") + ": missing");
            header_only(&FileContents::lines, line_record_size);
            return 0;
        }
        std::string* fixed = fix_ && fix_->lines ? &*fix_->lines : nullptr;
        const auto records = whole_records(*files_.lines, fixed, "LIN", line_record_size);
        if (records == 0) {
            problem(file("LIN") + ": has no header record");
            header_only(&FileContents::lines, line_record_size);
            return 0;
        }
        const std::size_t highest = word_at(*files_.lines, line_next_offset);
        // LineRecords past those given out are never read: the next save writes over them. The
        // repair gives out every LineRecord of the file (below), so it mends their lengths too.
        for (std::size_t n = 1; n < records; ++n) {
            const std::size_t at = n * line_record_size + line_length_offset;
            const auto length = static_cast<std::uint8_t>((*files_.lines)[at]);
            if (length <= line_text_capacity) {
                continue;
            }
            if (n <= highest) {
                problem(file("LIN") + " LineRecord " + std::to_string(n) + ": length " +
                        std::to_string(length) + ", above its capacity of " +
                        std::to_string(line_text_capacity));
            }
            if (fixed != nullptr) {
                (*fixed)[at] = static_cast<char>(line_text_capacity);
            }
        }
        if (highest > records - 1) {
            problem(file("LIN") + ": the header gives out LineRecords up to " +
                    std::to_string(highest) + ", the file holds " + std::to_string(records - 1));
        } else if (highest < records - 1) {
            note(file("LIN") + ": " + std::to_string(records - 1 - highest) +
                 " LineRecords after the " + std::to_string(highest) + " given out");
        }
        // The repaired header names the last LineRecord of the file, so that none in it is
        // ever given out again.
        if (fixed != nullptr && highest != records - 1) {
            put_word(*fixed, line_next_offset, static_cast<std::uint16_t>(records - 1));
        }
        return records;
    }

    // The dates of the counted data records are calendar dates, or 0 for none; the repair
    // makes any other code 0.
    void dates(std::size_t data_records)
    {
        for (std::size_t r = 1; r < data_records; ++r) {
            for (const auto& [offset, what] :
                 {std::pair{added_offset, "added"}, std::pair{modified_offset, "modified"}}) {
                const std::size_t at = r * stored_record_size + offset;
                const DayCode code = word_at(*files_.data, at);
                if (code == 0 || database_text::is_calendar_date(code)) {
                    continue;
                }
                problem(file("DTA") + " record " + std::to_string(r) + ": the " + what + " date " +
                        std::to_string(code) + " is no calendar date");
                if (fix_ != nullptr && fix_->data) {
                    put_word(*fix_->data, at, 0);
                }
            }
        }
    }

    // Each counted data record's chain must stay in the line file, pass each LineRecord once,
    // hold LineRecords that no other record's chain holds, and hold at most ten.
    void chains(std::size_t data_records, std::size_t line_records)
    {
        const std::string_view data = *files_.data;
        const std::string_view lines = files_.lines ? *files_.lines : std::string_view();
        std::vector<std::uint16_t> claimed(line_records, 0);
        for (std::size_t r = 1; r < data_records; ++r) {
            std::size_t link_at = r * stored_record_size + link_offset;
            bool in_data = true;
            std::uint16_t n = word_at(data, link_at);
            // The LineRecords passed, at most ten: a chain that comes back to one loops.
            std::array<std::uint16_t, chain_limit> passed{};
            std::size_t passed_count = 0;
            const auto passed_end = [&] {
                return passed.begin() + static_cast<std::ptrdiff_t>(passed_count);
            };
            while (n != 0) {
                std::string fault;
                if (passed_count == chain_limit) {
                    fault = "its lines go on past " + std::to_string(chain_limit) +
                            " LineRecords, at LineRecord " + std::to_string(n);
                } else if (n >= line_records) {
                    fault = "its lines go on at LineRecord " + std::to_string(n) +
                            ", past the end of " + file("LIN");
                } else if (std::find(passed.begin(), passed_end(), n) != passed_end()) {
                    fault = "its lines come back to LineRecord " + std::to_string(n);
                } else if (claimed[n] != 0) {
                    fault = "LineRecord " + std::to_string(n) + " is also in the lines of record " +
                            std::to_string(claimed[n]);
                }
                if (!fault.empty()) {
                    problem(file("DTA") + " record " + std::to_string(r) + ": " + fault);
                    cut_link(in_data, link_at);
                    break;
                }
                passed[passed_count++] = n;
                claimed[n] = static_cast<std::uint16_t>(r);
                link_at = n * line_record_size + line_next_offset;
                in_data = false;
                n = word_at(lines, link_at);
            }
        }
    }

    void cut_link(bool in_data, std::size_t at)
    {
        if (fix_ == nullptr) {
            return;
        }
        std::string* bytes = in_data ? (fix_->data ? &*fix_->data : nullptr)
                                     : (fix_->lines ? &*fix_->lines : nullptr);
        if (bytes != nullptr && at + 2 <= bytes->size()) {
            put_word(*bytes, at, 0);
        }
    }

    // Each keyword fits the keyword field and the list holds them all; the repair cuts a
    // keyword that is too long and leaves out those past the list's end.
    void keywords()
    {
        if (!files_.keywords) {
            return;
        }
        std::istringstream in{std::string(*files_.keywords)};
        std::string line;
        std::string kept;
        std::size_t count = 0;
        std::size_t number = 0;
        while (std::getline(in, line)) {
            ++number;
            const bool ended = !in.eof();
            std::string text = line;
            while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) {
                text.pop_back();
            }
            if (!text.empty() && ++count > keyword_limit) {
                continue;
            }
            if (text.size() > field_capacity[keyword_field]) {
                problem(file("KEY") + " line " + std::to_string(number) + ": " +
                        std::to_string(text.size()) + " characters, longer than the keyword " +
                        "field's " + std::to_string(field_capacity[keyword_field]));
                line = text.substr(0, field_capacity[keyword_field]) +
                       (line.ends_with('\r') ? "\r" : "");
            }
            kept += line + (ended ? "\n" : "");
        }
        if (count > keyword_limit) {
            problem(file("KEY") + ": " + std::to_string(count) + " keywords; the list holds " +
                    std::to_string(keyword_limit));
        }
        if (fix_ != nullptr) {
            fix_->keywords = kept;
        }
    }

    const std::string& name_;
    const FileViews& files_;
    FileContents* fix_;
    Report& report_;
};

}  // namespace

FileViews views_of(const FileContents& files)
{
    const auto view = [](const std::optional<std::string>& bytes) {
        return bytes ? std::optional<std::string_view>(*bytes) : std::nullopt;
    };
    return {files.menu, view(files.data), view(files.lines), view(files.keywords)};
}

Report check(const std::string& name, const FileContents& files)
{
    return check(name, views_of(files));
}

Report check(const std::string& name, const FileViews& files)
{
    Report report;
    Examiner(name, files, nullptr, report).run();
    return report;
}

FileContents repaired(const FileContents& files)
{
    Report ignored;
    FileContents fixed = files;
    const FileViews views = views_of(files);
    Examiner("", views, &fixed, ignored).run();
    return fixed;
}

}  // namespace torvela::database_check
