// Operating-system commands: a program file named with .COM or .EXE and present is started
// directly, anything else goes through the batch file TEMP.BAT run by the command interpreter,
// and the configuration program is the project's own database tool when no CONFIG.EXE exists.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/process.h"

namespace torvela {

struct UiLayer;

// Program part and parameter part: the line up to its first blank, and the rest from that blank
// on (at most 50 characters, the blank included).
[[nodiscard]] std::pair<std::string, std::string> split_command_line(std::string_view line);
// The parameter part split into arguments at blanks.
[[nodiscard]] std::vector<std::string> split_arguments(std::string_view parameters);
// A POSIX shell takes the batch file alone; a DOS-style interpreter gets "/C TEMP.BAT".
[[nodiscard]] bool is_posix_shell(std::string_view program);

class DosCommand {
public:
    explicit DosCommand(UiLayer& app);

    // Runs the command line. A menu item's action hands over the item's parameters (its slot
    // 5): they follow the command after a blank and the command returns without the return
    // prompt. They travel with that one call, so no later command can pick them up.
    void dos_command(std::string_view command_line,
                     std::optional<std::string_view> item_parameters = std::nullopt);

private:
    // Cleans a command line: leading blanks and control characters off, cut to 80.
    [[nodiscard]] static std::string clean_command_line(std::string_view line);
    bool ask_for_command(std::string& line);
    void run_once(std::string line, std::optional<std::string_view> item_parameters);
    // What a program started for a command line is given: the database's locked descriptor
    // when the line names the database tool, so that the tool works under our lock.
    [[nodiscard]] platform::ProgramSetup handed_database_lock(std::string_view line);
    void run_direct(const std::string& program, const std::string& parameters);
    void run_configuration_tool(const std::string& parameters);
    [[nodiscard]] std::string batch_text(const std::string& line, bool posix_shell);
    void run_batch_file(const std::string& line);
    [[nodiscard]] std::string host_directory();
    [[nodiscard]] std::string host_path_of(const std::string& dos_path);

    UiLayer& app_;
};

}  // namespace torvela
