#pragma once

namespace torvela {

class App;

class DatabaseScreens {
public:
    explicit DatabaseScreens(App& app);

private:
    App& app_;
};

}  // namespace torvela
