// PC keyboard codes: the scan codes that the firmware delivers after a 0 for extended keys,
// and small helpers to name keys in code and in test scripts.
#pragma once

#include <cstdint>

#include "platform/host.h"

namespace torvela::platform::scan {

inline constexpr std::uint8_t shift_tab = 15;
inline constexpr std::uint8_t alt_q = 16, alt_w = 17, alt_e = 18, alt_r = 19, alt_t = 20,
                              alt_y = 21, alt_u = 22, alt_i = 23, alt_o = 24, alt_p = 25;
inline constexpr std::uint8_t alt_a = 30, alt_s = 31, alt_d = 32, alt_f = 33, alt_g = 34,
                              alt_h = 35, alt_j = 36, alt_k = 37, alt_l = 38;
inline constexpr std::uint8_t alt_z = 44, alt_x = 45, alt_c = 46, alt_v = 47, alt_b = 48,
                              alt_n = 49, alt_m = 50;
inline constexpr std::uint8_t f1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t home = 71, up = 72, page_up = 73, left = 75, right = 77, end = 79,
                              down = 80, page_down = 81, insert = 82, del = 83;
inline constexpr std::uint8_t shift_f1 = 84;  // Shift-F1..F10 are 84..93
inline constexpr std::uint8_t ctrl_f1 = 94;   // Ctrl-F1..F10 are 94..103
inline constexpr std::uint8_t alt_f1 = 104;   // Alt-F1..F10 are 104..113
inline constexpr std::uint8_t alt_f2 = alt_f1 + 1, alt_f3 = alt_f1 + 2, alt_f4 = alt_f1 + 3,
                              alt_f5 = alt_f1 + 4, alt_f6 = alt_f1 + 5, alt_f7 = alt_f1 + 6,
                              alt_f8 = alt_f1 + 7, alt_f9 = alt_f1 + 8, alt_f10 = alt_f1 + 9;
inline constexpr std::uint8_t ctrl_left = 115, ctrl_right = 116, ctrl_end = 117,
                              ctrl_page_down = 118, ctrl_home = 119;
inline constexpr std::uint8_t alt_1 = 120;  // Alt-1..Alt-0 are 120..129
inline constexpr std::uint8_t ctrl_page_up = 132;
inline constexpr std::uint8_t f11 = 133, f12 = 134;
// No PC key: a typed character that code page 437 has no form for. read_key refuses it with a
// beep and reads on, so the rest of the typing or the paste goes in.
inline constexpr std::uint8_t no_code_page_form = 255;

// Scan code of Alt with a letter, 0 for a character that has none.
[[nodiscard]] constexpr std::uint8_t alt_letter(char letter)
{
    constexpr std::uint8_t codes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (letter >= 'a' && letter <= 'z') {
        letter = static_cast<char>(letter - 32);
    }
    return (letter >= 'A' && letter <= 'Z') ? codes[letter - 'A'] : 0;
}

}  // namespace torvela::platform::scan

namespace torvela::platform::key {

[[nodiscard]] constexpr KeyPress character(std::uint8_t c) { return KeyPress{c, 0}; }
[[nodiscard]] constexpr KeyPress extended(std::uint8_t scan_code) { return KeyPress{0, scan_code}; }
[[nodiscard]] constexpr KeyPress f(int n) { return extended(static_cast<std::uint8_t>(58 + n)); }
[[nodiscard]] constexpr KeyPress ctrl_f(int n)
{
    return extended(static_cast<std::uint8_t>(93 + n));
}
[[nodiscard]] constexpr KeyPress alt_f(int n)
{
    return extended(static_cast<std::uint8_t>(scan::alt_f1 - 1 + n));
}
[[nodiscard]] constexpr KeyPress alt(char letter) { return extended(scan::alt_letter(letter)); }
[[nodiscard]] constexpr KeyPress ctrl(char letter)
{
    return character(static_cast<std::uint8_t>((letter | 0x20) - 'a' + 1));
}
inline constexpr KeyPress enter{13, 0};
inline constexpr KeyPress escape{27, 0};
inline constexpr KeyPress backspace{8, 0};
inline constexpr KeyPress tab{9, 0};
inline constexpr KeyPress up{0, scan::up};
inline constexpr KeyPress down{0, scan::down};
inline constexpr KeyPress left{0, scan::left};
inline constexpr KeyPress right{0, scan::right};
inline constexpr KeyPress home{0, scan::home};
inline constexpr KeyPress end{0, scan::end};
inline constexpr KeyPress page_up{0, scan::page_up};
inline constexpr KeyPress page_down{0, scan::page_down};
inline constexpr KeyPress insert{0, scan::insert};
inline constexpr KeyPress del{0, scan::del};
inline constexpr KeyPress shift_tab{0, scan::shift_tab};
inline constexpr KeyPress no_code_page_form{0, scan::no_code_page_form};
[[nodiscard]] constexpr bool is_no_code_page_form(KeyPress k)
{
    return k.code == 0 && k.scan == scan::no_code_page_form;
}

}  // namespace torvela::platform::key
