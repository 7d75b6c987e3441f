#include "ui/prompt.h"

#include "app/app.h"

namespace torvela {

Prompt::Prompt(App& app) : app_(app) {}

}  // namespace torvela
