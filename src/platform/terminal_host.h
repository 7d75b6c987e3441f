// The terminal host of the real program: the screen pages presented on /dev/tty, keys and
// mouse decoded from the terminal's bytes, the bell, the local clock, the printer sink and
// programs run with the terminal handed over.
#pragma once

#include <memory>

#include "platform/host.h"

namespace torvela::platform {

// Opens /dev/tty and takes the terminal (raw mode, alternate screen). Returns nullptr when
// there is no terminal. The terminal is given back when the host is destroyed and on every
// way out of the process (signals included).
[[nodiscard]] std::unique_ptr<Host> make_terminal_host();

}  // namespace torvela::platform
