#include "util/dos_command.h"

#include "app/app.h"

namespace torvela {

DosCommand::DosCommand(App& app) : app_(app) {}

}  // namespace torvela
