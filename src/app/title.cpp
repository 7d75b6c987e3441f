// Placeholder bodies until the title screen and quit dialog are built.
#include "app/title.h"

#include "app/app.h"

namespace torvela {

TitleScreen::TitleScreen(App& app) : app_(app) {}

void TitleScreen::show_title() {}
void TitleScreen::quit_dialog() { throw platform::ProgramExit(0); }

}  // namespace torvela
