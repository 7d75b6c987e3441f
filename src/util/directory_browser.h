// The directory browser that picks files from sorted lists.
#pragma once

#include <cstdint>
#include <string_view>

namespace torvela {

class App;

class DirectoryBrowser {
public:
    explicit DirectoryBrowser(App& app);

    void browse_directory(std::string_view title, std::string_view verb);

private:
    App& app_;
};

}  // namespace torvela
