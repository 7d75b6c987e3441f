#include "reader/reader.h"

#include "app/app.h"

namespace torvela {

Reader::Reader(App& app) : app_(app) {}

}  // namespace torvela
