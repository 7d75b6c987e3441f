// Placeholder bodies until the prompt dialog is built.
#include "ui/prompt.h"

#include "app/app.h"

namespace torvela {

Prompt::Prompt(App& app) : app_(app) {}

void Prompt::ask(std::string_view, int, int) {}
void Prompt::press_enter() {}
void Prompt::enter_number() {}
void Prompt::show_esc_hint(int row) { app_.screen.put_message(" <Esc> to exit ", 33, row); }
void Prompt::ask_with_history(std::string_view, int) {}

}  // namespace torvela
