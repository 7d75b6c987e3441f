// When a long loop looks for a key: the first time it asks, then once every interval. A loop
// that polls by time instead of at every step costs the keyboard nothing while it runs, and Esc
// still stops it within the interval.
#pragma once

#include <chrono>

namespace torvela {

class PollTimer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds standard_interval{20};

    explicit PollTimer(std::chrono::milliseconds interval = standard_interval) : interval_(interval)
    {
    }

    // True the first time, then when the interval has passed since it was last true.
    [[nodiscard]] bool due()
    {
        const Clock::time_point now = Clock::now();
        if (now >= next_) {
            next_ = now + interval_;
            return true;
        }
        return false;
    }

private:
    std::chrono::milliseconds interval_;
    // The earliest time there is, so that the first call is always due.
    Clock::time_point next_ = Clock::time_point::min();
};

}  // namespace torvela
