// The program-wide values that several subsystems read and set. They live for the whole run in
// the application object; each subsystem keeps the rest of its state in its own class.
#pragma once

#include <array>
#include <cstdint>

#include "store/short_string.h"
#include "store/text.h"

namespace torvela {

// One level of the main menu's history.
struct MenuLevel {
    std::uint16_t page_start = 11;
    std::uint8_t selected_item = 1;
    ShortString<30> title;
};

struct RunState {
    // Files and texts named across subsystems.
    ShortString<50> current_file;   // the file the reader, editor and input text file work on
    ShortString<50> target_path;    // built by split_path; the next file to open
    ShortString<50> current_title;  // the reader's title
    ShortString<30> search_text;    // words of the last search, upper case

    // Requests between the screens.
    bool read_request = false;
    std::uint16_t print_mode = 0;  // a print_mode code (print/printing.h)

    // Dates and records.
    DayCode today = 0;

    // Searches and readers.
    bool no_wait = false;

    // Directories (capacity 50): the one last read from the system and the one to return to.
    ShortString<50> current_directory;
    ShortString<50> home_directory;

    // The main menu's ten-level history, levels 1 to 10 (entry 0 unused).
    std::array<MenuLevel, 11> menu_history{};
    std::uint8_t history_level = 1;
};

}  // namespace torvela
