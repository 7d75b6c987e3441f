// The terminal host of the real program: the screen pages presented on /dev/tty, keys and
// mouse decoded from the terminal's bytes, the bell, the local clock, the printer sink and
// programs run with the terminal handed over.
//
// Read from the environment at start: TORVELA_MOUSE (0: no mouse reports), ESCDELAY (the Esc
// delay in milliseconds), NO_COLOR and TERM (monochrome), LC_ALL/LC_CTYPE/LANG (UTF-8 or ASCII
// glyphs), TORVELA_PRINTER (the printer sink) and TORVELA_DRIVES (the drive table).
#pragma once

#include <memory>

#include "platform/host.h"

namespace torvela::platform {

// Opens /dev/tty and takes the terminal (raw mode, alternate screen). Returns nullptr when
// there is no terminal. The terminal is given back when the host is destroyed and on every
// way out of the process (signals included). One host at a time: the signal handlers that
// restore the terminal are process-wide.
[[nodiscard]] std::unique_ptr<Host> make_terminal_host();

}  // namespace torvela::platform
