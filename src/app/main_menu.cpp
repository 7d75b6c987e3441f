// Placeholder bodies until this subsystem is built.
#include "app/main_menu.h"

#include "app/app.h"

namespace torvela {

MainMenu::MainMenu(App& app) : app_(app) {}

void MainMenu::main_menu() {}
void MainMenu::menu_back(int) {}

}  // namespace torvela
