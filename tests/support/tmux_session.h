// A program running in a tmux pane of its own (a private tmux server), for end-to-end tests on
// a real terminal: keys sent with send-keys, the screen read with capture-pane.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "support/temporary_directory.h"

namespace torvela::testing {

[[nodiscard]] bool tmux_available();
// What the shell command writes to its standard output; empty when it cannot be started.
[[nodiscard]] std::string command_output(const std::string& command);
// Single-quotes a text for /bin/sh.
[[nodiscard]] std::string shell_quoted(const std::string& text);
// Polls a file until it holds the text; false after the limit.
[[nodiscard]] bool wait_for_file(const std::filesystem::path& file, const std::string& text,
                                 std::chrono::milliseconds limit = std::chrono::seconds(5));

class TmuxSession {
public:
    TmuxSession();
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Starts the shell command in an 80 x 25 pane with a UTF-8 locale; its exit status is
    // written to exit_file() when it ends.
    [[nodiscard]] bool start(const std::string& command, int columns = 80, int rows = 25);
    // send-keys with tmux key names ("F3", "Enter", "C-c", "M-x").
    void keys(const std::string& names);
    // Literal text, typed character by character.
    void type(const std::string& text);
    // Pastes the text as a terminal does (line ends sent as CR), inside bracketed-paste marks
    // when bracketed and the program asked for them.
    void paste(const std::string& text, bool bracketed);
    [[nodiscard]] std::string screen();          // the pane's text
    [[nodiscard]] std::string screen_escapes();  // with colours (capture-pane -e)
    // Polls the screen until it shows the text; false after the limit.
    [[nodiscard]] bool wait_for(const std::string& text,
                                std::chrono::milliseconds limit = std::chrono::seconds(5));
    // The program's exit status once it has ended, -1 until then (waits up to the limit).
    [[nodiscard]] int exit_status(std::chrono::milliseconds limit = std::chrono::seconds(5));
    // Sends a signal (by name: "HUP", "TERM") to the program the pane's shell runs.
    [[nodiscard]] bool signal_program(const std::string& name);
    // A tmux format of the pane ("#{alternate_on}", "#{pane_width}x#{pane_height}"), expanded.
    [[nodiscard]] std::string pane_format(const std::string& format);
    [[nodiscard]] const std::filesystem::path& directory() const { return directory_.path(); }

private:
    [[nodiscard]] std::string tmux(const std::string& arguments) const;
    std::string socket_;
    TemporaryDirectory directory_;
    bool started_ = false;
};

}  // namespace torvela::testing
