// read_key and read_command: one key or mouse action into the shared input state.
#include "ui/input.h"

#include "platform/pc_keys.h"
#include "ui/ui_layer.h"

namespace torvela {

namespace {

constexpr std::int16_t up_command = 20;
constexpr std::int16_t down_command = 19;
// flush_keys throws away keys that came after the program had worked this long without asking
// for a key: key repeat that piled up during a search or a print would overshoot. Keys that come
// together (typing ahead, a paste, a remote link's packet) come sooner and are all kept.
constexpr int flush_busy_ms = 100;

}  // namespace

Input::Input(UiLayer& app) : app_(app) {}

int Input::mouse_row() { return (app_.host.mouse_vertical() + 8) / 8; }

void Input::wait_for_key_or_mouse(int start_row, int& button)
{
    for (;;) {
        button = 0;
        key_code = 0;
        const int row = mouse_row();
        if (!app_.host.key_waiting()) {
            switch (app_.host.mouse_press_state()) {
            case platform::mouse_left:
                button = 13;
                enter_pressed = true;
                break;
            case platform::mouse_middle: button = 32; break;
            case platform::mouse_right: button = 27; break;
            default: break;
            }
            key_code = static_cast<std::int16_t>(button);
            key_char = static_cast<std::uint8_t>(button);
        }
        if (app_.host.key_waiting() || row != start_row || button > 0) {
            return;
        }
        // Nothing yet: the host presents the screen and blocks until input arrives, where the
        // PC polled keyboard and mouse in a tight loop.
        app_.host.wait_input(app_.video);
    }
}

void Input::take_mouse_motion(int row, int start_row)
{
    app_.host.mouse_reset();
    reset_command();
    if (row > start_row) {
        key_code = 24;
    } else {
        key_char = 5;
        command_code = up_command;
        up_pressed = true;
    }
    extended_key = true;
}

void Input::read_key()
{
    // A typed character that the code page lacks is refused with a beep; the key after it is
    // read, so a paste goes on past it.
    while (!read_one_key()) {
        app_.files.beep();
    }
}

bool Input::read_one_key()
{
    enter_pressed = false;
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
    if (button == 0) {
        const int row = mouse_row();
        if (row != start_row) {
            moved_up = row < start_row;
            take_mouse_motion(row, start_row);
        }
    }
    if (app_.host.key_waiting()) {
        const platform::KeyPress key = app_.host.take_key();
        if (platform::key::is_no_code_page_form(key)) {
            app_.host.mark_ready();
            return false;
        }
        key_char = key.code;
        key_code = key.code;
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
    case 3:
        if (scan_code != 11) {
            show_cursor();
            app_.ui_calls.quit_dialog();
        }
        break;
    case 5: up_pressed = true; break;
    case 13: enter_pressed = true; break;
    case 18: command_code = 27000; break;
    case 24:
        command_code = down_command;
        down_pressed = true;
        break;
    case 26:
    case 27: app_.screen.force_escape(); break;
    default: break;
    }
}

void Input::act_on_extended_key()
{
    const std::uint8_t s = scan_code;
    auto cursor = [this](std::uint8_t c, std::int16_t command) {
        key_char = c;
        command_code = command;
    };
    if (s >= 59 && s <= 68) {
        command_code = static_cast<std::int16_t>(s - 58);
        return;
    }
    if (s >= 94 && s <= 103) {
        command_code = static_cast<std::int16_t>(31000 + s);
        return;
    }
    switch (s) {
    case 72:
        cursor(5, up_command);
        up_pressed = true;
        break;
    case 80:
        cursor(24, down_command);
        down_pressed = true;
        break;
    case 77: cursor(4, 18); break;
    case 75: cursor(19, 17); break;
    case 71: cursor(7, 14); break;
    case 79: cursor(15, 13); break;
    case 73:
        command_code = 12;
        page_up_pressed = true;
        break;
    case 81:
        command_code = 11;
        page_down_pressed = true;
        break;
    case 82: key_char = 22; break;
    case 83: key_char = 127; break;
    case 105: command_code = 18500; break;
    case 107: command_code = 4004; break;
    case 108: command_code = 5005; break;
    case 111: command_code = 4000; break;
    case 112:
        command_code = 32000;
        app_.run.target_path.clear();
        break;
    case 113: command_code = 19000; break;
    case 115: command_code = 1001; break;
    case 116: command_code = 1002; break;
    case 117:
    case 118: command_code = 1003; break;
    case 119:
    case 132: command_code = 1004; break;
    case 15: command_code = 5000; break;
    case 16: app_.run.sound_on = !app_.run.sound_on; break;
    case 18: command_code = 11000; break;
    case 19: command_code = 8000; break;
    case 20: command_code = 26026; break;
    case 22: command_code = 9001; break;
    case 23: command_code = 4000; break;
    case 25:
    case 38: app_.ui_calls.send_form_feed(); break;
    case 30: command_code = 24000; break;
    case 31: command_code = 18000; break;
    case 32: command_code = 2001; break;
    case 33: command_code = 3000; break;
    case 35: command_code = 15000; break;
    case 37: command_code = 2037; break;
    case 44:
    case 45: command_code = 30000; break;
    case 46: command_code = 21500; break;
    case 47:
        app_.run.record_date_display = !app_.run.record_date_display;
        app_.run.redraw_needed = true;
        break;
    case 49: command_code = 2500; break;
    case 50: command_code = 21000; break;
    default: break;
    }
}

void Input::read_command()
{
    app_.host.mouse_hide();
    hide_cursor();
    read_key();
    show_cursor();
    if (key_code >= 49 && key_code <= 57) {
        command_code = static_cast<std::int16_t>(key_code - 48);
    }
    if (key_code > 96) {
        key_code = static_cast<std::int16_t>(key_code - 32);
    }
    if (key_char >= 'a' && key_char <= 'z') {
        key_char = static_cast<std::uint8_t>(key_char - 32);
    }
    switch (key_code) {
    case 8: command_code = 0; break;
    case 45: command_code = 9; break;
    case 43:
    case 48: command_code = 10; break;
    case 32:
    case 46: command_code = 32; break;
    case 81: command_code = 30000; break;
    default: break;
    }
    choice_code = command_code == no_command ? key_code : command_code;
    flush_keys();
}

void Input::poll_command()
{
    if (app_.host.key_waiting()) {
        read_command();
    }
}

void Input::flush_keys()
{
    if (const auto last = app_.host.discard_keys_typed_while_busy(flush_busy_ms)) {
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
    app_.run.escape_pending = false;
    extended_key = false;
    flush_keys();
}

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
    if (app_.video.monochrome()) {
        app_.video.cursor_start = 12;
        app_.video.cursor_end = 13;
    } else {
        app_.video.cursor_start = 6;
        app_.video.cursor_end = 7;
    }
}

}  // namespace torvela
