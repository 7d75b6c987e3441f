// The special-command dispatcher, reachable from the main menu, the reader and the editor: the
// DOS command and shell, the utilities menu, reading, printing and deleting a file, the
// snapshot, print setup, the configuration program, the exit menu, the function-key texts and
// the change of database with its list of the databases used in this run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/short_string.h"
#include "util/menu_calls.h"

namespace torvela {

struct UiLayer;
class Printing;
class DosCommand;
class DirectoryBrowser;

struct DatabaseListEntry {
    ShortString<50> name;
    ShortString<20> heading;
    std::uint16_t menu_position = 0;
    std::uint16_t record_position = 0;  // 0 marks an empty entry
};

class Utilities {
public:
    Utilities(UiLayer& app, Printing& print, DosCommand& dos, DirectoryBrowser& browser,
              MenuCalls& menu);

    void run_utility_command();
    // A menu item's command with the item's parameters, run as the DOS command key runs one.
    void run_item_command(std::string_view command_line, std::string_view parameters);
    void change_database();

    // Entries 1 (the most recent) to 9.
    std::array<DatabaseListEntry, 10> database_list{};

private:
    void utilities_menu();
    void refuse_database_change(const std::string& reason);
    void file_command(std::int16_t code);
    void snapshot();
    void configuration_program();
    void exit_menu();
    void edit_function_key_text(int n);
    void remember_database_left();
    [[nodiscard]] std::string shell_program();

    UiLayer& app_;
    Printing& print_;
    DosCommand& dos_;
    DirectoryBrowser& browser_;
    MenuCalls& menu_;
};

}  // namespace torvela
