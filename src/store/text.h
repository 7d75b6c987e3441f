// Text helpers on code-page-437 texts: case, blanks, numbers, the filled test, dates as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace torvela {

using DayCode = std::uint16_t;

// True when the text compares greater than a string of 80 blanks: it has a character other
// than a blank, and the first such character has a code above 32.
[[nodiscard]] bool is_filled(std::string_view text);
// Copy cut to 80 with a-z made capitals; every other byte unchanged.
[[nodiscard]] std::string upper_case(std::string_view text);
// Copy cut to 80 from its first character with a code above 32 on.
[[nodiscard]] std::string trim_left(std::string_view text);
// Removes every trailing occurrence of the character.
void trim_right(std::string& text, char c);
// The number in decimal, no leading zeros or blanks.
[[nodiscard]] std::string int_text(std::uint16_t number);
// "[", the number, "]" and blanks up to 6 characters; a 5-digit number loses its "]".
[[nodiscard]] std::string bracket_number(std::uint16_t number);

// The number a text holds: decimal digits with an optional sign and blanks around them;
// nullopt for anything else (empty, letters, more than nine digits).
[[nodiscard]] std::optional<long> number_in(std::string_view text);

// (year - 1989) * 1000 + 50 * (month - 1) + day; years before 1989 count as 1989. Codes are
// unsigned 16-bit, good to the year 2054.
[[nodiscard]] DayCode day_code(int year, int month, int day);
// "March 1, 1991 " for 2101: month name, day, comma, year and one trailing blank.
[[nodiscard]] std::string day_text(DayCode code);
[[nodiscard]] std::string_view month_name(int month);  // "" outside 1..12

}  // namespace torvela
