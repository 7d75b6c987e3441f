// Terminal keys with modifiers to PC keys: the scan codes of the extended keys, Ctrl and Alt
// with characters, the numbered keys of the VT220 and rxvt forms, kitty's keypad.
#include "platform/key_tables.h"

#include <array>
#include <utility>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace torvela::platform::keys {

namespace {

// Turns a key or character with its modifiers into the PC key code a program would get from a PC
// keyboard. The lookups tilde_key, letter_key and kitty_functional_key recognise what a terminal
// sent, and pc_named_key and pc_character_key pick the code; each may hand a key to the other's
// kind of table lookup by way of Named. No state is kept between calls, and an empty result means
// that the PC has no such key, which push_key then drops.
struct ScanSet {
    std::uint8_t plain, shift, ctrl, alt;
};

// PC scan codes of the extended keys, plain and with each modifier.
// clang-format off
constexpr ScanSet cursor_scans[] = {
    {72, 72, 141, 152},   // up
    {80, 80, 145, 160},   // down
    {75, 75, 115, 155},   // left
    {77, 77, 116, 157},   // right
    {71, 71, 119, 151},   // home
    {79, 79, 117, 159},   // end
    {73, 73, 132, 153},   // page up
    {81, 81, 118, 161},   // page down
    {82, 82, 146, 162},   // insert
    {83, 83, 147, 163},   // delete
};
// clang-format on

// Ctrl with a character that is not a letter, as the PC keyboard gives it.
std::optional<KeyPress> ctrl_symbol(char32_t c)
{
    // Characters that share a key share a code, so '2' and '@' both give extended 3, the same key
    // decode_one makes of a zero byte. The digits '3' to '7' run through 27 to 31. An empty result
    // lets pc_character_key go on with the plain character.
    switch (c) {
    case '@':
    case ' ':
    case '2': return key::extended(3);
    case '[':
    case '3': return key::character(27);
    case '\\':
    case '4': return key::character(28);
    case ']':
    case '5': return key::character(29);
    case '^':
    case '6': return key::character(30);
    case '_':
    case '-':
    case '7': return key::character(31);
    default: return std::nullopt;
    }
}

}  // namespace

Modifiers modifiers_of(int parameter)
{
    // The parameter is 1 plus a bit mask, so 0, 1 and negative values all mean no modifier. For
    // example 6 leaves 5, which is Shift and Ctrl.
    const int bits = parameter > 1 ? parameter - 1 : 0;
    // The mask 10 covers bits 2 and 8, so a parameter of 9 (bit 8 alone) counts as Alt too.
    return Modifiers{(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

std::optional<KeyPress> pc_named_key(Named key, Modifiers m)
{
    // The enum value is used for arithmetic: up to del must be numbered from 0 in the row order of
    // cursor_scans, and f1 to f12 must be consecutive and come last.
    const int index = static_cast<int>(key);
    if (key <= Named::del) {
        const ScanSet& s = cursor_scans[index];
        // One modifier wins when several are held: Ctrl before Alt. Ctrl-Alt-up gives 141, the
        // Ctrl code.
        return key::extended(m.ctrl ? s.ctrl : m.alt ? s.alt : s.plain);
    }
    if (key >= Named::f1) {
        const int n = index - static_cast<int>(Named::f1);  // 0-based
        // F11 and F12 have their own code ranges, two codes per modifier, and do not continue
        // those of F1 to F10. Ctrl-F12 has n 11 and k 1, so it gives 138.
        if (n >= 10) {
            const int k = n - 10;
            const int base = m.ctrl ? 137 : m.alt ? 139 : m.shift ? 135 : 133;
            return key::extended(static_cast<std::uint8_t>(base + k));
        }
        // Each range holds ten codes, so Alt-F5 (n 4) is 108.
        const int base = m.ctrl ? 94 : m.alt ? 104 : m.shift ? 84 : 59;
        return key::extended(static_cast<std::uint8_t>(base + n));
    }
    switch (key) {
    case Named::tab:
        // Tab looks at Ctrl first, while Enter and Backspace below look at Alt first, so Ctrl-Alt
        // picks a different modifier here.
        if (m.ctrl) {
            return key::extended(148);
        }
        if (m.alt) {
            return key::extended(165);
        }
        return m.shift ? key::shift_tab : key::tab;
    case Named::enter:
        if (m.alt) {
            return key::extended(28);
        }
        return m.ctrl ? key::character(10) : key::enter;
    case Named::escape: return m.alt ? key::extended(1) : key::escape;
    case Named::backspace:
        if (m.alt) {
            return key::extended(14);
        }
        return m.ctrl ? key::character(127) : key::backspace;
    default: return std::nullopt;
    }
}

std::optional<KeyPress> pc_character_key(char32_t c, Modifiers m)
{
    // Control codes that are keys of their own go through pc_named_key first, or the c < 32 test
    // would return them without their modifiers.
    switch (c) {
    case 9: return pc_named_key(Named::tab, m);
    case 13: return pc_named_key(Named::enter, m);
    case 27: return pc_named_key(Named::escape, m);
    case 8:
    case 127: return pc_named_key(Named::backspace, m);
    default: break;
    }
    if (c < 32) {
        return key::character(static_cast<std::uint8_t>(c));
    }
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Alt is settled before Ctrl, so Ctrl-Alt-a is the same key as Alt-a. Every path in this block
    // returns, which also leaves Alt with a character beyond ASCII without a key.
    if (m.alt) {
        if (letter) {
            return key::alt(static_cast<char>(c));
        }
        if (c >= '1' && c <= '9') {
            return key::extended(static_cast<std::uint8_t>(scan::alt_1 + (c - '1')));
        }
        switch (c) {
        case '0': return key::extended(129);
        case '-': return key::extended(130);
        case '=': return key::extended(131);
        default: return std::nullopt;  // Alt with a symbol has no PC code
        }
    }
    if (m.ctrl) {
        if (letter) {
            // Setting bit 0x20 folds both cases together: 'C' and 'c' both become 99, and 99 - 97
            // + 1 is 3.
            return key::character(static_cast<std::uint8_t>((c | 0x20) - 'a' + 1));
        }
        if (auto symbol = ctrl_symbol(c)) {
            return symbol;
        }
    }
    // kitty reports the unshifted letter with a Shift modifier, so 'a' becomes 'A' here. Only a to
    // z change; symbols stay as sent. Ctrl with a symbol that has no code also arrives here and
    // types the plain character.
    if (m.shift && c >= 'a' && c <= 'z') {
        c -= 32;
    }
    // An empty result for a character of 128 or more is what push_typed_character turns into its
    // no-form key.
    if (auto byte = cp437_from_unicode(c)) {
        return key::character(*byte);
    }
    return std::nullopt;
}

// The modifiers are passed by reference because some numbers imply Shift, so the caller must read
// them only after this call, as interpret_numbered does.
std::optional<Named> tilde_key(int n, Modifiers& m)
{
    switch (n) {
    case 1:
    case 7: return Named::home;
    case 2: return Named::insert;
    case 3: return Named::del;
    case 4:
    case 8: return Named::end;
    case 5: return Named::page_up;
    case 6: return Named::page_down;
    case 11: return Named::f1;
    case 12: return Named::f2;
    case 13: return Named::f3;
    case 14: return Named::f4;
    case 15: return Named::f5;
    case 17: return Named::f6;
    case 18: return Named::f7;
    case 19: return Named::f8;
    case 20: return Named::f9;
    case 21: return Named::f10;
    case 23: return Named::f11;
    case 24: return Named::f12;
    default: break;
    }
    // rxvt sends Shift-F3 to Shift-F10 as the VT220's F13 to F20.
    constexpr std::array<std::pair<int, Named>, 8> shifted = {{{25, Named::f3},
                                                               {26, Named::f4},
                                                               {28, Named::f5},
                                                               {29, Named::f6},
                                                               {31, Named::f7},
                                                               {32, Named::f8},
                                                               {33, Named::f9},
                                                               {34, Named::f10}}};
    // CSI 25 ~ comes back as f3 with Shift set, which pc_named_key then turns into 84 + 2 = 86.
    for (const auto& [code, key] : shifted) {
        if (code == n) {
            m.shift = true;
            return key;
        }
    }
    return std::nullopt;
}

// Shared by the CSI and SS3 forms; decode_ss3 refuses 'Z', which counts only after CSI.
std::optional<Named> letter_key(char final_byte)
{
    switch (final_byte) {
    case 'A': return Named::up;
    case 'B': return Named::down;
    case 'C': return Named::right;
    case 'D': return Named::left;
    case 'H': return Named::home;
    case 'F': return Named::end;
    case 'P': return Named::f1;
    case 'Q': return Named::f2;
    case 'R': return Named::f3;
    case 'S': return Named::f4;
    case 'Z': return Named::tab;  // Shift-Tab; the caller adds Shift
    default: return std::nullopt;
    }
}

std::optional<KeyPress> kitty_functional_key(int code, Modifiers m)
{
    // The ten keypad digits are consecutive: 57404 gives '5'. Going through pc_character_key makes
    // them act with modifiers like the digits of the main keyboard.
    if (code >= 57399 && code <= 57408) {
        return pc_character_key(static_cast<char32_t>('0' + code - 57399), m);
    }
    constexpr std::array<std::pair<int, char32_t>, 7> symbols = {{{57409, '.'},
                                                                  {57410, '/'},
                                                                  {57411, '*'},
                                                                  {57412, '-'},
                                                                  {57413, '+'},
                                                                  {57414, 13},
                                                                  {57415, '='}}};
    for (const auto& [k, c] : symbols) {
        if (k == code) {
            // Keypad Enter is listed as 13, so it reaches pc_named_key as Enter and keeps its Ctrl
            // and Alt forms.
            return pc_character_key(c, m);
        }
    }
    constexpr std::array<std::pair<int, Named>, 10> named = {{{57417, Named::left},
                                                              {57418, Named::right},
                                                              {57419, Named::up},
                                                              {57420, Named::down},
                                                              {57421, Named::page_up},
                                                              {57422, Named::page_down},
                                                              {57423, Named::home},
                                                              {57424, Named::end},
                                                              {57425, Named::insert},
                                                              {57426, Named::del}}};
    for (const auto& [k, key] : named) {
        if (k == code) {
            return pc_named_key(key, m);
        }
    }
    return std::nullopt;
}

}  // namespace torvela::platform::keys
