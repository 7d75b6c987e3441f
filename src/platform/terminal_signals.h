// Signals for the terminal host: the terminal is given back on every way out of the process,
// and the signals the program must act on (resize, hang-up, continue after a stop) reach its
// main loop as bytes on a self-pipe.
//
// This is the one piece of process-wide state of the program, because signal handlers can see
// nothing else: the terminal's file descriptor, its saved settings, the prebuilt reset string,
// the write end of the self-pipe, whether the terminal is currently taken (raw mode, alternate
// screen) and the hang-up signal waiting for the main loop. Only one terminal host installs it
// at a time.
#pragma once

#include <termios.h>

#include <string_view>

namespace torvela::platform::terminal_signals {

// What a byte on the self-pipe means.
inline constexpr char resized = 'W';
inline constexpr char hung_up = 'H';
inline constexpr char continued = 'C';

// Installs the handlers. false when another terminal host has them already.
[[nodiscard]] bool install(int tty_fd, const termios& saved, std::string_view reset_sequence,
                           int wake_fd);
// Removes them again (the terminal is given back first, if taken).
void uninstall();

// The terminal is in raw mode and on the alternate screen: the handlers restore it on the way
// out. Cleared while a program runs with the terminal handed over.
void set_taken(bool taken);
// Gives the terminal back now when it is taken (async-signal-safe).
void restore_terminal();

// SIGHUP or SIGTERM that has arrived and not yet been acted on; 0 when none.
[[nodiscard]] int pending_hang_up();

}  // namespace torvela::platform::terminal_signals
