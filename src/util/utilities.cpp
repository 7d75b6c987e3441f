#include "util/utilities.h"

#include "app/app.h"

namespace torvela {

Utilities::Utilities(App& app) : app_(app) {}

}  // namespace torvela
