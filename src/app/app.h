// The application object: it is the whole program's state. It is the ui layer (StoreLayer and
// UiLayer, each a base of the next), it owns the subsystems (built in their one-way order, see
// subsystems/subsystems.h) and it adds the title screen and the main menu. Each class keeps a
// reference to the layer it belongs to and to the lower subsystems it calls, so calls read like
// app_.screen.put_text(...) or print_.new_page() and reach no higher than that. Where a lower
// part must call up (the quit dialog, the block prompt, the print job that ends with the output
// file) it goes through StoreCalls, UiCalls or MenuCalls, which the App implements. There are no
// globals: a test can build as many independent applications as it likes.
//
// Only forward declarations of the subsystems are here, so that a file that uses one subsystem
// includes that subsystem's header and is rebuilt when it changes, not when any of them does.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "ui/ui_layer.h"
#include "util/menu_calls.h"

namespace torvela {

struct Subsystems;
class DatabaseScreens;
class RecordSearch;
class Editor;
class EditorLifetime;
class Reader;
class Printing;
class Utilities;
class DosCommand;
class DirectoryBrowser;
class TitleScreen;
class MainMenu;

class App final : private StoreCalls, private UiCalls, private MenuCalls, public UiLayer {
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

private:
    std::unique_ptr<Subsystems> subsystems_;

public:
    // The subsystems, owned by subsystems_.
    DatabaseScreens& db;
    // The database screens' search, which the main menu's search items use too.
    RecordSearch& record_search;
    Editor& editor;
    Reader& reader;
    Printing& print;
    Utilities& utilities;
    DosCommand& dos;
    DirectoryBrowser& browser;

private:
    // The editor as the start-up and the end of the run use it.
    EditorLifetime& editor_lifetime_;
    std::unique_ptr<TitleScreen> title_;
    std::unique_ptr<MainMenu> menu_;

public:
    TitleScreen& title;
    MainMenu& menu;

private:
    // StoreCalls
    void show_io_error(std::string_view message, int row) override;
    void io_error_reported() override;
    void show_notice(std::string_view message, int row) override;
    void poll_command() override;
    void directory_entered(std::string_view directory) override;
    void set_colour(int index, std::uint8_t attribute) override;
    void database_left() override;
    void database_opened() override;
    void end_print_job() override;
    // UiCalls
    void quit_dialog() override;
    void block_prompt(int cursor) override;
    [[nodiscard]] std::optional<std::string_view> current_keyword() const override;
    [[nodiscard]] bool reader_showing() const override;
    void reader_wait_for_keys() override;
    [[nodiscard]] bool search_active() const override;
    // MenuCalls
    void clear_print_command() override;
    void select_first_item() override;
};

}  // namespace torvela
