// The terminal host: /dev/tty in raw mode, the screen through the renderer, keys and mouse
// through the decoder, signals through a self-pipe, the printer sink, the program runner.
#include "platform/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>
#include <vector>

#include "platform/dos_drives.h"
#include "platform/key_decoder.h"
#include "platform/key_queue.h"
#include "platform/mouse_driver.h"
#include "platform/pc_keys.h"
#include "platform/printer_sink.h"
#include "platform/process.h"
#include "platform/terminal_renderer.h"
#include "platform/terminal_signals.h"

namespace torvela::platform {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// While a long loop polls for keys, the screen is brought up to date at most this often.
constexpr milliseconds poll_present_interval{100};
constexpr milliseconds key_poll_interval{1};
// A paste whose end marker never comes is given up after this long without a byte.
constexpr milliseconds paste_give_up{1000};
// The shortest time between two bells.
constexpr milliseconds shortest_bell{50};
// Cursor to the top left and the whole terminal screen blanked.
constexpr std::string_view clear_terminal_sequence = "\x1b[H\x1b[2J";

KeyQueue::Millis now_ms()
{
    return std::chrono::duration_cast<milliseconds>(Clock::now().time_since_epoch()).count();
}

std::string environment_text(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

bool locale_is_utf8()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        std::string value = environment_text(name);
        if (value.empty()) {
            continue;
        }
        std::transform(value.begin(), value.end(), value.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return value.find("utf-8") != std::string::npos || value.find("utf8") != std::string::npos;
    }
    return false;
}

// NO_COLOR (set and not empty), or a terminal type known to have no colour.
bool terminal_has_colour()
{
    if (!environment_text("NO_COLOR").empty()) {
        return false;
    }
    const std::string term = environment_text("TERM");
    return !(term == "dumb" || term.rfind("vt", 0) == 0);
}

std::string start_directory()
{
    std::vector<char> buffer(PATH_MAX + 1);
    if (getcwd(buffer.data(), buffer.size()) == nullptr) {
        return "/";
    }
    return buffer.data();
}

std::string home_directory()
{
    std::string home = environment_text("HOME");
    if (home.empty()) {
        if (const passwd* entry = getpwuid(getuid())) {
            home = entry->pw_dir;
        }
    }
    return home.empty() ? "/" : home;
}

termios raw_mode(termios t)
{
    // No signals from keys, no flow control, no translation: Ctrl-C, Ctrl-S, Ctrl-Q and
    // Ctrl-Z arrive as keys and Enter as CR.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return t;
}

class TerminalHost : public Host {
public:
    TerminalHost(int tty_fd, const termios& saved, int wake_read, int wake_write);
    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    void present(const VideoMemory& video) override;
    [[nodiscard]] bool key_waiting() override;
    KeyPress take_key() override;
    void wait_input(const VideoMemory& video) override;
    void mark_ready() override { keys_.mark_ready(now_ms()); }
    std::optional<KeyPress> discard_keys_typed_while_busy(int busy_ms) override;
    [[nodiscard]] bool key_pressed_during_work() override;
    int discard_rest_of_paste() override { return keys_.discard_rest_of_paste(); }
    [[nodiscard]] std::uint32_t paste_of_last_key() const override { return keys_.last_paste(); }
    [[nodiscard]] int mouse_vertical() override { return mouse_.vertical(); }
    [[nodiscard]] std::uint16_t mouse_press_state() override { return mouse_.press_state(); }
    [[nodiscard]] std::uint16_t mouse_release_state() override { return mouse_.release_state(); }
    void mouse_reset() override { mouse_.reset(); }
    [[nodiscard]] int take_mouse_wheel() override { return mouse_.take_wheel(); }
    [[nodiscard]] std::optional<ScreenCell> take_left_press_cell() override
    {
        const auto cell = mouse_.take_left_press_cell();
        if (!cell) {
            return std::nullopt;
        }
        return ScreenCell{cell->first, cell->second};
    }
    void mouse_hide() override {}
    void tone(int frequency_hz, int duration_ms) override;
    [[nodiscard]] Date today() override;
    [[nodiscard]] bool printer_write(std::string_view bytes) override;
    [[nodiscard]] std::uint8_t printer_status() override { return printer_.status(); }
    void printer_end_job() override { printer_.end_job(); }
    [[nodiscard]] std::optional<std::string> printer_job_failure() override
    {
        return printer_.take_job_failure();
    }
    [[nodiscard]] std::string printer_fallback_file() override
    {
        return printer_.target().fallback ? printer_.target().where : std::string();
    }
    int run_program(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& directory, const ProgramSetup& setup = {}) override;
    [[nodiscard]] std::optional<std::string> environment(const std::string& name) override;
    [[nodiscard]] DosDrives& drives() override { return *drives_; }
    void set_hang_up_handler(HangUpHandler handler, void* context) override
    {
        hang_up_handler_ = handler;
        hang_up_context_ = context;
    }

private:
    void take_terminal();
    // Raw mode for the keys, the screen left as the program left it (see run_program).
    void take_keyboard();
    void give_back_terminal();
    void update_size();
    // Whether the screen page the program shows is all blank (cleared for a command).
    [[nodiscard]] bool page_is_blank() const;
    void write_terminal(std::string_view bytes);
    // Reads and decodes what is there, acts on signals; waits up to timeout_ms (-1: no limit)
    // for something to arrive. Returns true when a key or a mouse change arrived.
    bool pump(int timeout_ms);
    void look_for_input(Clock::time_point now);  // pump(0), at most once a millisecond
    [[nodiscard]] int next_timeout_ms(int limit_ms) const;
    void deliver(std::vector<DecodedInput>& inputs);
    void handle_wake_bytes();
    [[noreturn]] void hang_up(int sig);

    int tty_fd_;
    termios saved_;
    int wake_read_;
    int wake_write_;
    bool mouse_enabled_;
    bool terminal_gone_ = false;
    bool taken_ = false;
    TerminalRenderer renderer_;
    KeyDecoder decoder_;
    int escape_delay_ms_;
    Clock::time_point last_byte_{};
    Clock::time_point last_present_{};
    Clock::time_point last_pump_{};  // the last look for input from key_waiting
    Clock::time_point bell_quiet_until_{};
    bool beeped_behind_notice_ = false;  // a key came while the size notice showed
    const VideoMemory* last_video_ = nullptr;
    // After a program: its output stays on the main screen until the program's own screen
    // changes; until then only the bottom row (the prompt that waits for a key) is written.
    bool program_output_shown_ = false;
    ScreenPage page_at_return_{};
    std::string prompt_shown_;
    KeyQueue keys_;
    // Set while wait_input blocks: keys that arrive then were waited for.
    bool waiting_ = false;
    bool input_arrived_ = false;

    MouseDriver mouse_;

    PrinterSink printer_;
    std::unique_ptr<DosDrives> drives_;
    HangUpHandler hang_up_handler_ = nullptr;
    void* hang_up_context_ = nullptr;
    bool in_hang_up_handler_ = false;
};

TerminalHost::TerminalHost(int tty_fd, const termios& saved, int wake_read, int wake_write)
    : tty_fd_(tty_fd),
      saved_(saved),
      wake_read_(wake_read),
      wake_write_(wake_write),
      mouse_enabled_(environment_text("TORVELA_MOUSE") != "0"),
      renderer_(RenderSettings{locale_is_utf8(), terminal_has_colour(), 80, 25}),
      decoder_(locale_is_utf8()),
      escape_delay_ms_(escape_delay_ms(std::getenv("ESCDELAY"))),
      printer_(PrinterSink::choose(std::getenv("TORVELA_PRINTER"), std::getenv("PATH"),
                                   start_directory()))
{
    const std::string start = start_directory();
    drives_ = std::make_unique<DosDrives>(
        DosDrives::table_from_environment(start, home_directory(), std::getenv("TORVELA_DRIVES")),
        'C');
    take_terminal();
}

TerminalHost::~TerminalHost()
{
    give_back_terminal();
    terminal_signals::uninstall();
    close(wake_read_);
    close(wake_write_);
    close(tty_fd_);
}

void TerminalHost::take_terminal()
{
    if (terminal_gone_) {
        return;
    }
    const termios raw = raw_mode(saved_);
    tcsetattr(tty_fd_, TCSAFLUSH, &raw);
    terminal_signals::set_taken(true);
    taken_ = true;
    write_terminal(terminal_take_sequence(mouse_enabled_));
    update_size();
    renderer_.invalidate();
    decoder_ = KeyDecoder(locale_is_utf8());
}

void TerminalHost::take_keyboard()
{
    if (terminal_gone_) {
        return;
    }
    const termios raw = raw_mode(saved_);
    tcsetattr(tty_fd_, TCSAFLUSH, &raw);
    terminal_signals::set_taken(true);
    taken_ = true;
    update_size();
    decoder_ = KeyDecoder(locale_is_utf8());
}

void TerminalHost::give_back_terminal()
{
    if (!taken_) {
        return;
    }
    taken_ = false;
    // The handlers' copy restores exactly what a signal would: reset string, saved settings.
    terminal_signals::restore_terminal();
}

void TerminalHost::update_size()
{
    winsize size{};
    if (ioctl(tty_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        renderer_.resize(size.ws_col, size.ws_row);
    } else {
        renderer_.resize(screen_columns, screen_rows);
    }
    if (!renderer_.too_small()) {
        beeped_behind_notice_ = false;
    }
}

void TerminalHost::write_terminal(std::string_view bytes)
{
    while (!bytes.empty() && !terminal_gone_) {
        const ssize_t n = write(tty_fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd out{tty_fd_, POLLOUT, 0};
            poll(&out, 1, 1000);
        } else {
            terminal_gone_ = true;
        }
    }
}

void TerminalHost::present(const VideoMemory& video)
{
    last_video_ = &video;
    last_present_ = Clock::now();
    if (terminal_gone_ || !taken_) {
        return;
    }
    if (program_output_shown_) {
        const std::size_t above_bottom_row = (screen_rows - 1) * screen_columns * 2;
        if (std::equal(video.active_page().begin(), video.active_page().begin() + above_bottom_row,
                       page_at_return_.begin())) {
            // Only the bottom row changed (the prompt after the program): it goes on the
            // terminal's last row, under the program's output, which stays readable until a
            // key is answered.
            const std::string prompt = renderer_.row_text(video, screen_rows - 1);
            if (prompt != prompt_shown_) {
                prompt_shown_ = prompt;
                write_terminal("\x1b[" + std::to_string(renderer_.settings().rows) + ";1H\x1b[2K" +
                               prompt);
            }
            return;
        }
        program_output_shown_ = false;
        write_terminal(terminal_take_sequence(mouse_enabled_));
        renderer_.invalidate();
    }
    const std::string out = renderer_.render(video);
    write_terminal(out);
}

int TerminalHost::next_timeout_ms(int limit_ms) const
{
    int timeout = limit_ms;
    auto consider = [&timeout](Clock::duration left) {
        const auto ms = std::chrono::ceil<milliseconds>(left).count();
        const int value = static_cast<int>(std::clamp<long long>(ms, 0, INT_MAX));
        timeout = timeout < 0 ? value : std::min(timeout, value);
    };
    const auto now = Clock::now();
    if (decoder_.pending()) {
        const auto delay = decoder_.in_paste() ? paste_give_up : milliseconds(escape_delay_ms_);
        consider(last_byte_ + delay - now);
    }
    if (auto deadline = printer_.idle_deadline()) {
        consider(*deadline - now);
    }
    return timeout;
}

void TerminalHost::look_for_input(Clock::time_point now)
{
    // Long loops ask many thousand times a second; the terminal is read at most once a
    // millisecond, which no typist can tell from every time.
    if (now - last_pump_ >= key_poll_interval) {
        last_pump_ = now;
        pump(0);
    }
}

bool TerminalHost::pump(int timeout_ms)
{
    input_arrived_ = false;
    if (const int sig = terminal_signals::pending_hang_up()) {
        hang_up(sig);
    }
    pollfd fds[2] = {{wake_read_, POLLIN, 0}, {tty_fd_, POLLIN, 0}};
    const int ready = poll(fds, 2, next_timeout_ms(timeout_ms));
    if (ready > 0) {
        if ((fds[0].revents & POLLIN) != 0) {
            handle_wake_bytes();
        }
        if ((fds[1].revents & POLLIN) != 0) {
            char buffer[4096];
            const ssize_t n = read(tty_fd_, buffer, sizeof buffer);
            if (n > 0) {
                last_byte_ = Clock::now();
                std::vector<DecodedInput> inputs;
                decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), inputs);
                deliver(inputs);
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                terminal_gone_ = true;
            }
        } else if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            terminal_gone_ = true;
        }
    }
    if (terminal_gone_ && taken_) {
        hang_up(SIGHUP);
    }
    const auto now = Clock::now();
    if (decoder_.pending()) {
        const auto delay = decoder_.in_paste() ? paste_give_up : milliseconds(escape_delay_ms_);
        if (now - last_byte_ >= delay) {
            std::vector<DecodedInput> inputs;
            decoder_.flush(inputs);
            deliver(inputs);
        }
    }
    printer_.end_idle_job(now);
    if (const int sig = terminal_signals::pending_hang_up()) {
        hang_up(sig);
    }
    return input_arrived_;
}

void TerminalHost::deliver(std::vector<DecodedInput>& inputs)
{
    for (const DecodedInput& in : inputs) {
        if (in.kind == DecodedInput::Kind::key && renderer_.too_small()) {
            // A key typed while the size notice hides the screen would act on what cannot be
            // seen: it is dropped, with one beep for as long as the notice shows.
            if (!beeped_behind_notice_) {
                beeped_behind_notice_ = true;
                tone(300, 100);
            }
        } else if (in.kind == DecodedInput::Kind::key) {
            if (waiting_) {
                keys_.push_waited(in.key, in.paste);
            } else {
                keys_.push_busy(in.key, now_ms(), in.paste);
            }
            input_arrived_ = true;
        } else if (!renderer_.too_small() && mouse_.apply(in.mouse)) {
            // A click on a screen that cannot be seen (the size notice shows) is dropped.
            input_arrived_ = true;
        }
    }
}

void TerminalHost::handle_wake_bytes()
{
    char bytes[64];
    ssize_t n = 0;
    while ((n = read(wake_read_, bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            if (bytes[i] == terminal_signals::resized) {
                update_size();
            } else if (bytes[i] == terminal_signals::continued && taken_) {
                program_output_shown_ = false;
                take_terminal();
            }
        }
        if (last_video_ != nullptr) {
            present(*last_video_);
        }
    }
}

void TerminalHost::hang_up(int sig)
{
    // The handler runs once and to its end: while it runs, the tests for keys find none and a
    // wait for input (a message it could not help showing) is answered at once with Esc.
    HangUpHandler handler = hang_up_handler_;
    hang_up_handler_ = nullptr;
    std::string failure;
    if (handler != nullptr) {
        in_hang_up_handler_ = true;
        keys_.clear();
        failure = handler(hang_up_context_);
        in_hang_up_handler_ = false;
    }
    throw ProgramExit(128 + sig, failure);
}

bool TerminalHost::key_waiting()
{
    if (in_hang_up_handler_) {
        return !keys_.empty();
    }
    // Every long loop asks here; a hang-up or termination ends the program even while keys
    // typed ahead are waiting.
    if (const int sig = terminal_signals::pending_hang_up()) {
        hang_up(sig);
    }
    const auto now = Clock::now();
    if (keys_.empty()) {
        look_for_input(now);
    }
    if (last_video_ != nullptr && now - last_present_ >= poll_present_interval) {
        present(*last_video_);
    }
    // While the terminal is too small for the screen, only its size notice shows: keys wait
    // until the screen they act on can be seen.
    return !keys_.empty() && !renderer_.too_small();
}

KeyPress TerminalHost::take_key()
{
    if (keys_.empty()) {
        return {};
    }
    return keys_.pop();
}

bool TerminalHost::key_pressed_during_work()
{
    return key_waiting() && keys_.first_came_during_work();
}

std::optional<KeyPress> TerminalHost::discard_keys_typed_while_busy(int busy_ms)
{
    if (!in_hang_up_handler_) {
        look_for_input(Clock::now());  // what arrived during the work counts too
    }
    return keys_.discard_typed_while_busy(busy_ms);
}

void TerminalHost::wait_input(const VideoMemory& video)
{
    present(video);
    if (in_hang_up_handler_) {
        keys_.push_waited(key::escape);
        return;
    }
    waiting_ = true;
    try {
        while (keys_.empty() || renderer_.too_small()) {
            if (pump(-1) && !renderer_.too_small()) {
                break;
            }
        }
    } catch (...) {
        waiting_ = false;
        throw;
    }
    waiting_ = false;
}

void TerminalHost::tone(int /*frequency_hz*/, int duration_ms)
{
    const auto now = Clock::now();
    if (now < bell_quiet_until_) {
        return;
    }
    bell_quiet_until_ = now + std::max(milliseconds(duration_ms), shortest_bell);
    write_terminal("\a");
}

Date TerminalHost::today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool TerminalHost::printer_write(std::string_view bytes) { return printer_.write(bytes); }

bool TerminalHost::page_is_blank() const
{
    if (last_video_ == nullptr) {
        return false;
    }
    for (std::size_t i = 0; i < page_bytes; i += 2) {
        const std::uint8_t c = last_video_->active_page()[i];
        if (c != ' ' && c != 0) {
            return false;
        }
    }
    return true;
}

int TerminalHost::run_program(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& directory, const ProgramSetup& setup)
{
    // A program started on a cleared screen (a command) starts on a cleared terminal, with the
    // cursor at the top left, as it did on the PC: no earlier output is left above its own.
    const bool cleared = page_is_blank();
    give_back_terminal();
    if (cleared) {
        write_terminal(clear_terminal_sequence);
    }
    // The program gets the terminal's foreground in a group of its own, so the keys' signals
    // are its alone. Where that cannot be (we are no foreground job), it shares our group, and
    // like system() we ignore its Ctrl-C and Ctrl-\ meanwhile.
    const bool shares_our_group = tcgetpgrp(tty_fd_) != getpgrp();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction old_int {};
    struct sigaction old_quit {};
    if (shares_our_group) {
        sigaction(SIGINT, &ignore, &old_int);
        sigaction(SIGQUIT, &ignore, &old_quit);
    }
    // A hang-up or termination while it runs is passed on to it and ends the wait; the
    // program then ends as from any other screen (below).
    const ProgramWait wait{shares_our_group ? -1 : tty_fd_,
                           [] { return terminal_signals::pending_hang_up(); }};
    const int status = run_process(program, arguments, directory, setup, wait);
    if (shares_our_group) {
        sigaction(SIGINT, &old_int, nullptr);
        sigaction(SIGQUIT, &old_quit, nullptr);
    }
    if (const int sig = terminal_signals::pending_hang_up()) {
        hang_up(sig);
    }
    // A program started on a cleared screen (a command) leaves its output on the main screen:
    // the screen of TORVELA comes back in full at its first change other than a prompt on the
    // bottom row (see present). Otherwise it comes back at once.
    take_keyboard();
    if (cleared) {
        program_output_shown_ = true;
        page_at_return_ = last_video_->active_page();
        prompt_shown_.clear();
    } else {
        write_terminal(terminal_take_sequence(mouse_enabled_));
        renderer_.invalidate();
        if (last_video_ != nullptr) {
            present(*last_video_);
        }
    }
    return status;
}

std::optional<std::string> TerminalHost::environment(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

}  // namespace

std::unique_ptr<Host> make_terminal_host()
{
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    termios saved{};
    int wake[2] = {-1, -1};
    if (!isatty(fd) || tcgetattr(fd, &saved) != 0 || pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    if (!terminal_signals::install(fd, saved, terminal_reset_sequence(), wake[1])) {
        close(fd);
        close(wake[0]);
        close(wake[1]);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return std::make_unique<TerminalHost>(fd, saved, wake[0], wake[1]);
}

}  // namespace torvela::platform
