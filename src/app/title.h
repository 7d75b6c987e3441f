// The title box and the quit dialog.
#pragma once

namespace torvela {

class App;

class TitleScreen {
public:
    explicit TitleScreen(App& app);

    void show_title();
    void quit_dialog();

    bool started_with_arguments = false;

private:
    App& app_;
};

}  // namespace torvela
