#pragma once

#include <cstdint>

namespace torvela {

class App;

class PopupMenus {
public:
    explicit PopupMenus(App& app);

    std::int16_t chosen_item = 0;  // the item chosen in the popup menu

private:
    App& app_;
};

}  // namespace torvela
