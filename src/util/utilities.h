#pragma once

namespace torvela {

class App;

class Utilities {
public:
    explicit Utilities(App& app);

private:
    App& app_;
};

}  // namespace torvela
