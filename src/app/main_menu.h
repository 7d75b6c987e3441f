#pragma once

namespace torvela {

class App;

class MainMenu {
public:
    explicit MainMenu(App& app);

private:
    App& app_;
};

}  // namespace torvela
