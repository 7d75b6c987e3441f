// The screen writer: texts, centred fields, frames, standard areas, rules, key bars, the main
// heading and the one screen save buffer, all written as cells into the active screen page.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/text_form.h"
#include "platform/text_page.h"
#include "platform/video.h"

namespace torvela {

struct UiLayer;

inline constexpr std::array<std::uint8_t, 7> default_colours = {0, 23, 27, 28, 32, 30, 120};

class Screen {
public:
    explicit Screen(UiLayer& app);

    void put_text(int column, int row, std::uint8_t attribute, std::string_view text);
    // A text of a file in its encoding: a UTF-8 text cell by cell, each character in its own
    // cell (cut to 80 cells), a code page 437 or ASCII text as put_text writes it.
    void put_text_of(platform::TextEncoding encoding, int column, int row, std::uint8_t attribute,
                     std::string_view text);
    // Bytes of a text held in a TextPage: each byte's character in its cell.
    void put_text_in(const platform::TextPage& page, int column, int row, std::uint8_t attribute,
                     std::string_view codes);
    // The byte a cell holds for a character without a code page 437 form: what printing and
    // snapshots of the screen take for it.
    static constexpr std::uint8_t stand_in_byte = '?';
    void put_normal(std::string_view text, int column, int row);
    void put_message(std::string_view text, int column, int row);
    void put_centered(std::string_view text, int column, int row, int width);
    void draw_frame(int left, int top, int right, int bottom, std::int16_t separator);
    void clear_area(int kind);
    // A double line across the row; on row 23 it carries " <S> to repeat search " while a
    // search can be repeated.
    void draw_rule(int row);
    // The double line alone, with no notice.
    void draw_bare_rule(int row);
    void show_end_of_file(int row);
    void show_key_bar(std::string_view line24, std::string_view line25);
    void show_heading();
    void draw_list_frame();
    void save_screen();
    void restore_screen();
    void force_escape();

    // What must be drawn again before the screen waits for a key: the screen beneath a box, a
    // prompt or a list drawn over it (redraw), or every row of the editor's or the reader's
    // text (full redraw). Each screen asks for it where it spoils the rows, and the screen that
    // draws them says when it is done.
    void ask_redraw() { redraw_needed_ = true; }
    [[nodiscard]] bool redraw_needed() const { return redraw_needed_; }
    void redraw_done() { redraw_needed_ = false; }
    void ask_full_redraw() { full_redraw_needed_ = true; }
    [[nodiscard]] bool full_redraw_needed() const { return full_redraw_needed_; }
    void full_redraw_done() { full_redraw_needed_ = false; }

    // A search that S repeats: row 23's rule offers "<S> to repeat search" and the end of a
    // file is not announced while it lasts.
    void offer_search_repeat() { search_repeatable_ = true; }
    void end_search_repeat() { search_repeatable_ = false; }
    [[nodiscard]] bool search_repeatable() const { return search_repeatable_; }
    // The copy that save_screen took, for printing and snapshots of the screen.
    [[nodiscard]] const platform::ScreenPage& saved_page() const { return save_buffer_; }

    // The hardware cursor, 1-based; coordinates off the screen leave it where it was.
    void set_cursor(int column, int row);

    // Colour 1 to colour 6 (index 0 unused).
    std::array<std::uint8_t, 7> colour = default_colours;
    std::uint16_t frame_style = 1;
    std::uint8_t last_frame_colour = default_colours[1];

private:
    bool redraw_needed_ = true;
    bool full_redraw_needed_ = true;
    bool search_repeatable_ = false;
    static void write_cell(platform::ScreenPage& page, std::size_t offset,
                           const platform::TextCell& cell, std::uint8_t attribute);

    UiLayer& app_;
    platform::ScreenPage save_buffer_{};
};

}  // namespace torvela
