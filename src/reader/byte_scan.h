// Fast scans over the bytes of the reader's window: the bytes that end lines, as a bit map and
// as a count, and the places where a search's first and last characters fit. Every variant
// (SSE2, AVX2, plain loops) gives the same results; the callers leave room after the data for
// the wide reads.
#pragma once

#include <cstdint>
#include <string_view>

namespace torvela::byte_scan {

inline constexpr std::uint8_t last_break_byte = 13;  // every byte up to CR ends a line

// Bit map of the bytes up to CR, 64 positions a word; `words` words from position 0.
void map_break_bytes(const std::uint8_t* bytes, std::uint64_t* map, std::uint32_t words);

// The number of bytes up to CR among bytes[from] to bytes[to - 1].
[[nodiscard]] std::uint32_t break_bytes_between(const std::uint8_t* bytes, std::uint32_t from,
                                                std::uint32_t to);

// Where the first and the last byte of the words fit (letters in either case): the first such
// place from h on, or a place past `stop` (the last place that may start a hit) when none.
struct Candidates {
    std::uint8_t head = 0;
    std::uint8_t tail = 0;
    std::uint32_t length = 1;
    bool head_letter = false;
    bool tail_letter = false;
};

// The two bytes that every hit of the folded words begins and ends with, either case.
[[nodiscard]] Candidates candidates_of(std::string_view wanted);
[[nodiscard]] std::uint32_t candidate_from(const Candidates& c, const std::uint8_t* bytes,
                                           std::uint32_t h, std::uint32_t stop);

// One pass over a window's bytes[1] to bytes[fill] for a search that may pass over it: whether
// the folded words (upper case, letters a-z read as capitals) are anywhere in them, and, when
// they are not, how many of them are break bytes.
struct WindowScan {
    bool holds = false;
    std::uint32_t breaks = 0;
};
[[nodiscard]] WindowScan scan_window(const std::uint8_t* bytes, std::uint32_t fill,
                                     std::string_view wanted);

}  // namespace torvela::byte_scan
