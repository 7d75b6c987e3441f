// The 302-byte StoredRecord shared by menu and data files, the decoded WorkRecord, the
// FieldMap with its labels, and the 75-byte LineRecord of the line file. Bytes on disk are
// read and written through little-endian helpers, never by casting structs.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "store/short_string.h"
#include "store/text.h"

namespace torvela {

inline constexpr std::size_t stored_record_size = 302;
inline constexpr std::size_t line_record_size = 75;

// Capacities of stored fields 1 to 9 (index 0 unused) and their offsets in a StoredRecord.
inline constexpr std::array<std::uint8_t, 10> field_capacity = {0,  50, 30, 30, 20,
                                                                30, 15, 15, 65, 30};
inline constexpr std::array<std::uint16_t, 10> field_offset = {0,   0,   51,  82,  113,
                                                               134, 165, 181, 197, 263};

// Offsets of the four words after the fields; every field's bytes lie before the first.
inline constexpr std::size_t link_word_offset = 294;
inline constexpr std::size_t type_word_offset = 296;
inline constexpr std::size_t added_word_offset = 298;
inline constexpr std::size_t modified_word_offset = 300;

std::uint16_t read_word(const std::uint8_t* bytes);
void write_word(std::uint8_t* bytes, std::uint16_t value);

struct StoredRecord {
    std::array<std::uint8_t, stored_record_size> bytes{};

    // Stored field k (1..9); a length byte above the capacity is taken as the capacity.
    [[nodiscard]] std::string_view field(int k) const;
    void set_field(int k, std::string_view text);  // cut to the capacity
    // Whether field k's length byte claims more than the field holds.
    [[nodiscard]] bool field_overlong(int k) const;

    [[nodiscard]] std::uint16_t link_word() const { return read_word(&bytes[link_word_offset]); }
    [[nodiscard]] std::uint16_t type_word() const { return read_word(&bytes[type_word_offset]); }
    [[nodiscard]] std::uint16_t added_word() const { return read_word(&bytes[added_word_offset]); }
    [[nodiscard]] std::uint16_t modified_word() const
    {
        return read_word(&bytes[modified_word_offset]);
    }
    void set_link_word(std::uint16_t v) { write_word(&bytes[link_word_offset], v); }
    void set_type_word(std::uint16_t v) { write_word(&bytes[type_word_offset], v); }
    void set_added_word(std::uint16_t v) { write_word(&bytes[added_word_offset], v); }
    void set_modified_word(std::uint16_t v) { write_word(&bytes[modified_word_offset], v); }
};

struct WorkRecord {
    std::array<ShortString<70>, 20> slot{};  // 1..9 screen positions, 10..19 extra lines
    std::uint16_t link = 0;
    std::uint16_t stored_link = 0;
    std::uint16_t type = 0;
    DayCode added = 0;
    DayCode modified = 0;
    bool has_lines = false;
};

struct FieldMap {
    std::array<std::uint8_t, 10> map{};        // screen position -> stored field (1..9 used)
    std::array<ShortString<12>, 11> labels{};  // stored field -> label (1..10)
};

struct LineRecord {
    std::uint16_t owner = 0;
    std::uint16_t next = 0;
    ShortString<70> text;
};

[[nodiscard]] LineRecord decode_line_record(
    const std::array<std::uint8_t, line_record_size>& bytes);
[[nodiscard]] std::array<std::uint8_t, line_record_size> encode_line_record(const LineRecord& line);

}  // namespace torvela
