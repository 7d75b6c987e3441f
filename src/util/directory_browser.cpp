// Placeholder bodies until this subsystem is built.
#include "util/directory_browser.h"

#include "app/app.h"

namespace torvela {

DirectoryBrowser::DirectoryBrowser(App& app) : app_(app) {}

void DirectoryBrowser::browse_directory(std::string_view, std::string_view) {}

}  // namespace torvela
