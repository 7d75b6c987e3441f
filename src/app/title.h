#pragma once

namespace torvela {

class App;

class TitleScreen {
public:
    explicit TitleScreen(App& app);

    void quit_dialog();

private:
    App& app_;
};

}  // namespace torvela
