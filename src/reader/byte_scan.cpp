// The reader window's byte scans: SSE2 where the compiler has it, AVX2 when the processor has
// it (chosen at run time), plain loops otherwise.
#include "reader/byte_scan.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Finds two things in a block of bytes: break bytes, meaning values up to last_break_byte, and
// places where a wanted text stands in either case. A text search runs in two steps: candidates_of
// reduces the text to its first and last byte, candidate_from jumps to the next start where both
// fit, and only there does holds_at compare the whole text. scan_window joins this search with the
// break count over bytes[1] to bytes[fill]. The outer functions pick the widest version the
// processor can run, and each wide search or count hands its leftover bytes to a narrower one.
#define TORVELA_AVX2 1
#endif

namespace torvela::byte_scan {

namespace {

// Each map word covers 64 bytes: bit i of map[w] stands for bytes[64 * w + i], so byte 70 is bit 6
// of map[1]. Whole blocks are read, so 64 * words bytes must be readable.
void map_break_bytes_sse2(const std::uint8_t* bytes, std::uint64_t* map, std::uint32_t words)
{
#if defined(__SSE2__)
    // SSE2 has no unsigned "less or equal" for bytes. The smaller of v and the limit equals v
    // exactly when v is within the limit, which also holds for bytes from 128 on.
    const __m128i limit = _mm_set1_epi8(static_cast<char>(last_break_byte));
#endif
    for (std::uint32_t w = 0; w < words; ++w) {
        const std::uint8_t* block = bytes + 64 * static_cast<std::size_t>(w);
        std::uint64_t bits = 0;
#if defined(__SSE2__)
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
            const auto mask = static_cast<std::uint16_t>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, limit), v)));
            // Four masks of 16 bits fill the word from the bottom; the one for k = 2 lands in bits
            // 32 to 47.
            bits |= static_cast<std::uint64_t>(mask) << (16 * k);
        }
#else
        for (int i = 0; i < 64; ++i) {
            if (block[i] <= last_break_byte) {
                bits |= std::uint64_t{1} << i;
            }
        }
#endif
        map[w] = bits;
    }
}

// The 0x20 bit is forced on only where the wanted byte is a letter. Done for other bytes too, it
// would make different characters equal, such as "[" and "{".
bool fits(const Candidates& c, const std::uint8_t* bytes, std::uint32_t h)
{
    const std::uint8_t a = c.head_letter ? static_cast<std::uint8_t>(bytes[h] | 0x20) : bytes[h];
    const std::uint8_t b = c.tail_letter ? static_cast<std::uint8_t>(bytes[h + c.length - 1] | 0x20)
                                         : bytes[h + c.length - 1];
    return a == c.head && b == c.tail;
}

// Returns the first start from h to stop where both end bytes fit, or stop + 1 when there is none,
// which ends the callers' loops. Bytes up to bytes[stop + c.length - 1] must be readable.
std::uint32_t next_candidate(const Candidates& c, const std::uint8_t* bytes, std::uint32_t h,
                             std::uint32_t stop)
{
#if defined(__SSE2__)
    const __m128i head_case = _mm_set1_epi8(c.head_letter ? 0x20 : 0);
    const __m128i tail_case = _mm_set1_epi8(c.tail_letter ? 0x20 : 0);
    const __m128i head = _mm_set1_epi8(static_cast<char>(c.head));
    const __m128i tail = _mm_set1_epi8(static_cast<char>(c.tail));
    // All 16 starts must lie within stop; this also keeps the tail load from reading past the end
    // of the last possible hit.
    while (h + 15 <= stop) {
        const __m128i a =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + h)), head_case);
        // Loaded length - 1 bytes further on, so bit k of both comparisons speaks of the same
        // start, h + k.
        const __m128i b = _mm_or_si128(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + h + c.length - 1)), tail_case);
        const int bits =
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, head), _mm_cmpeq_epi8(b, tail)));
        if (bits != 0) {
            // The lowest set bit is the earliest start: bits 101000 in binary give h + 3.
            return h + static_cast<std::uint32_t>(std::countr_zero(static_cast<unsigned>(bits)));
        }
        h += 16;
    }
#endif
    for (; h <= stop; ++h) {
        if (fits(c, bytes, h)) {
            return h;
        }
    }
    return stop + 1;
}

#if defined(TORVELA_AVX2)
// The same two scans 32 bytes at a time, for processors that have AVX2.
__attribute__((target("avx2"))) void map_break_bytes_avx2(const std::uint8_t* bytes,
                                                          std::uint64_t* map, std::uint32_t words)
{
    const __m256i limit = _mm256_set1_epi8(static_cast<char>(last_break_byte));
    for (std::uint32_t w = 0; w < words; ++w) {
        const std::uint8_t* block = bytes + 64 * static_cast<std::size_t>(w);
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
        // The mask comes back as a signed int. Without the cast, a break in byte 31 would make it
        // negative, and widening to 64 bits would set the whole upper half of the map word.
        const auto m0 = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(v0, limit), v0)));
        const auto m1 = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(v1, limit), v1)));
        map[w] = m0 | (static_cast<std::uint64_t>(m1) << 32);
    }
}

__attribute__((target("avx2"))) std::uint32_t next_candidate_avx2(const Candidates& c,
                                                                  const std::uint8_t* bytes,
                                                                  std::uint32_t h,
                                                                  std::uint32_t stop)
{
    const __m256i head_case = _mm256_set1_epi8(c.head_letter ? 0x20 : 0);
    const __m256i tail_case = _mm256_set1_epi8(c.tail_letter ? 0x20 : 0);
    const __m256i head = _mm256_set1_epi8(static_cast<char>(c.head));
    const __m256i tail = _mm256_set1_epi8(static_cast<char>(c.tail));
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
    // At most 31 starts are left, possibly none; with h already at stop + 1 the call returns stop
    // + 1.
    return next_candidate(c, bytes, h, stop);
}

bool has_avx2()
{
    // Asked once and kept. The AVX2 functions must be called only after this answers true, since
    // other processors cannot execute their instructions.
    static const bool present = __builtin_cpu_supports("avx2") != 0;
    return present;
}
#endif

// The number of bytes up to CR among bytes[from] to bytes[to - 1].
std::uint32_t count_break_bytes(const std::uint8_t* bytes, std::uint32_t from, std::uint32_t to)
{
    std::uint32_t count = 0;
    std::uint32_t i = from;
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi8(static_cast<char>(last_break_byte));
    // Here the end is exclusive, so a full block needs i + 16 <= to, where the candidate scan with
    // its inclusive stop tests h + 15. An empty range counts 0.
    for (; i + 16 <= to; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        count += static_cast<std::uint32_t>(std::popcount(
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, limit), v)))));
    }
#endif
    for (; i < to; ++i) {
        count += bytes[i] <= last_break_byte ? 1 : 0;
    }
    return count;
}

#if defined(TORVELA_AVX2)
__attribute__((target("avx2"))) std::uint32_t count_break_bytes_avx2(const std::uint8_t* bytes,
                                                                     std::uint32_t from,
                                                                     std::uint32_t to)
{
    std::uint32_t count = 0;
    std::uint32_t i = from;
    const __m256i limit = _mm256_set1_epi8(static_cast<char>(last_break_byte));
    for (; i + 32 <= to; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
        count += static_cast<std::uint32_t>(std::popcount(static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(v, limit), v)))));
    }
    // The fewer than 32 bytes left over are counted by the narrower version, starting where this
    // loop stopped.
    return count + count_break_bytes(bytes, i, to);
}
#endif

}  // namespace

void map_break_bytes(const std::uint8_t* bytes, std::uint64_t* map, std::uint32_t words)
{
#if defined(TORVELA_AVX2)
    if (has_avx2()) {
        map_break_bytes_avx2(bytes, map, words);
        return;
    }
#endif
    // Without SSE2 this same function works through a plain loop and gives the same map.
    map_break_bytes_sse2(bytes, map, words);
}

std::uint32_t break_bytes_between(const std::uint8_t* bytes, std::uint32_t from, std::uint32_t to)
{
#if defined(TORVELA_AVX2)
    if (has_avx2()) {
        return count_break_bytes_avx2(bytes, from, to);
    }
#endif
    return count_break_bytes(bytes, from, to);
}

// The two bytes that every hit of the folded words begins and ends with, either case.
Candidates candidates_of(std::string_view wanted)
{
    // Only capitals count as letters, because the wanted text must arrive in capitals. It must not
    // be empty either, as its first and last bytes are read; scan_window tests that beforehand.
    auto letter = [](std::uint8_t c) { return c >= 'A' && c <= 'Z'; };
    const auto m = static_cast<std::uint32_t>(wanted.size());
    Candidates c;
    c.length = m;
    c.head_letter = letter(static_cast<std::uint8_t>(wanted[0]));
    c.tail_letter = letter(static_cast<std::uint8_t>(wanted[m - 1]));
    // Letters are kept in lower case to match the forced 0x20 bit: "CAT" gives head "c" and tail
    // "t". A text of one byte has the same head and tail.
    c.head = static_cast<std::uint8_t>(wanted[0] | (c.head_letter ? 0x20 : 0));
    c.tail = static_cast<std::uint8_t>(wanted[m - 1] | (c.tail_letter ? 0x20 : 0));
    return c;
}

// The start h is itself tested, so a caller goes on from h + 1 after a candidate that failed.
std::uint32_t candidate_from(const Candidates& c, const std::uint8_t* bytes, std::uint32_t h,
                             std::uint32_t stop)
{
#if defined(TORVELA_AVX2)
    return has_avx2() ? next_candidate_avx2(c, bytes, h, stop) : next_candidate(c, bytes, h, stop);
#else
    return next_candidate(c, bytes, h, stop);
#endif
}

namespace {

std::uint8_t fold(std::uint8_t c)
{
    // Only a to z change, as "k" 107 becomes "K" 75; bytes from 128 on must match exactly.
    return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : c;
}

bool holds_at(const std::uint8_t* bytes, std::uint32_t h, std::string_view wanted)
{
    // Only the text's bytes are folded, so a small letter in wanted would never match. The caller
    // keeps h + wanted.size() - 1 within the filled bytes.
    for (std::size_t j = 0; j < wanted.size(); ++j) {
        if (fold(bytes[h + j]) != static_cast<std::uint8_t>(wanted[j])) {
            return false;
        }
    }
    return true;
}

#if defined(TORVELA_AVX2)
// The two scans of a window in one pass, 32 bytes at a time.
__attribute__((target("avx2"))) WindowScan scan_window_avx2(const Candidates& c,
                                                            const std::uint8_t* bytes,
                                                            std::uint32_t fill,
                                                            std::string_view wanted)
{
    const auto m = static_cast<std::uint32_t>(wanted.size());
    // With fill 100 and 5 wanted bytes, stop is 96 and the last hit would cover bytes 96 to 100.
    // The caller has made sure that fill is at least m, so stop is at least 1.
    const std::uint32_t stop = fill + 1 - m;  // the last place a hit may start
    const __m256i limit = _mm256_set1_epi8(static_cast<char>(last_break_byte));
    const __m256i head_case = _mm256_set1_epi8(c.head_letter ? 0x20 : 0);
    const __m256i tail_case = _mm256_set1_epi8(c.tail_letter ? 0x20 : 0);
    const __m256i head = _mm256_set1_epi8(static_cast<char>(c.head));
    const __m256i tail = _mm256_set1_epi8(static_cast<char>(c.tail));
    WindowScan scan;
    std::uint32_t i = 1;
    for (; i + 31 <= stop; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
        // Breaks are counted before the block is searched, so after a hit the count covers only
        // the blocks read so far; it is complete only when holds stays false.
        scan.breaks += static_cast<std::uint32_t>(std::popcount(static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(v, limit), v)))));
        const __m256i b = _mm256_or_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + m - 1)), tail_case);
        auto bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_or_si256(v, head_case), head), _mm256_cmpeq_epi8(b, tail))));
        while (bits != 0) {
            if (holds_at(bytes, i + static_cast<std::uint32_t>(std::countr_zero(bits)), wanted)) {
                scan.holds = true;
                return scan;
            }
            // Clears the lowest set bit, so the candidates of the block are tried in rising order.
            bits &= bits - 1;
        }
    }
    for (std::uint32_t h = candidate_from(c, bytes, i, stop); h <= stop;
         h = candidate_from(c, bytes, h + 1, stop)) {
        if (holds_at(bytes, h, wanted)) {
            scan.holds = true;
            return scan;
        }
    }
    // Bytes before i are already counted. The count runs to fill and not just to stop, since
    // breaks may also lie in the last m - 1 bytes: with fill 100 and m 5, i ends at 97 and bytes
    // 97 to 100 are added here.
    scan.breaks += break_bytes_between(bytes, i, fill + 1);
    return scan;
}
#endif

}  // namespace

WindowScan scan_window(const std::uint8_t* bytes, std::uint32_t fill, std::string_view wanted)
{
    const auto m = static_cast<std::uint32_t>(wanted.size());
    WindowScan scan;
    // Nothing can be found, so only the breaks are counted. The test must come first: with fill 3
    // and m 5, fill + 1 - m would wrap round to a huge unsigned stop.
    if (m == 0 || fill < m) {
        scan.breaks = break_bytes_between(bytes, 1, fill + 1);
        return scan;
    }
    const Candidates c = candidates_of(wanted);
#if defined(TORVELA_AVX2)
    if (has_avx2()) {
        return scan_window_avx2(c, bytes, fill, wanted);
    }
#endif
    const std::uint32_t stop = fill + 1 - m;
    for (std::uint32_t h = candidate_from(c, bytes, 1, stop); h <= stop;
         h = candidate_from(c, bytes, h + 1, stop)) {
        if (holds_at(bytes, h, wanted)) {
            scan.holds = true;
            // A hit ends the scan before any break is counted on this path, so callers can use
            // breaks only when holds is false.
            return scan;
        }
    }
    scan.breaks = break_bytes_between(bytes, 1, fill + 1);
    return scan;
}

}  // namespace torvela::byte_scan
