// Byte layout of StoredRecord and LineRecord.
#include "store/record.h"

#include <algorithm>

namespace torvela {

std::uint16_t read_word(const std::uint8_t* bytes)
{
    // The low byte comes first, so bytes 0x2E 0x01 give 0x012E, which is 302.
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

void write_word(std::uint8_t* bytes, std::uint16_t value)
{
    bytes[0] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

// The view points into bytes, so a later set_field on k changes what it shows, and it must not
// outlive the record. k is not range-checked.
std::string_view StoredRecord::field(int k) const
{
    const std::size_t offset = field_offset[static_cast<std::size_t>(k)];
    const std::size_t length =
        std::min<std::size_t>(bytes[offset], field_capacity[static_cast<std::size_t>(k)]);
    return {reinterpret_cast<const char*>(&bytes[offset + 1]), length};
}

bool StoredRecord::field_overlong(int k) const
{
    return bytes[field_offset[static_cast<std::size_t>(k)]] >
           field_capacity[static_cast<std::size_t>(k)];
}

// Bytes past the new text keep their old values; only the length byte marks where the text ends.
// Field 2, for example, has its length at 51 and its text in 52 to 81, just before field 3 at 82.
void StoredRecord::set_field(int k, std::string_view text)
{
    const std::size_t offset = field_offset[static_cast<std::size_t>(k)];
    const std::size_t length =
        std::min<std::size_t>(text.size(), field_capacity[static_cast<std::size_t>(k)]);
    bytes[offset] = static_cast<std::uint8_t>(length);
    std::copy_n(text.data(), length, reinterpret_cast<char*>(&bytes[offset + 1]));
}

LineRecord decode_line_record(const std::array<std::uint8_t, line_record_size>& bytes)
{
    LineRecord line;
    line.owner = read_word(&bytes[0]);
    line.next = read_word(&bytes[2]);
    // Text fills bytes 5 to 74, so the limit of 70 keeps a damaged length byte from reading past
    // the record.
    const std::size_t length = std::min<std::size_t>(bytes[4], 70);
    line.text.assign({reinterpret_cast<const char*>(&bytes[5]), length});
    return line;
}

std::array<std::uint8_t, line_record_size> encode_line_record(const LineRecord& line)
{
    // Bytes after the text stay zero here; line_bytes_over copies only the first 5 + size bytes,
    // so this padding never replaces what is on disk.
    std::array<std::uint8_t, line_record_size> bytes{};
    write_word(&bytes[0], line.owner);
    write_word(&bytes[2], line.next);
    bytes[4] = static_cast<std::uint8_t>(line.text.size());
    std::copy_n(line.text.view().data(), line.text.size(), reinterpret_cast<char*>(&bytes[5]));
    return bytes;
}

}  // namespace torvela
