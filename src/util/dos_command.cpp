// Placeholder bodies until this subsystem is built.
#include "util/dos_command.h"

#include "app/app.h"

namespace torvela {

DosCommand::DosCommand(App& app) : app_(app) {}

void DosCommand::dos_command(std::string_view) {}

}  // namespace torvela
