// The reader window: reading a window of the file, cutting it into lines, finding text in it,
// and composing one page with its dot lines.
#include "reader/window.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "reader/byte_scan.h"
#include "store/text.h"

namespace torvela {

namespace {

using byte_scan::break_bytes_between;
using byte_scan::candidate_from;
using byte_scan::Candidates;
using byte_scan::candidates_of;

constexpr std::uint8_t cr = 13;
constexpr std::uint8_t lf = 10;
constexpr std::uint32_t line_width = 80;
constexpr std::uint32_t padding = 256;  // CR bytes after the data, room for wide reads

std::uint8_t fold(std::uint8_t c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : c;
}

}  // namespace

ReaderWindow::ReaderWindow(WindowLimits limits)
    : limits_(limits),
      buffer_(static_cast<std::size_t>(limits.fill_limit) + 2 * limits.block_size + padding + 1,
              cr),
      line_table_(static_cast<std::size_t>(limits.line_limit) + 101, 0),
      break_map_(buffer_.size() / 64 + 4, 0)
{
    row_kind.fill(RowKind::blank);
}

void ReaderWindow::clear(std::uint64_t size)
{
    // Only what the window's loads wrote is not CR (or 0) already: a file opened after a short
    // one costs no fill of the whole buffer.
    std::fill_n(buffer_.begin(), std::min(bytes_written_, buffer_.size()), cr);
    std::fill_n(line_table_.begin(), std::min(entries_written_, line_table_.size()), 0);
    bytes_written_ = 0;
    entries_written_ = 0;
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
    encoding_ = platform::TextEncoding::ascii;
}

// Every line after the last reads as the end position, an empty line.
std::uint32_t ReaderWindow::line_start(std::uint16_t n) const
{
    return line_table_[std::min(n, line_count)];
}

std::uint32_t ReaderWindow::line_length(std::uint16_t n) const
{
    if (n >= line_count) {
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
        // Bytes past the end of the file as it was found would not count: they are not asked
        // for, so a short file costs one read.
        const auto known = static_cast<std::uint64_t>(std::max<std::int64_t>(file_size, 0));
        length = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(length, known > offset ? known - offset : 0));
        std::uint32_t got = 0;
        while (got < length) {
            const std::size_t n = read(offset + got, buffer_.data() + at + got, length - got);
            bytes_written_ = std::max<std::size_t>(bytes_written_, at + got + n);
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
    std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(data + 1),
              buffer_.begin() + static_cast<std::ptrdiff_t>(
                                    std::min<std::size_t>(buffer_.size(), data + 1 + padding)),
              cr);
    return data;
}

void ReaderWindow::load(std::int64_t start, const ReadAt& read, bool drop_first, std::int64_t end)
{
    load_lines(start, read, end);
    if (end > 0 && stopped_by_limit_) {
        // More lines before the end than a window indexes: the window holds the last of them,
        // beginning at a line's start, so that it still ends exactly at the end.
        start = start_of_last_lines(read, end);
        drop_first = false;
        load_lines(start, read, end);
    }
    fill_table_end();
    window_start_ = file_offset_of(line_table_[1]);
    if (drop_first && start > 1) {
        remove_first_line();
    }
    indent = static_cast<std::int16_t>(41 - longest_line / 2);
}

std::int64_t ReaderWindow::start_of_last_lines(const ReadAt& read, std::int64_t end)
{
    // The stretch is read on window by window, each from the first line the one before did not
    // index, until one reaches the end; the line starts of the window before are kept.
    std::vector<std::int64_t> starts_before;
    std::int64_t next = 1;
    while (stopped_by_limit_) {
        starts_before.clear();
        for (std::uint16_t n = 1; n < line_count; ++n) {
            starts_before.push_back(file_offset_of(line_table_[n]));
        }
        next = file_offset_of(line_table_[line_count]);
        load_lines(next, read, end);
    }
    // The last window's lines and as many before them as keep the count below the limit, with
    // two to spare for the end position and an empty line after the last.
    const int lines_at_end = line_count;
    const int room = static_cast<int>(limits_.line_limit) - lines_at_end - 2;
    const int taken = std::clamp(room, 0, static_cast<int>(starts_before.size()));
    if (taken == 0) {
        return next;
    }
    return starts_before[starts_before.size() - static_cast<std::size_t>(taken)];
}

void ReaderWindow::load_lines(std::int64_t start, const ReadAt& read, std::int64_t end)
{
    line_count = 1;
    scan_position = 1;
    stopped_by_limit_ = false;
    const std::uint32_t data = read_blocks(start, read, end);
    fill = data;
    if (encoding_ == platform::TextEncoding::ascii) {
        // Judged from the first window that holds a byte above 127; a later invalid byte of a
        // UTF-8 file shows as its code page 437 glyph.
        encoding_ = platform::detect_encoding(
            std::string_view(reinterpret_cast<const char*>(buffer_.data() + 1), data),
            !reaches_end_);
    }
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
        static_cast<void>(drop_cut_last_line());
    } else if (!reaches_end_) {
        // A window that ends where the next one begins ends with a whole line: only the empty
        // line after it goes, so that the end position follows that line at once.
        while (line_count > 2 && line_table_[line_count] == line_table_[line_count - 1]) {
            --line_count;
        }
    }
}

// The break bytes of the window as a bit map (bit i of word w: position 64 w + i), made once
// per window, so that the scan finds each line's end without looking at its bytes again.
void ReaderWindow::map_breaks()
{
    const std::uint32_t words = (fill + 2) / 64 + 3;       // the scan reads a word or two ahead
    const std::uint32_t first = (scan_position + 1) / 64;  // the first word the scan reads
    const std::uint8_t* bytes = buffer_.data() + std::size_t{64} * first;
    std::uint64_t* map = break_map_.data() + first;
    byte_scan::map_break_bytes(bytes, map, words - first);
}

bool ReaderWindow::pass_over(std::int64_t start, const ReadAt& read, std::string_view pattern)
{
    line_count = 1;
    scan_position = 1;
    stopped_by_limit_ = false;
    fill = read_blocks(start, read, 0);
    file_position = start;
    return !reaches_end_ && pass_over_bytes(start, buffer_.data(), pattern);
}

std::uint32_t ReaderWindow::window_length(std::int64_t start) const
{
    const std::uint32_t block = limits_.block_size;
    const std::int64_t s = std::max<std::int64_t>(start, 1);
    const auto within = static_cast<std::uint32_t>((s - 1) % block + 1);  // 1 .. block
    const std::uint32_t first_part = within > 1 ? block - within + 1 : 0;
    const std::uint32_t next_free = first_part + 1;
    const std::uint32_t count =
        next_free <= limits_.fill_limit ? (limits_.fill_limit - next_free) / block + 1 : 1;
    return first_part + count * block;
}

ReaderWindow::Passed ReaderWindow::pass_over(std::int64_t start, const FileBytes& bytes,
                                             std::string_view pattern)
{
    const std::int64_t s = std::max<std::int64_t>(start, 1);
    const std::uint32_t length = window_length(s);
    if (s - 1 + static_cast<std::int64_t>(length) >= file_size) {
        return Passed::no;  // the last window, which is shown
    }
    const auto from = static_cast<std::uint64_t>(s - 1);
    if (from < bytes.offset || from + length + padding > bytes.offset + bytes.size) {
        return Passed::need_bytes;
    }
    line_count = 1;
    scan_position = 1;
    stopped_by_limit_ = false;
    fill = length;
    reaches_end_ = false;
    base_ = s - 1;
    file_position = s;
    // Position 1 of the window is the byte at the window's start.
    const std::uint8_t* window = bytes.data + (from - bytes.offset) - 1;
    return pass_over_bytes(s, window, pattern, &bytes) ? Passed::yes : Passed::no;
}

bool ReaderWindow::pass_over_bytes(std::int64_t start, const std::uint8_t* bytes,
                                   std::string_view pattern, const FileBytes* noted)
{
    // A window may still make the longest line longer; words that are in its bytes may be a
    // hit.
    if (longest_line < line_width || pattern.empty()) {
        return false;
    }
    std::string wanted(pattern);
    for (char& c : wanted) {
        c = static_cast<char>(fold(static_cast<std::uint8_t>(c)));
    }
    // The notes of the thread that read the bytes tell most windows without a look at their
    // bytes; else they are scanned here.
    byte_scan::WindowScan scan;
    const bool told =
        noted != nullptr && noted->notes != nullptr && noted->notes_before != nullptr &&
        byte_scan::scan_from_notes(bytes, static_cast<std::uint64_t>(base_), fill, wanted,
                                   byte_scan::PieceNotes(*noted->notes_before),
                                   byte_scan::PieceNotes(*noted->notes), scan);
    if (!told) {
        scan = byte_scan::scan_window(bytes, fill, wanted);
    }
    if (scan.holds) {
        return false;
    }
    // The window's lines, each ended by a break byte (the CR after the data one more) or cut
    // after 80 characters, are at most that many: so many that the window stops at its line
    // limit is left to the full scan.
    const std::uint32_t most_lines = scan.breaks + 1 + fill / line_width + 2;
    if (most_lines >= limits_.line_limit) {
        return false;
    }
    // Only the window's last lines are scanned, in the window's own buffer, which ends in CR
    // after the data as a loaded window does.
    const std::uint32_t lowest = fill > limits_.block_size ? fill - limits_.block_size : 1;
    if (bytes != buffer_.data()) {
        const std::uint32_t from = lowest > 64 ? lowest - 64 : 1;
        std::copy(bytes + from, bytes + fill + 1, buffer_.begin() + from);
        bytes_written_ = std::max<std::size_t>(bytes_written_, fill + 1);
        std::fill(buffer_.begin() + fill + 1, buffer_.begin() + fill + 1 + padding, cr);
    }
    // A CR that does not follow an LF, or an LF that does not follow a CR, always ends its
    // line, whatever came before it: the scan of the window's last lines can begin after it.
    // The second such line end from the end is taken, so that the scan sees a whole line
    // before the last one, which the window's end may have cut.
    auto certain_end = [this](std::uint32_t p) {
        return (buffer_[p] == cr && buffer_[p - 1] != lf) ||
               (buffer_[p] == lf && buffer_[p - 1] != cr);
    };
    std::uint32_t q = fill;
    for (int ends = 0; ends < 2 && q > lowest; --q) {
        if (certain_end(q) && ++ends == 2) {
            break;
        }
    }
    if (q <= lowest || !certain_end(q)) {
        return false;
    }
    const std::uint8_t partner = buffer_[q] == cr ? lf : cr;
    scan_position = q + 1 + (buffer_[q + 1] == partner ? 1 : 0);
    index_lines();
    const bool dropped = drop_cut_last_line();
    if (!dropped) {
        file_position = start;
    }
    return dropped;
}

// The line scan. A control byte that ends one line begins the next, and is not examined again;
// but a line that begins with a line end (LF or CR) is an empty line, so that the empty lines
// of files with LF line ends are shown as those of files with CR LF. A line is cut after 80
// characters.
void ReaderWindow::index_lines()
{
    map_breaks();
    // The scan goes through the break bytes in order, as the bit map gives them, and keeps
    // the start of the line being scanned: a break byte at a line's first position is examined
    // only when it is a line end, a line without a break is cut after 80 characters, and bytes
    // are examined up
    // to one position past the fill. Locals, not members, in the loop: the stores into the
    // table could otherwise be taken to change them.
    std::uint32_t* const table = line_table_.data();
    const std::uint8_t* const bytes = buffer_.data();
    const std::uint64_t* const map = break_map_.data();
    const std::uint32_t end = fill;
    const std::uint16_t limit = limits_.line_limit;
    std::uint16_t lines = line_count;
    std::uint16_t longest = longest_line;
    std::uint32_t s = scan_position;  // start of the line being scanned (column 1)
    std::uint32_t scan = s;
    bool done = false;
    table[lines] = s;
    // A new line starts at t; false when the scan ends there.
    auto begin_line = [&](std::uint32_t t) {
        table[++lines] = t;
        s = t;
        scan = t;
        return t <= end && lines < limit;
    };
    if (s > end || lines >= limit) {
        done = true;
    }
    bool past_end = false;  // no break byte is examined past the fill
    for (std::uint32_t w = (s + 1) / 64; !done && !past_end && 64 * w <= end + 1; ++w) {
        std::uint64_t bits = map[w];
        while (bits != 0 && !done) {
            const std::uint32_t p = 64 * w + static_cast<std::uint32_t>(std::countr_zero(bits));
            bits &= bits - 1;
            if (p > end + 1) {
                past_end = true;
                break;
            }
            if (p < s || (p == s && bytes[p] != lf && bytes[p] != cr)) {
                // Stepped over with the break before, or a control byte that begins its line.
                continue;
            }
            // Lines without a break before p are cut after 80 characters.
            for (std::uint32_t cut = cut_after(s, p); cut != 0 && !done; cut = cut_after(s, p)) {
                done = !begin_line(cut);  // p is at most end + 1: the cut is inside
            }
            if (done || (p == s && bytes[p] != lf && bytes[p] != cr)) {
                continue;  // a control byte begins the cut line and is not examined
            }
            if (p - s + 1 > longest) {
                longest = std::max<std::uint16_t>(
                    longest, static_cast<std::uint16_t>(characters_between(s, p) + 1));
            }
            std::uint32_t t = p;
            if (bytes[p] == lf) {
                t = p + 1 + (bytes[p + 1] == cr ? 1 : 0);
            } else if (bytes[p] == cr) {
                t = p + 1 + (bytes[p + 1] == lf ? 1 : 0);
            }
            done = !begin_line(t);
        }
    }
    // After the last break byte: cut lines to the end of the bytes.
    while (!done) {
        if (const std::uint32_t cut = cut_after(s, end + 1); cut != 0) {
            done = !begin_line(cut);
        } else {
            scan = end + 1;
            done = true;
        }
    }
    scan_position = scan;
    line_count = lines;
    longest_line = longest;
    entries_written_ = std::max<std::size_t>(entries_written_, line_count + 2u);
    if (line_count >= limit && scan_position <= fill) {
        stopped_by_limit_ = true;  // the end position is the start of the line not indexed
        return;
    }
    ++line_count;
    line_table_[line_count] = scan_position;
}

// A window that stops before the end of the file may have cut its last line short: that line
// is dropped, and the next window begins with it.
bool ReaderWindow::drop_cut_last_line()
{
    bool dropped = false;
    while (line_count > 2 && !dropped) {
        const std::uint32_t d = line_table_[line_count] - line_table_[line_count - 1];
        --line_count;
        scan_position -= d;
        fill -= std::min(fill, d);
        dropped = d > 0;
    }
    if (!dropped) {
        // A window of a single line: it ends with the bytes read, and the next one goes on
        // right after them.
        line_table_[line_count] = std::min(line_table_[line_count], fill + 1);
    }
    file_position = file_offset_of(line_table_[line_count]);
    return dropped;
}

void ReaderWindow::fill_table_end()
{
    scan_position = line_table_[line_count];
    line_table_[line_count + 1] = scan_position;
    entries_written_ = std::max<std::size_t>(entries_written_, line_count + 2u);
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

std::uint32_t ReaderWindow::cut_after(std::uint32_t s, std::uint32_t limit) const
{
    if (encoding_ != platform::TextEncoding::utf8) {
        return s + line_width <= limit ? s + line_width : 0;
    }
    if (s + line_width > limit) {
        return 0;  // fewer bytes than 80 characters take
    }
    const auto text = [this, limit](std::uint32_t q) {
        return std::string_view(reinterpret_cast<const char*>(buffer_.data() + q), limit - q);
    };
    std::uint32_t q = s;
    std::uint32_t characters = 0;
    while (q < limit) {
        if (characters == line_width) {
            return q;
        }
        // One character and the combining marks after it.
        const platform::Utf8Read first = platform::read_utf8(text(q));
        q += first.state == platform::Utf8Read::State::character
                 ? static_cast<std::uint32_t>(first.length)
                 : 1;
        while (q < limit && buffer_[q] >= 0x80) {
            const platform::Utf8Read next = platform::read_utf8(text(q));
            if (next.state != platform::Utf8Read::State::character ||
                !platform::combining_mark(next.character)) {
                break;
            }
            q += static_cast<std::uint32_t>(next.length);
        }
        ++characters;
    }
    return characters == line_width ? q : 0;
}

std::uint32_t ReaderWindow::characters_between(std::uint32_t from, std::uint32_t to) const
{
    if (encoding_ != platform::TextEncoding::utf8) {
        return to - from;
    }
    return static_cast<std::uint32_t>(platform::cell_count(
        std::string_view(reinterpret_cast<const char*>(buffer_.data() + from), to - from),
        encoding_));
}

std::uint32_t ReaderWindow::text_length(std::uint32_t start, std::uint32_t length) const
{
    // A UTF-8 line holds up to 80 characters, which may take more bytes than 80.
    const auto most = static_cast<std::uint32_t>(
        encoding_ == platform::TextEncoding::utf8 ? line_bytes : line_width);
    length = std::min(length, most);
    while (length > 0 && buffer_[start + length - 1] < 33) {
        --length;
    }
    return length;
}

std::string_view ReaderWindow::extract_line(std::uint16_t n)
{
    const std::uint32_t start = line_start(n);
    std::uint32_t length = text_length(start, line_length(n));
    std::uint32_t first = start;
    if (length > 0 && buffer_[start] == lf) {
        ++first;
        --length;
    }
    line.assign(std::string_view(reinterpret_cast<const char*>(buffer_.data() + first), length));
    return line;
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
    int shown = 0;
    if (target >= 1) {
        shown = current;
        while (shown > target && shown > 0 && !is_dot_line(static_cast<std::uint16_t>(shown))) {
            --shown;
        }
        while (shown > 0 && is_dot_line(static_cast<std::uint16_t>(shown))) {
            --shown;
        }
    }
    return static_cast<std::uint16_t>(shown + 1);
}

std::uint16_t ReaderWindow::line_at_offset(std::int64_t offset) const
{
    std::uint16_t number = 1;
    while (number + 1 < line_count && file_offset_of(line_start(number + 1)) <= offset) {
        ++number;
    }
    return number;
}

// A case-blind search over the raw bytes of the window: places where the first and the last
// character of the words fit are found sixteen at a time, then checked whole; a place counts
// only where it lies inside one line's text.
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
    std::string wanted(pattern);
    for (char& c : wanted) {
        c = static_cast<char>(fold(static_cast<std::uint8_t>(c)));
    }
    const std::uint32_t begin = line_start(from);
    const std::uint32_t end = line_start(line_count);
    const auto first_line = line_table_.begin() + from;
    const auto last_line = line_table_.begin() + line_count;

    // The line whose text holds the m bytes at h, or 0.
    auto line_holding = [&](std::uint32_t h) -> std::uint16_t {
        for (std::uint32_t j = 0; j < m; ++j) {
            if (fold(buffer_[h + j]) != static_cast<std::uint8_t>(wanted[j])) {
                return 0;
            }
        }
        const auto it = std::upper_bound(first_line, last_line, h) - 1;
        const auto n = static_cast<std::uint16_t>(it - line_table_.begin());
        std::uint32_t start = line_start(n);
        std::uint32_t length = text_length(start, line_length(n));
        if (length > 0 && buffer_[start] == lf) {
            ++start;
            --length;
        }
        return (h >= start && h + m <= start + length) ? n : 0;
    };

    if (begin + m > end) {
        return 0;
    }
    // A letter matches in either case: the blank bit (0x20) is set on both sides.
    const Candidates c = candidates_of(wanted);
    const std::uint32_t stop = end - m;  // the last place a hit may start
    for (std::uint32_t h = begin; h <= stop; ++h) {
        h = candidate_from(c, buffer_.data(), h, stop);
        if (h > stop) {
            break;
        }
        if (const std::uint16_t n = line_holding(h); n > 0) {
            return n;
        }
    }
    return 0;
}

std::uint16_t ReaderWindow::find_any(std::uint16_t from,
                                     const std::vector<std::string>& patterns) const
{
    std::uint16_t first = 0;
    for (const std::string& pattern : patterns) {
        const std::uint16_t hit = find(from, pattern);
        if (hit > 0 && (first == 0 || hit < first)) {
            first = hit;
        }
    }
    return first;
}

std::vector<std::string> search_forms(std::string_view words, platform::TextEncoding encoding)
{
    if (encoding != platform::TextEncoding::utf8) {
        return {std::string(words)};
    }
    return utf8_search_forms(platform::utf8_from_cp437(words));
}

std::vector<std::string> utf8_search_forms(std::string_view utf8)
{
    std::vector<std::string> forms = {platform::nfc_form(utf8)};
    if (std::string nfd = platform::nfd_form(utf8); nfd != forms.front()) {
        forms.push_back(std::move(nfd));
    }
    return forms;
}

void ReaderWindow::read_dot_line(std::string_view text, bool titles_as_headings, PageDots& dots,
                                 int& row)
{
    // The title and the file links of a UTF-8 file are taken in code page 437, the form of
    // the program's titles and DOS names; a program link stays as the file spells it.
    const bool utf8 = encoding_ == platform::TextEncoding::utf8;
    const std::string in_cp437 = utf8 ? platform::cp437_for_printer(text) : std::string(text);
    const bool title = text.size() >= 2 && text[1] == '.' && compare_text(text, ".. ") > 0;
    if (title && !titles_as_headings) {
        dots.has_title = true;
        dots.title = trim_left(std::string_view(in_cp437).substr(2));
        return;
    }
    if (text.size() >= 2 && (text[1] == '!' || text[1] == '@')) {
        if (dots.link_count < PageDots::max_links) {
            ++dots.link_count;
            dots.links[static_cast<std::size_t>(dots.link_count)] =
                text[1] == '!' ? std::string_view(in_cp437).substr(1) : text.substr(1);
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
            shown = platform::fit_cells(shown, 80, encoding_);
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
