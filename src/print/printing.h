// Printing: print setup, escape codes, print jobs, printed lines and pages.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/short_string.h"

namespace torvela {

class App;

class Printing {
public:
    explicit Printing(App& app);

    void print_setup();
    void print_job(std::uint16_t code);
    void send_codes(std::string_view text);
    void send_reset_codes();
    void repeat_codes(int n);
    void print_line(std::string_view text);
    void new_page();
    void prepare_print();
    [[nodiscard]] bool printer_ready();
    void left_margin_dialog();
    void copy_screen_rows(int drop, int first_row, int last_row);

    bool double_spacing = false;
    bool page_prompts = false;
    bool page_numbering = true;
    std::uint16_t left_margin = 0;
    std::uint16_t page_length = 55;
    bool print_to_file = false;
    ShortString<30> print_file_name = "PRINTOUT.TXT";

private:
    App& app_;
};

}  // namespace torvela
