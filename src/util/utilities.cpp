// Placeholder bodies until this subsystem is built.
#include "util/utilities.h"

#include "app/app.h"

namespace torvela {

Utilities::Utilities(App& app) : app_(app) {}

void Utilities::run_utility_command() {}
void Utilities::change_database() {}

}  // namespace torvela
