// Operating-system commands through TEMP.BAT, programs started directly, the shell.
#pragma once

#include <cstdint>
#include <string_view>

namespace torvela {

class App;

class DosCommand {
public:
    explicit DosCommand(App& app);

    void dos_command(std::string_view command_line);

private:
    App& app_;
};

}  // namespace torvela
