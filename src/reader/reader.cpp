// Placeholder bodies until this subsystem is built.
#include "reader/reader.h"

#include "app/app.h"

namespace torvela {

Reader::Reader(App& app) : app_(app) {}

void Reader::read_file(std::string_view) {}
void Reader::search_all_files(int) {}

}  // namespace torvela
