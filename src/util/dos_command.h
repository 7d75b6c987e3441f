#pragma once

namespace torvela {

class App;

class DosCommand {
public:
    explicit DosCommand(App& app);

private:
    App& app_;
};

}  // namespace torvela
