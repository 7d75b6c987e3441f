#pragma once

namespace torvela {

class App;

class Printing {
public:
    explicit Printing(App& app);

private:
    App& app_;
};

}  // namespace torvela
