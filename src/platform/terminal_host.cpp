// Placeholder until the terminal host is built: no terminal.
#include "platform/terminal_host.h"

namespace torvela::platform {

std::unique_ptr<Host> make_terminal_host() { return nullptr; }

}  // namespace torvela::platform
