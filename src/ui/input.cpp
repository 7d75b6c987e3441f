// read_key and read_command: one key or mouse action into the shared input state.
#include "ui/input.h"

#include "platform/cp437.h"
#include "platform/pc_keys.h"
#include "ui/command_codes.h"
#include "ui/ui_layer.h"

namespace torvela {

namespace {

// flush_keys throws away keys that came after the program had worked this long without asking
// for a key: key repeat that piled up during a search or a print would overshoot. Keys that come
// together (typing ahead, a paste, a remote link's packet) come sooner and are all kept.
constexpr int flush_busy_ms = 100;

// The Unicode character of a key that types one: the one the terminal sent, else that of the
// code page 437 byte.
char32_t typed_character_of(platform::KeyPress key)
{
    if (key.code < 32 || key.code == 127) {
        return 0;
    }
    if (key.character != 0) {
        return key.character;
    }
    return key.code < 128 ? key.code : platform::cp437_glyph(key.code);
}

}  // namespace

Input::Input(UiLayer& app) : app_(app) {}

// Adding 8 before dividing makes the rows start at 1: positions 0 to 7 give row 1, 8 to 15 row 2.
int Input::mouse_row() { return (app_.host.mouse_vertical() + 8) / 8; }

void Input::wait_for_key_or_mouse(int start_row, int& button)
{
    for (;;) {
        button = 0;
        key_code = 0;
        const int row = mouse_row();
        wheel_notches_ += app_.host.take_mouse_wheel();
        if (!app_.host.key_waiting()) {
            switch (app_.host.mouse_press_state()) {
            case platform::mouse_left:
                button = 13;
                enter_pressed = true;
                clicked_cell = app_.host.take_left_press_cell();
                break;
            case platform::mouse_middle: button = 32; break;
            case platform::mouse_right: button = 27; break;
            default: break;
            }
            key_code = static_cast<std::int16_t>(button);
            key_char = static_cast<std::uint8_t>(button);
        }
        if (app_.host.key_waiting() || row != start_row || button > 0 || wheel_notches_ != 0) {
            return;
        }
        // Nothing yet: the host presents the screen and blocks until input arrives, where the
        // PC polled keyboard and mouse in a tight loop.
        app_.host.wait_input(app_.video);
    }
}

// Turns a move to another row into one arrow step, however many rows were crossed. Down is handed
// on as code 24 for act_on_key_code to finish; up is completed here, with key_code left at 0.
void Input::take_mouse_motion(int row, int start_row)
{
    app_.host.mouse_reset();
    reset_command();
    if (row > start_row) {
        key_code = 24;
    } else {
        key_char = 5;
        command_code = command::up;
        up_pressed = true;
    }
    // Must follow reset_command, which clears it. It makes the next read_one_key drop the arrow
    // flags, so one move does not count again.
    extended_key = true;
}

void Input::read_key(bool any_character)
{
    // A typed character that the code page lacks is refused with a beep; the key after it is
    // read, so a paste goes on past it.
    while (!read_one_key(any_character)) {
        const std::uint32_t paste = app_.host.paste_of_last_key();
        if (paste == 0 || paste != refused_paste_) {
            app_.files.beep();
            app_.screen.put_centered("Not in code page 437.", 1, 21, 80);
        }
        refused_paste_ = paste;
    }
}

bool Input::read_one_key(bool any_character)
{
    typed_character = 0;
    enter_pressed = false;
    clicked_cell.reset();
    if (extended_key) {
        clear_key_flags();
    }
    command_code = no_command;
    const int start_row = mouse_row();
    int button = 0;
    wait_for_key_or_mouse(start_row, button);

    if (button > 0) {
        while (app_.host.mouse_release_state() != 0 && !app_.host.key_waiting()) {
            app_.host.wait_input(app_.video);
        }
        app_.host.mouse_hide();
        app_.host.mouse_reset();
    }
    bool moved_up = false;
    wheel_notch = false;
    if (button == 0) {
        const int row = mouse_row();
        if (row != start_row) {
            moved_up = row < start_row;
            take_mouse_motion(row, start_row);
        } else if (wheel_notches_ != 0 && !app_.host.key_waiting()) {
            // Notches come one at a time, each an Up or a Down of its own, however many of them
            // came in one read.
            const int toward = wheel_notches_ > 0 ? 1 : -1;
            wheel_notches_ -= toward;
            moved_up = toward < 0;
            take_mouse_motion(start_row + toward, start_row);
            wheel_notch = true;
        }
    }
    if (app_.host.key_waiting()) {
        const platform::KeyPress key = app_.host.take_key();
        if (platform::key::is_no_code_page_form(key)) {
            if (!any_character || key.character == 0) {
                app_.host.mark_ready();
                return false;
            }
            // The cell's stand-in as the key's byte; typed_character is the character.
            key_char = '?';
            key_code = '?';
            typed_character = key.character;
            app_.host.mark_ready();
            return true;
        }
        key_char = key.code;
        key_code = key.code;
        typed_character = typed_character_of(key);
        if (key.code == 0) {
            scan_code = key.scan;
        }
    }
    app_.host.mark_ready();
    if (moved_up && key_code == 0) {
        return true;
    }
    act_on_key_code();
    return true;
}

void Input::act_on_key_code()
{
    switch (key_code) {
    case 0:
        key_char = 0;
        extended_key = true;
        act_on_extended_key();
        input_done = false;
        break;
    case control_key::ctrl_c:
        if (scan_code != 11) {
            show_cursor();
            app_.ui_calls.quit_dialog();
        }
        break;
    case 5: up_pressed = true; break;
    case 13: enter_pressed = true; break;
    case 18: command_code = command::ctrl_r; break;
    case 24:
        command_code = command::down;
        down_pressed = true;
        break;
    case control_key::ctrl_z:
    case control_key::escape: app_.screen.force_escape(); break;
    default: break;
    }
}

void Input::act_on_extended_key()
{
    namespace scan = platform::scan;
    const std::uint8_t s = scan_code;
    auto cursor = [this](std::uint8_t c, std::int16_t command) {
        key_char = c;
        command_code = command;
    };
    if (s >= scan::f1 && s <= scan::f1 + 9) {
        command_code = static_cast<std::int16_t>(command::f1 + (s - scan::f1));
        return;
    }
    if (s >= scan::ctrl_f1 && s <= scan::ctrl_f1 + 9) {
        command_code = static_cast<std::int16_t>(command::ctrl_f1 + (s - scan::ctrl_f1));
        return;
    }
    switch (s) {
    case scan::up:
        cursor(5, command::up);
        up_pressed = true;
        break;
    case scan::down:
        cursor(24, command::down);
        down_pressed = true;
        break;
    case scan::right: cursor(4, command::right); break;
    case scan::left: cursor(19, command::left); break;
    case scan::home: cursor(7, command::home); break;
    case scan::end: cursor(15, command::end); break;
    case scan::page_up:
        command_code = command::page_up;
        page_up_pressed = true;
        break;
    case scan::page_down:
        command_code = command::page_down;
        page_down_pressed = true;
        break;
    case scan::insert: key_char = 22; break;
    case scan::del: key_char = 127; break;
    case scan::alt_f2: command_code = command::alt_f2; break;
    case scan::alt_f4: command_code = command::alt_f4; break;
    case scan::alt_f5: command_code = command::alt_f5; break;
    case scan::alt_f8: command_code = command::alt_f8; break;
    case scan::alt_f9:
        command_code = command::alt_f9;
        app_.run.target_path.clear();
        break;
    case scan::alt_f10: command_code = command::alt_f10; break;
    case scan::ctrl_left: command_code = command::ctrl_left; break;
    case scan::ctrl_right: command_code = command::ctrl_right; break;
    case scan::ctrl_end:
    case scan::ctrl_page_down: command_code = command::ctrl_end; break;
    case scan::ctrl_home:
    case scan::ctrl_page_up: command_code = command::ctrl_home; break;
    case scan::shift_tab: command_code = command::shift_tab; break;
    case scan::alt_q: app_.files.toggle_sound(); break;
    case scan::alt_e: command_code = command::alt_e; break;
    case scan::alt_r: command_code = command::alt_r; break;
    case scan::alt_t: command_code = command::alt_t; break;
    case scan::alt_u: command_code = command::alt_u; break;
    case scan::alt_i: command_code = command::alt_f8; break;
    case scan::alt_p:
    case scan::alt_l: app_.ui_calls.send_form_feed(); break;
    case scan::alt_a: command_code = command::alt_a; break;
    case scan::alt_s: command_code = command::alt_s; break;
    case scan::alt_d: command_code = command::alt_d; break;
    case scan::alt_f: command_code = command::alt_f; break;
    case scan::alt_h: command_code = command::alt_h; break;
    case scan::alt_k: command_code = command::alt_k; break;
    case scan::alt_z:
    case scan::alt_x: command_code = command::quit; break;
    case scan::alt_c: command_code = command::alt_c; break;
    case scan::alt_v:
        record_dates_shown_ = !record_dates_shown_;
        app_.screen.ask_redraw();
        break;
    case scan::alt_n: command_code = command::alt_n; break;
    case scan::alt_m: command_code = command::alt_m; break;
    default: break;
    }
}

// Reads through read_key, then folds the key for choosing: digits become function keys, letters
// capitals, and choice_code receives one number to switch on.
void Input::read_command()
{
    app_.host.mouse_hide();
    hide_cursor();
    read_key();
    show_cursor();
    if (key_code >= '1' && key_code <= '9') {
        command_code = static_cast<std::int16_t>(command::f1 + (key_code - '1'));
    }
    // Codes above 96 are all lowered, not just letters, while key_char changes for a-z alone. 'q'
    // (113) becomes 'Q' (81) and so meets the quit case.
    if (key_code > 96) {
        key_code = static_cast<std::int16_t>(key_code - 32);
    }
    if (key_char >= 'a' && key_char <= 'z') {
        key_char = static_cast<std::uint8_t>(key_char - 32);
    }
    switch (key_code) {
    case 8: command_code = command::backspace; break;
    case '-': command_code = command::f9; break;
    case '+':
    case '0': command_code = command::f10; break;
    case ' ':
    case '.': command_code = command::space; break;
    case 'Q': command_code = command::quit; break;
    default: break;
    }
    // '3' gives 3 through command::f3, and 'a' gives 65. Enter gives 13, which is also
    // command::end, so choice_code alone does not tell those two apart.
    choice_code = command_code == no_command ? key_code : command_code;
    flush_keys();
}

// Long work looks at the keyboard here so that Esc can stop it. Only a key pressed during the
// work is taken; keys typed ahead together with the key that started it wait for the screens
// that come after it, as they would have had they been typed slowly.
void Input::poll_command()
{
    if (app_.host.key_pressed_during_work()) {
        read_command();
    }
}

// A screen that never waits for a key (a file shown without waiting) still takes the key that is
// waiting, whenever it came. Each pass stands ready for input, so a key that arrives between
// passes is no key typed while the program was busy, which flush_keys would throw away.
void Input::take_waiting_command()
{
    app_.host.mark_ready();
    if (app_.host.key_waiting()) {
        read_command();
    }
}

void Input::flush_keys()
{
    if (const auto last = app_.host.discard_keys_typed_while_busy(flush_busy_ms)) {
        // scan_code takes the last discarded key: its scan code or, for a plain key, its character
        // code. It therefore does not always hold a scan code.
        scan_code = last->code == 0 ? last->scan : last->code;
    }
}

void Input::clear_key_flags()
{
    up_pressed = false;
    down_pressed = false;
    page_up_pressed = false;
    page_down_pressed = false;
    fkey_ended = false;
    escape_pending_ = false;
    extended_key = false;
    flush_keys();
}

// Does not reset enter_pressed or scan_code. The key_code of 0 means no key here, though
// act_on_key_code reads 0 as an extended key.
void Input::reset_command()
{
    clear_key_flags();
    key_code = 0;
    command_code = no_command;
    choice_code = no_command;
    key_char = 0;
}

void Input::hide_cursor()
{
    app_.video.cursor_start = 32;
    app_.video.cursor_end = 32;
}

void Input::show_cursor()
{
    // Monochrome character cells are taller than colour ones, so the cursor's two lines have
    // higher numbers there.
    if (app_.video.monochrome()) {
        app_.video.cursor_start = 12;
        app_.video.cursor_end = 13;
    } else {
        app_.video.cursor_start = 6;
        app_.video.cursor_end = 7;
    }
}

}  // namespace torvela
