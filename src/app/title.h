// The title box and the quit dialog.
#pragma once

namespace torvela {

class App;
class EditorEntry;

class TitleScreen {
public:
    TitleScreen(App& app, EditorEntry& editor);

    void show_title();
    void quit_dialog();

    bool started_with_arguments = false;

private:
    App& app_;
    EditorEntry& editor_;
};

}  // namespace torvela
