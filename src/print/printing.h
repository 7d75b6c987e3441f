// Printing: the print settings of the run, print setup, escape codes, numbered print jobs, and
// the printer output itself (printed lines, pages, the printer check, the left margin and the
// copy of screen rows to the print output or the editor).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_drives.h"
#include "print/row_sink.h"
#include "store/short_string.h"

namespace torvela {

struct UiLayer;

// What the run's print_mode says is being printed. 0 is nothing; 1 to 97 count the records or
// pages still to print (a search prints kind * 10); the codes from 98 name the prints of a file.
// Unscoped so that the numbers stay those that menu records and comparisons use.
namespace print_mode {
enum PrintMode : std::uint16_t {
    none = 0,
    one_record = 1,
    search_item = 20,  // a search item's records, until its own kind is known
    editor_text = 30,  // the editor's text, a paragraph or a block
    reader_page = 98,  // the page the reader shows; the print ends after it
    shown_file = 99,   // the file a menu item shows, or a print job's file: the print stays open
    whole_file = 100,  // the reader's entire file, or a file printed from the directory
};
}  // namespace print_mode

class Printing {
public:
    explicit Printing(UiLayer& app);

    // The rows copied while the output goes to "editor" go to this sink from then on.
    void connect_editor(RowSink& editor) { editor_ = &editor; }

    // The print file that the program names itself when the user names none.
    static constexpr std::string_view default_print_file = "PRINTOUT.TXT";

    // Print setup and print jobs (setup.cpp, jobs.cpp).
    void print_setup();
    // Carries out job `code` with the parameter of the menu item that asked for it (its slot 5):
    // a text of codes, a line, a file name or a margin, as the code says.
    void print_job(std::int16_t code, std::string_view parameter = {});
    void send_codes(std::string_view text);
    void send_reset_codes();
    // n from 1 to 89 sends the codes n times; 101 to 198 sends ESC and n - 100.
    void repeat_codes(int n, std::string_view codes);

    // Printer output (output.cpp).
    void print_line(std::string_view text);
    void new_page();
    void prepare_print();
    [[nodiscard]] bool printer_ready();
    void left_margin_dialog();
    void copy_screen_rows(int drop, int first_row, int last_row);

    // Ends the program's print for the printer: with nothing printing any more (print_mode 0),
    // a job handed to a spooler is closed, so that the print comes out as one job. Closing the
    // output file calls it, as every print ends by closing the output.
    void end_print_job();

    // The print settings, held for the run only, asked for and changed by name.
    [[nodiscard]] std::uint16_t page_length() const { return page_length_; }
    void set_page_length(std::uint16_t lines) { page_length_ = lines; }
    [[nodiscard]] bool double_spacing() const { return double_spacing_; }
    void set_double_spacing(bool on) { double_spacing_ = on; }
    [[nodiscard]] bool page_prompts() const { return page_prompts_; }
    void set_page_prompts(bool on) { page_prompts_ = on; }
    [[nodiscard]] bool page_numbering() const { return page_numbering_; }
    void set_page_numbering(bool on) { page_numbering_ = on; }
    // Whether the print goes to the print file instead of the printer, and that file's name.
    [[nodiscard]] bool print_to_file() const { return print_to_file_; }
    void set_print_to_file(bool on) { print_to_file_ = on; }
    [[nodiscard]] const ShortString<30>& print_file_name() const { return print_file_name_; }
    void set_print_file_name(std::string_view name) { print_file_name_ = name; }
    // The width of the left margin, offered by its question, and the blanks put before every
    // printed line.
    [[nodiscard]] std::uint16_t left_margin() const { return left_margin_; }
    [[nodiscard]] const ShortString<50>& left_margin_text() const { return left_margin_text_; }
    // Sets the left margin to n blanks (0 to 50) and remembers the width.
    void set_left_margin(int n);
    // The settings a new run starts with: no margin width offered, no page prompts, single
    // spacing, numbered pages. The margin's blanks stay as they are.
    void reset_run_settings();
    // The codes last entered, offered by the escape codes dialog; send_codes' working copy.
    [[nodiscard]] const ShortString<30>& codes_text() const { return codes_text_; }
    void offer_codes(std::string_view codes) { codes_text_ = codes; }
    // The line printed at the end of a print job.
    [[nodiscard]] const ShortString<80>& job_line() const { return job_line_; }

    // The page count of the print: the page being printed and the lines on it so far.
    [[nodiscard]] std::uint16_t page_number() const { return page_number_; }
    [[nodiscard]] std::uint16_t lines_on_page() const { return lines_on_page_; }
    // The next print starts on page 1: its first page asks for the margin.
    void restart_page_count() { page_number_ = 1; }
    // No print has started in this pass of the main loop.
    void clear_page_count() { page_number_ = 0; }
    // The page counts as full, so that the next block of lines starts a new one.
    void fill_page() { lines_on_page_ = page_length_; }

private:
    void carry_out_setup_item(int item);
    void print_job_file(std::string_view file_name);
    void load_printer_configuration(std::string_view file_name);
    void escape_codes_dialog();
    void margin_job(std::string_view parameter);
    // The default print file is the program's own, never written through a link; one the user
    // named is the user's.
    [[nodiscard]] platform::TextOutput::Owner print_file_owner() const;
    // A snapshot row in UTF-8 appended to the snapshot's file, trailing blanks dropped.
    void write_utf8_line(std::string_view utf8);
    // Whether a snapshot of the screen is written in UTF-8: into the editor's text when it
    // holds any character, into a file in a UTF-8 locale, as a new file would be.
    [[nodiscard]] bool snapshot_in_utf8(bool to_editor) const;
    // Writes bytes to the printer and records the result as the last I/O result.
    void write_printer(std::string_view bytes);
    // After the first print of the run that went to the fallback file: says where it is.
    void tell_fallback_file();
    // Says that a spooler lost a job it had taken (it ended with an error); false when none did.
    bool tell_lost_job();

    static constexpr std::size_t max_status_text = 70;

    UiLayer& app_;
    RowSink* editor_ = nullptr;    // connected once the editor exists
    int setup_choice_ = 1;         // the Print Setup item chosen last time
    bool printed_in_job_ = false;  // bytes reached the printer since the last print ended
    bool fallback_told_ = false;
    std::uint16_t page_number_ = 1;
    std::uint16_t lines_on_page_ = 0;
    std::uint16_t page_length_ = 55;
    bool double_spacing_ = false;
    std::uint16_t left_margin_ = 0;
    ShortString<50> left_margin_text_;
    bool page_prompts_ = false;
    bool page_numbering_ = true;
    bool print_to_file_ = false;
    ShortString<30> print_file_name_{default_print_file};
    ShortString<30> codes_text_;
    ShortString<80> job_line_;
};

}  // namespace torvela
