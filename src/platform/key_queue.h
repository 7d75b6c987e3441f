// The keys a host holds for the program, each stamped with how long the program had been busy
// when it arrived. A terminal delivers keys that were typed together (fast typing, key repeat,
// a paste, a remote link's packet) in one read; they all reach the program. Only keys that came
// while the program was busy for a long time (a search, a print, a command) are thrown away by
// flush_keys, which keeps the guard against key-repeat overshoot after slow work.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/host.h"

namespace torvela::platform {

class KeyQueue {
public:
    using Millis = std::int64_t;

    // The program stands ready for input (it has just taken a key); busy time counts from now.
    void mark_ready(Millis now_ms) { ready_ms_ = now_ms; }
    [[nodiscard]] Millis ready_ms() const { return ready_ms_; }
    // A key that arrived while the program waited for input.
    void push_waited(KeyPress key) { keys_.push_back(Entry{key, 0}); }
    // A key that arrived while the program was working.
    void push_busy(KeyPress key, Millis now_ms)
    {
        keys_.push_back(Entry{key, std::max<Millis>(0, now_ms - ready_ms_)});
    }

    [[nodiscard]] bool empty() const { return keys_.empty(); }
    // precondition: !empty()
    KeyPress pop()
    {
        const KeyPress key = keys_.front().key;
        keys_.pop_front();
        return key;
    }
    void clear() { keys_.clear(); }

    // Removes the keys that arrived when the program had been busy for at least busy_ms and
    // returns the last of them; the others keep their order.
    std::optional<KeyPress> discard_typed_while_busy(Millis busy_ms)
    {
        std::optional<KeyPress> last;
        std::deque<Entry> kept;
        for (const Entry& entry : keys_) {
            if (entry.busy_ms >= busy_ms) {
                last = entry.key;
            } else {
                kept.push_back(entry);
            }
        }
        keys_.swap(kept);
        return last;
    }

private:
    struct Entry {
        KeyPress key;
        Millis busy_ms = 0;
    };
    std::deque<Entry> keys_;
    Millis ready_ms_ = 0;
};

}  // namespace torvela::platform
