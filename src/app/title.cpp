#include "app/title.h"

#include "app/app.h"

namespace torvela {

TitleScreen::TitleScreen(App& app) : app_(app) {}

// Placeholder until the quit dialog is built: ends the run at once.
void TitleScreen::quit_dialog() { throw platform::ProgramExit(0); }

}  // namespace torvela
