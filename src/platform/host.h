// The host services the program stands on: the display for the screen pages, the keyboard and
// mouse driver, the speaker, the clock, the first parallel printer, the program runner and the
// environment. Two hosts implement it: the terminal host of the real program and the virtual
// host of the tests. Files and directories go through DosDrives (dos_drives.h), which both hosts
// hand out over their own drive table.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "platform/video.h"

namespace torvela::platform {

class DosDrives;

// One key as the PC keyboard firmware delivers it: a character code, or code 0 with the scan
// code of an extended key. A typed character also carries the Unicode character the terminal
// sent (0 when the key is no typed character, or came without one).
struct KeyPress {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;
    char32_t character = 0;
};

struct Date {
    int year = 1989;
    int month = 1;
    int day = 1;
};

// A cell of the 80 x 25 screen, 1-based.
struct ScreenCell {
    int column = 1;
    int row = 1;
};

// Button-state word bits of the mouse driver.
inline constexpr std::uint16_t mouse_left = 1;
inline constexpr std::uint16_t mouse_right = 2;
inline constexpr std::uint16_t mouse_middle = 4;

// Printer status byte as the firmware printer service reports it.
inline constexpr std::uint8_t printer_ready_status = 0x90;
inline constexpr std::uint8_t printer_error_status = 0x09;

// Ending the program unwinds to main with this, so that the terminal is restored on the way
// out and tests can observe the exit code.
class ProgramExit : public std::exception {
public:
    explicit ProgramExit(int code, std::string message = {})
        : code_(code), message_(std::move(message))
    {
    }
    [[nodiscard]] int code() const { return code_; }
    // One line for standard error, written after the terminal has been restored.
    [[nodiscard]] const std::string& message() const { return message_; }
    [[nodiscard]] const char* what() const noexcept override { return "program exit"; }

private:
    int code_;
    std::string message_;
};

class Host {
public:
    virtual ~Host() = default;

    // Display. present() shows the active page and the cursor; the terminal writes only what
    // changed since the last paint.
    virtual void present(const VideoMemory& video) = 0;

    // Keyboard. key_waiting() never blocks. wait_input() presents the screen and blocks until
    // a key or a mouse event arrives (the virtual host ends a run whose script is used up).
    [[nodiscard]] virtual bool key_waiting() = 0;
    virtual KeyPress take_key() = 0;  // precondition: key_waiting()
    virtual void wait_input(const VideoMemory& video) = 0;

    // Type-ahead. The program stands ready for input while it waits in wait_input and at
    // mark_ready(), which read_key calls once it has taken its key; from then on it is busy.
    // The host notes for every key how long the program had been busy when the key arrived
    // (nothing for a key that arrived while it waited).
    virtual void mark_ready() = 0;
    // Takes out the waiting keys (those that have arrived by now included) that arrived after
    // the program had been busy for at least busy_ms, and returns the last of them.
    virtual std::optional<KeyPress> discard_keys_typed_while_busy(int busy_ms) = 0;
    // Whether a key is waiting that was pressed after the program last stood ready, while it
    // worked (never blocks). Keys typed ahead together with the key the program took come
    // before it and make this false: they are for the screens that follow the work.
    [[nodiscard]] virtual bool key_pressed_during_work() = 0;
    // After a line end that came in a paste, a one-line input takes no more of that paste:
    // the keys of it that still wait are removed; returns how many (0 after a typed key).
    virtual int discard_rest_of_paste() = 0;
    // The number of the bracketed paste the last key taken came in; 0 for a typed key.
    [[nodiscard]] virtual std::uint32_t paste_of_last_key() const = 0;

    // Mouse driver, as the program asks it. Without a mouse there is no motion and no button.
    [[nodiscard]] virtual int mouse_vertical() = 0;                 // 8 units per text row
    [[nodiscard]] virtual std::uint16_t mouse_press_state() = 0;    // button-state word
    [[nodiscard]] virtual std::uint16_t mouse_release_state() = 0;  // button-state word
    virtual void mouse_reset() = 0;  // pointer back to the middle row
    // The wheel's notches since the last question (down positive), each one step of its own.
    [[nodiscard]] virtual int take_mouse_wheel() { return 0; }
    // The screen cell (1-based column and row) where the left button was last pressed, once:
    // the terminal knows where a click landed, which the driver's motion does not say. Nothing
    // when the host cannot tell or the press has been asked for already.
    [[nodiscard]] virtual std::optional<ScreenCell> take_left_press_cell() { return std::nullopt; }
    virtual void mouse_hide() = 0;

    // Speaker: a tone of the given frequency for the given time.
    virtual void tone(int frequency_hz, int duration_ms) = 0;

    // Clock: the local date.
    [[nodiscard]] virtual Date today() = 0;

    // First parallel printer. write returns false when the byte could not be delivered.
    [[nodiscard]] virtual bool printer_write(std::string_view bytes) = 0;
    [[nodiscard]] virtual std::uint8_t printer_status() = 0;
    // The program's print has ended: a job handed to a spooler is closed.
    virtual void printer_end_job() = 0;
    // A job that a spooler took and then lost by ending with an error, once: what happened
    // ("lp -o raw ended with status 1"). Nothing when every job was taken.
    [[nodiscard]] virtual std::optional<std::string> printer_job_failure() { return std::nullopt; }
    // The host path of the file that printing goes to when no printer was chosen and none is
    // installed (LPT1.PRN in the start directory); empty when a printer was chosen or found.
    [[nodiscard]] virtual std::string printer_fallback_file() { return {}; }

    // Programs: runs a host program with its arguments in a host directory and waits for it,
    // handing the terminal over and taking it back. Returns the exit status, or -1 when it
    // could not be started. The setup adds to its environment and names the descriptors it
    // inherits.
    virtual int run_program(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& directory, const ProgramSetup& setup = {}) = 0;

    // Environment variables of the process.
    [[nodiscard]] virtual std::optional<std::string> environment(const std::string& name) = 0;

    // The DOS drives over the host file system.
    [[nodiscard]] virtual DosDrives& drives() = 0;

    // Hang-up and termination (SIGHUP, SIGTERM, SIGINT and SIGQUIT from outside, the terminal
    // gone) end the program from the next wait for input or key test, by ProgramExit. Just
    // before, the host calls this handler once, so the application can save what it holds.
    // The terminal may already be gone: the handler must not wait for keys. It returns one
    // line naming what could not be saved (empty when all was), which goes to standard error.
    // Hosts without such signals ignore it.
    using HangUpHandler = std::string (*)(void* context);
    virtual void set_hang_up_handler(HangUpHandler /*handler*/, void* /*context*/) {}
};

}  // namespace torvela::platform
