// What the utilities ask of the main menu above them.
#pragma once

namespace torvela {

// What the utilities ask of the main menu; the application implements it.
class MenuCalls {
public:
    // The Utilities popup is no print menu: the menu's pending print command is dropped.
    virtual void clear_print_command() = 0;
    // After a change of database the main menu starts on its first item.
    virtual void select_first_item() = 0;

protected:
    MenuCalls() = default;
    ~MenuCalls() = default;
    MenuCalls(const MenuCalls&) = default;
    MenuCalls& operator=(const MenuCalls&) = default;
};

}  // namespace torvela
