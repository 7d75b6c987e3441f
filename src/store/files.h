#pragma once

namespace torvela {

class App;

class FileHelpers {
public:
    explicit FileHelpers(App& app);

private:
    App& app_;
};

}  // namespace torvela
