// The special-command dispatcher and the change of database.
#pragma once

#include <cstdint>
#include <string_view>

namespace torvela {

class App;

class Utilities {
public:
    explicit Utilities(App& app);

    void run_utility_command();
    void change_database();

private:
    App& app_;
};

}  // namespace torvela
