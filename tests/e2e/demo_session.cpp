#include "e2e/demo_session.h"

#include "support/database_builder.h"

namespace torvela::testing {

bool DemoSession::start_demo(const std::string& arguments, const std::string& environment)
{
    std::error_code error;
    std::filesystem::copy(std::filesystem::path(TORVELA_BINARY_DIR) / "demo", demo_directory(),
                          std::filesystem::copy_options::recursive, error);
    if (error) {
        return false;
    }
    const std::string command = "cd " + shell_quoted(demo_directory().string()) + " && env " +
                                "TORVELA_PRINTER=" + shell_quoted((directory() / "printer.out").string()) +
                                " " + environment + " " + shell_quoted(TORVELA_PROGRAM) + " " +
                                arguments;
    return start(command);
}

bool DemoSession::to_main_menu()
{
    if (!wait_for("Read the welcome page first? (Y/N)")) {
        return false;
    }
    keys("n");
    return wait_for("<A> Welcome to TORVELA");
}

std::string DemoSession::file(const std::string& name) const
{
    return read_host_file(demo_directory() / name);
}

}  // namespace torvela::testing
