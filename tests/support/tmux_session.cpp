/*
 * Runs a program in a terminal of a private tmux server and drives it through shell commands.
 * start() opens the session that the input, capture and signal calls then address as target 0. The
 * program runs on its own time, so results are polled: wait_for watches the screen, and
 * exit_status watches a file that the wrapping shell writes when the program ends.
 */
#include "support/tmux_session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/database_builder.h"

namespace torvela::testing {

namespace {

// Together with the process id this gives each session its own socket name, both within a test
// program and between programs running in parallel.
int session_count = 0;

}  // namespace

// The command's exit status is dropped and a failed popen gives an empty string, so callers have
// to judge by the output.
std::string command_output(const std::string& command)
{
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.append(buffer, n);
        }
        pclose(pipe);
    }
    return out;
}

bool tmux_available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

std::string shell_quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        // A single quote cannot be escaped inside single quotes, so the quoting is closed, an
        // escaped quote added and the quoting reopened: it's becomes 'it'\''s'.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

bool wait_for_file(const std::filesystem::path& file, const std::string& text,
                   std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    do {
        // The existence test comes first because read_host_file throws on a missing file. The loop
        // checks before looking at the clock, so even a zero limit gets one try.
        if (std::filesystem::exists(file) && read_host_file(file).find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

TmuxSession::TmuxSession()
    : socket_("torvela-session-" + std::to_string(getpid()) + "-" + std::to_string(++session_count))
{
}

// The server goes first; the directory (a member) is removed after it.
TmuxSession::~TmuxSession() { (void)tmux("kill-server >/dev/null 2>&1"); }

std::string TmuxSession::tmux(const std::string& arguments) const
{
    // A socket of its own and an empty configuration keep the user's tmux server and settings out
    // of the test. TMUX is unset so that this also works from inside a tmux session.
    return command_output("env -u TMUX LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -u -L " + socket_ +
                          " -f /dev/null " + arguments);
}

bool TmuxSession::start(const std::string& command, int columns, int rows)
{
    // Quoted once per shell that reads it, so $? reaches the inner sh unexpanded and yields the
    // program's status. The sleep keeps the pane open for a minute, leaving the last screen
    // available for capture.
    const std::string wrapped =
        "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=tmux-256color sh -c " +
        shell_quoted(command + "; echo $? > " +
                     shell_quoted((directory() / "exit-status").string()) + "; sleep 60");
    (void)tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
               " " + shell_quoted(wrapped));
    started_ = true;
    // tmux() returns just text, so the echo turns success into something that can be tested.
    return tmux("has-session 2>/dev/null && echo yes").find("yes") != std::string::npos;
}

// The names go in unquoted, so one call may send several keys, such as "Down Enter". type() sends
// its text literally instead.
void TmuxSession::keys(const std::string& names) { (void)tmux("send-keys -t 0 " + names); }

void TmuxSession::type(const std::string& text)
{
    (void)tmux("send-keys -t 0 -l " + shell_quoted(text));
}

void TmuxSession::paste(const std::string& text, bool bracketed)
{
    (void)tmux("set-buffer -- " + shell_quoted(text));
    (void)tmux(std::string("paste-buffer -t 0") + (bracketed ? " -p" : ""));
}

std::string TmuxSession::screen() { return tmux("capture-pane -p -t 0"); }

std::string TmuxSession::pane_format(const std::string& format)
{
    std::string out = tmux("display-message -p -t 0 " + shell_quoted(format));
    // tmux ends its answer with a newline, which would spoil an exact comparison.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

std::string TmuxSession::screen_escapes() { return tmux("capture-pane -p -e -t 0"); }

bool TmuxSession::wait_for(const std::string& text, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    do {
        if (screen().find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

bool TmuxSession::signal_program(const std::string& name)
{
    std::string pane = tmux("list-panes -t 0 -F '#{pane_pid}'");
    while (!pane.empty() && (pane.back() == '\n' || pane.back() == ' ')) {
        pane.pop_back();
    }
    if (pane.empty()) {
        return false;
    }
    // Signals the direct children of the pane's process, not that process itself. The name comes
    // without SIG, such as TERM. pkill fails when nothing matches, which gives false.
    const std::string command = "pkill -" + name + " -P " + pane;
    return std::system(command.c_str()) == 0;
}

int TmuxSession::exit_status(std::chrono::milliseconds limit)
{
    const auto file = directory() / "exit-status";
    const auto until = std::chrono::steady_clock::now() + limit;
    do {
        std::ifstream in(file);
        int status = -1;
        // The shell creates the file before echo fills it, so an empty file means "not yet" and is
        // tried again. A shell status is never negative, which leaves -1 free to mean that time
        // ran out.
        if (in >> status) {
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    } while (std::chrono::steady_clock::now() < until);
    return -1;
}

}  // namespace torvela::testing
