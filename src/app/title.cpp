// show_title, the program's title lines, and quit_dialog, its one regular way out.
#include "app/title.h"

#include <array>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/version.h"
#include "editor/editor_entry.h"

namespace torvela {

namespace {

constexpr std::array<std::string_view, 4> about_lines = {
    "A personal information manager",
    "Menus, records and hypertext",
    "Editor, reader and printing",
    "All from the keyboard",
};

constexpr std::uint8_t yes_key = 'Y';
constexpr std::uint8_t yes_key_too = 'U';
constexpr std::uint8_t escape_key = 27;

}  // namespace

TitleScreen::TitleScreen(App& app, EditorEntry& editor) : app_(app), editor_(editor) {}

void TitleScreen::show_title()
{
    auto& screen = app_.screen;
    int base_row = 10;
    if (!started_with_arguments) {
        const auto& settings = app_.store.settings;
        screen.show_heading();
        screen.put_centered(settings[0].slot[7].view(), 25, 6, 30);
        for (int k = 1; k <= 5; ++k) {
            screen.put_centered(settings[static_cast<std::size_t>(k)].slot[5].view(), 25, 6 + k,
                                30);
        }
        base_row = 15;
    }
    screen.put_centered("Version " + std::string(program_version), 24, 13, 33);
    screen.put_centered("Torvela", 25, base_row, 30);
    for (int i = 0; i < 4; ++i) {
        screen.put_centered(about_lines[static_cast<std::size_t>(i)], 25, base_row + 1 + i, 30);
    }
}

void TitleScreen::quit_dialog()
{
    auto& screen = app_.screen;
    auto& host = app_.host;
    screen.save_screen();
    screen.frame_style = 8;
    screen.draw_frame(28, 20, 52, 22, 0);
    screen.put_normal("Quit TORVELA? (Y/N)", 31, 21);
    screen.set_cursor(50, 21);

    while (!host.key_waiting()) {
        host.wait_input(app_.video);
        // A mouse button is no answer; it is taken so that the wait goes on for a key.
        static_cast<void>(host.mouse_press_state());
    }
    // The first key decides, as it does when keys are typed one by one; the keys typed after it
    // go on to the screen beneath. An extended key never confirms, whatever its scan code
    // happens to be.
    std::uint8_t answer = host.take_key().code;
    host.mark_ready();
    if (answer >= 'a' && answer <= 'z') {
        answer = static_cast<std::uint8_t>(answer - 32);
    }
    if (answer == yes_key || answer == yes_key_too || answer == escape_key) {
        // The editor's text goes to EDITOR.TMP first. When it cannot be written whole, the
        // error has been shown and the program goes on with the text, never ending without it.
        if (!editor_.save_editor_on_exit()) {
            // The key that answered the error is no key for the screen below.
            app_.input.reset_command();
            app_.input.enter_pressed = false;
            screen.restore_screen();
            return;
        }
        app_.reset_screen_state();
        screen.set_cursor(1, 24);
        show_title();
        editor_.end_after_save();
    }
    screen.restore_screen();
}

}  // namespace torvela
