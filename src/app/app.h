// The application object: it is the whole program's state, built layer on layer (StoreLayer,
// UiLayer, Subsystems, each a base of the next), and it adds the title screen and the main
// menu. Each class keeps a reference to the layer it belongs to, so calls read like
// app_.screen.put_text(...) or app_.store.read_data_record() and reach no higher than that
// layer. Where a lower layer must call up (the quit dialog, the block prompt, the print job
// that ends with the output file) it goes through StoreCalls, UiCalls or MenuCalls, which the
// App implements. There are no globals: a test can build as many independent applications as
// it likes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_menu.h"
#include "app/title.h"
#include "platform/host.h"
#include "subsystems/subsystems.h"

namespace torvela {

class App final : private StoreCalls, private UiCalls, private MenuCalls, public Subsystems {
public:
    explicit App(platform::Host& host);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The whole run: start-up, then the main menu over and over. Ends only by ProgramExit
    // (quit dialog, or exit code 1 at start), which the caller catches.
    void execute(const std::vector<std::string>& arguments);

    // Start-up steps, callable one by one by tests.
    void start_up(const std::vector<std::string>& arguments);
    void main_loop_pass();
    void reset_screen_state();

    // Alt-P and Alt-L: one form feed to the printer, recording the I/O result.
    void send_form_feed() override;

    TitleScreen title;
    MainMenu menu;

private:
    // StoreCalls
    void show_io_error(std::string_view message, int row) override;
    void io_error_reported() override;
    void show_notice(std::string_view message, int row) override;
    void poll_command() override;
    void directory_entered(std::string_view directory) override;
    void set_colour(int index, std::uint8_t attribute) override;
    void database_opened() override;
    void end_print_job() override;
    // UiCalls
    void quit_dialog() override;
    void block_prompt(int cursor) override;
    [[nodiscard]] std::optional<std::string_view> current_keyword() const override;
    // MenuCalls
    void clear_print_command() override;
    void select_first_item() override;
};

}  // namespace torvela
