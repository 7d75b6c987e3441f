#include "ui/line_input.h"

#include "app/app.h"

namespace torvela {

LineInput::LineInput(App& app) : app_(app) {}

}  // namespace torvela
