#include "db/database_screens.h"

#include "app/app.h"

namespace torvela {

DatabaseScreens::DatabaseScreens(App& app) : app_(app) {}

}  // namespace torvela
