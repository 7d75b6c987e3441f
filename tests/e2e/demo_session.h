// The real program on a fresh copy of the demo database in tmux.
#pragma once

#include <filesystem>
#include <string>

#include "support/tmux_session.h"

namespace torvela::testing {

class DemoSession : public TmuxSession {
public:
    // Copies the built demo database into a directory of the session and starts torvela there
    // with the printer sink in printer.out; arguments are added to the command line.
    [[nodiscard]] bool start_demo(const std::string& arguments = "",
                                  const std::string& environment = "");
    // Answers the welcome question with no and waits for the main menu.
    [[nodiscard]] bool to_main_menu();
    [[nodiscard]] std::filesystem::path demo_directory() const { return directory() / "demo"; }
    [[nodiscard]] std::string file(const std::string& name) const;
};

}  // namespace torvela::testing
