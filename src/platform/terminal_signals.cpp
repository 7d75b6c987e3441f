// Signal handlers of the terminal host. Everything a handler touches lives in one static
// block, written before the handlers are installed and read with async-signal-safe calls only
// (write, tcsetattr, sigaction, raise, kill).
#include "platform/terminal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace torvela::platform::terminal_signals {

namespace {

struct SignalState {
    int tty_fd = -1;
    termios saved{};
    char reset[256]{};
    std::size_t reset_length = 0;
    int wake_fd = -1;
    volatile sig_atomic_t taken = 0;
    volatile sig_atomic_t hang_up = 0;
    bool installed = false;
    bool exit_hook = false;
};

SignalState state;

// Hang-up, termination and the interrupt and quit signals sent from outside (the keys send
// none in raw mode) go to the main loop, so the application can save its work.
constexpr int hang_up_signals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
// These end the program at once: the terminal is restored and the signal raised again.
constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

struct sigaction previous_hang_up[std::size(hang_up_signals)];
struct sigaction previous_fatal[std::size(fatal_signals)];
struct sigaction previous_winch;
struct sigaction previous_tstp;
struct sigaction previous_cont;
struct sigaction previous_file_size;

void wake(char what)
{
    if (state.wake_fd >= 0) {
        const ssize_t ignored = write(state.wake_fd, &what, 1);
        (void)ignored;
    }
}

void restore_now()
{
    if (state.taken != 0 && state.tty_fd >= 0) {
        state.taken = 0;
        const ssize_t ignored = write(state.tty_fd, state.reset, state.reset_length);
        (void)ignored;
        tcsetattr(state.tty_fd, TCSANOW, &state.saved);
    }
}

void on_fatal(int sig)
{
    restore_now();
    // SA_RESETHAND has put the default action back: the signal ends the process as it would
    // have without us.
    raise(sig);
}

void on_hang_up(int sig)
{
    const int saved_errno = errno;
    if (state.hang_up != 0) {
        // A second one while the first waits for the main loop: end now.
        restore_now();
        signal(sig, SIG_DFL);
        raise(sig);
    } else {
        state.hang_up = sig;
        wake(hung_up);
    }
    errno = saved_errno;
}

void on_resize(int)
{
    const int saved_errno = errno;
    wake(resized);
    errno = saved_errno;
}

void on_stop(int)
{
    const int saved_errno = errno;
    const bool was_taken = state.taken != 0;
    restore_now();
    kill(getpid(), SIGSTOP);
    // Continued: the main loop takes the terminal back and repaints.
    if (was_taken) {
        wake(continued);
    }
    errno = saved_errno;
}

void on_continue(int)
{
    const int saved_errno = errno;
    wake(continued);
    errno = saved_errno;
}

void restore_at_exit() { restore_now(); }

void set_handler(int sig, void (*handler)(int), int flags, struct sigaction* previous)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(sig, &action, previous);
}

}  // namespace

bool install(int tty_fd, const termios& saved, std::string_view reset_sequence, int wake_fd)
{
    if (state.installed) {
        return false;
    }
    state.tty_fd = tty_fd;
    state.saved = saved;
    state.reset_length = std::min(reset_sequence.size(), sizeof state.reset);
    std::memcpy(state.reset, reset_sequence.data(), state.reset_length);
    state.wake_fd = wake_fd;
    state.taken = 0;
    state.hang_up = 0;
    state.installed = true;
    for (std::size_t i = 0; i < std::size(hang_up_signals); ++i) {
        set_handler(hang_up_signals[i], on_hang_up, SA_RESTART, &previous_hang_up[i]);
    }
    for (std::size_t i = 0; i < std::size(fatal_signals); ++i) {
        set_handler(fatal_signals[i], on_fatal, static_cast<int>(SA_RESETHAND | SA_NODEFER),
                    &previous_fatal[i]);
    }
    set_handler(SIGWINCH, on_resize, SA_RESTART, &previous_winch);
    set_handler(SIGTSTP, on_stop, SA_RESTART, &previous_tstp);
    set_handler(SIGCONT, on_continue, SA_RESTART, &previous_cont);
    // A write past the file size limit fails (EFBIG) and is reported like a full disk, instead
    // of ending the program with the text unsaved.
    set_handler(SIGXFSZ, SIG_IGN, 0, &previous_file_size);
    if (!state.exit_hook) {
        // exit() from anywhere (a library, a failed allocation's handler) also restores.
        state.exit_hook = std::atexit(restore_at_exit) == 0;
    }
    return true;
}

void uninstall()
{
    if (!state.installed) {
        return;
    }
    restore_now();
    for (std::size_t i = 0; i < std::size(hang_up_signals); ++i) {
        sigaction(hang_up_signals[i], &previous_hang_up[i], nullptr);
    }
    for (std::size_t i = 0; i < std::size(fatal_signals); ++i) {
        sigaction(fatal_signals[i], &previous_fatal[i], nullptr);
    }
    sigaction(SIGWINCH, &previous_winch, nullptr);
    sigaction(SIGTSTP, &previous_tstp, nullptr);
    sigaction(SIGCONT, &previous_cont, nullptr);
    sigaction(SIGXFSZ, &previous_file_size, nullptr);
    state.wake_fd = -1;
    state.tty_fd = -1;
    state.installed = false;
}

void set_taken(bool taken) { state.taken = taken ? 1 : 0; }

void restore_terminal() { restore_now(); }

int pending_hang_up() { return state.hang_up; }

}  // namespace torvela::platform::terminal_signals
