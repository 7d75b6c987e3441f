// Mouse driver emulation: the PC driver counts motion, the terminal reports where the pointer
// is, so each report moves the emulated pointer by the rows between it and the report before.
// Wheel notches are counted apart from the pointer: each is taken as one step of its own.
#include "platform/mouse_driver.h"

#include <algorithm>

namespace torvela::platform {

bool MouseDriver::apply(const MouseReport& report)
{
    const int before_row = pointer_row_;
    const std::uint16_t before_buttons = buttons_down_;
    auto move = [this](int by) { pointer_row_ = std::clamp(pointer_row_ + by, 0, rows - 1); };
    switch (report.kind) {
    case MouseReport::Kind::wheel_up: --wheel_notches_; return true;
    case MouseReport::Kind::wheel_down: ++wheel_notches_; return true;
    default:
        if (last_report_row_ >= 0) {
            move(report.row - last_report_row_);
        }
        last_report_row_ = report.row;
        break;
    }
    if (report.kind == MouseReport::Kind::press) {
        buttons_down_ |= report.button;
        pressed_since_query_ |= report.button;
        if (report.button == mouse_left) {
            left_press_cell_ = std::make_pair(report.column, report.row);
        } else {
            left_press_cell_.reset();  // the last press was another button's
        }
    } else if (report.kind == MouseReport::Kind::release) {
        // The X10 form does not say which button was let go: all of them.
        buttons_down_ = report.button == 0 ? 0 : buttons_down_ & ~report.button;
    }
    return pointer_row_ != before_row || buttons_down_ != before_buttons ||
           report.kind == MouseReport::Kind::press;
}

int MouseDriver::take_wheel()
{
    const int notches = wheel_notches_;
    wheel_notches_ = 0;
    return notches;
}

std::uint16_t MouseDriver::press_state()
{
    const std::uint16_t state = buttons_down_ | pressed_since_query_;
    pressed_since_query_ = 0;
    return state;
}

}  // namespace torvela::platform
