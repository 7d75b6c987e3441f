// Placeholder bodies until this subsystem is built.
#include "editor/editor.h"

#include "app/app.h"

namespace torvela {

// Keeps the App reference and otherwise holds no state: empty() answers true whatever happened
// before, and save_editor_on_exit ends by throwing ProgramExit with 0.
Editor::Editor(App& app) : app_(app) {}

void Editor::clear_editor() {}
void Editor::ask_clear_editor() {}
void Editor::insert_text(std::string_view) {}
void Editor::refresh_editor() {}
void Editor::write_text() {}
void Editor::save_editor_on_exit() { throw platform::ProgramExit(0); }
void Editor::run_editor() {}
void Editor::block_prompt(int) {}
bool Editor::empty() const { return true; }

}  // namespace torvela
