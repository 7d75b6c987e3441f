#include "app/popup.h"

#include "app/app.h"

namespace torvela {

PopupMenus::PopupMenus(App& app) : app_(app) {}

}  // namespace torvela
