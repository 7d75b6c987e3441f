// Placeholder bodies until the popup menus are built.
#include "app/popup.h"

#include "app/app.h"

namespace torvela {

PopupMenus::PopupMenus(App& app) : app_(app) {}

int PopupMenus::popup_menu(std::string_view, std::string_view, std::string_view, int, int) { return 0; }
void PopupMenus::collect_hyperlinks() {}
void PopupMenus::show_hypertext_menu() {}
int PopupMenus::show_info_menu(int) { return 0; }
void PopupMenus::help_action() {}

}  // namespace torvela
