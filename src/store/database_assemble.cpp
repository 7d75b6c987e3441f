// Putting the parsed sections of a database description together into the images of its
// files: the menu file's records, the line chains of the data records, and the data file.
#include <algorithm>

#include "store/database_image.h"
#include "store/database_parser.h"
#include "store/database_words.h"

namespace torvela::database_text::parsing {

// Builds the image from the maps that the section readers filled, so it runs after the last
// section has been read. The order of the calls matters: assemble_lines writes the number of each
// chain's first LineRecord into the records of records_, and assemble_data then copies those
// records. A file's size is the count given in [database], or else follows from the highest record
// number in use. A count that leaves out a described record is reported, and the image is still
// built without that record.
void Parser::assemble()
{
    assemble_menu();
    assemble_lines();
    assemble_data();
}

void Parser::assemble_menu()
{
    DatabaseImage& image = result_.image;
    // Menu file.
    const int menu_needed = std::max(settings_count, menu_.empty() ? 0 : menu_.rbegin()->first + 1);
    // Without a given count the file holds at least the settings records, even when none is
    // described.
    const int menu_size = menu_records_.value_or(menu_needed);
    if (menu_size < menu_needed && !(menu_.empty() && settings_.empty())) {
        // A short menu file is an error only when it loses a described record: menu_records = 5 is
        // accepted with settings 0 to 3 alone, but not with settings 7.
        const int highest = menu_.empty() ? settings_.rbegin()->first : menu_.rbegin()->first;
        if (menu_size <= highest) {
            error(records_line_, "menu_records = " + std::to_string(menu_size) +
                                     " leaves out record " + std::to_string(highest));
        }
    }
    // This must follow the size check, because settings_[0] creates record 0 when it was not
    // described. Done earlier, it would make an empty set with menu_records = 0 report a lost
    // record.
    if (!menu_start_given_) {
        settings_[0].set_link_word(settings_count);  // the menus start after the settings
    }
    image.menu.assign(static_cast<std::size_t>(menu_size), StoredRecord{});
    for (const auto& [n, record] : settings_) {
        if (n < menu_size) {
            image.menu[static_cast<std::size_t>(n)] = record;
        }
    }
    for (const auto& [n, record] : menu_) {
        if (n < menu_size) {
            image.menu[static_cast<std::size_t>(n)] = record;
        }
    }
}

// The records' chains in record order, then the LineRecords given one by one.
void Parser::assemble_lines()
{
    DatabaseImage& image = result_.image;
    // LineRecords from [line N] claim their numbers first, so a chain that runs into one of them
    // is reported as using it twice.
    std::map<int, LineBytes> lines = raw_lines_;
    int cursor = 1;
    for (auto& [n, data] : records_) {
        std::vector<int> numbers;
        for (const ExtraLine& line : data.lines) {
            // Numbers run on across records: with two lines in record 1 and one in record 2, the
            // chains are 1, 2 and 3. After a line given as number 20 the next one without a number
            // gets 21.
            const int number = line.number.value_or(cursor);
            if (number > 0xFFFF) {
                error(line.line, "LineRecord numbers end at 65535");
                continue;
            }
            if (lines.count(number) != 0) {
                error(line.line, "LineRecord " + std::to_string(number) + " is used twice");
                continue;
            }
            // The empty entry reserves the number at once, so a repeat within the same record is
            // found too. The real bytes follow below, when the next number is known.
            lines[number] = LineBytes{};
            numbers.push_back(number);
            cursor = number + 1;
        }
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            LineRecord line;
            line.owner = static_cast<std::uint16_t>(n);
            line.next = i + 1 < numbers.size() ? static_cast<std::uint16_t>(numbers[i + 1]) : 0;
            line.text = data.lines[i].text;
            lines[numbers[i]] = encode_line_record(line);
        }
        // A link given in the description stands; otherwise the record points to its first line,
        // or holds 0 when it has none.
        if (!data.raw_link) {
            data.record.set_link_word(numbers.empty() ? 0 : static_cast<std::uint16_t>(numbers[0]));
        }
    }
    const int line_needed = lines.empty() ? 1 : lines.rbegin()->first + 1;
    const int line_size = line_records_.value_or(line_needed);
    if (line_size < line_needed && !(line_size == 0 && lines.empty())) {
        error(records_line_, "line_records = " + std::to_string(line_size) +
                                 " leaves out LineRecord " + std::to_string(line_needed - 1));
    }
    // A file of no records at all (not even the header) is described with a count of 0.
    image.lines.assign(static_cast<std::size_t>(line_size), LineBytes{});
    for (const auto& [n, bytes] : lines) {
        if (n < line_size) {
            image.lines[static_cast<std::size_t>(n)] = bytes;
        }
    }
    if (!image.lines.empty()) {
        LineRecord header;
        // Unless [lines] gives "last", the header names the highest LineRecord number, which is 0
        // when there are no lines.
        header.next = static_cast<std::uint16_t>(last_line_.value_or(line_needed - 1));
        header.owner = static_cast<std::uint16_t>(line_header_owner_.value_or(0));
        header.text = line_header_text_;
        image.lines[0] = encode_line_record(header);
    }
}

void Parser::assemble_data()
{
    DatabaseImage& image = result_.image;
    const int data_needed = records_.empty() ? 1 : records_.rbegin()->first + 1;
    const int data_size = data_records_.value_or(data_needed);
    if (data_size < data_needed && !(data_size == 0 && records_.empty())) {
        error(records_line_, "data_records = " + std::to_string(data_size) + " leaves out record " +
                                 std::to_string(data_needed - 1));
    }
    if (!count_given_) {
        // The header does not count itself: a file of 40 records gets 39. The lower bound of 0
        // covers data_records = 0, where there is no header either.
        data_header_.set_link_word(static_cast<std::uint16_t>(std::max(data_size - 1, 0)));
    }
    image.data.assign(static_cast<std::size_t>(data_size), StoredRecord{});
    if (!image.data.empty()) {
        image.data[0] = data_header_;
    }
    for (const auto& [n, data] : records_) {
        if (n < data_size) {
            image.data[static_cast<std::size_t>(n)] = data.record;
        }
    }
}

}  // namespace torvela::database_text::parsing
