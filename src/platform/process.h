// Starting a host program and waiting for it (no shell in between).
#pragma once

#include <string>
#include <vector>

namespace torvela::platform {

// Runs program (looked up on PATH when it has no "/") with arguments in directory, with the
// process's standard streams, and waits. Returns its exit status, 128 + signal when it was
// killed, or -1 when it could not be started.
int run_process(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& directory);

// The host directory that holds the running program, so that its companion tools are found
// beside it; empty when it cannot be told.
std::string own_program_directory();

// A companion program of this one: the executable of that name beside the running program,
// else the bare name, to be looked up on PATH.
std::string companion_program(const std::string& name);

}  // namespace torvela::platform
