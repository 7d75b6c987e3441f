#pragma once

namespace torvela {

class App;

class Editor {
public:
    explicit Editor(App& app);

private:
    App& app_;
};

}  // namespace torvela
