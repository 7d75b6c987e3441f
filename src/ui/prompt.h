#pragma once

namespace torvela {

class App;

class Prompt {
public:
    explicit Prompt(App& app);

private:
    App& app_;
};

}  // namespace torvela
