// The one-line text field editor edit_line and the three input histories.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "store/short_string.h"

namespace torvela {

class App;

class LineInput {
public:
    explicit LineInput(App& app);

    void remember_input(std::string_view text, int kind);
    void edit_line(int mode, std::string_view text, int column, int row, int max_length,
                   bool upper_case, int start_position);

    bool insert_mode = true;
    bool insert_shown = false;
    ShortString<80> line_buffer;
    ShortString<80> wrap_carry;
    bool line_wrapped = false;
    bool backspace_at_start = false;
    std::int16_t end_position = 0;
    std::int16_t text_length = 0;
    bool editor_active = false;
    bool tab_pages = false;
    ShortString<15> last_file_name;

    // Histories, entries 1 (oldest) to 10 (newest): command lines, file names, line texts.
    std::array<ShortString<50>, 11> command_history{};
    std::array<ShortString<50>, 11> file_history{};
    std::array<ShortString<80>, 11> text_history{};

private:
    App& app_;
};

}  // namespace torvela
