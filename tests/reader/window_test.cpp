// The reader window on bytes from memory: line cutting, windows over large files, the line
// table, dot lines, back_one_screen, the search and the page's rows.
#include "reader/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "reader/byte_scan.h"

namespace torvela {
namespace {

// Checks the reader window on strings in memory: a test loads a window through a read callback and
// compares the line table, the file positions or the composed rows with expected values. Loads
// form a chain: clear takes the file size, load fills the window from a position, and
// file_position then tells where the next load begins. Positions and line numbers count from 1,
// offsets into the test strings from 0. The larger tests compare two ways to one result, such as
// small windows against one large one.
ReadAt memory_source(const std::string& bytes)
{
    // The callback keeps a reference to the string, so the string has to live as long as the
    // callback is used.
    return [&bytes](std::uint64_t offset, std::uint8_t* buffer, std::size_t length) -> std::size_t {
        // A read at or past the end gives 0 bytes; without this the subtraction below could wrap
        // round to a huge length.
        if (offset >= bytes.size()) {
            return 0;
        }
        const std::size_t n = std::min<std::size_t>(length, bytes.size() - offset);
        std::memcpy(buffer, bytes.data() + offset, n);
        return n;
    };
}

ReaderWindow load_whole(const std::string& bytes, WindowLimits limits = {})
{
    ReaderWindow w(limits);
    w.clear(bytes.size());
    w.load(1, memory_source(bytes));
    return w;
}

std::vector<std::string> lines_of(ReaderWindow& w)
{
    std::vector<std::string> lines;
    for (std::uint16_t i = 1; i <= w.line_count; ++i) {
        lines.emplace_back(w.extract_line(i));
    }
    return lines;
}

std::string shown(const std::string& text)
{
    std::string out;
    for (const char byte : text) {
        // Where char is signed, a byte from 0x80 up would be negative and pass as a control byte,
        // so it is made unsigned before the comparison.
        const auto c = static_cast<unsigned char>(byte);
        if (c < 32) {
            out += "<" + std::to_string(c) + ">";
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines) {
        out += "[" + shown(l) + "]";
    }
    return out;
}

TEST(LineCutting, BytesBecomeLinesByTheBreakRules)
{
    const std::string x80(80, 'x');
    const std::string x79(79, 'y');
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;  // every line of the table, the end position included
    };
    // CR LF and LF CR each count as one break, while two equal bytes are two. Tab, form feed and
    // NUL end a line too, but stay as the first byte of the next one. A line is full at 80
    // characters, so CR LF behind 80 characters ends a further, empty line, which 79 characters do
    // not cause.
    const Case cases[] = {
        {"empty file: two empty rows", "", {"", ""}},
        {"one line without an end", "abc", {"abc", "", ""}},
        {"one line with CR LF", "abc\r\n", {"abc", "", ""}},
        {"trailing blanks: one empty row", "abc   ", {"abc", ""}},
        {"end-of-file mark dropped like a blank", "abc\x1a", {"abc", ""}},
        {"80 characters and CR LF: the CR starts a line", x80 + "\r\nb", {x80, "", "b", "", ""}},
        {"79 characters and CR LF", x79 + "\r\nb", {x79, "b", "", ""}},
        {"160 characters cut after 80",
         std::string(160, 'z'),
         {std::string(80, 'z'), std::string(80, 'z'), "", ""}},
        {"a tab ends a line and begins the next", "a\tb", {"a", "\tb", "", ""}},
        {"form feed",
         "a\x0c"
         "b",
         {"a",
          "\x0c"
          "b",
          "", ""}},
        {"NUL", std::string("a\0b", 3), {"a", std::string("\0b", 2), "", ""}},
        {"escape is not a break", "a\x1b[2Jb", {"a\x1b[2Jb", "", ""}},
        {"LF lines", "a\nb\nc", {"a", "b", "c", "", ""}},
        {"LF: one empty line is shown", "a\n\nb", {"a", "", "b", "", ""}},
        {"LF: three empty lines show as three", "a\n\n\n\nb", {"a", "", "", "", "b", "", ""}},
        {"LF: a file that begins with an empty line", "\na", {"", "a", "", ""}},
        {"CR LF: one empty line is shown", "a\r\n\r\nb", {"a", "", "b", "", ""}},
        {"CR LF: two empty lines show as two", "a\r\n\r\n\r\nb", {"a", "", "", "b", "", ""}},
        {"LF CR is one break", "a\n\rb", {"a", "b", "", ""}},
        {"CR alone", "a\rb\rc", {"a", "b", "c", "", ""}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b", "", ""}},
        {"only blanks", "   ", {"", ""}},
    };
    for (const Case& c : cases) {
        ReaderWindow w = load_whole(c.bytes);
        EXPECT_EQ(joined(c.lines), joined(lines_of(w))) << c.what;
        EXPECT_FALSE(w.more_after()) << c.what;
    }
}

TEST(LineCutting, IndentFollowsTheLongestLine)
{
    struct Case {
        std::string bytes;
        int indent;
    };
    // The numbers agree with half the free columns plus one, at most 21: (80 - 60) / 2 + 1 = 11,
    // and (80 - 79) / 2 + 1 = 1 in whole numbers. The 200 letters leave a tail of 40, which gives
    // 21.
    const Case cases[] = {
        {"short\r\nlines\r\n", 21},
        {std::string(60, 'a') + "\r\n", 11},
        {std::string(79, 'a') + "\r\nb", 1},
        {std::string(200, 'a'), 21},  // cut lines do not count as long lines
    };
    for (const Case& c : cases) {
        ReaderWindow w = load_whole(c.bytes);
        EXPECT_EQ(c.indent, w.indent) << shown(c.bytes.substr(0, 20));
    }
}

std::string numbered_lines(int count, const char* end = "\r\n")
{
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += "line " + std::to_string(i) + end;
    }
    return text;
}

// All the lines of a file as a reader paging forward through its windows sees them.
std::vector<std::string> page_through(const std::string& bytes, WindowLimits limits)
{
    ReaderWindow w(limits);
    w.clear(bytes.size());
    const ReadAt read = memory_source(bytes);
    w.load(1, read);
    std::vector<std::string> lines;
    // The bound ends the loop if a load should fail to move forward.
    for (int windows = 0; windows < 10000; ++windows) {
        // The last entry is left out, because it is the place where the next window begins and
        // would give that line twice.
        for (std::uint16_t i = 1; i < w.line_count; ++i) {
            lines.emplace_back(w.extract_line(i));
        }
        if (!w.more_after()) {
            break;
        }
        w.load(w.file_position, read);
    }
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

std::vector<std::string> text_lines(std::vector<std::string> lines)
{
    // Empty lines are left out on both sides of the comparison, so paging is judged by the lines
    // with text only.
    lines.erase(std::remove(lines.begin(), lines.end(), std::string()), lines.end());
    return lines;
}

TEST(Windows, SmallFilesAreHeldWholeAndLargerOnesInWindows)
{
    const WindowLimits small{16, 40, 64, 3000, 18};
    const std::string at_threshold(64, 'a');
    ReaderWindow whole = load_whole(at_threshold, small);
    EXPECT_FALSE(whole.big_file_mode());

    // 30 lines are 9 * 8 + 21 * 9 = 261 bytes, more than 64, so this load holds only the first of
    // several windows.
    ReaderWindow windowed = load_whole(numbered_lines(30), small);
    EXPECT_TRUE(windowed.big_file_mode());
    EXPECT_TRUE(windowed.more_after());

    // The program's own sizes: 40,960 bytes are one window, 40,961 are two.
    ReaderWindow exact = load_whole(std::string(40960, 'b'));
    EXPECT_FALSE(exact.big_file_mode());
    EXPECT_FALSE(exact.more_after());
    ReaderWindow one_more = load_whole(std::string(40961, 'b'));
    EXPECT_TRUE(one_more.big_file_mode());
}

TEST(Windows, PagingForwardShowsEveryLineOnceAcrossWindows)
{
    struct Case {
        const char* what;
        std::string bytes;
        WindowLimits limits;
    };
    const Case cases[] = {
        {"CR LF lines, tiny windows", numbered_lines(200), {16, 40, 64, 3000, 18}},
        {"LF lines, odd block size", numbered_lines(150, "\n"), {7, 50, 64, 3000, 18}},
        {"line limit inside a small file", numbered_lines(40), {4096, 40000, 40960, 5, 18}},
        {"line limit and windows", numbered_lines(300), {32, 200, 64, 4, 18}},
        {"the last byte of a file of one block more and one byte",
         std::string(40960, 'q') + "Z",
         {}},
    };
    for (const Case& c : cases) {
        // These limits are far above each case, so one load holds the whole file and serves as the
        // reference.
        ReaderWindow whole = load_whole(c.bytes, WindowLimits{4096, 2000000, 4000000, 60000, 18});
        const auto expected = text_lines(lines_of(whole));
        EXPECT_EQ(joined(expected), joined(text_lines(page_through(c.bytes, c.limits)))) << c.what;
    }
}

// Text of every kind of line end, empty lines, control bytes and lines longer than 80, in a
// repeatable order.
std::string mixed_text(unsigned seed, std::size_t size)
{
    static const char* const pieces[] = {"word ", "Reader ",  "\r\n", "\n", "\r",
                                         "\n\r",  "\r\n\r\n", "\t",   "\f", "x",
                                         "  ",    "\r\r",     "\n\n", "."};
    std::string text(100, 'L');  // a long line first: the longest line is 80 from then on
    text += "\r\n";
    unsigned state = seed;
    while (text.size() < size) {
        // Unsigned arithmetic wraps by definition. The pick below uses the upper bits because the
        // low bits of such a generator repeat after a few steps.
        state = state * 1103515245u + 12345u;
        const unsigned pick = (state >> 16) % 40;
        // Of 40 values, 14 choose one piece each, 2 give a run of 60 to 189 letters, and the other
        // 24 give a plain word. No piece has a Q, so QUIZZICAL cannot come about by chance.
        if (pick < 14) {
            text += pieces[pick];
        } else if (pick < 16) {
            text += std::string(60 + (state >> 8) % 130, 'm');  // cut into lines of 80
        } else {
            text += pieces[pick % 2];
        }
    }
    return text;
}

// The one-pass scan of a window finds the words wherever they lie, in either case, and
// otherwise counts the break bytes as a plain loop does.
TEST(WindowScan, FindsTheWordsAnywhereAndCountsBreakBytes)
{
    const std::string filler = "some text\r\nwith\tbreaks\nand more words ";
    for (std::size_t size : {5u, 40u, 63u, 64u, 65u, 200u, 1000u}) {
        std::string text;
        while (text.size() < size) {
            text += filler;
        }
        text.resize(size);
        // Long texts are tried at every 7th place only; 7 is odd, so both spellings, chosen by
        // even and odd places, still occur.
        for (std::size_t at = 0; at + 5 <= size; at += (size > 100 ? 7 : 1)) {
            std::string with = text;
            with.replace(at, 5, at % 2 == 0 ? "QuiZz" : "quizz");
            // The text begins at index 1, and the bytes around it are 13, itself a break byte. A
            // scan that counted past fill would find too many breaks.
            std::vector<std::uint8_t> bytes(with.size() + 300, 13);
            std::memcpy(bytes.data() + 1, with.data(), with.size());
            const auto fill = static_cast<std::uint32_t>(with.size());
            EXPECT_TRUE(byte_scan::scan_window(bytes.data(), fill, "QUIZZ").holds)
                << size << " at " << at;
            with.replace(at, 5, "quizX");
            std::memcpy(bytes.data() + 1, with.data(), with.size());
            const auto scan = byte_scan::scan_window(bytes.data(), fill, "QUIZZ");
            EXPECT_FALSE(scan.holds) << size << " at " << at;
            const auto breaks = std::count_if(with.begin(), with.end(), [](char c) {
                return static_cast<unsigned char>(c) <= 13;
            });
            EXPECT_EQ(static_cast<std::uint32_t>(breaks), scan.breaks) << size << " at " << at;
        }
    }
}

// Stepping over a window that cannot hold the words leads to the window that a full load
// leads to, with every kind of line end and cut line at the window's end.
TEST(Windows, PassingOverAWindowEndsWhereLoadingItEnds)
{
    const WindowLimits limit_sets[] = {{4096, 40000, 40960, 3000, 18},
                                       {64, 1000, 1024, 3000, 18},
                                       {64, 1000, 1024, 40, 18},
                                       {7, 300, 320, 3000, 18}};
    int passed = 0;
    for (const WindowLimits& limits : limit_sets) {
        for (unsigned seed = 1; seed <= 12; ++seed) {
            const std::string text = mixed_text(seed, 20 * limits.fill_limit);
            const ReadAt read = memory_source(text);
            // Three windows go through the same text: loaded loads each window and sets the
            // expected position, passing steps over through the read callback, and viewing steps
            // over with the bytes in memory.
            ReaderWindow loaded(limits);
            loaded.clear(text.size());
            loaded.load(1, read);
            ReaderWindow passing(limits);
            passing.clear(text.size());
            passing.load(1, read);
            ReaderWindow viewing(limits);
            viewing.clear(text.size());
            viewing.load(1, read);
            while (loaded.more_after()) {
                const std::int64_t start = loaded.file_position;
                // True means that file_position has moved to the start of the following window.
                // False leaves it at start, and the caller then has to load the window.
                const bool passed_over = passing.pass_over(start, read, "QUIZZICAL");
                const ReaderWindow::FileBytes bytes{
                    reinterpret_cast<const std::uint8_t*>(text.data()), 0, text.size()};
                const auto in_memory = viewing.pass_over(start, bytes, "QUIZZICAL");
                loaded.load(start, read);
                if (passed_over) {
                    ++passed;
                    ASSERT_EQ(loaded.file_position, passing.file_position)
                        << "seed " << seed << " window at " << start;
                } else {
                    ASSERT_EQ(start, passing.file_position);
                }
                // The check in memory can also give an answer that is neither yes nor no, and that
                // one is not compared. Yes and no have to agree with the other overload.
                if (in_memory == ReaderWindow::Passed::yes) {
                    ASSERT_TRUE(passed_over) << "seed " << seed << " window at " << start;
                    ASSERT_EQ(loaded.file_position, viewing.file_position);
                } else if (in_memory == ReaderWindow::Passed::no) {
                    ASSERT_FALSE(passed_over) << "seed " << seed << " window at " << start;
                }
                // Both are loaded even after a pass, so each round starts from the same state as
                // the reference.
                viewing.load(start, read);
                passing.load(start, read);
                ASSERT_EQ(loaded.file_position, passing.file_position);
                ASSERT_EQ(loaded.longest_line, passing.longest_line);
            }
        }
    }
    // Refusing each window would satisfy the checks above, so a minimum is asked for: more than 3
    // passes on average over the 4 * 12 = 48 texts.
    EXPECT_GT(passed, 150) << "windows were passed over";

    // Words that are in the window, and the last window, are never passed over.
    const std::string text = mixed_text(3, 200000) + "quizzical" + mixed_text(4, 100000);
    const ReadAt read = memory_source(text);
    ReaderWindow w;
    w.clear(text.size());
    w.load(1, read);
    std::int64_t start = w.file_position;
    // The loop ends at the first window that is refused, and loading that one must find the words.
    // Had their window been passed over, find would return 0.
    while (w.pass_over(start, read, "QUIZZICAL")) {
        start = w.file_position;
    }
    w.load(start, read);
    EXPECT_GT(w.find(1, "QUIZZICAL"), 0) << "the window at " << start << " holds the words";
    ReaderWindow last;
    last.clear(text.size());
    last.load(1, read);
    // A window that starts 30000 bytes before the end reaches the end of the file. It has to be
    // refused even for words it lacks, since no window follows it.
    const std::int64_t end_start = static_cast<std::int64_t>(text.size()) - 30000;
    last.load(end_start, read, true);
    EXPECT_FALSE(last.more_after());
    EXPECT_FALSE(last.pass_over(end_start, read, "NOWHERE"));
}

TEST(Windows, AWindowFromTheMiddleDropsItsFirstLineAndCanEndWhereAnotherBegins)
{
    const std::string text = numbered_lines(100);  // "line 1\r\n" ...
    const WindowLimits limits{16, 64, 64, 3000, 18};
    ReaderWindow w(limits);
    w.clear(text.size());
    const ReadAt read = memory_source(text);
    const auto at = static_cast<std::int64_t>(text.find("line 50")) + 3;  // inside line 50
    w.load(at, read, true);
    EXPECT_EQ("line 51", std::string(w.extract_line(1)));
    EXPECT_EQ(static_cast<std::int64_t>(text.find("line 51")) + 1, w.window_start());

    // A window that must end at line 51 ends with line 50 and goes on at line 51.
    const std::int64_t end = w.window_start();
    w.load(end - 60, read, true, end);
    EXPECT_EQ("line 50", std::string(w.extract_line(w.line_count - 1)));
    EXPECT_EQ(end, w.file_position);
    EXPECT_TRUE(w.more_after());
}

TEST(Windows, BlocksBeforeTheWindowAreNotRead)
{
    // A file of 1 GiB made up on the fly: the reads may only touch the window's own blocks.
    const std::uint64_t size = 1ull << 30;
    std::uint64_t lowest = size;
    std::uint64_t bytes_read = 0;
    const ReadAt read = [&](std::uint64_t offset, std::uint8_t* buffer, std::size_t length) {
        const std::size_t n = offset >= size ? 0 : std::min<std::uint64_t>(length, size - offset);
        for (std::size_t i = 0; i < n; ++i) {
            buffer[i] = (offset + i) % 64 == 63 ? '\n' : 'a';
        }
        lowest = std::min(lowest, offset);
        bytes_read += n;
        return n;
    };
    ReaderWindow w;
    w.clear(size);
    w.load(static_cast<std::int64_t>(size) - 40000, read, true);
    EXPECT_FALSE(w.more_after());
    // One block of 4096 bytes before the start is allowed, because a read may begin at the edge of
    // a block. That makes about 40000 + 4096 = 44096 bytes, under the 45000 asked for below.
    EXPECT_GE(lowest, size - 40000 - 4096);
    EXPECT_LT(bytes_read, 45000u);
    // The file ends with a line feed, since its size is a multiple of 64. Two empty entries follow
    // the last text in the table, so that text is at line_count - 2.
    EXPECT_EQ(std::string(63, 'a'), std::string(w.extract_line(w.line_count - 2)));
}

TEST(Windows, BackOneScreenStopsAtTheDotLinesOfAPage)
{
    std::string plain = numbered_lines(60);
    ReaderWindow w = load_whole(plain);
    EXPECT_EQ(1, w.back_one_screen(10));
    EXPECT_EQ(23, w.back_one_screen(40));

    std::string dotted;
    for (int i = 1; i <= 60; ++i) {
        dotted += (i == 30 ? std::string(".Heading") : "line " + std::to_string(i)) + "\r\n";
    }
    ReaderWindow d = load_whole(dotted);
    EXPECT_EQ(30, d.back_one_screen(40));
}

TEST(WindowSearch, FindsTheFirstLineHoldingTheWordsInAnyCase)
{
    ReaderWindow w = load_whole("alpha\r\nBeta gamma\r\ndelta\r\ngamma again\r\n" +
                                std::string(100, 'w') + "ord\r\n");
    EXPECT_EQ(2, w.find(1, "GAMMA"));
    EXPECT_EQ(4, w.find(3, "GAMMA"));
    EXPECT_EQ(0, w.find(5, "GAMMA"));
    EXPECT_EQ(0, w.find(1, "DELTA\r")) << "a line break is never part of a hit";
    EXPECT_EQ(0, w.find(1, "ALPHABETA")) << "nor are two lines one";
    EXPECT_EQ(6, w.find(1, "WORD"));
    ReaderWindow cut = load_whole(std::string(78, 'x') + "word\r\n");
    EXPECT_EQ(0, cut.find(1, "WORD")) << "nor is a line cut at 80 columns";
    EXPECT_EQ(1, cut.find(1, "XWO"));
    EXPECT_EQ(3, w.find(3, ""));
}

struct Page {
    ReaderWindow w;
    PageDots dots;
};

Page compose(const std::string& bytes, std::uint16_t current = 0, bool titles_as_headings = false)
{
    Page p{load_whole(bytes), {}};
    p.w.compose_page(current, titles_as_headings, p.dots);
    return p;
}

TEST(DotLines, TitlesLinksAndHeadings)
{
    Page title = compose("..  Chapter one\r\ntext\r\n");
    EXPECT_TRUE(title.dots.has_title);
    EXPECT_EQ("Chapter one", title.dots.title.str());
    EXPECT_EQ(RowKind::text, title.w.row_kind[4]);

    // Two dots with no text behind them give no title; the first dot marks a heading and the
    // second is its text.
    Page dots_only = compose("..\r\ntext\r\n");
    EXPECT_FALSE(dots_only.dots.has_title);
    EXPECT_EQ(RowKind::heading, dots_only.w.row_kind[4]);
    EXPECT_EQ(".", dots_only.w.row_text[4]);

    Page as_heading = compose("..Chapter\r\ntext\r\n", 0, true);
    EXPECT_FALSE(as_heading.dots.has_title);
    EXPECT_EQ(".Chapter", as_heading.w.row_text[4]);

    Page heading = compose(".   Section  \r\n.\r\ntext\r\n");
    EXPECT_EQ("Section", heading.w.row_text[4]);
    EXPECT_EQ(std::string(80, ' '), heading.w.row_text[5]) << "an empty heading is blank";
    EXPECT_EQ(RowKind::heading, heading.w.row_kind[5]);
    EXPECT_EQ(RowKind::text, heading.w.row_kind[6]);

    std::string many;
    // Links are stored from index 1, with the exclamation mark and without the dot. The 20th and
    // 21st are dropped, and their lines still take no row.
    for (int i = 1; i <= 21; ++i) {
        many += ".!F" + std::to_string(i) + ".TXT;File " + std::to_string(i) + "\r\n";
    }
    Page links = compose(many + "text\r\n");
    EXPECT_EQ(19, links.dots.link_count) << "links beyond the record's 19 entries are ignored";
    EXPECT_EQ("!F1.TXT;File 1", links.dots.links[1].str());
    EXPECT_EQ("!F19.TXT;File 19", links.dots.links[19].str());
    EXPECT_EQ(RowKind::text, links.w.row_kind[4]) << "link lines use no row";
}

TEST(DotLines, ADotLineEndsThePageAndBeginsTheNext)
{
    Page p = compose("a\r\nb\r\n.Head\r\nc\r\n");
    EXPECT_EQ(3, p.w.next_line);
    EXPECT_EQ(6, p.w.last_row);
    EXPECT_EQ(RowKind::blank, p.w.row_kind[6]);
    p.w.compose_page(p.w.next_line, false, p.dots);
    EXPECT_EQ("Head", p.w.row_text[4]);
    EXPECT_EQ(RowKind::text, p.w.row_kind[5]);

    // In an LF file the empty line before a dot line is shown and the dot line begins the
    // next page.
    Page lf = compose("a\n\n.Head\nb\n");
    EXPECT_EQ(3, lf.w.next_line);
    lf.w.compose_page(lf.w.next_line, false, lf.dots);
    EXPECT_EQ(RowKind::heading, lf.w.row_kind[4]);
    EXPECT_EQ("Head", lf.w.row_text[4]);
}

TEST(PageRows, TextSitsAtTheIndentAndAPageHoldsNineteenRows)
{
    Page p = compose(numbered_lines(30));
    EXPECT_EQ(std::string(20, ' ') + "line 1" + std::string(54, ' '), p.w.row_text[4]);
    EXPECT_EQ(20, p.w.next_line);
    EXPECT_EQ(23, p.w.last_row);
    EXPECT_EQ(RowKind::text, p.w.row_kind[22]);
}

}  // namespace
}  // namespace torvela
