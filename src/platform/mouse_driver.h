// The PC mouse driver as the program asks it, emulated from the terminal's mouse reports.
// Plain state over reports: the host feeds what the decoder found.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/key_decoder.h"

namespace torvela::platform {

class MouseDriver {
public:
    // Applies one report. Returns true when it changed what the driver reports (the
    // pointer's row or the buttons), or was a press.
    bool apply(const MouseReport& report);

    // Vertical position in the driver's units, 8 to a text row.
    [[nodiscard]] int vertical() const { return pointer_row_ * 8; }
    // Button-press information: the buttons held, and any pressed since the last question
    // (a press and its release may come in one read; the press counts once all the same).
    [[nodiscard]] std::uint16_t press_state();
    // Button-release information: the buttons still held.
    [[nodiscard]] std::uint16_t release_state() const { return buttons_down_; }
    // The wheel's notches since the last question: down positive, up negative.
    [[nodiscard]] int take_wheel();
    // Puts the pointer back in the middle row.
    void reset() { pointer_row_ = middle_row; }
    // The terminal cell of the last left-button press, once.
    [[nodiscard]] std::optional<std::pair<int, int>> take_left_press_cell()
    {
        auto cell = left_press_cell_;
        left_press_cell_.reset();
        return cell;
    }

private:
    static constexpr int rows = 25;
    static constexpr int middle_row = rows / 2;  // 0-based: the 13th of 25 rows

    int pointer_row_ = middle_row;  // 0-based text row of the emulated pointer
    int last_report_row_ = -1;      // terminal row of the last report; -1 before the first
    int wheel_notches_ = 0;
    std::uint16_t buttons_down_ = 0;
    std::uint16_t pressed_since_query_ = 0;
    std::optional<std::pair<int, int>> left_press_cell_;  // column, row
};

}  // namespace torvela::platform
