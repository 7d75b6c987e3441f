// The PC key for a terminal key and its modifiers: the tables behind the key decoder.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/host.h"

namespace torvela::platform::keys {

struct Modifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

// The xterm modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8, taken as Alt).
[[nodiscard]] Modifiers modifiers_of(int parameter);

// The keys that terminals send as sequences.
enum class Named {
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
    tab,
    enter,
    escape,
    backspace,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12
};

[[nodiscard]] std::optional<KeyPress> pc_named_key(Named key, Modifiers m);
// A character (a Unicode code point) with modifiers; nothing when the PC has no such key.
[[nodiscard]] std::optional<KeyPress> pc_character_key(char32_t c, Modifiers m);
// The key of "CSI n ~" (VT220, rxvt, tmux, the Linux console); rxvt's shifted function keys
// add Shift to m.
[[nodiscard]] std::optional<Named> tilde_key(int n, Modifiers& m);
// The key of a final letter of CSI or SS3 (A-D, H, F, P-S, Z).
[[nodiscard]] std::optional<Named> letter_key(char final_byte);
// kitty's private-use codes for the keypad and the editing keys.
[[nodiscard]] std::optional<KeyPress> kitty_functional_key(int code, Modifiers m);

}  // namespace torvela::platform::keys
