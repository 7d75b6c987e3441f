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

    // The program stands ready for input (it has just taken a key); busy time counts from now,
    // and the keys still waiting are type-ahead for the screens that come next.
    void mark_ready(Millis now_ms)
    {
        ready_ms_ = now_ms;
        ++ready_count_;
    }
    [[nodiscard]] Millis ready_ms() const { return ready_ms_; }
    // A key that arrived while the program waited for input.
    // paste: the number of the bracketed paste the key came in, 0 for a typed key.
    void push_waited(KeyPress key, std::uint32_t paste = 0)
    {
        keys_.push_back(Entry{key, 0, ready_count_, paste});
    }
    // A key that arrived while the program was working.
    void push_busy(KeyPress key, Millis now_ms, std::uint32_t paste = 0)
    {
        keys_.push_back(Entry{key, std::max<Millis>(0, now_ms - ready_ms_), ready_count_, paste});
    }

    [[nodiscard]] bool empty() const { return keys_.empty(); }
    // Whether the first waiting key arrived after the program last stood ready, that is while
    // it worked on the key it took: a key pressed during the work (Esc to stop it), not one
    // typed ahead together with that key, which belongs to the screens after it.
    [[nodiscard]] bool first_came_during_work() const
    {
        return !keys_.empty() && keys_.front().ready_count == ready_count_;
    }
    // precondition: !empty()
    KeyPress pop()
    {
        const KeyPress key = keys_.front().key;
        last_paste_ = keys_.front().paste;
        keys_.pop_front();
        return key;
    }

    // After a line end taken from a paste: removes the keys of the same paste that still wait
    // and returns how many there were. Nothing when the last key taken was typed.
    int discard_rest_of_paste()
    {
        int count = 0;
        while (last_paste_ != 0 && !keys_.empty() && keys_.front().paste == last_paste_) {
            keys_.pop_front();
            ++count;
        }
        return count;
    }
    // The number of the paste the last key taken came in; 0 for a typed key.
    [[nodiscard]] std::uint32_t last_paste() const { return last_paste_; }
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
        std::uint64_t ready_count = 0;  // how often the program had stood ready by its arrival
        std::uint32_t paste = 0;
    };
    std::deque<Entry> keys_;
    Millis ready_ms_ = 0;
    std::uint64_t ready_count_ = 0;
    std::uint32_t last_paste_ = 0;  // the paste of the key taken last
};

}  // namespace torvela::platform
