// Keyboard and mouse input reduced to the shared input state: the character, the raw code, the
// scan code, the CommandCode, the choice code and the one-shot key flags.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/host.h"
#include "ui/command_codes.h"

namespace torvela {

struct UiLayer;

inline constexpr std::int16_t no_command = command::none;

// The control characters that read_key acts on itself, whatever screen waits for the key.
namespace control_key {
inline constexpr std::int16_t ctrl_c = 3;   // asks whether to quit
inline constexpr std::int16_t ctrl_z = 26;  // cancels as Esc does
inline constexpr std::int16_t escape = 27;
}  // namespace control_key

class Input {
public:
    explicit Input(UiLayer& app);

    // any_character: a typed character that code page 437 lacks is taken too (the text being
    // edited holds any character), with typed_character saying which; otherwise it is refused
    // with a beep and a notice, and the next key is read.
    void read_key(bool any_character = false);
    void read_command();
    void poll_command();
    void take_waiting_command();
    void flush_keys();
    void clear_key_flags();
    void reset_command();
    void hide_cursor();
    void show_cursor();
    // Alt-V, in any screen, shows the added and modified dates on the record view from its next
    // drawing on, and hides them again; an edit ends with them hidden, as does a search that
    // finds nothing more.
    [[nodiscard]] bool record_dates_shown() const { return record_dates_shown_; }
    void hide_record_dates() { record_dates_shown_ = false; }

    // Esc pressed (or a stop that acts like it): every loop that sees it unwinds, up to the
    // screen that takes the Esc and clears it (clear_key_flags clears it too).
    void cancel() { escape_pending_ = true; }
    [[nodiscard]] bool cancelled() const { return escape_pending_; }
    void clear_cancel() { escape_pending_ = false; }

    // The main menu follows a link from item to item: the next item comes from the link, not
    // from a key, and a program it runs does not wait for a key when it returns. Esc, a command
    // the user types and leaving the database stop it.
    void follow_link() { link_pending_ = true; }
    void stop_following_link() { link_pending_ = false; }
    [[nodiscard]] bool following_link() const { return link_pending_; }

    std::uint8_t key_char = 0;
    // The Unicode character of a typed key (0 for a command key).
    char32_t typed_character = 0;
    std::int16_t key_code = 0;
    std::uint8_t scan_code = 0;
    std::int16_t command_code = no_command;
    std::int16_t choice_code = no_command;
    bool up_pressed = false;
    bool down_pressed = false;
    bool wheel_notch = false;  // the Up or Down was a notch of the mouse wheel
    bool page_up_pressed = false;
    bool page_down_pressed = false;
    bool enter_pressed = false;
    bool extended_key = false;
    bool fkey_ended = false;
    bool input_done = false;
    // Where the left click that gave this Enter landed, when the terminal said so: a screen
    // that shows items there chooses the one clicked rather than the highlighted one.
    std::optional<platform::ScreenCell> clicked_cell;

private:
    // One key or mouse action; false when the key was a character to refuse.
    [[nodiscard]] bool read_one_key(bool any_character);
    // The paste in which a character was last refused: the rest of it is refused without
    // another beep.
    std::uint32_t refused_paste_ = 0;
    [[nodiscard]] int mouse_row();
    void wait_for_key_or_mouse(int start_row, int& button);
    void take_mouse_motion(int row, int start_row);
    void act_on_extended_key();
    void act_on_key_code();

    UiLayer& app_;
    bool escape_pending_ = false;
    bool link_pending_ = false;
    int wheel_notches_ = 0;  // notches of the mouse wheel not yet taken (down positive)
    bool record_dates_shown_ = false;
};

}  // namespace torvela
