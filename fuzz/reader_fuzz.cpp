// Text files of any bytes through the reader window. The first bytes choose small window sizes
// and a search word; the rest is the file. Paging forward through every window must end, never
// index more lines than the limit, keep line starts in order and inside the buffer, show every
// row at most 80 wide, and bring back every byte of text that is not a break, blank or control
// byte at the end of a line: no text is skipped between windows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text_form.h"
#include "reader/window.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// The bytes above blank, in order: what no cutting of lines may lose.
std::string printable(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (static_cast<unsigned char>(c) > 32) {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace torvela;
    if (size < 4) {
        return 0;
    }
    WindowLimits limits;
    limits.block_size = 8u + data[0] % 64u;
    limits.fill_limit = 40u + data[1] % 200u;
    limits.big_file_size = limits.fill_limit;
    limits.line_limit = static_cast<std::uint16_t>(3 + data[2] % 40);
    const std::size_t word_length = data[3] % 5;
    if (size < 4 + word_length) {
        return 0;
    }
    const std::string word(reinterpret_cast<const char*>(data + 4), word_length);
    const std::string file(reinterpret_cast<const char*>(data + 4 + word_length),
                           size - 4 - word_length);

    const ReadAt read = [&file](std::uint64_t offset, std::uint8_t* buffer, std::size_t length) {
        if (offset >= file.size()) {
            return std::size_t{0};
        }
        const std::size_t n = std::min<std::size_t>(length, file.size() - offset);
        std::memcpy(buffer, file.data() + offset, n);
        return n;
    };

    ReaderWindow w(limits);
    w.clear(file.size());
    w.load(1, read);
    std::string shown;
    std::int64_t previous_start = 0;
    for (int windows = 0; windows < 100000; ++windows) {
        check(w.line_count >= 1 && w.line_count <= limits.line_limit + 1);
        check(w.window_start() > previous_start || windows == 0);
        previous_start = w.window_start();
        for (std::uint16_t i = 1; i < w.line_count; ++i) {
            check(w.line_start(i) <= w.line_start(i + 1));
            const std::string_view line = w.extract_line(i);
            check(platform::cell_count(line, w.encoding()) <= 80);
            shown += printable(line);
        }
        // Pages of the window: each one moves on, and every row fits the screen.
        std::uint16_t current = 0;
        for (int pages = 0; pages <= w.line_count; ++pages) {
            PageDots dots;
            const std::uint16_t top = w.compose_page(current, (pages & 1) != 0, dots);
            check(top >= 1 && w.next_line > top);
            check(dots.link_count <= PageDots::max_links);
            check(w.last_row >= first_text_row && w.last_row <= last_text_row + 1);
            for (int row = first_text_row; row <= last_text_row; ++row) {
                check(platform::cell_count(w.row_text[static_cast<std::size_t>(row)],
                                           w.encoding()) <= 80);
            }
            check(w.back_one_screen(w.next_line) <= w.next_line);
            if (w.next_line > w.line_count) {
                break;
            }
            current = w.next_line;
        }
        const std::uint16_t hit = w.find(1, word);
        check(hit == 0 || hit < w.line_count);
        if (!w.more_after()) {
            break;
        }
        w.load(w.file_position, read);
    }
    // Every visible byte of the file was shown once, in order (dot lines are shown by the page
    // in other forms, so the check is on the lines as extracted).
    check(shown == printable(file));
    return 0;
}
