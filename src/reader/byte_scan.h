// Fast scans over the bytes of the reader's window: the bytes that end lines, as a bit map and
// as a count, and the places where a search's first and last characters fit. Every variant
// (plain loops, SSE2, AVX2, AVX-512) gives the same results; the callers leave room after the
// data for the wide reads. Each scan takes the instruction set to use, the fastest the
// processor has unless told otherwise, so that every variant can be tested on its own.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace torvela::byte_scan {

inline constexpr std::uint8_t last_break_byte = 13;  // every byte up to CR ends a line

enum class Isa { plain, sse2, avx2, avx512 };

// Whether this processor (and this build) can run the variant.
[[nodiscard]] bool has_isa(Isa isa);
[[nodiscard]] Isa fastest_isa();

// Bit map of the bytes up to CR, 64 positions a word; `words` words from position 0.
void map_break_bytes(const std::uint8_t* bytes, std::uint64_t* map, std::uint32_t words,
                     Isa isa = fastest_isa());

// The number of bytes up to CR among bytes[from] to bytes[to - 1].
[[nodiscard]] std::uint32_t break_bytes_between(const std::uint8_t* bytes, std::uint32_t from,
                                                std::uint32_t to, Isa isa = fastest_isa());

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
                                           std::uint32_t h, std::uint32_t stop,
                                           Isa isa = fastest_isa());

// One pass over a window's bytes[1] to bytes[fill] for a search that may pass over it: whether
// the folded words (upper case, letters a-z read as capitals) are anywhere in them, and, when
// they are not, how many of them are break bytes.
struct WindowScan {
    bool holds = false;
    std::uint32_t breaks = 0;
};
[[nodiscard]] WindowScan scan_window(const std::uint8_t* bytes, std::uint32_t fill,
                                     std::string_view wanted, Isa isa = fastest_isa());

// What the thread that reads a piece of the file notes of its bytes while they are in its
// processor's cache: the break bytes of each block of 4096 bytes and the file offsets where the
// folded words begin (or that there are too many to list). The windows of the piece can then be
// passed over with a look only at their edges.
inline constexpr std::uint32_t note_block = 4096;
void note_piece(const std::uint8_t* bytes, std::size_t size, std::uint64_t offset,
                std::string_view wanted, std::vector<std::uint64_t>& notes);

// The notes of one piece, read back.
class PieceNotes {
public:
    explicit PieceNotes(const std::vector<std::uint64_t>& notes);
    [[nodiscard]] bool valid() const { return valid_; }
    [[nodiscard]] bool covers(std::uint64_t offset) const
    {
        return valid_ && offset >= offset_ && offset < offset_ + size_;
    }
    [[nodiscard]] std::uint64_t offset() const { return offset_; }
    [[nodiscard]] std::uint64_t end() const { return offset_ + size_; }
    // Whether a hit begins at a file offset from first to last (both within the piece); false
    // in `known` when there were too many to list.
    [[nodiscard]] bool hit_between(std::uint64_t first, std::uint64_t last, bool& known) const;
    // The break bytes of the whole block that begins at the offset (a multiple of 4096).
    [[nodiscard]] std::uint32_t block_breaks(std::uint64_t block_offset) const;

private:
    const std::vector<std::uint64_t>& notes_;
    bool valid_ = false;
    std::uint64_t offset_ = 0;
    std::uint64_t size_ = 0;
    std::size_t hits_at_ = 0;  // index of the hit count in the notes
};

// The window scan of bytes[1] to bytes[fill] (the file's bytes from the 0-based offset `from`)
// told by the notes of the pieces they lie in, the piece before and the piece that holds the
// rest, looking at the bytes themselves only at the window's edges and where the two pieces
// meet. False when the notes cannot tell (then the bytes are to be scanned).
[[nodiscard]] bool scan_from_notes(const std::uint8_t* bytes, std::uint64_t from,
                                   std::uint32_t fill, std::string_view wanted,
                                   const PieceNotes& before, const PieceNotes& own,
                                   WindowScan& scan);

}  // namespace torvela::byte_scan
