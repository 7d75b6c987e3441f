#pragma once

namespace torvela {

class App;

class DirectoryBrowser {
public:
    explicit DirectoryBrowser(App& app);

private:
    App& app_;
};

}  // namespace torvela
