// The window's byte scans: every variant the processor has (plain loops, SSE2, AVX2, AVX-512)
// gives what the plain loops give, and the notes a reading thread makes of a piece tell a
// window's scan as a scan of its bytes does, across the seam between two pieces too.
#include "reader/byte_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace torvela::byte_scan {
namespace {

constexpr Isa all_isas[] = {Isa::plain, Isa::sse2, Isa::avx2, Isa::avx512};

const char* name(Isa isa)
{
    switch (isa) {
    case Isa::plain: return "plain";
    case Isa::sse2: return "SSE2";
    case Isa::avx2: return "AVX2";
    case Isa::avx512: return "AVX-512";
    }
    return "?";
}

// Words, line ends of every kind, tabs and bytes above 127, from a seed.
std::string sample_text(unsigned seed, std::size_t size)
{
    static const char* const pieces[] = {"the ",  "quiz ", "Quizzical ", "zap ", "\r\n",
                                         "\n",    "\t",    "\x8e\x84 ",  "q",    "l",
                                         "QUIZZ", "\r",    "mmmm "};
    std::string text;
    unsigned state = seed;
    while (text.size() < size) {
        state = state * 1103515245u + 12345u;
        text += pieces[(state >> 16) % 13];
    }
    text.resize(size);
    return text;
}

// The bytes of the text at position 1 on, with room after them for the wide reads.
std::vector<std::uint8_t> window_of(const std::string& text)
{
    std::vector<std::uint8_t> bytes(text.size() + 300, 13);
    std::memcpy(bytes.data() + 1, text.data(), text.size());
    return bytes;
}

TEST(ByteScan, EveryVariantGivesWhatThePlainLoopsGive)
{
    for (Isa isa : all_isas) {
        if (!has_isa(isa)) {
            std::printf("[ SKIPPED  ] %s: not on this processor\n", name(isa));
            continue;
        }
        SCOPED_TRACE(name(isa));
        for (unsigned seed = 1; seed <= 40; ++seed) {
            const std::size_t size = 1 + (seed * 97) % 700;
            const std::string text = sample_text(seed, size);
            const std::vector<std::uint8_t> bytes = window_of(text);
            const auto fill = static_cast<std::uint32_t>(size);
            for (const char* wanted : {"QUIZZ", "Q", "QUIZZICAL", "ZAP\r", "\x8e\x84"}) {
                const WindowScan plain = scan_window(bytes.data(), fill, wanted, Isa::plain);
                const WindowScan fast = scan_window(bytes.data(), fill, wanted, isa);
                EXPECT_EQ(plain.holds, fast.holds) << seed << " " << wanted;
                EXPECT_EQ(plain.breaks, fast.breaks) << seed << " " << wanted;
                const Candidates c = candidates_of(wanted);
                const std::uint32_t m = c.length;
                if (fill >= m) {
                    for (std::uint32_t h = 1; h <= fill + 1 - m; h += 13) {
                        EXPECT_EQ(candidate_from(c, bytes.data(), h, fill + 1 - m, Isa::plain),
                                  candidate_from(c, bytes.data(), h, fill + 1 - m, isa));
                    }
                }
            }
            for (std::uint32_t from = 0; from < fill; from += 37) {
                EXPECT_EQ(break_bytes_between(bytes.data(), from, fill, Isa::plain),
                          break_bytes_between(bytes.data(), from, fill, isa));
            }
            const std::uint32_t words = fill / 64 + 1;
            std::vector<std::uint64_t> plain_map(words);
            std::vector<std::uint64_t> fast_map(words);
            map_break_bytes(bytes.data(), plain_map.data(), words, Isa::plain);
            map_break_bytes(bytes.data(), fast_map.data(), words, isa);
            EXPECT_EQ(plain_map, fast_map) << seed;
        }
    }
}

// A file of two pieces of 8 blocks each, noted as a reading thread notes them; windows that lie
// in the second piece or reach back into the first are told by the notes as by their bytes.
class PieceNotesTest : public ::testing::Test {
protected:
    static constexpr std::size_t piece_size = 8 * note_block;

    void note(const std::string& text, const std::string& wanted)
    {
        text_ = text;
        wanted_ = wanted;
        // The pieces as they lie in memory: the first one's bytes carried before the second.
        bytes_.assign(text.size() + 300, 13);
        std::memcpy(bytes_.data(), text.data(), text.size());
        note_piece(bytes_.data(), piece_size, 0, wanted, first_);
        note_piece(bytes_.data() + piece_size, text.size() - piece_size, piece_size, wanted,
                   second_);
    }

    // The window of the file's bytes from..from + fill - 1 (0-based), scanned both ways.
    void expect_told_alike(std::uint64_t from, std::uint32_t fill)
    {
        const std::uint8_t* window = bytes_.data() + from - 1;
        WindowScan told;
        ASSERT_TRUE(scan_from_notes(window, from, fill, wanted_, PieceNotes(first_),
                                    PieceNotes(second_), told))
            << from << " " << fill;
        const WindowScan scanned = scan_window(window, fill, wanted_, Isa::plain);
        EXPECT_EQ(scanned.holds, told.holds) << from << " " << fill;
        if (!scanned.holds) {
            EXPECT_EQ(scanned.breaks, told.breaks) << from << " " << fill;
        }
    }

    std::string text_;
    std::string wanted_;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint64_t> first_;
    std::vector<std::uint64_t> second_;
};

TEST_F(PieceNotesTest, WindowsAreToldAsTheirBytesTellThem)
{
    const std::string filler = sample_text(7, 2 * piece_size);
    std::string clean = filler;
    std::replace(clean.begin(), clean.end(), 'Z', 'Y');
    std::replace(clean.begin(), clean.end(), 'z', 'y');
    const std::uint32_t fill = 3 * note_block + 123;
    // Hits in the first piece, in the second, across the seam and at a window's edges.
    for (std::uint64_t hit : {std::uint64_t{100}, std::uint64_t{piece_size - 3},
                              std::uint64_t{piece_size - 1}, std::uint64_t{piece_size},
                              std::uint64_t{piece_size + 5000}, std::uint64_t{piece_size + 9999}}) {
        std::string text = clean;
        text.replace(hit, 5, "qUiZz");
        note(text, "QUIZZ");
        for (std::uint64_t from = piece_size - 2 * note_block; from + fill <= text.size();
             from += 1111) {
            expect_told_alike(from, fill);
        }
        // Windows that begin or end right by the hit.
        for (std::int64_t d = -6; d <= 6; ++d) {
            const std::uint64_t from = hit + static_cast<std::uint64_t>(d);
            if (from >= piece_size - 3 * note_block && from + fill <= text.size()) {
                expect_told_alike(from, fill);
            }
            const std::uint64_t end = hit + 5 + static_cast<std::uint64_t>(d);
            if (end >= fill && end - fill >= piece_size - 3 * note_block && end <= text.size()) {
                expect_told_alike(end - fill, fill);
            }
        }
    }
}

TEST_F(PieceNotesTest, TooManyHitsAndMissingNotesLeaveTheWindowToItsScan)
{
    std::string text(2 * piece_size, 'a');
    for (std::size_t at = piece_size; at + 2 < text.size(); at += 50) {
        text.replace(at, 2, "QQ");
    }
    note(text, "QQ");
    WindowScan told;
    EXPECT_FALSE(scan_from_notes(bytes_.data() + piece_size, piece_size + 1, 2000, "QQ",
                                 PieceNotes(first_), PieceNotes(second_), told));
    const std::vector<std::uint64_t> none;
    EXPECT_FALSE(scan_from_notes(bytes_.data() + piece_size - 101, piece_size - 100, 2000, "QQ",
                                 PieceNotes(none), PieceNotes(second_), told));
}

}  // namespace
}  // namespace torvela::byte_scan
