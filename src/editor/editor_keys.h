// What the editor's files share: the screen rows the text stands on, and the CommandCodes as
// the editor reads them.
#pragma once

#include <cstdint>

#include "ui/command_codes.h"

namespace torvela::editor_keys {

inline constexpr int first_row = 3;  // the text's first and last screen rows
inline constexpr int last_row = 22;

inline constexpr std::int16_t delete_line_command = command::f7;
inline constexpr std::int16_t bottom_command = command::ctrl_end;
inline constexpr std::int16_t top_command = command::ctrl_home;
inline constexpr std::int16_t save_replace_command = command::alt_f10;
inline constexpr std::int16_t center_command = command::alt_c;
inline constexpr std::int16_t hypertext_command = command::alt_a;
inline constexpr std::int16_t margin_command = command::ctrl_r;
inline constexpr std::int16_t reader_load_command = command::alt_e;
inline constexpr std::int16_t letter_choice = command::alt_f4;

}  // namespace torvela::editor_keys
