// The main menu loop, its menu actions and history, and the search of the menus.
#pragma once

#include <cstdint>
#include <string_view>

namespace torvela {

class App;

class MainMenu {
public:
    explicit MainMenu(App& app);

    void main_menu();
    void menu_back(int levels);

private:
    App& app_;
};

}  // namespace torvela
