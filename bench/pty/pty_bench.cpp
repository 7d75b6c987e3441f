// Benchmark of the real program through a pseudo-terminal of 80 x 25: the program is started as
// a user starts it, keys are written to it, and the time runs from the last key written to the
// last byte of its answer; the bytes of the answer are counted. Each figure stands beside the
// tools a user would take instead (grep in the C locale and in UTF-8, ripgrep where it is
// installed, less, vim), measured in the same rounds, ours and each anchor in turn. A row gives
// the median and the range of each time and the median and range of the per-round ratios
// (ours / anchor); a goal is met when the median ratio is within it.
//
//   torvela_bench_pty [--program PATH] [--demo DIR] [--work DIR] [--repeats N] [--quick]
//                     [--only records|reader|files|start|page|typing] [--file-counts N,N,...]
//
// The data (databases of 6,553 records with ten extra lines each and of 65,535 records, text
// files of 1 MiB and 1 GiB, directories of 300, 3,000 and 30,000 files of 1 KB) is written under
// the work directory (a fresh one in /tmp by default) and removed at the end.
// --quick uses small data and one round: a check that every step still reaches its answer.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_data.h"
#include "bench_figures.h"
#include "store/record.h"

#ifndef TORVELA_PROGRAM
// Default of --program. main turns it into an absolute path, so a bare name means a file in the
// current directory, not one looked up in PATH.
#define TORVELA_PROGRAM "torvela"
#endif
#ifndef TORVELA_DEMO
// Default of --demo; main stops at once when this directory has no TORVELA.MDF.
#define TORVELA_DEMO "demo"
#endif

namespace {

namespace fs = std::filesystem;
using torvela::StoredRecord;
using torvela::bench::Clock;
using torvela::bench::first_names;
using torvela::bench::fixed;
using torvela::bench::median;
using torvela::bench::on_path;
using torvela::bench::pick;
using torvela::bench::print_rows;
using torvela::bench::Row;
using torvela::bench::spread;
using torvela::bench::surnames;
using torvela::bench::towns;
namespace bench = torvela::bench;

// Neither the generated lines nor the generated records contain this word, so a search for it has
// to go through all of them.
constexpr const char* missing_word = "QUIZZICAL";
// These two give both the window size of the pseudo-terminal and the size of ScreenModel. They
// have to agree, or the model would put text elsewhere than the program does.
constexpr int screen_columns = 80;
constexpr int screen_rows = 25;
// An answer is complete when its text is on the screen and nothing more has come for this long:
// longer than the program's pause between screen updates during a long search.
constexpr auto quiet_time = std::chrono::milliseconds(300);
// wait_answer gives up after this time, even while output is still coming.
constexpr auto answer_limit = std::chrono::seconds(120);

namespace keys {
// The sequences are those of an xterm, in line with the TERM that PtySession sets for the program.
constexpr const char* enter = "\r";
constexpr const char* f3 = "\x1bOR";
constexpr const char* f4 = "\x1bOS";
// Split in two literals because a hex escape takes in every hex digit that follows: in one literal
// the "e" would become part of the number.
constexpr const char* alt_e =
    "\x1b"
    "e";
constexpr const char* f5 = "\x1b[15~";
constexpr const char* page_down = "\x1b[6~";
constexpr const char* home = "\x1b[H";
constexpr const char* right = "\x1b[C";
}  // namespace keys

// Status 1 stands for a benchmark that could not be carried out; main returns 2 when it ran but
// missed a goal.
[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "torvela_bench_pty: %s\n", why.c_str());
    std::exit(1);
}

// Runs the command in place of this (child) process; 127 when it cannot be started.
[[noreturn]] void exec_command(const std::vector<std::string>& argv)
{
    // execvp wants an array of plain char pointers that ends with a null pointer. They point into
    // the strings of argv, which live until the new program replaces this process.
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp failed. _exit leaves out the exit handlers and the flushing of
    // stdio buffers, which are copies of the parent's and would be written twice.
    _exit(127);
}

double ms_between(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Enough of a terminal to read the text on its screen: cursor moves, erases, inserts and
// deletes, line feeds that scroll; colours and modes are read and dropped.
class ScreenModel {
public:
    ScreenModel() { clear(); }

    // Blanks the cells only: the cursor and the scroll region stay, as the erase sequence in
    // control() needs.
    void clear() { cells_.assign(screen_rows, std::u32string(screen_columns, U' ')); }

    // The state of an unfinished sequence is kept in members, so an escape sequence or a UTF-8
    // character cut in two by a read goes on with the next call.
    void play(const char* bytes, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i) {
            feed(static_cast<unsigned char>(bytes[i]));
        }
    }

    // Looks at one row at a time: text that runs over the end of a row is not found, so the texts
    // waited for must each fit on one row.
    [[nodiscard]] bool contains(const std::string& text) const
    {
        for (const auto& row : cells_) {
            if (utf8(row).find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // The whole screen, one line per row, for the messages of fail().
    [[nodiscard]] std::string text() const
    {
        std::string all;
        for (const auto& row : cells_) {
            all += utf8(row) + "\n";
        }
        return all;
    }

private:
    // What the next byte belongs to: plain text, the byte after ESC, the parameters of a control
    // sequence, a string such as a window title, or the one byte naming a character set.
    enum class State { ground, escape, csi, osc, charset };

    static std::string utf8(const std::u32string& row)
    {
        std::string out;
        for (char32_t c : row) {
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                // Two bytes, as for U+00E9: 0xE9 >> 6 is 3, giving C3, and the low six bits are
                // 0x29, giving A9.
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }

    // The cursor stops in the last column instead of wrapping, so a further character replaces the
    // one there.
    void put(char32_t c)
    {
        if (column_ >= screen_columns) {
            column_ = screen_columns - 1;
        }
        cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = c;
        if (column_ < screen_columns - 1) {
            ++column_;
        }
    }

    void line_feed()
    {
        if (row_ == bottom_) {
            // Scrolling removes the top row of the region and puts a blank one at its bottom; rows
            // outside the region keep their place. After the erase, index bottom_ is just behind
            // the rows that moved up: with a region of 0 to 24, 24 rows are left and the insert at
            // 24 appends.
            cells_.erase(cells_.begin() + top_);
            cells_.insert(cells_.begin() + bottom_, std::u32string(screen_columns, U' '));
        } else if (row_ < screen_rows - 1) {
            ++row_;
        }
    }

    // Moves the state machine on by one byte; each finished sequence leads back to ground.
    void feed(unsigned char b)
    {
        switch (state_) {
        case State::ground: ground(b); break;
        case State::escape:
            if (b == '[') {
                state_ = State::csi;
                params_.clear();
            } else if (b == ']') {
                state_ = State::osc;
            } else if (b == '(' || b == ')') {
                // The byte after the bracket must be swallowed too, or ESC ( B would leave a B on
                // the screen.
                state_ = State::charset;
            } else {
                // Other escapes are taken as two bytes long and have no effect on the model.
                state_ = State::ground;
            }
            break;
        case State::charset: state_ = State::ground; break;
        case State::osc:
            // The string ends with BEL or with ESC and a backslash; in the second case the ESC is
            // passed over like the text and the backslash ends it.
            if (b == 7 || b == '\\') {
                state_ = State::ground;
            }
            break;
        case State::csi:
            // Bytes from 0x40 to 0x7E end a control sequence and name its action; what comes
            // before is collected as parameters.
            if (b >= 0x40 && b <= 0x7E) {
                control(static_cast<char>(b));
                state_ = State::ground;
            } else {
                params_ += static_cast<char>(b);
            }
            break;
        }
    }

    void ground(unsigned char b)
    {
        // Inside a UTF-8 character this comes before all other tests. Each byte adds six bits: E2
        // 94 80 starts with code 2 and two bytes pending, goes to 0x94, then to 0x2500, which is
        // put in one cell.
        if (pending_ > 0) {
            code_ = (code_ << 6) | (b & 0x3F);
            if (--pending_ == 0) {
                put(code_);
            }
            return;
        }
        if (b == 0x1B) {
            state_ = State::escape;
        } else if (b == '\r') {
            column_ = 0;
        } else if (b == '\n') {
            line_feed();
        } else if (b == '\b') {
            // Backspace only moves the cursor; the character stays.
            column_ = std::max(0, column_ - 1);
        } else if (b >= 0xF0) {
            // The lead byte tells how many bytes follow and gives the top bits of the code. The
            // tests run from the largest value down, so each range needs only its lower bound.
            code_ = b & 0x07;
            pending_ = 3;
        } else if (b >= 0xE0) {
            code_ = b & 0x0F;
            pending_ = 2;
        } else if (b >= 0xC0) {
            code_ = b & 0x1F;
            pending_ = 1;
        } else if (b >= 0x20 && b != 0x7F) {
            // Control bytes not handled above, such as BEL, leave the screen as it is.
            put(b);
        }
    }

    // The parameters as numbers, a missing one as 0: ";12" gives {0, 12}. There is at least one
    // element even without parameters, so control() may read n[0] unchecked.
    [[nodiscard]] std::vector<int> numbers() const
    {
        std::vector<int> n{0};
        for (char c : params_) {
            if (c == ';') {
                n.push_back(0);
            } else if (c >= '0' && c <= '9') {
                n.back() = n.back() * 10 + (c - '0');
            }
        }
        return n;
    }

    void control(char final_byte)
    {
        // Private sequences, such as ?25l for hiding the cursor, share their final letters with
        // the standard ones and must not be carried out as those.
        if (!params_.empty() && (params_[0] == '?' || params_[0] == '>' || params_[0] == '=')) {
            return;
        }
        const std::vector<int> n = numbers();
        // Parameter k, or the fallback when it is absent or 0, as terminals treat both alike for
        // moves and counts.
        auto arg = [&n](std::size_t k, int fallback) {
            return k < n.size() && n[k] != 0 ? n[k] : fallback;
        };
        auto& row = cells_[static_cast<std::size_t>(row_)];
        const auto column = static_cast<std::size_t>(std::min(column_, screen_columns - 1));
        switch (final_byte) {
        case 'H':
        case 'f':
            // Positions are sent counting from 1 and kept counting from 0: "12;40H" gives row 11
            // and column 39, a bare "H" the top left corner.
            row_ = std::clamp(arg(0, 1) - 1, 0, screen_rows - 1);
            column_ = std::clamp(arg(1, 1) - 1, 0, screen_columns - 1);
            break;
        case 'G': column_ = std::clamp(arg(0, 1) - 1, 0, screen_columns - 1); break;
        case 'd': row_ = std::clamp(arg(0, 1) - 1, 0, screen_rows - 1); break;
        // Relative moves stop at the edge of the screen and do not scroll.
        case 'A': row_ = std::max(0, row_ - arg(0, 1)); break;
        case 'B': row_ = std::min(screen_rows - 1, row_ + arg(0, 1)); break;
        case 'C': column_ = std::min(screen_columns - 1, column_ + arg(0, 1)); break;
        case 'D': column_ = std::max(0, column_ - arg(0, 1)); break;
        case 'J':
            // For the erases, 0 is a choice of its own, from the cursor to the end, so n[0] is
            // read directly and not through arg().
            if (n[0] == 2 || n[0] == 3) {
                clear();
            } else if (n[0] == 0) {
                std::fill(row.begin() + static_cast<std::ptrdiff_t>(column), row.end(), U' ');
                for (auto r = static_cast<std::size_t>(row_ + 1); r < cells_.size(); ++r) {
                    cells_[r].assign(screen_columns, U' ');
                }
            }
            break;
        case 'K':
            if (n[0] == 0) {
                std::fill(row.begin() + static_cast<std::ptrdiff_t>(column), row.end(), U' ');
            } else if (n[0] == 2) {
                row.assign(screen_columns, U' ');
            } else {
                // Erases from the start of the row up to and including the cell of the cursor,
                // hence the + 1.
                std::fill(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(column) + 1, U' ');
            }
            break;
        case 'X':
            // Blanks cells in place, at most up to the end of the row; nothing moves.
            for (std::size_t k = column;
                 k < row.size() && k < column + static_cast<std::size_t>(arg(0, 1)); ++k) {
                row[k] = U' ';
            }
            break;
        case '@': {
            // No more cells than are left from the cursor on: at column 78 a count of 5 becomes 2.
            // The insert makes the row longer, and the resize cuts off what was pushed past the
            // last column.
            const auto count =
                std::min<std::size_t>(static_cast<std::size_t>(arg(0, 1)), row.size() - column);
            row.insert(column, count, U' ');
            row.resize(screen_columns);
            break;
        }
        case 'P': {
            // Limited in the same way. The erase draws the rest of the row to the left, and the
            // resize fills the end with blanks to keep the row at full width.
            const auto count =
                std::min<std::size_t>(static_cast<std::size_t>(arg(0, 1)), row.size() - column);
            row.erase(column, count);
            row.resize(screen_columns, U' ');
            break;
        }
        case 'r':
            // Sets the scroll region, both ends included; without parameters it is the whole
            // screen. bottom_ is held at top_ or below it on the screen, which line_feed() relies
            // on for its erase and insert. The cursor goes to the top left corner.
            top_ = std::clamp(arg(0, 1) - 1, 0, screen_rows - 1);
            bottom_ = std::clamp(arg(1, screen_rows) - 1, top_, screen_rows - 1);
            row_ = 0;
            column_ = 0;
            break;
        // Colours and other sequences that move no text end here.
        default: break;
        }
    }

    // Holds screen_rows rows of screen_columns cells, one character each. Every operation must
    // restore these sizes, because put() and control() index without a check.
    std::vector<std::u32string> cells_;
    // Cursor position, counted from 0 and kept inside the screen by each move.
    int row_ = 0;
    int column_ = 0;
    // First and last row of the scroll region.
    int top_ = 0;
    int bottom_ = screen_rows - 1;
    State state_ = State::ground;
    std::string params_;
    // The UTF-8 character being put together and the number of its bytes still to come.
    char32_t code_ = 0;
    int pending_ = 0;
};

// What came back for the keys written: the time to its last byte and the bytes.
struct Answer {
    double ms = 0;
    // All bytes read while waiting, escape sequences included, not only visible text.
    std::size_t bytes = 0;
};

// One program in a pseudo-terminal of 80 x 25.
class PtySession {
public:
    PtySession(const std::vector<std::string>& argv, const fs::path& directory)
    {
        // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the benchmark
        // itself.
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            fail("no pseudo-terminal");
        }
        // Copied into a string, since ptsname returns a buffer that a later call may overwrite.
        const std::string slave_name = ptsname(master_);
        winsize size{};
        size.ws_row = screen_rows;
        size.ws_col = screen_columns;
        // Taken before the fork, so that first_screen() counts the creation of the process and the
        // loading of the program.
        started_ = Clock::now();
        pid_ = fork();
        if (pid_ < 0) {
            fail("fork failed");
        }
        if (pid_ == 0) {
            // Only the leader of a session without a terminal can take one as its controlling
            // terminal, so this has to come before TIOCSCTTY.
            setsid();
            const int slave = open(slave_name.c_str(), O_RDWR);
            if (slave < 0) {
                _exit(126);
            }
            ioctl(slave, TIOCSCTTY, 0);
            // Set before the program is started, so that its first question about the window size
            // is answered with 80 x 25.
            ioctl(slave, TIOCSWINSZ, &size);
            dup2(slave, 0);
            dup2(slave, 1);
            dup2(slave, 2);
            // Standard input, output and error now refer to the terminal. The extra descriptor is
            // closed unless it is itself one of the three.
            if (slave > 2) {
                close(slave);
            }
            // Left open, the master side would be handed on to the program.
            close(master_);
            // A failure here ends the child, and the parent notices it in read_some() as a program
            // that ended.
            if (chdir(directory.c_str()) != 0) {
                _exit(126);
            }
            // A fixed environment makes runs comparable: TERM has to fit the key sequences and
            // ScreenModel, and UTF-8 is what the model decodes.
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            // LC_ALL would override LANG.
            unsetenv("LC_ALL");
            unsetenv("TMUX");
            // Options the user keeps in LESS would change what less draws, and with it the bytes
            // counted.
            setenv("LESS", "", 1);
            setenv("TORVELA_MOUSE", "0", 1);
            exec_command(argv);
        }
        // Lets write_all() come back with EAGAIN instead of blocking; reads are preceded by a
        // poll.
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }

    ~PtySession() { end(); }
    // A copy would kill the same process and close the same descriptor a second time.
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // The time from the start of the program to the last byte of its first screen.
    Answer first_screen(const std::string& text) { return wait_answer(started_, text); }

    // Writes the keys and waits for the text; the time runs from the write.
    Answer answer(const std::string& keys, const std::string& text)
    {
        // Output still coming from an earlier key is read first, or it would be counted in this
        // answer and lengthen its time.
        settle();
        const auto start = Clock::now();
        write_all(keys);
        return wait_answer(start, text);
    }

    // The same, the answer complete when the text is there and `gone` is not.
    Answer answer_without(const std::string& keys, const std::string& text, const std::string& gone)
    {
        settle();
        const auto start = Clock::now();
        write_all(keys);
        return wait_answer(start, text, gone);
    }

    // Keys on the way to a measurement: written, and their answer waited for.
    void step(const std::string& keys, const std::string& text)
    {
        // When the text is already on the screen, the wait comes down to quiet_time without
        // output.
        write_all(keys);
        wait_answer(Clock::now(), text);
    }

    // The largest resident size the program reached, in kB.
    [[nodiscard]] long peak_kb() const
    {
        // Has to be called while the program lives, as the entry in /proc goes away with it; 0
        // when no figure is found.
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmHWM:", 0) == 0) {
                // Skips the six characters of "VmHWM:"; atol passes over the blanks and stops
                // before the unit, so "VmHWM:    3480 kB" gives 3480.
                return std::atol(line.c_str() + 6);
            }
        }
        return 0;
    }

    // May be called again, since both members are set to -1. The test of pid_ matters: kill() with
    // -1 would signal every process the user may signal. waitpid then removes the dead child from
    // the process table.
    void end()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (master_ >= 0) {
            close(master_);
            master_ = -1;
        }
    }

private:
    void write_all(const std::string& bytes)
    {
        // A write may take only part of the bytes; the rest is offered again, also after EAGAIN
        // and EINTR.
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (errno != EAGAIN && errno != EINTR) {
                fail("the program's terminal cannot be written");
            }
        }
    }

    // Reads what is there; returns the bytes read (0 when nothing came within the wait).
    std::size_t read_some(int wait_ms)
    {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, wait_ms) <= 0) {
            return 0;
        }
        char buffer[65536];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        // Poll has reported something, so no bytes now means that the program closed its terminal,
        // usually by ending. Its last screen goes into the message, as it often holds the reason.
        if (n <= 0) {
            fail("the program ended:\n" + model_.text());
        }
        model_.play(buffer, static_cast<std::size_t>(n));
        return static_cast<std::size_t>(n);
    }

    // Returns once quiet_time has passed without a byte; each read starts that time anew.
    void settle()
    {
        auto last = Clock::now();
        while (Clock::now() - last < quiet_time) {
            if (read_some(20) > 0) {
                last = Clock::now();
            }
        }
    }

    Answer wait_answer(Clock::time_point start, const std::string& text,
                       const std::string& gone = "")
    {
        Answer answer;
        auto last = start;
        for (;;) {
            const std::size_t n = read_some(10);
            const auto now = Clock::now();
            if (n > 0) {
                answer.bytes += n;
                last = now;
            } else if (now - last >= quiet_time && model_.contains(text) &&
                       (gone.empty() || !model_.contains(gone))) {
                answer.ms = ms_between(start, last);
                return answer;
            }
            if (now - start > answer_limit) {
                fail("no \"" + text + "\" on the screen:\n" + model_.text());
            }
        }
    }

    int master_ = -1;
    pid_t pid_ = -1;
    Clock::time_point started_;
    ScreenModel model_;
};

// The time a command takes from its start to its exit, its output dropped; run in the locale
// given (LC_ALL), or in the bench's own when none is.
double time_command(const std::vector<std::string>& argv, const std::string& locale = "")
{
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        if (!locale.empty()) {
            setenv("LC_ALL", locale.c_str(), 1);
        }
        exec_command(argv);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        fail(argv[0] + " could not be run");
    }
    return ms_between(start, Clock::now());
}

// ---- The data ----

void write_at(std::fstream& file, std::size_t offset, const std::uint8_t* bytes, std::size_t n)
{
    // The offset may lie past the end of the file, as it does for the first record, written while
    // slot 0 is still empty.
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n));
}

// The demo database with its data records replaced by `count` records, every eighth with two
// extra lines, or every one with `lines_each` extra lines.
void write_records(const fs::path& directory, unsigned count, unsigned lines_each = 0)
{
    std::fstream data(directory / "TORVELA.DTA",
                      std::ios::binary | std::ios::out | std::ios::trunc | std::ios::in);
    std::fstream lines(directory / "TORVELA.LIN",
                       std::ios::binary | std::ios::out | std::ios::trunc | std::ios::in);
    std::uint16_t next_line = 0;
    for (unsigned n = 1; n <= count; ++n) {
        StoredRecord record;
        record.set_field(
            1, pick(surnames, n) + ", " + pick(first_names, n / 10) + " " + std::to_string(n));
        record.set_field(2, pick(surnames, n / 7) + " Trading Ltd");
        record.set_field(3, std::to_string(n % 90 + 1) + " Market Street");
        record.set_field(4, pick(towns, n / 3));
        record.set_field(5, "555 " + std::to_string(100000 + n));
        record.set_field(6, "customer, supplier, " + pick(towns, n));
        record.set_field(7, std::string(1, static_cast<char>('A' + n % 26)));
        record.set_field(8, "K" + std::to_string(n % 1000));
        record.set_field(9, "met at the fair of " + std::to_string(1990 + n % 30));
        record.set_added_word(static_cast<std::uint16_t>(35000 + n % 300));
        record.set_modified_word(static_cast<std::uint16_t>(35000 + n % 300));
        if (lines_each > 0) {
            record.set_link_word(static_cast<std::uint16_t>(next_line + 1));
            for (unsigned k = 1; k <= lines_each; ++k) {
                const auto at = static_cast<std::uint16_t>(next_line + k);
                const torvela::LineRecord line{
                    static_cast<std::uint16_t>(n),
                    static_cast<std::uint16_t>(k < lines_each ? at + 1 : 0),
                    torvela::ShortString<70>("Note " + std::to_string(k) + ": called about the " +
                                             "order of " + pick(towns, n + k))};
                write_at(lines, at * std::size_t{torvela::line_record_size},
                         torvela::encode_line_record(line).data(), torvela::line_record_size);
            }
            next_line = static_cast<std::uint16_t>(next_line + lines_each);
        } else if (n % 8 == 0 && next_line < 60000) {
            const torvela::LineRecord first{
                static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(next_line + 2),
                torvela::ShortString<70>("Called about the order of " + pick(towns, n))};
            const torvela::LineRecord second{
                static_cast<std::uint16_t>(n), 0,
                torvela::ShortString<70>("Sent the catalogue and the price list")};
            write_at(lines, (next_line + 1u) * torvela::line_record_size,
                     torvela::encode_line_record(first).data(), torvela::line_record_size);
            write_at(lines, (next_line + 2u) * torvela::line_record_size,
                     torvela::encode_line_record(second).data(), torvela::line_record_size);
            record.set_link_word(static_cast<std::uint16_t>(next_line + 1));
            next_line = static_cast<std::uint16_t>(next_line + 2);
        }
        write_at(data, n * torvela::stored_record_size, record.bytes.data(),
                 torvela::stored_record_size);
    }
    StoredRecord header;
    header.set_link_word(static_cast<std::uint16_t>(count));
    write_at(data, 0, header.bytes.data(), torvela::stored_record_size);
    const torvela::LineRecord line_header{0, next_line, {}};
    write_at(lines, 0, torvela::encode_line_record(line_header).data(), torvela::line_record_size);
}

// Lines of 40 to 79 characters of ordinary words, CR LF ended, up to the size.
void write_text(const fs::path& path, std::uint64_t size)
{
    // At most about 1 MiB is generated and then written repeatedly, so a file of 1 GiB needs no
    // such amount of memory.
    const std::string chunk =
        bench::word_lines(static_cast<std::size_t>(std::min<std::uint64_t>(1u << 20, size)));
    std::ofstream out(path, std::ios::binary);
    std::uint64_t written = 0;
    while (written < size) {
        // The last piece is cut to fit: the file has exactly `size` bytes, even if that ends it in
        // the middle of a line.
        const auto n_bytes = std::min<std::uint64_t>(chunk.size(), size - written);
        out.write(chunk.data(), static_cast<std::streamsize>(n_bytes));
        written += n_bytes;
    }
}

// The measurements work on this copy and leave the demo as it is. Subdirectories are not copied,
// and existing files are overwritten, so a work directory can be used again.
void copy_demo(const fs::path& demo, const fs::path& to)
{
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(demo)) {
        if (entry.is_regular_file()) {
            fs::copy_file(entry.path(), to / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
    }
}

// ---- The measurements ----

struct Settings {
    std::string program = TORVELA_PROGRAM;
    fs::path demo = TORVELA_DEMO;
    fs::path work;
    int repeats = 7;
    bool quick = false;
    std::string only;  // one measurement: records, reader, files, start, page, typing
    std::vector<unsigned> records = {6553, 65535};
    std::vector<std::uint64_t> text_sizes = {1ull << 20, 1ull << 30};
    std::vector<int> file_counts = {300, 3000, 30000};
    int files = 3000;  // the directory of the start-up figures
};

// A tool a user would take instead: its name and one timed run.
struct Anchor {
    std::string name;
    std::function<double()> run;
    double goal = 0;  // the largest ratio allowed against it; 0: shown, no goal
};

// grep in the C locale and in UTF-8 (each locale has its own pace), and ripgrep where it is
// installed; the goal stands against the anchor named in it.
std::vector<Anchor> grep_anchors(const std::vector<std::string>& grep_argv,
                                 const std::vector<std::string>& rg_argv, double goal,
                                 bool goal_in_c_locale)
{
    std::vector<Anchor> anchors;
    std::string shown = "`grep";
    for (std::size_t k = 1; k + 1 < grep_argv.size() && grep_argv[k][0] == '-'; ++k) {
        shown += " " + grep_argv[k];
    }
    shown += "`";
    anchors.push_back({shown + ", LC_ALL=C", [grep_argv] { return time_command(grep_argv, "C"); },
                       goal_in_c_locale ? goal : 0});
    anchors.push_back({shown + ", C.UTF-8",
                       [grep_argv] { return time_command(grep_argv, "C.UTF-8"); },
                       goal_in_c_locale ? 0 : goal});
    if (!rg_argv.empty() && on_path("rg")) {
        std::string rg_shown = "`rg";
        for (std::size_t k = 1; k + 1 < rg_argv.size() && rg_argv[k][0] == '-'; ++k) {
            rg_shown += " " + rg_argv[k];
        }
        anchors.push_back({rg_shown + "`", [rg_argv] { return time_command(rg_argv); }, 0});
    }
    return anchors;
}

// Runs ours and each anchor in turn, round after round; a row per anchor gives the medians and
// ranges of the times and the median and range of the per-round ratios (ours / anchor).
std::vector<Row> compare(const Settings& s, const std::string& work,
                         const std::function<double()>& ours, const std::vector<Anchor>& anchors)
{
    std::vector<double> mine;
    std::vector<std::vector<double>> theirs(anchors.size());
    std::vector<std::vector<double>> ratios(anchors.size());
    for (int i = 0; i < s.repeats; ++i) {
        mine.push_back(ours());
        for (std::size_t k = 0; k < anchors.size(); ++k) {
            theirs[k].push_back(anchors[k].run());
            ratios[k].push_back(mine.back() / theirs[k].back());
        }
    }
    std::vector<Row> rows;
    for (std::size_t k = 0; k < anchors.size(); ++k) {
        Row row;
        row.work = work;
        row.ours = spread(mine, 1) + " ms";
        row.peer = anchors[k].name + ": " + spread(theirs[k], 1) + " ms";
        row.ratio = spread(ratios[k], 2);
        if (anchors[k].goal > 0) {
            row.goal = "<= " + fixed(anchors[k].goal, 2);
            row.met = median(ratios[k]) <= anchors[k].goal;
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<Row> record_search(const Settings& s, unsigned count, unsigned lines_each)
{
    const fs::path dir = s.work / ("records" + std::to_string(count));
    copy_demo(s.demo, dir);
    write_records(dir, count, lines_each);
    const std::string data = (dir / "TORVELA.DTA").string();
    const std::string lines = (dir / "TORVELA.LIN").string();
    auto ours = [&] {
        PtySession t({s.program}, dir);
        t.first_screen("Read the welcome page first? (Y/N)");
        t.step("n", "<A> Welcome to TORVELA");
        t.step(keys::f3, "View Database");
        t.step(keys::f5, "Search Menu");
        t.step(keys::f5, "Use keywords? (Y/N)");
        t.step("n", "Search word(s):");
        t.step(missing_word, missing_word);
        t.step(keys::enter, "Start with which record?");
        return t.answer(keys::enter, std::string(missing_word) + " not found!").ms;
    };
    const auto anchors =
        grep_anchors({"grep", "-c", "-i", "-F", missing_word, data, lines},
                     {"rg", "-c", "-i", "-F", missing_word, data, lines}, 1.0, true);
    const std::string work =
        "All-fields search, " + std::to_string(count) + " records" +
        (lines_each > 0 ? " with " + std::to_string(lines_each) + " extra lines each" : "") +
        ", no hit";
    std::vector<Row> rows = compare(s, work, ours, anchors);
    fs::remove_all(dir);
    return rows;
}

std::string size_name(std::uint64_t size)
{
    return size >= (1ull << 30) ? std::to_string(size >> 30) + " GiB"
                                : std::to_string(size >> 20) + " MiB";
}

// The word a line at nine tenths of the file, or nowhere.
std::vector<Row> reader_search(const Settings& s, std::uint64_t size, bool hit)
{
    const fs::path dir = s.work / "big";
    copy_demo(s.demo, dir);
    const fs::path file = dir / "BIG.TXT";
    write_text(file, size);
    if (hit) {
        std::fstream text(file, std::ios::binary | std::ios::in | std::ios::out);
        text.seekp(static_cast<std::streamoff>(size / 10 * 9));
        text << "\r\n" << missing_word << "\r\n";
    }
    const std::string answer = hit ? std::string("Search word(s): ") : "";
    auto ours = [&] {
        PtySession t({s.program, file.string()}, dir);
        t.first_screen("(File 1)");
        t.step(keys::f5, "Search word(s):");
        t.step(missing_word, missing_word);
        // A hit shows its page with the word on it and the search prompt gone.
        return hit ? t.answer_without(keys::enter, missing_word, "Search word(s):").ms
                   : t.answer(keys::enter, std::string(missing_word) + " not found!").ms;
    };
    const auto anchors =
        grep_anchors({"grep", "-F", "-c", missing_word, file.string()},
                     {"rg", "-i", "-F", "-c", missing_word, file.string()}, 0.85, false);
    std::vector<Row> rows = compare(
        s, "Reader word search, " + size_name(size) + " file, " + (hit ? "hit at 90%" : "no hit"),
        ours, anchors);
    fs::remove(file);
    return rows;
}

void write_small_files(const fs::path& dir, int count)
{
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.TXT", i);
        write_text(dir / name, 1024);
    }
}

// Writes one of the files again (removed, then created), as a program that has just written
// the directory leaves it: its modification time is now.
void rewrite_first_file(const fs::path& dir)
{
    // Removing and creating changes the directory itself and its modification time; writing into
    // the existing file would change only the file's.
    fs::remove(dir / "F00000.TXT");
    write_text(dir / "F00000.TXT", 1024);
}

std::vector<Row> all_files_search(const Settings& s, int count, bool keep)
{
    const fs::path dir = s.work / "files";
    fs::remove_all(dir);
    copy_demo(s.demo, dir);
    write_small_files(dir, count);
    // just_written: the directory changes right before the key that starts the search.
    auto search = [&](bool just_written) {
        PtySession t({s.program}, dir);
        t.first_screen("Read the welcome page first? (Y/N)");
        t.step("n", "<A> Welcome to TORVELA");
        t.step(keys::f5, "Search Menu");
        t.step(keys::f4, "Search word(s):");
        t.step(missing_word, missing_word);
        if (just_written) {
            rewrite_first_file(dir);
        }
        return t.answer(keys::enter, "<A> Welcome to TORVELA").ms;
    };
    const std::vector<std::string> grep = {
        "sh", "-c", "cd '" + dir.string() + "' && exec grep -rliF " + missing_word + " ."};
    const std::vector<std::string> rg = {
        "sh", "-c", "cd '" + dir.string() + "' && exec rg -liF " + missing_word + " ."};
    const double goal = count >= 3000 ? 0.6 : 1.0;
    const std::string work =
        "All-files search of a directory, " + std::to_string(count) + " files of 1 KB";
    std::vector<Anchor> anchors;
    anchors.push_back({"`grep -rliF`, LC_ALL=C", [grep] { return time_command(grep, "C"); }, 0});
    anchors.push_back(
        {"`grep -rliF`, C.UTF-8", [grep] { return time_command(grep, "C.UTF-8"); }, goal});
    if (on_path("rg")) {
        anchors.push_back({"`rg -liF`", [rg] { return time_command(rg); }, 0});
    }
    // Just written: the directory changes right before each run, as when a user searches the
    // files a program has just written.
    std::vector<Anchor> fresh = anchors;
    for (Anchor& a : fresh) {
        a.run = [run = a.run, &dir] {
            rewrite_first_file(dir);
            return run();
        };
    }
    std::vector<Row> rows = compare(
        s, work + ", just written", [&] { return search(true); }, fresh);
    // Then as a user finds them, written some time before: a directory changed in the last
    // moments has its listing read again at every look, as its time stamp may not show a second
    // change yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    for (const Row& r : compare(
             s, work, [&] { return search(false); }, anchors)) {
        rows.push_back(r);
    }
    if (!keep) {
        fs::remove_all(dir);
    }
    return rows;
}

// Uses the directory that all_files_search() filled, so that has to run first. The limits are
// fixed figures; less is shown for comparison and has no part in them.
std::vector<Row> start_up(const Settings& s)
{
    const fs::path dir = s.work / "files";
    std::vector<double> ours;
    std::vector<double> less;
    std::vector<double> kb;
    for (int i = 0; i < s.repeats; ++i) {
        {
            // The inner block ends this program before less is started, so the two do not run side
            // by side.
            PtySession t({s.program}, dir);
            ours.push_back(t.first_screen("Read the welcome page first? (Y/N)").ms);
            // Read after the first screen is complete and before the session ends, so it covers
            // the whole start.
            kb.push_back(static_cast<double>(t.peak_kb()));
        }
        PtySession t({"less", "HELP.TXT"}, dir);
        less.push_back(t.first_screen("TORVELA").ms);
    }
    Row time;
    time.work = "Start-up in a directory of " + std::to_string(s.files) + " files";
    time.ours = fixed(median(ours), 1) + " ms";
    time.peer = "less: " + fixed(median(less), 1) + " ms";
    time.goal = "<= 5 ms";
    time.met = median(ours) <= 5.0;
    Row memory;
    memory.work = "Peak memory at start-up there";
    memory.ours = fixed(median(kb), 0) + " kB";
    memory.goal = "<= 4,000 kB";
    memory.met = median(kb) <= 4000;
    return {time, memory};
}

// A row comparing the bytes written for the same keys; met while ours stay within `limit`.
Row bytes_row(const std::string& work, const Answer& mine, const std::string& peer_name,
              const Answer& theirs, std::size_t limit, const std::string& goal)
{
    // ratio stays empty: the peer's bytes are shown, but only the fixed limit decides.
    Row row;
    row.work = work;
    row.ours = std::to_string(mine.bytes) + " B";
    row.peer = peer_name + ": " + std::to_string(theirs.bytes) + " B";
    row.goal = goal;
    row.met = mine.bytes <= limit;
    return row;
}

Row page_down_bytes(const Settings& s)
{
    const fs::path dir = s.work / "page";
    copy_demo(s.demo, dir);
    const fs::path file = dir / "PAGES.TXT";
    write_text(file, 64 * 1024);
    PtySession ours({s.program, file.string()}, dir);
    ours.first_screen("(File 1)");
    ours.answer(keys::page_down, "(File 1)");
    const Answer mine = ours.answer(keys::page_down, "(File 1)");
    PtySession less({"less", file.string()}, dir);
    less.first_screen("reader");
    less.answer(keys::page_down, "reader");
    const Answer theirs = less.answer(keys::page_down, "reader");
    // The goal: at most three quarters of what less writes for the same page.
    return bytes_row("Page forward in the reader: bytes written", mine, "less", theirs,
                     theirs.bytes * 3 / 4, "<= 0.75 x less");
}

Row typing_bytes(const Settings& s)
{
    const fs::path dir = s.work / "typing";
    copy_demo(s.demo, dir);
    // "over" ends in column 30, so an x typed with the cursor in column 31 gives "overx the", the
    // text both editors are waited for with.
    const std::string line = "The quick brown fox jumps over the lazy dog near the river.";
    {
        std::ofstream out(dir / "LINE.TXT", std::ios::binary);
        out << line << "\r\n"
            << "A second line.\r\n";
    }
    PtySession ours({s.program, (dir / "LINE.TXT").string()}, dir);
    ours.first_screen("(File 1)");
    ours.step(keys::alt_e, "The quick brown fox");
    ours.step(keys::home, "The quick brown fox");
    // One key at a time, each confirmed by the column shown. The blank after the number keeps
    // "Col: 3" from matching "Col: 31".
    for (int column = 2; column <= 31; ++column) {
        ours.step(keys::right, "Col: " + std::to_string(column) + " ");
    }
    const Answer mine = ours.answer("x", "overx the");
    // Without the user's settings, history or a swap file, so that only vim's own drawing is
    // counted.
    PtySession vim({"vim", "-u", "NONE", "-i", "NONE", "-N", "-n", "LINE.TXT"}, dir);
    vim.first_screen("The quick brown fox");
    // 0 goes to the first column, 30l moves 30 to the right, to column 31, and i starts inserting
    // there, the same place as in ours.
    vim.step("030li", "INSERT");
    const Answer theirs = vim.answer("x", "overx the");
    return bytes_row("One character typed in the middle of a 60-character line", mine, "vim",
                     theirs, 64, "<= 64 B");
}

Settings parse(int argc, char** argv)
{
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                fail(a + " needs a value");
            }
            return argv[++i];
        };
        if (a == "--program") {
            s.program = value();
        } else if (a == "--demo") {
            s.demo = value();
        } else if (a == "--work") {
            s.work = value();
        } else if (a == "--repeats") {
            s.repeats = std::max(1, std::atoi(value().c_str()));
        } else if (a == "--only") {
            s.only = value();
        } else if (a == "--file-counts") {
            s.file_counts.clear();
            std::string list = value();
            for (std::size_t at = 0; at < list.size();) {
                const std::size_t comma = std::min(list.find(',', at), list.size());
                s.file_counts.push_back(
                    std::max(1, std::atoi(list.substr(at, comma - at).c_str())));
                at = comma + 1;
            }
        } else if (a == "--quick") {
            s.quick = true;
        } else {
            fail("unknown argument " + a);
        }
    }
    if (s.quick) {
        s.repeats = 1;
        s.records = {200, 2000};
        s.text_sizes = {4u << 20};
        s.file_counts = {100};
        s.files = 100;
    }
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    Settings s = parse(argc, argv);
    s.program = fs::absolute(s.program).string();
    s.demo = fs::absolute(s.demo);
    bool own_work = false;
    if (s.work.empty()) {
        char pattern[] = "/tmp/torvela-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            fail("no work directory in /tmp");
        }
        s.work = pattern;
        own_work = true;
    }
    if (!fs::exists(s.demo / "TORVELA.MDF")) {
        fail("no demo database in " + s.demo.string());
    }

    std::vector<Row> rows;
    auto wanted = [&s](const char* name) { return s.only.empty() || s.only == name; };
    if (wanted("records")) {
        for (unsigned count : s.records) {
            std::fprintf(stderr, "record search, %u records...\n", count);
            // The smaller database has ten extra lines a record: the line file's share.
            for (const Row& r : record_search(s, count, count < 10000 ? 10 : 0)) {
                rows.push_back(r);
            }
        }
    }
    if (wanted("reader")) {
        for (std::uint64_t size : s.text_sizes) {
            for (bool hit : {false, true}) {
                std::fprintf(stderr, "reader search, %s...\n", size_name(size).c_str());
                for (const Row& r : reader_search(s, size, hit)) {
                    rows.push_back(r);
                }
            }
        }
    }
    if (wanted("files")) {
        for (int count : s.file_counts) {
            std::fprintf(stderr, "all-files search, %d files...\n", count);
            for (const Row& r : all_files_search(s, count, false)) {
                rows.push_back(r);
            }
        }
    }
    if (wanted("start")) {
        std::fprintf(stderr, "start-up...\n");
        const fs::path dir = s.work / "files";
        fs::remove_all(dir);
        copy_demo(s.demo, dir);
        write_small_files(dir, s.files);
        for (const Row& r : start_up(s)) {
            rows.push_back(r);
        }
    }
    if (wanted("page")) {
        rows.push_back(page_down_bytes(s));
    }
    if (wanted("typing")) {
        rows.push_back(typing_bytes(s));
    }
    if (own_work) {
        fs::remove_all(s.work);
    }

    const bool all_met = print_rows(rows);
    std::printf(
        "\nMedians and ranges over %d rounds; in each round ours and every anchor ran in "
        "turn, and the ratio is the median of the rounds' ratios.\n",
        s.repeats);
    return all_met ? 0 : 2;
}
