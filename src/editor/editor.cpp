#include "editor/editor.h"

#include "app/app.h"

namespace torvela {

Editor::Editor(App& app) : app_(app) {}

}  // namespace torvela
