// Starting a host program and waiting for it (no shell in between).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace torvela::platform {

// What a program is given besides its arguments.
struct ProgramSetup {
    // Variables set in the program's environment (replacing the process's own of that name).
    std::vector<std::pair<std::string, std::string>> environment;
    // Directories put at the end of the program's PATH (the process's own PATH before them, or
    // the system's default one when it has none).
    std::vector<std::string> path_appended;
    // Open descriptors that the program inherits; every other one of ours closes on exec.
    std::vector<int> inherited_fds;
};

// How the wait for a program is run.
struct ProgramWait {
    // The controlling terminal: when ours is its foreground process group, the program gets a
    // group of its own and the terminal's foreground for as long as it runs, so that the keys'
    // signals (Ctrl-C, Ctrl-\, Ctrl-Z) reach it alone and not us. -1: the program stays in ours.
    int terminal_fd = -1;
    // Asked while the program runs: a signal number that must end the wait (0: none). The
    // program's process group is sent that signal, and the wait ends once the program has
    // gone, or after a short grace when it does not go.
    std::function<int()> stop_signal;
};

// The exit status of a program that the wait gave up on.
inline constexpr int status_left_running = -2;

// Runs program (looked up on PATH when it has no "/") with arguments in directory, with the
// process's standard streams, and waits. Returns its exit status, 128 + signal when it was
// killed, -1 when it could not be started, status_left_running when a stop signal ended the
// wait before it ended.
int run_process(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& directory, const ProgramSetup& setup = {},
                const ProgramWait& wait = {});

// The environment of the process as the setup changes it: "NAME=value" texts.
[[nodiscard]] std::vector<std::string> environment_with(const ProgramSetup& setup);

// The host directory that holds the running program, so that its companion tools are found
// beside it; empty when it cannot be told.
std::string own_program_directory();

// A companion program of this one: the executable of that name beside the running program,
// else the bare name, to be looked up on PATH.
std::string companion_program(const std::string& name);

}  // namespace torvela::platform
