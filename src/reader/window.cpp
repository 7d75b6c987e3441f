// The reader window: reading a window of the file, cutting it into lines, finding text in it,
// and composing one page with its dot lines.
#include "reader/window.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "store/text.h"

namespace torvela {

namespace {

constexpr std::uint8_t cr = 13;
constexpr std::uint8_t lf = 10;
constexpr std::uint8_t last_break_byte = 13;  // every byte up to CR ends a line
constexpr std::uint32_t line_width = 80;
constexpr std::uint32_t padding = 32;  // CR bytes after the data, room for wide reads

std::uint8_t fold(std::uint8_t c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : c;
}

}  // namespace

ReaderWindow::ReaderWindow(WindowLimits limits)
    : limits_(limits),
      buffer_(static_cast<std::size_t>(limits.fill_limit) + 2 * limits.block_size + padding + 1, cr),
      line_table_(static_cast<std::size_t>(limits.line_limit) + 101, 0)
{
    row_kind.fill(RowKind::blank);
}

void ReaderWindow::clear(std::uint64_t size)
{
    std::fill(buffer_.begin(), buffer_.end(), cr);
    std::fill(line_table_.begin(), line_table_.end(), 0);
    file_size = static_cast<std::int64_t>(size);
    next_line = 1;
    longest_line = 40;
    scan_position = 1;
    fill = 1;
    file_position = 1;
    line_count = 1;
    base_ = 0;
    window_start_ = 1;
    reaches_end_ = true;
}

std::uint32_t ReaderWindow::line_start(std::uint16_t n) const
{
    return line_table_[std::min<std::size_t>(n, line_table_.size() - 1)];
}

std::uint32_t ReaderWindow::line_length(std::uint16_t n) const
{
    if (n >= line_table_.size() - 1) {
        return 0;
    }
    return line_table_[n + 1] - line_table_[n];
}

// Reads the bytes of the window into the buffer from position 1 and returns how many came
// from the file. Whole blocks before the start are passed over by offset, never read.
std::uint32_t ReaderWindow::read_blocks(std::int64_t start, const ReadAt& read, std::int64_t end)
{
    const std::uint32_t block = limits_.block_size;
    const std::int64_t s = std::max<std::int64_t>(start, 1);
    const std::int64_t block_origin = ((s - 1) / block) * block;
    const auto within = static_cast<std::uint32_t>(s - block_origin);  // 1 .. block

    std::uint32_t data = 0;
    std::uint32_t next_free = 1;
    bool short_read = false;
    auto read_fully = [&](std::uint64_t offset, std::uint32_t at, std::uint32_t length) {
        std::uint32_t got = 0;
        while (got < length) {
            const std::size_t n = read(offset + got, buffer_.data() + at + got, length - got);
            if (n == 0) {
                break;
            }
            got += static_cast<std::uint32_t>(n);
        }
        return got;
    };

    std::uint64_t offset = static_cast<std::uint64_t>(block_origin);
    if (within > 1) {
        const std::uint32_t wanted = block - within + 1;
        data = read_fully(static_cast<std::uint64_t>(s - 1), 1, wanted);
        blocks_read = data == wanted ? 1 : 0;
        short_read = data < wanted;
        next_free = wanted + 1;
        offset += block;
    }
    if (!short_read) {
        // Blocks are appended while the fill is at most the limit: at least one, read at once.
        std::uint32_t count = 1;
        if (next_free <= limits_.fill_limit) {
            count = (limits_.fill_limit - next_free) / block + 1;
        }
        const std::uint32_t got = read_fully(offset, next_free, count * block);
        data += got;
        blocks_read = got == count * block ? 1 : 0;
        short_read = got < count * block;
    }

    // Only bytes of the file as it was found count, and nothing from the end on.
    std::int64_t available = file_size - (s - 1);
    if (end > 0) {
        available = std::min(available, end - s);
    }
    data = static_cast<std::uint32_t>(std::clamp<std::int64_t>(available, 0, data));
    reaches_end_ = short_read || (s - 1 + static_cast<std::int64_t>(data)) >= file_size;
    base_ = s - 1;
    file_position = s + data;
    // Every position after the data reads as CR.
    std::fill(buffer_.begin() + data + 1, buffer_.begin() + std::min<std::size_t>(
                                                              buffer_.size(), data + 1 + padding),
              cr);
    return data;
}

void ReaderWindow::load(std::int64_t start, const ReadAt& read, bool drop_first, std::int64_t end)
{
    line_count = 1;
    scan_position = 1;
    column_ = 1;
    stopped_by_limit_ = false;
    const std::uint32_t data = read_blocks(start, read, end);
    fill = data;
    if (reaches_end_) {
        // Blanks, control characters and an end-of-file mark at the end of the file are dropped.
        while (fill > 1 && buffer_[fill] < 33) {
            --fill;
        }
    }
    index_lines();
    if (stopped_by_limit_) {
        // The next window begins at the first line that was not indexed.
        file_position = file_offset_of(line_table_[line_count]);
        reaches_end_ = false;
    } else if (!reaches_end_ && end == 0) {
        drop_cut_last_line();
    } else if (!reaches_end_) {
        // A window that ends where the next one begins ends with a whole line: only the empty
        // line after it goes, so that the end position follows that line at once.
        while (line_count > 2 && line_table_[line_count] == line_table_[line_count - 1]) {
            --line_count;
        }
    }
    fill_table_end();
    window_start_ = file_offset_of(line_table_[1]);
    if (drop_first && start > 1) {
        remove_first_line();
    }
    indent = static_cast<std::int16_t>(41 - longest_line / 2);
}

// The first position from `from` to `to` whose byte ends a line; to + 1 when there is none.
std::uint32_t ReaderWindow::find_break(std::uint32_t from, std::uint32_t to) const
{
    std::uint32_t p = from;
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi8(static_cast<char>(last_break_byte));
    while (p + 16 <= to + 1) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer_.data() + p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, limit), v));
        if (mask != 0) {
            return p + static_cast<std::uint32_t>(std::countr_zero(static_cast<unsigned>(mask)));
        }
        p += 16;
    }
#endif
    for (; p <= to; ++p) {
        if (buffer_[p] <= last_break_byte) {
            return p;
        }
    }
    return to + 1;
}

// The line scan. The byte at which a line starts is never examined, so a control byte that
// ends one line begins the next; a line is cut after 80 characters.
void ReaderWindow::index_lines()
{
    line_table_[line_count] = scan_position;
    while (scan_position <= fill && line_count < limits_.line_limit) {
        const std::uint32_t s = scan_position - (column_ - 1);  // start of the line being scanned
        const std::uint32_t last = std::min(s + line_width - 1, fill + 1);
        const std::uint32_t p = find_break(scan_position + 1, last);
        if (p <= last) {
            column_ = static_cast<std::uint16_t>(p - s + 1);
            std::uint32_t t = p;
            if (buffer_[p] == lf) {
                ++t;
                if (buffer_[t] == cr) {
                    ++t;
                }
            } else if (buffer_[p] == cr) {
                ++t;
                if (buffer_[t] == lf) {
                    ++t;
                }
            }
            scan_position = t;
            ++line_count;
            line_table_[line_count] = t;
            longest_line = std::max(longest_line, column_);
            column_ = 1;
        } else if (last == s + line_width - 1 && last <= fill) {
            // The 81st column starts the next line.
            scan_position = s + line_width;
            ++line_count;
            line_table_[line_count] = scan_position;
            column_ = 1;
        } else {
            column_ = static_cast<std::uint16_t>(last - s + 1);
            scan_position = last;
        }
    }
    if (line_count >= limits_.line_limit && scan_position <= fill) {
        stopped_by_limit_ = true;  // the end position is the start of the line not indexed
        return;
    }
    ++line_count;
    line_table_[line_count] = scan_position;
}

// A window that stops before the end of the file may have cut its last line short: that line
// is dropped, and the next window begins with it.
void ReaderWindow::drop_cut_last_line()
{
    bool dropped = false;
    while (line_count > 2 && !dropped) {
        const std::uint32_t d = line_table_[line_count] - line_table_[line_count - 1];
        --line_count;
        scan_position -= d;
        fill -= std::min(fill, d);
        dropped = d > 0;
    }
    file_position = file_offset_of(line_table_[line_count]);
}

void ReaderWindow::fill_table_end()
{
    scan_position = line_table_[line_count];
    std::fill(line_table_.begin() + line_count, line_table_.end(), scan_position);
}

void ReaderWindow::remove_first_line()
{
    if (line_count < 2) {
        return;
    }
    for (std::uint16_t i = 1; i < line_count; ++i) {
        line_table_[i] = line_table_[i + 1];
    }
    --line_count;
    window_start_ = file_offset_of(line_table_[1]);
}

std::string_view ReaderWindow::extract_line(std::uint16_t n)
{
    const std::uint32_t start = line_start(n);
    std::uint32_t length = std::min(line_length(n), line_width);
    while (length > 0 && buffer_[start + length - 1] < 33) {
        --length;
    }
    std::uint32_t first = start;
    if (length > 0 && buffer_[start] == lf) {
        ++first;
        --length;
    }
    line.assign(std::string_view(reinterpret_cast<const char*>(buffer_.data() + first), length));
    return line.view();
}

bool ReaderWindow::is_dot_line(std::uint16_t n) const
{
    if (n < 1 || n >= line_count) {
        return false;
    }
    const std::uint32_t start = line_start(n);
    const std::uint32_t length = line_length(n);
    if (length == 0) {
        return false;
    }
    if (buffer_[start] == '.') {
        return true;
    }
    return buffer_[start] == lf && length > 1 && buffer_[start + 1] == '.';
}

std::uint16_t ReaderWindow::back_one_screen(std::uint16_t current) const
{
    const int target = static_cast<int>(current) - limits_.screen_step;
    int line = 0;
    if (target >= 1) {
        line = current;
        while (line > target && line > 0 && !is_dot_line(static_cast<std::uint16_t>(line))) {
            --line;
        }
        while (line > 0 && is_dot_line(static_cast<std::uint16_t>(line))) {
            --line;
        }
    }
    return static_cast<std::uint16_t>(line + 1);
}

// A case-blind search over the raw bytes of the window (skipping by the last byte, as in
// Horspool's method); a place counts only where it lies inside one line's text.
std::uint16_t ReaderWindow::find(std::uint16_t from, std::string_view pattern) const
{
    if (from < 1) {
        from = 1;
    }
    if (from >= line_count) {
        return 0;
    }
    const auto m = static_cast<std::uint32_t>(pattern.size());
    if (m == 0) {
        return from;
    }
    std::array<std::uint8_t, 256> wanted{};
    for (std::uint32_t j = 0; j < m; ++j) {
        wanted[j] = fold(static_cast<std::uint8_t>(pattern[j]));
    }
    std::array<std::uint32_t, 256> skip{};
    skip.fill(m);
    for (std::uint32_t j = 0; j + 1 < m; ++j) {
        for (int c = 0; c < 256; ++c) {
            if (fold(static_cast<std::uint8_t>(c)) == wanted[j]) {
                skip[static_cast<std::size_t>(c)] = m - 1 - j;
            }
        }
    }
    const std::uint32_t begin = line_start(from);
    const std::uint32_t end = line_start(line_count);
    const auto first_line = line_table_.begin() + from;
    const auto last_line = line_table_.begin() + line_count;
    std::uint32_t h = begin;
    while (h + m <= end) {
        const std::uint8_t last = buffer_[h + m - 1];
        if (fold(last) == wanted[m - 1]) {
            std::uint32_t j = 0;
            while (j + 1 < m && fold(buffer_[h + j]) == wanted[j]) {
                ++j;
            }
            if (j + 1 >= m) {
                // The line holding h: the last line whose start is at or before it.
                const auto it = std::upper_bound(first_line, last_line, h) - 1;
                const auto n = static_cast<std::uint16_t>(it - line_table_.begin());
                std::uint32_t start = line_start(n);
                std::uint32_t length = std::min(line_length(n), line_width);
                while (length > 0 && buffer_[start + length - 1] < 33) {
                    --length;
                }
                if (length > 0 && buffer_[start] == lf) {
                    ++start;
                    --length;
                }
                if (h >= start && h + m <= start + length) {
                    return n;
                }
                ++h;
                continue;
            }
        }
        h += skip[last];
    }
    return 0;
}

void ReaderWindow::read_dot_line(std::string_view text, bool titles_as_headings, PageDots& dots,
                                 int& row)
{
    const bool title = text.size() >= 2 && text[1] == '.' && compare_text(text, ".. ") > 0;
    if (title && !titles_as_headings) {
        dots.has_title = true;
        dots.title = trim_left(text.substr(2));
        return;
    }
    if (text.size() >= 2 && (text[1] == '!' || text[1] == '@')) {
        if (dots.link_count < PageDots::max_links) {
            ++dots.link_count;
            dots.links[static_cast<std::size_t>(dots.link_count)] = text.substr(1);
        }
        return;
    }
    std::string heading = trim_left(text.substr(std::min<std::size_t>(1, text.size())));
    if (heading.empty()) {
        heading.assign(80, ' ');
    }
    row_text[static_cast<std::size_t>(row)] = heading;
    row_kind[static_cast<std::size_t>(row)] = RowKind::heading;
    ++row;
}

std::uint16_t ReaderWindow::compose_page(std::uint16_t current, bool titles_as_headings,
                                         PageDots& dots)
{
    dots = PageDots{};
    for (;;) {
        current = std::clamp<std::uint16_t>(current, 1, std::max<std::uint16_t>(line_count, 1));
        top_line = current;
        int row = first_text_row;
        row_kind.fill(RowKind::blank);
        while (current <= line_count && row <= last_text_row && is_dot_line(current)) {
            std::string text(extract_line(current));
            trim_right(text, ' ');
            read_dot_line(text, titles_as_headings, dots, row);
            ++current;
        }
        while (current <= line_count && row <= last_text_row) {
            const std::string_view text = extract_line(current);
            if (!text.empty() && text[0] == '.') {
                break;
            }
            std::string shown(static_cast<std::size_t>(std::max(indent - 1, 0)), ' ');
            shown += text;
            shown.resize(80, ' ');
            row_text[static_cast<std::size_t>(row)] = shown;
            row_kind[static_cast<std::size_t>(row)] = RowKind::text;
            ++current;
            ++row;
        }
        last_row = static_cast<std::uint16_t>(row);
        next_line = current;
        if (top_line == next_line && next_line < line_count) {
            current = static_cast<std::uint16_t>(top_line + 1);  // nothing shown: one line on
            continue;
        }
        return top_line;
    }
}

}  // namespace torvela
