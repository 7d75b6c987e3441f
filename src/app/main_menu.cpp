#include "app/main_menu.h"

#include "app/app.h"

namespace torvela {

MainMenu::MainMenu(App& app) : app_(app) {}

}  // namespace torvela
