// The reader window's byte scans: plain loops everywhere, SSE2 where the compiler has it, AVX2
// and AVX-512 when the processor has them (asked at run time).
#include "reader/byte_scan.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#define TORVELA_SSE2 1
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TORVELA_WIDE 1
#endif

namespace torvela::byte_scan {

namespace {

// The byte is compared as an unsigned value, so 0 to 13 count, tab included, and bytes from 0x80
// up do not. The vector versions have to draw the same line.
bool is_break(std::uint8_t b) { return b <= last_break_byte; }

// Just the ASCII letters a to z change ('a', 97, becomes 'A', 65); bytes from 0x80 up pass through
// as they are, so accented letters are matched byte for byte.
std::uint8_t fold(std::uint8_t c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : c;
}

// Only the file's side is folded here, so `wanted` must come in upper case: a small letter in it
// would match nothing. The caller must see to it that the last byte, h + wanted.size() - 1, still
// lies within the data.
bool holds_at(const std::uint8_t* bytes, std::uint32_t h, std::string_view wanted)
{
    for (std::size_t j = 0; j < wanted.size(); ++j) {
        if (fold(bytes[h + j]) != static_cast<std::uint8_t>(wanted[j])) {
            return false;
        }
    }
    return true;
}

bool fits(const Candidates& c, const std::uint8_t* bytes, std::uint32_t h)
{
    // Setting bit 0x20 makes both cases of a letter equal: 'A' (0x41) and 'a' (0x61) both give
    // 0x61. It is done for letters alone, since it would also turn '[' (0x5B) into '{' (0x7B) and
    // give false matches. A fit settles just the two outer bytes; holds_at checks the rest.
    const std::uint8_t a = c.head_letter ? static_cast<std::uint8_t>(bytes[h] | 0x20) : bytes[h];
    const std::uint8_t b = c.tail_letter ? static_cast<std::uint8_t>(bytes[h + c.length - 1] | 0x20)
                                         : bytes[h + c.length - 1];
    return a == c.head && b == c.tail;
}

// ---- Plain loops ----

void map_plain(const std::uint8_t* bytes, std::uint64_t* map, std::uint32_t words)
{
    for (std::uint32_t w = 0; w < words; ++w) {
        const std::uint8_t* block = bytes + 64 * static_cast<std::size_t>(w);
        std::uint64_t bits = 0;
        for (int i = 0; i < 64; ++i) {
            if (is_break(block[i])) {
                // Bit i of word w stands for bytes[64 * w + i]; the vector versions fill the words
                // in the same order, lowest bit first.
                bits |= std::uint64_t{1} << i;
            }
        }
        map[w] = bits;
    }
}

std::uint32_t count_plain(const std::uint8_t* bytes, std::uint32_t from, std::uint32_t to)
{
    std::uint32_t count = 0;
    for (std::uint32_t i = from; i < to; ++i) {
        count += is_break(bytes[i]) ? 1u : 0u;
    }
    return count;
}

std::uint32_t candidate_plain(const Candidates& c, const std::uint8_t* bytes, std::uint32_t h,
                              std::uint32_t stop)
{
    // `stop` must leave room for the tail, as bytes[h + c.length - 1] is read at each place. An h
    // already past `stop` also gives stop + 1, which ends the callers' loops.
    for (; h <= stop; ++h) {
        if (fits(c, bytes, h)) {
            return h;
        }
    }
    return stop + 1;
}

// ---- SSE2: 16 bytes at a time ----

#if defined(TORVELA_SSE2)
__m128i breaks_sse2(__m128i v)
{
    // SSE2 has no unsigned "less or equal" for bytes, and its signed compare would take 0x80 and
    // up for negative, hence for breaks. The smaller of the byte and 13 equals the byte exactly
    // when it is at most 13: 10 stays 10 and gives 0xFF, 0xE9 becomes 13 and gives 0.
    const __m128i limit = _mm_set1_epi8(static_cast<char>(last_break_byte));
    return _mm_cmpeq_epi8(_mm_min_epu8(v, limit), v);
}

void map_sse2(const std::uint8_t* bytes, std::uint64_t* map, std::uint32_t words)
{
    for (std::uint32_t w = 0; w < words; ++w) {
        const std::uint8_t* block = bytes + 64 * static_cast<std::size_t>(w);
        std::uint64_t bits = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
            const auto mask = static_cast<std::uint16_t>(_mm_movemask_epi8(breaks_sse2(v)));
            // Each load yields 16 bits, so the four loads land at bits 0, 16, 32 and 48 of the
            // word.
            bits |= static_cast<std::uint64_t>(mask) << (16 * k);
        }
        map[w] = bits;
    }
}

std::uint32_t count_sse2(const std::uint8_t* bytes, std::uint32_t from, std::uint32_t to)
{
    std::uint32_t count = 0;
    std::uint32_t i = from;
    // Whole blocks are taken only while they end at or before `to`; the fewer than 16 bytes left
    // go to the plain loop, so that no byte from `to` on is counted.
    for (; i + 16 <= to; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        count += static_cast<std::uint32_t>(
            std::popcount(static_cast<unsigned>(_mm_movemask_epi8(breaks_sse2(v)))));
    }
    return count + count_plain(bytes, i, to);
}

std::uint32_t candidate_sse2(const Candidates& c, const std::uint8_t* bytes, std::uint32_t h,
                             std::uint32_t stop)
{
    // For a byte that is no letter the mask is 0 and the OR changes nothing, so one loop serves
    // letters and other characters without a branch.
    const __m128i head_case = _mm_set1_epi8(c.head_letter ? 0x20 : 0);
    const __m128i tail_case = _mm_set1_epi8(c.tail_letter ? 0x20 : 0);
    const __m128i head = _mm_set1_epi8(static_cast<char>(c.head));
    const __m128i tail = _mm_set1_epi8(static_cast<char>(c.tail));
    // All 16 places of a round must be allowed starts. A fit found here therefore needs no check
    // against `stop`, and the tail load ends at stop + c.length - 1 at the latest.
    while (h + 15 <= stop) {
        const __m128i a =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + h)), head_case);
        const __m128i b = _mm_or_si128(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + h + c.length - 1)), tail_case);
        // The second load lies c.length - 1 bytes further on, so bit k is set when the head fits
        // at h + k and the tail fits at the end of the words starting there.
        const int bits =
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, head), _mm_cmpeq_epi8(b, tail)));
        if (bits != 0) {
            // The lowest set bit is the earliest place; taking another would make the caller skip
            // hits.
            return h + static_cast<std::uint32_t>(std::countr_zero(static_cast<unsigned>(bits)));
        }
        h += 16;
    }
    return candidate_plain(c, bytes, h, stop);
}
#endif

// ---- AVX2: 32 bytes at a time, the window scan 64 ----

#if defined(TORVELA_WIDE)
__attribute__((target("avx2"))) __m256i breaks_avx2(__m256i v)
{
    // The same minimum test as in breaks_sse2, on 32 bytes.
    const __m256i limit = _mm256_set1_epi8(static_cast<char>(last_break_byte));
    return _mm256_cmpeq_epi8(_mm256_min_epu8(v, limit), v);
}

__attribute__((target("avx2"))) void map_avx2(const std::uint8_t* bytes, std::uint64_t* map,
                                              std::uint32_t words)
{
    for (std::uint32_t w = 0; w < words; ++w) {
        const std::uint8_t* block = bytes + 64 * static_cast<std::size_t>(w);
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
        // The mask comes back as a signed int, negative when byte 31 is a break. It goes through a
        // 32-bit unsigned type first, as widening it directly would spread the sign over the upper
        // half of the word.
        const auto m0 = static_cast<std::uint32_t>(_mm256_movemask_epi8(breaks_avx2(v0)));
        const auto m1 = static_cast<std::uint32_t>(_mm256_movemask_epi8(breaks_avx2(v1)));
        map[w] = m0 | (static_cast<std::uint64_t>(m1) << 32);
    }
}

__attribute__((target("avx2"))) std::uint32_t count_avx2(const std::uint8_t* bytes,
                                                         std::uint32_t from, std::uint32_t to)
{
    std::uint32_t count = 0;
    std::uint32_t i = from;
    for (; i + 32 <= to; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
        count += static_cast<std::uint32_t>(
            std::popcount(static_cast<std::uint32_t>(_mm256_movemask_epi8(breaks_avx2(v)))));
    }
    return count + count_plain(bytes, i, to);
}

__attribute__((target("avx2"))) std::uint32_t candidate_avx2(const Candidates& c,
                                                             const std::uint8_t* bytes,
                                                             std::uint32_t h, std::uint32_t stop)
{
    const __m256i head_case = _mm256_set1_epi8(c.head_letter ? 0x20 : 0);
    const __m256i tail_case = _mm256_set1_epi8(c.tail_letter ? 0x20 : 0);
    const __m256i head = _mm256_set1_epi8(static_cast<char>(c.head));
    const __m256i tail = _mm256_set1_epi8(static_cast<char>(c.tail));
    // As in the SSE2 version, a round is taken only when all its 32 places may start a hit; the
    // plain loop tests the rest.
    while (h + 31 <= stop) {
        const __m256i a = _mm256_or_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + h)), head_case);
        const __m256i b = _mm256_or_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + h + c.length - 1)),
            tail_case);
        const auto bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(a, head), _mm256_cmpeq_epi8(b, tail))));
        if (bits != 0) {
            return h + static_cast<std::uint32_t>(std::countr_zero(bits));
        }
        h += 32;
    }
    return candidate_plain(c, bytes, h, stop);
}

// The sum of the 32 byte counters.
__attribute__((target("avx2"))) std::uint32_t sum_counters(__m256i counters)
{
    // The sum of absolute differences from zero adds each group of 8 counters into a 64-bit lane.
    // That leaves four sums, which are then folded to two and to one, with no byte overflowing on
    // the way.
    const __m256i sums = _mm256_sad_epu8(counters, _mm256_setzero_si256());
    const __m128i halves =
        _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si64(halves) + _mm_extract_epi64(halves, 1));
}

// The window scan 64 bytes a round: the break bytes are counted in byte counters, added up
// every 127 rounds (before a counter can pass 255), and the candidates of both halves are
// tested at once.
__attribute__((target("avx2"))) std::uint32_t scan_rounds_avx2(const Candidates& c,
                                                               const std::uint8_t* bytes,
                                                               std::uint32_t& i, std::uint32_t stop,
                                                               std::string_view wanted, bool& holds)
{
    // On return `i` is the first place not yet tested, and the result counts the breaks from the
    // old `i` up to it. When a hit is found, `holds` is set and the 0 returned is no count.
    const std::uint32_t m = c.length;
    const __m256i head_case = _mm256_set1_epi8(c.head_letter ? 0x20 : 0);
    const __m256i tail_case = _mm256_set1_epi8(c.tail_letter ? 0x20 : 0);
    const __m256i head = _mm256_set1_epi8(static_cast<char>(c.head));
    const __m256i tail = _mm256_set1_epi8(static_cast<char>(c.tail));
    constexpr int rounds_per_sum = 127;
    std::uint32_t breaks = 0;
    __m256i counters = _mm256_setzero_si256();
    int rounds = 0;
    // The places tested and the bytes counted in a round are the same 64, i to i + 63, so one
    // index marks how far both have come.
    for (; i + 63 <= stop; i += 64) {
        const auto* at = reinterpret_cast<const __m256i*>(bytes + i);
        const auto* tail_at = reinterpret_cast<const __m256i*>(bytes + i + m - 1);
        const __m256i v0 = _mm256_loadu_si256(at);
        const __m256i v1 = _mm256_loadu_si256(at + 1);
        // A break byte compares to 0xFF, which is -1, so subtracting it adds 1 to that byte's
        // counter.
        counters = _mm256_sub_epi8(counters, breaks_avx2(v0));
        counters = _mm256_sub_epi8(counters, breaks_avx2(v1));
        // A round can add 2 to a counter, one for each half: 127 rounds reach 254 at most, while
        // 128 could reach 256 and wrap to 0.
        if (++rounds == rounds_per_sum) {
            breaks += sum_counters(counters);
            counters = _mm256_setzero_si256();
            rounds = 0;
        }
        const __m256i c0 = _mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_or_si256(v0, head_case), head),
            _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(tail_at), tail_case), tail));
        const __m256i c1 = _mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_or_si256(v1, head_case), head),
            _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(tail_at + 1), tail_case), tail));
        const __m256i either = _mm256_or_si256(c0, c1);
        // The single test of both halves lets a round without candidates go on without building
        // the masks.
        if (_mm256_testz_si256(either, either) == 0) {
            std::uint64_t bits =
                static_cast<std::uint32_t>(_mm256_movemask_epi8(c0)) |
                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(c1)))
                 << 32);
            // Clearing the lowest set bit moves to the next candidate in rising order: 1100
            // becomes 1000, then 0.
            for (; bits != 0; bits &= bits - 1) {
                if (holds_at(bytes, i + static_cast<std::uint32_t>(std::countr_zero(bits)),
                             wanted)) {
                    holds = true;
                    return 0;
                }
            }
        }
    }
    // The counters still hold the rounds since the last sum, so they are added here.
    return breaks + sum_counters(counters);
}

// ---- AVX-512: 64 bytes at a time, with masks ----

__attribute__((target("avx512f,avx512bw"))) std::uint32_t scan_rounds_avx512(
    const Candidates& c, const std::uint8_t* bytes, std::uint32_t& i, std::uint32_t stop,
    std::string_view wanted, bool& holds)
{
    const std::uint32_t m = c.length;
    const __m512i limit = _mm512_set1_epi8(static_cast<char>(last_break_byte));
    const __m512i head_case = _mm512_set1_epi8(c.head_letter ? 0x20 : 0);
    const __m512i tail_case = _mm512_set1_epi8(c.tail_letter ? 0x20 : 0);
    const __m512i head = _mm512_set1_epi8(static_cast<char>(c.head));
    const __m512i tail = _mm512_set1_epi8(static_cast<char>(c.tail));
    std::uint32_t breaks = 0;
    for (; i + 63 <= stop; i += 64) {
        const __m512i v = _mm512_loadu_si512(bytes + i);
        // AVX-512 compares unsigned bytes directly and gives a 64-bit mask, so the breaks are
        // counted at once and no byte counters are needed.
        breaks += static_cast<std::uint32_t>(
            std::popcount(static_cast<std::uint64_t>(_mm512_cmple_epu8_mask(v, limit))));
        const __mmask64 heads = _mm512_cmpeq_epi8_mask(_mm512_or_si512(v, head_case), head);
        const __m512i b = _mm512_or_si512(_mm512_loadu_si512(bytes + i + m - 1), tail_case);
        // `heads` is passed in as a mask, so a bit survives only where both the head and the tail
        // fit.
        for (auto bits = static_cast<std::uint64_t>(_mm512_mask_cmpeq_epi8_mask(heads, b, tail));
             bits != 0; bits &= bits - 1) {
            if (holds_at(bytes, i + static_cast<std::uint32_t>(std::countr_zero(bits)), wanted)) {
                holds = true;
                return 0;
            }
        }
    }
    return breaks;
}

bool cpu_has(Isa isa)
{
    // The processor is asked once and the answers kept. The function tells just the two wide
    // variants apart: any value other than avx512 gets the answer for AVX2.
    static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    static const bool avx512 =
        __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
    return isa == Isa::avx512 ? avx512 : avx2;
}
#endif

// The variant that runs: the one asked for when this build and processor have it, else the
// next narrower one.
Isa usable(Isa isa)
{
    // Stepping down by one relies on Isa being listed from narrowest to widest. Plain ends the
    // loop, as it needs no support.
    while (isa != Isa::plain && !has_isa(isa)) {
        isa = static_cast<Isa>(static_cast<int>(isa) - 1);
    }
    return isa;
}

}  // namespace

bool has_isa(Isa isa)
{
    // A variant left out of the build has no case here and falls to false, which is what makes
    // usable() step past it.
    switch (isa) {
    case Isa::plain: return true;
#if defined(TORVELA_SSE2)
    case Isa::sse2: return true;
#endif
#if defined(TORVELA_WIDE)
    case Isa::avx2: return cpu_has(Isa::avx2);
    case Isa::avx512: return cpu_has(Isa::avx512);
#endif
    default: return false;
    }
}

Isa fastest_isa()
{
    // Worked out at the first call and kept, since this is the default argument of the scans. The
    // language makes the first call of a local static sound when several reader threads arrive
    // together.
    static const Isa fastest = usable(Isa::avx512);
    return fastest;
}

void map_break_bytes(const std::uint8_t* bytes, std::uint64_t* map, std::uint32_t words, Isa isa)
{
    // The request is narrowed again here, so a caller may name any variant. AVX-512 has no map of
    // its own and shares the AVX2 one, as do the count and the candidate search below.
    switch (usable(isa)) {
#if defined(TORVELA_WIDE)
    case Isa::avx512:
    case Isa::avx2: map_avx2(bytes, map, words); return;
#endif
#if defined(TORVELA_SSE2)
    case Isa::sse2: map_sse2(bytes, map, words); return;
#endif
    default: map_plain(bytes, map, words); return;
    }
}

std::uint32_t break_bytes_between(const std::uint8_t* bytes, std::uint32_t from, std::uint32_t to,
                                  Isa isa)
{
    switch (usable(isa)) {
#if defined(TORVELA_WIDE)
    case Isa::avx512:
    case Isa::avx2: return count_avx2(bytes, from, to);
#endif
#if defined(TORVELA_SSE2)
    case Isa::sse2: return count_sse2(bytes, from, to);
#endif
    default: return count_plain(bytes, from, to);
    }
}

// The two bytes that every hit of the folded words begins and ends with, either case.
Candidates candidates_of(std::string_view wanted)
{
    // Capitals alone are tested because the words must come in folded. They must not be empty
    // either, as the first and last bytes are read. "THE END" gives head 't', tail 'd' and length
    // 7.
    auto letter = [](std::uint8_t c) { return c >= 'A' && c <= 'Z'; };
    const auto m = static_cast<std::uint32_t>(wanted.size());
    Candidates c;
    c.length = m;
    c.head_letter = letter(static_cast<std::uint8_t>(wanted[0]));
    c.tail_letter = letter(static_cast<std::uint8_t>(wanted[m - 1]));
    c.head = static_cast<std::uint8_t>(wanted[0] | (c.head_letter ? 0x20 : 0));
    c.tail = static_cast<std::uint8_t>(wanted[m - 1] | (c.tail_letter ? 0x20 : 0));
    return c;
}

std::uint32_t candidate_from(const Candidates& c, const std::uint8_t* bytes, std::uint32_t h,
                             std::uint32_t stop, Isa isa)
{
    switch (usable(isa)) {
#if defined(TORVELA_WIDE)
    case Isa::avx512:
    case Isa::avx2: return candidate_avx2(c, bytes, h, stop);
#endif
#if defined(TORVELA_SSE2)
    case Isa::sse2: return candidate_sse2(c, bytes, h, stop);
#endif
    default: return candidate_plain(c, bytes, h, stop);
    }
}

WindowScan scan_window(const std::uint8_t* bytes, std::uint32_t fill, std::string_view wanted,
                       Isa isa)
{
    isa = usable(isa);
    const auto m = static_cast<std::uint32_t>(wanted.size());
    WindowScan scan;
    // Nothing can be found without words or when they are longer than the window, so only the
    // breaks are counted. This must come before `stop` is worked out, as fill + 1 - m is unsigned
    // and would wrap.
    if (m == 0 || fill < m) {
        scan.breaks = break_bytes_between(bytes, 1, fill + 1, isa);
        return scan;
    }
    const Candidates c = candidates_of(wanted);
    // With fill 100 and 7 bytes of words this is 94: such a hit takes bytes 94 to 100.
    const std::uint32_t stop = fill + 1 - m;  // the last place a hit may start
    // The wide variants pass over whole rounds of 64 places in one pass, counting the break
    // bytes as they go; what is left is scanned as the narrower variants scan it.
    std::uint32_t i = 1;
#if defined(TORVELA_WIDE)
    if (isa == Isa::avx512) {
        scan.breaks = scan_rounds_avx512(c, bytes, i, stop, wanted, scan.holds);
    } else if (isa == Isa::avx2) {
        scan.breaks = scan_rounds_avx2(c, bytes, i, stop, wanted, scan.holds);
    }
    if (scan.holds) {
        return scan;
    }
#endif
    // The places before `i` are already tested. After a false candidate the search resumes one
    // byte on, so overlapping places are not missed.
    for (std::uint32_t h = candidate_from(c, bytes, i, stop, isa); h <= stop;
         h = candidate_from(c, bytes, h + 1, stop, isa)) {
        if (holds_at(bytes, h, wanted)) {
            scan.holds = true;
            return scan;
        }
    }
    // Counting starts at `i`, not 1, because the wide rounds have counted what lies before it. It
    // runs to `fill`, past `stop`, since the last m - 1 bytes can start no hit but may be breaks.
    scan.breaks += break_bytes_between(bytes, i, fill + 1, isa);
    return scan;
}

// ---- Notes of a piece, made by the thread that read it ----

namespace {

// No real count can equal this, as the list ends at 64.
constexpr std::uint64_t too_many_hits = ~std::uint64_t{0};
constexpr std::uint64_t most_hits_listed = 64;
// The notes: offset, size, block count, the blocks' break counts, hit count, the hits.
constexpr std::size_t notes_header = 3;

}  // namespace

void note_piece(const std::uint8_t* bytes, std::size_t size, std::uint64_t offset,
                std::string_view wanted, std::vector<std::uint64_t>& notes)
{
    const auto m = static_cast<std::uint32_t>(wanted.size());
    // Rounded up, so a short last block gets an entry: 10000 bytes make 3 blocks, their counts at
    // notes[3] to notes[5], the hit count at notes[6] and the hits from notes[7].
    const std::size_t blocks = (size + note_block - 1) / note_block;
    notes.assign(notes_header + blocks + 1, 0);
    notes[0] = offset;
    notes[1] = size;
    notes[2] = blocks;
    // Empty notes read back as not valid, which sends the windows of the piece to the ordinary
    // scan.
    if (m == 0) {
        notes.clear();
        return;
    }
    const Candidates c = candidates_of(wanted);
    std::vector<std::uint64_t> hits;
    bool many = false;
    for (std::size_t k = 0; k < blocks; ++k) {
        const auto start = static_cast<std::uint32_t>(k * note_block);
        const auto length =
            static_cast<std::uint32_t>(std::min<std::size_t>(note_block, size - start));
        // Hits that begin in the block may end in the next one.
        const auto reach =
            static_cast<std::uint32_t>(std::min<std::size_t>(length + m - 1, size - start));
        // The scan counts 1-based: bytes[start] is its position 1.
        const WindowScan block = scan_window(bytes + start - 1, reach, wanted);
        if (!block.holds) {
            // The scan ran up to m - 1 bytes into the next block; their breaks are taken off, as
            // that block counts them itself.
            notes[notes_header + k] =
                block.breaks - break_bytes_between(bytes, start + length, start + reach);
            continue;
        }
        // A scan that finds the words gives no break count, so the block is counted on its own.
        notes[notes_header + k] = break_bytes_between(bytes, start, start + length);
        // This cannot wrap: the scan holds the words only when `reach` is at least m.
        const std::uint32_t stop = start + reach - m;  // the last place a hit may begin
        for (std::uint32_t h = candidate_from(c, bytes, start, std::min(stop, start + length - 1));
             h <= std::min(stop, start + length - 1) && !many;
             h = candidate_from(c, bytes, h + 1, std::min(stop, start + length - 1))) {
            if (holds_at(bytes, h, wanted)) {
                // The 65th hit sets the flag and ends the listing. Later blocks then list nothing
                // but still get their break counts.
                many = hits.size() == most_hits_listed;
                hits.push_back(offset + h);
            }
        }
    }
    notes[notes_header + blocks] = many ? too_many_hits : hits.size();
    if (!many) {
        notes.insert(notes.end(), hits.begin(), hits.end());
    }
}

// The notes are kept by reference, so the vector must outlive this object and stay unchanged.
PieceNotes::PieceNotes(const std::vector<std::uint64_t>& notes) : notes_(notes)
{
    if (notes.size() < notes_header + 1) {
        return;
    }
    offset_ = notes[0];
    size_ = notes[1];
    // The hit count follows the block counts, so its index depends on how many blocks there are.
    hits_at_ = notes_header + static_cast<std::size_t>(notes[2]);
    valid_ = hits_at_ < notes.size();
}

bool PieceNotes::hit_between(std::uint64_t first, std::uint64_t last, bool& known) const
{
    // This reads the notes without asking valid(), so the caller must have done so. `known` is
    // only ever set to false here and must be true on entry.
    const std::uint64_t count = notes_[hits_at_];
    if (count == too_many_hits) {
        known = false;
        return false;
    }
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint64_t hit = notes_[hits_at_ + 1 + k];
        if (hit >= first && hit <= last) {
            return true;
        }
    }
    return false;
}

std::uint32_t PieceNotes::block_breaks(std::uint64_t block_offset) const
{
    // The division gives the right entry only for an offset a whole number of blocks from the
    // piece's start: 8192 bytes in is block 2, at notes[5].
    return static_cast<std::uint32_t>(
        notes_[notes_header + static_cast<std::size_t>((block_offset - offset_) / note_block)]);
}

bool scan_from_notes(const std::uint8_t* bytes, std::uint64_t from, std::uint32_t fill,
                     std::string_view wanted, const PieceNotes& before, const PieceNotes& own,
                     WindowScan& scan)
{
    const auto m = static_cast<std::uint32_t>(wanted.size());
    const std::uint64_t to = from + fill;  // the window: from to to - 1
    // The notes speak for the window only when it ends within `own`.
    if (m == 0 || fill < m || !own.valid() || to > own.end()) {
        return false;
    }
    const bool reaches_before = from < own.offset();
    // The two pieces must also meet without a gap, or bytes between them would go unseen.
    if (reaches_before && (!before.covers(from) || before.end() != own.offset())) {
        return false;
    }
    // The hits the readers saw, in the part of each piece that the window holds.
    scan = WindowScan{};
    // A hit must end inside the window: from 1000 with fill 500 and 7 bytes of words, the last
    // start is 1493.
    const std::uint64_t last_start = to - m;
    bool known = true;
    if (reaches_before) {
        scan.holds = before.hit_between(from, std::min(last_start, before.end() - 1), known);
    }
    if (!scan.holds && known && last_start >= own.offset()) {
        scan.holds = own.hit_between(std::max(from, own.offset()), last_start, known);
    }
    // A list that was too long leaves the question open. `scan` has been reset by now, so its
    // content means nothing after a false return.
    if (!known) {
        return false;
    }
    if (scan.holds) {
        return true;
    }
    // Hits that begin at the end of the piece before and end in this one: neither reader saw
    // them whole. The bytes of the window lie together in memory, so they are looked at here.
    auto position = [from](std::uint64_t offset) {
        // File offsets count from 0 while the window's first byte is bytes[1], so `from` maps to
        // 1.
        return static_cast<std::uint32_t>(offset - from + 1);
    };
    if (reaches_before) {
        const std::uint64_t seam = own.offset();
        // The earliest start that crosses the seam is m - 1 bytes before it: with the seam at 8192
        // and 7 bytes of words, starts 8186 to 8191 are tried. The comparison keeps the unsigned
        // subtraction from wrapping near offset 0.
        const std::uint64_t first =
            std::max<std::uint64_t>(from, seam > m - 1 ? seam - (m - 1) : 0);
        for (std::uint64_t h = first; h < seam && h <= last_start; ++h) {
            if (holds_at(bytes, position(h), wanted)) {
                scan.holds = true;
                return true;
            }
        }
    }
    // The break bytes: whole blocks from the notes, the partial blocks at the edges counted.
    const std::uint64_t first_block = (from + note_block - 1) / note_block * note_block;
    // The start is rounded up and the end down: a window from 5000 to 14999 holds one whole block,
    // 8192 to 12287, and two edges.
    const std::uint64_t end_block = to / note_block * note_block;
    // A short window may hold no whole block, and the bounds may even cross: 5000 to 5999 gives
    // 8192 and 4096. This must be settled before the edges are worked out from them.
    if (first_block >= end_block) {
        scan.breaks = break_bytes_between(bytes, 1, fill + 1);
        return true;
    }
    scan.breaks = break_bytes_between(bytes, 1, position(first_block)) +
                  break_bytes_between(bytes, position(end_block), fill + 1);
    for (std::uint64_t block = first_block; block < end_block; block += note_block) {
        // Each whole block is taken from the piece that covers its first byte. This needs pieces
        // that begin at multiples of 4096, so that no block lies across the seam.
        scan.breaks += own.covers(block) ? own.block_breaks(block) : before.block_breaks(block);
    }
    return true;
}

}  // namespace torvela::byte_scan
