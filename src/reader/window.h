// The reader's view of a text file: one window of the file in memory, the table of line starts
// inside it, the rules that cut the bytes into screen lines of at most 80 columns, and the
// composition of one page with its dot lines (title, links, headings).
//
// Nothing here knows the screen or the files: bytes come through a ReadAt function, so tests and
// the fuzz target can feed a window from memory. Positions in the buffer are 1-based, as the line
// table counts them; file offsets handed in and out are 1-based too.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_form.h"
#include "store/short_string.h"

namespace torvela {

// Sizes of a window. The defaults are the program's; tests shrink them to reach window edges
// with small files.
struct WindowLimits {
    std::uint32_t block_size = 4096;
    std::uint32_t fill_limit = 40000;     // blocks are appended while the fill is at most this
    std::uint64_t big_file_size = 40960;  // larger files are read in windows
    std::uint16_t line_limit = 3000;      // lines indexed per window
    std::uint16_t screen_step = 18;       // lines moved by one screen back
};

// Reads up to length bytes at a 0-based file offset; returns the count read (0 at the end).
using ReadAt =
    std::function<std::size_t(std::uint64_t offset, std::uint8_t* buffer, std::size_t length)>;

inline constexpr int first_text_row = 4;
inline constexpr int last_text_row = 22;
// The print modes 1 to 97 are a count of pages still to print.
inline constexpr std::uint16_t last_page_count = 97;

enum class RowKind : std::uint8_t { blank = 0, heading = 1, text = 2 };

// The bytes a shown line may take: 80 characters of a UTF-8 text, each with combining marks.
inline constexpr std::size_t line_bytes = 640;

// The forms of the (upper-case, code page 437) search words that a text of the encoding may
// hold them in: the words themselves in a code page 437 or ASCII text; in a UTF-8 text their
// composed and decomposed UTF-8 forms (one when both are the same).
[[nodiscard]] std::vector<std::string> search_forms(std::string_view words,
                                                    platform::TextEncoding encoding);
// The composed and decomposed forms of search words in UTF-8, for a UTF-8 text.
[[nodiscard]] std::vector<std::string> utf8_search_forms(std::string_view utf8);

// What the dot lines at the top of a page asked for: a new title and the page's link lines.
struct PageDots {
    static constexpr int max_links = 19;  // the WorkRecord's text entries
    bool has_title = false;
    ShortString<50> title;
    std::array<ShortString<70>, max_links + 1> links{};  // entries 1 to link_count
    int link_count = 0;
};

class ReaderWindow {
public:
    explicit ReaderWindow(WindowLimits limits = {});

    [[nodiscard]] const WindowLimits& limits() const { return limits_; }

    // Empties the window for a file of this size: buffer of CR, no lines, longest line 40.
    void clear(std::uint64_t file_size);
    // Reads the window that begins at the 1-based file offset start and indexes its lines. With
    // drop_first the first line (which may begin in the middle of a line of the file) is removed
    // unless the window begins at the start of the file. A nonzero end is the 1-based offset at
    // which the window must stop (the start of the window shown before): the window then ends
    // exactly there, so that paging back shows every line once.
    void load(std::int64_t start, const ReadAt& read, bool drop_first = false,
              std::int64_t end = 0);

    // The search's step over a window that cannot hold the pattern: reads the window that
    // begins at start and, when it is not the last one, cannot make the longest line longer and
    // holds the (upper-case) pattern nowhere, sets file_position to where the next window
    // begins, as load would, without indexing it all, and returns true. Otherwise returns false
    // with file_position at start. Either way the window's lines are not valid: load comes next.
    [[nodiscard]] bool pass_over(std::int64_t start, const ReadAt& read, std::string_view pattern);
    // The same over bytes of the file already in memory, without copying them into the window.
    // need_bytes: the bytes do not hold the whole window (and some bytes after it).
    struct FileBytes {
        const std::uint8_t* data = nullptr;
        std::uint64_t offset = 0;  // 0-based file offset of data[0]
        std::size_t size = 0;
        // What the thread that read them noted of the bytes (see byte_scan::note_piece), of
        // their own piece and of the piece before; null or empty when nothing was noted.
        const std::vector<std::uint64_t>* notes = nullptr;
        const std::vector<std::uint64_t>* notes_before = nullptr;
    };
    enum class Passed { no, yes, need_bytes };
    [[nodiscard]] Passed pass_over(std::int64_t start, const FileBytes& bytes,
                                   std::string_view pattern);
    // How many bytes a window that begins at start reads (less at the end of the file).
    [[nodiscard]] std::uint32_t window_length(std::int64_t start) const;

    // Lines: 1 to line_count, the last one the end position (an empty line).
    [[nodiscard]] std::uint32_t line_start(std::uint16_t line) const;
    [[nodiscard]] std::uint32_t line_length(std::uint16_t line) const;
    // The encoding of the file, judged from the start of its first window: a UTF-8 file's lines
    // are cut after 80 characters, not bytes, and shown character by character.
    [[nodiscard]] platform::TextEncoding encoding() const { return encoding_; }

    // Copies the line's text into the line field (cut to 80, trailing blanks and control
    // characters dropped, a leading LF removed) and returns it.
    std::string_view extract_line(std::uint16_t line);
    // A line whose text begins with a full stop (a dot line). A leading LF is not counted, so
    // a dot line after an empty line of an LF file is still one.
    [[nodiscard]] bool is_dot_line(std::uint16_t line) const;
    // The line one screen step higher, or the first of the dot lines of a page in between.
    [[nodiscard]] std::uint16_t back_one_screen(std::uint16_t current) const;
    // The line that holds the 1-based file offset: the last one starting at or before it.
    [[nodiscard]] std::uint16_t line_at_offset(std::int64_t offset) const;
    // The first line from `from` (below the line count) whose text, in upper case, contains the
    // upper-case pattern; 0 when none.
    [[nodiscard]] std::uint16_t find(std::uint16_t from, std::string_view pattern) const;
    // The first line from `from` that holds any of the patterns; 0 when none.
    [[nodiscard]] std::uint16_t find_any(std::uint16_t from,
                                         const std::vector<std::string>& patterns) const;

    // Lays out the page that starts at current (0 counts as 1): row kinds and texts, top line,
    // next line and last row. The dot lines read at the top are reported in dots; with
    // titles_as_headings a title line is shown as a heading. Returns the page's top line.
    std::uint16_t compose_page(std::uint16_t current, bool titles_as_headings, PageDots& dots);

    [[nodiscard]] bool big_file_mode() const
    {
        return file_size > static_cast<std::int64_t>(limits_.big_file_size);
    }
    // More of the file follows this window.
    [[nodiscard]] bool more_after() const { return !reaches_end_; }
    // 1-based file offset of the first byte of line 1.
    [[nodiscard]] std::int64_t window_start() const { return window_start_; }
    [[nodiscard]] bool at_file_start() const { return window_start_ <= 1; }
    // 1-based file offset of the byte at a buffer position.
    [[nodiscard]] std::int64_t file_offset_of(std::uint32_t position) const
    {
        return base_ + static_cast<std::int64_t>(position);
    }
    [[nodiscard]] std::uint8_t byte_at(std::uint32_t position) const { return buffer_[position]; }

    // The window's state, as the pages and commands read it.
    std::uint16_t line_count = 1;
    std::uint32_t fill = 1;
    std::uint32_t scan_position = 1;
    std::uint16_t longest_line = 40;
    std::int16_t indent = 21;
    std::int64_t file_position = 1;  // where the next window begins
    std::int64_t file_size = 0;
    ShortString<12> entry_name;
    int blocks_read = 0;
    std::uint16_t top_line = 1;
    std::uint16_t next_line = 1;
    std::uint16_t last_row = first_text_row;
    std::array<RowKind, last_text_row + 1> row_kind{};
    std::array<std::string, last_text_row + 1> row_text{};
    std::string line;

private:
    std::uint32_t read_blocks(std::int64_t start, const ReadAt& read, std::int64_t end);
    // Reads and indexes the window's lines (load without its last steps).
    void load_lines(std::int64_t start, const ReadAt& read, std::int64_t end);
    // After a window that stopped at its line limit before end: the file offset at which a
    // window holding the last lines before end begins.
    [[nodiscard]] std::int64_t start_of_last_lines(const ReadAt& read, std::int64_t end);
    void index_lines();
    // Where a line that begins at s is cut: after its 80th character, when that character ends
    // at or before limit; 0 when the line is not that long before limit.
    [[nodiscard]] std::uint32_t cut_after(std::uint32_t s, std::uint32_t limit) const;
    // The characters of the bytes from..to - 1 (one a byte in a code page 437 text).
    [[nodiscard]] std::uint32_t characters_between(std::uint32_t from, std::uint32_t to) const;
    // The bytes of a line's text, before its trailing blanks and control bytes.
    [[nodiscard]] std::uint32_t text_length(std::uint32_t start, std::uint32_t length) const;
    [[nodiscard]] bool drop_cut_last_line();  // false: a window of a single line
    [[nodiscard]] bool pass_over_bytes(std::int64_t start, const std::uint8_t* bytes,
                                       std::string_view pattern, const FileBytes* noted = nullptr);
    void fill_table_end();
    void remove_first_line();
    void map_breaks();
    void read_dot_line(std::string_view text, bool titles_as_headings, PageDots& dots, int& row);

    WindowLimits limits_;
    std::vector<std::uint8_t> buffer_;       // positions 1 to the capacity; 0 unused
    std::vector<std::uint32_t> line_table_;  // entries 0 to line_limit + 100
    // How far loads have written into the buffer and the table since the last clear.
    std::size_t bytes_written_ = 0;
    std::size_t entries_written_ = 0;
    std::int64_t base_ = 0;  // file offset of buffer position 1, less one
    std::int64_t window_start_ = 1;
    bool reaches_end_ = true;
    platform::TextEncoding encoding_ = platform::TextEncoding::ascii;
    bool stopped_by_limit_ = false;
    std::vector<std::uint64_t> break_map_;  // the break bytes of the window, one bit each
};

}  // namespace torvela
