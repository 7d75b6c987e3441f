#pragma once

namespace torvela {

class App;

class LineInput {
public:
    explicit LineInput(App& app);

private:
    App& app_;
};

}  // namespace torvela
