// The program-wide values that several subsystems read and set. They live for the whole run in
// the application object; each subsystem keeps the rest of its state in its own class.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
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

// The main menu's history: the level shown now, 1 (the top menu) to 10, and for each level the
// page it shows, the item chosen there and its title. Going deeper than the tenth level reuses
// the tenth.
class MenuHistory {
public:
    static constexpr std::uint8_t deepest = 10;

    [[nodiscard]] std::uint8_t level() const { return level_; }
    [[nodiscard]] bool at_top() const { return level_ == 1; }
    [[nodiscard]] MenuLevel& current() { return levels_[level_]; }
    [[nodiscard]] const MenuLevel& current() const { return levels_[level_]; }
    [[nodiscard]] MenuLevel& at(std::size_t level) { return levels_.at(level); }
    [[nodiscard]] const MenuLevel& at(std::size_t level) const { return levels_.at(level); }

    // One level deeper, as an item that opens a page or a search does.
    void descend() { go_to(level_ + 1); }
    // Some levels back (a negative count) or on, never above the top or past the deepest.
    void move_by(int levels) { go_to(level_ + levels); }
    void go_to_top() { level_ = 1; }
    void go_to(int level)
    {
        level_ = static_cast<std::uint8_t>(std::clamp<int>(level, 1, deepest));
    }

private:
    std::array<MenuLevel, deepest + 1> levels_{};  // entry 0 unused
    std::uint8_t level_ = 1;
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

    // Directories (capacity 50): the one last read from the system and the one to return to.
    ShortString<50> current_directory;
    ShortString<50> home_directory;

    MenuHistory menu_history;
};

}  // namespace torvela
