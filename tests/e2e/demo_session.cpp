/*
 * Copies the demo directory, launches the program on the copy, then walks it to a screen by
 * sending a key and waiting for text that screen shows. The navigation methods build on
 * to_main_menu, which needs the welcome question, so a session calls one of them once per start.
 * Failures come back as false.
 */
#include "e2e/demo_session.h"

#include <thread>

#include "support/database_builder.h"

namespace torvela::testing {

bool DemoSession::start_demo(const std::string& arguments, const std::string& environment)
{
    return start_demo_with([](const std::filesystem::path&) { return true; }, arguments,
                           environment);
}

bool DemoSession::start_demo_with(const std::function<bool(const std::filesystem::path&)>& prepare,
                                  const std::string& arguments, const std::string& environment)
{
    std::error_code error;
    std::filesystem::copy(std::filesystem::path(TORVELA_TEST_DEMO_DIR), demo_directory(),
                          std::filesystem::copy_options::recursive, error);
    // The copy must succeed before prepare runs, since prepare works on the copied files.
    if (error || !prepare(demo_directory())) {
        return false;
    }
    // Paths are quoted, but environment and arguments are left for the shell to split. So
    // environment may hold NAME=value pairs or a wrapper such as sh -c '...', which then receives
    // the program as "$0".
    const std::string command =
        "cd " + shell_quoted(demo_directory().string()) + " && env " +
        "TORVELA_PRINTER=" + shell_quoted((directory() / "printer.out").string()) + " " +
        environment + " " + shell_quoted(TORVELA_PROGRAM) + " " + arguments;
    return start(command, 80, pane_rows);
}

bool DemoSession::to_main_menu()
{
    if (!wait_for("Read the welcome page first? (Y/N)")) {
        return false;
    }
    keys("n");
    return wait_for("<A> Welcome to TORVELA");
}

bool DemoSession::to_editor()
{
    if (!to_main_menu()) {
        return false;
    }
    keys("F4");
    return wait_for("Free:");
}

bool DemoSession::to_first_record()
{
    if (!to_main_menu()) {
        return false;
    }
    keys("F3");
    return wait_for("View Database") && wait_for("Abernethy, Moira");
}

std::string DemoSession::file(const std::string& name) const
{
    return read_host_file(demo_directory() / name);
}

bool DemoSession::wait_for_file(const std::string& name, const std::string& text,
                                std::chrono::milliseconds limit) const
{
    const auto until = std::chrono::steady_clock::now() + limit;
    // The test comes before the clock, so even a zero limit looks once.
    do {
        std::error_code error;
        if (std::filesystem::exists(demo_directory() / name, error) &&
            file(name).find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

}  // namespace torvela::testing
