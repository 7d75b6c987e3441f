// The CommandCodes: what read_command and read_key make of a key, and what the screens'
// dispatch switches act on. The numbers are fixed: menu files store some of them (a menu
// item's action may name a command), so a code never changes its value. Several keys share a
// code (the digit keys 1 to 9 give F1 to F9, "-" gives F9, "+" and "0" give F10); the name is
// that of the key that first had it.
#pragma once

#include <cstdint>

namespace torvela::command {

// Unscoped on purpose: a CommandCode is stored in the input state's plain number fields and
// compared with the codes a menu file holds.
enum CommandCode : std::int16_t {
    backspace = 0,
    f1 = 1,
    f2 = 2,
    f3 = 3,
    f4 = 4,
    f5 = 5,
    f6 = 6,
    f7 = 7,
    f8 = 8,
    f9 = 9,
    f10 = 10,
    page_down = 11,
    page_up = 12,
    end = 13,
    home = 14,
    left = 17,
    right = 18,
    down = 19,
    up = 20,
    escape = 27,
    space = 32,
    none = 999,
    ctrl_left = 1001,
    ctrl_right = 1002,
    ctrl_end = 1003,     // also Ctrl-PgDn
    ctrl_home = 1004,    // also Ctrl-PgUp
    dos_command = 2000,  // the DOS command on target_path (F8 in the main menu, a program link)
    alt_d = 2001,
    alt_k = 2037,
    alt_n = 2500,
    alt_f = 3000,
    alt_f8 = 4000,  // also Alt-I
    alt_f4 = 4004,
    shift_tab = 5000,
    alt_f5 = 5005,
    tab = 5100,  // Tab where a prompt pages with it
    alt_r = 8000,
    menu_dos_command = 9000,  // a menu item carrying it runs target_path as a DOS command
    alt_u = 9001,             // the Utilities popup
    alt_e = 11000,
    print_file = 13000,  // print a file chosen in the directory browser
    read_file = 14000,   // read a file chosen in the directory browser
    alt_h = 15000,       // delete a file chosen in the directory browser
    alt_s = 18000,       // the snapshot
    alt_f2 = 18500,      // print setup
    alt_f10 = 19000,     // save and replace in the editor
    alt_m = 21000,       // the configuration program
    alt_c = 21500,
    alt_a = 24000,
    alt_t = 26026,
    ctrl_r = 27000,
    quit = 30000,     // Alt-X, Alt-Z and Q: the exit menu
    ctrl_f1 = 31094,  // Ctrl-F1 to Ctrl-F10 are 31094 to 31103
    ctrl_f10 = 31103,
    alt_f9 = 32000,  // change database
};

}  // namespace torvela::command
