#include "print/printing.h"

#include "app/app.h"

namespace torvela {

Printing::Printing(App& app) : app_(app) {}

}  // namespace torvela
