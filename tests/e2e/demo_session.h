// The real program on a fresh copy of the demo database in tmux.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "support/tmux_session.h"

namespace torvela::testing {

class DemoSession : public TmuxSession {
public:
    // Copies the built demo database into a directory of the session and starts torvela there
    // with the printer sink in printer.out; arguments are added to the command line.
    [[nodiscard]] bool start_demo(const std::string& arguments = "",
                                  const std::string& environment = "");
    // The same, with a step that changes the copied demo directory before the program starts
    // (another database description built into it, an extra file); false from it stops the start.
    [[nodiscard]] bool start_demo_with(
        const std::function<bool(const std::filesystem::path&)>& prepare,
        const std::string& arguments = "", const std::string& environment = "");
    // Answers the welcome question with no and waits for the main menu.
    [[nodiscard]] bool to_main_menu();
    // From the welcome question through the main menu into the editor (F4).
    [[nodiscard]] bool to_editor();
    // From the welcome question through the main menu to record 1 on the record screen (F3).
    [[nodiscard]] bool to_first_record();
    [[nodiscard]] std::filesystem::path demo_directory() const { return directory() / "demo"; }
    // The pane's height for the next start (80 columns always).
    int pane_rows = 25;
    [[nodiscard]] std::string file(const std::string& name) const;
    // Polls until the demo directory's file holds the text; false after the limit.
    [[nodiscard]] bool wait_for_file(
        const std::string& name, const std::string& text,
        std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
};

}  // namespace torvela::testing
