#pragma once

namespace torvela {

class App;

class Reader {
public:
    explicit Reader(App& app);

private:
    App& app_;
};

}  // namespace torvela
