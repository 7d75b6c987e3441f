#include "store/files.h"

#include "app/app.h"

namespace torvela {

FileHelpers::FileHelpers(App& app) : app_(app) {}

}  // namespace torvela
