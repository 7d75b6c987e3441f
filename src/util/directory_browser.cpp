#include "util/directory_browser.h"

#include "app/app.h"

namespace torvela {

DirectoryBrowser::DirectoryBrowser(App& app) : app_(app) {}

}  // namespace torvela
