// The printer output: printed lines with margin and spacing, new pages, the preparation of a
// print, the printer check, the left-margin question and the copy of saved screen rows.
#include <algorithm>
#include <string>

#include "platform/cp437.h"
#include "print/printing.h"
#include "store/text.h"
#include "ui/ui_layer.h"

namespace torvela {

namespace {

// A row of the saved screen in UTF-8 for a snapshot: every character as itself, but line drawing
// and blocks (the frames of the screens) as blanks, as in a code page 437 snapshot.
std::string snapshot_row(const platform::ScreenPage& saved, int row)
{
    std::string utf8;
    for (int column = 1; column <= platform::screen_columns; ++column) {
        const std::size_t offset = platform::VideoMemory::cell_offset(column, row);
        const platform::CellCharacter shown = saved.character_of(offset);
        const std::uint8_t c = saved[offset];
        if (shown.character != 0) {
            platform::append_utf8(utf8, shown.character);
            if (shown.mark != 0) {
                platform::append_utf8(utf8, shown.mark);
            }
        } else if (c >= 32 && c < 127) {
            utf8.push_back(static_cast<char>(c));
        } else if (c >= 128 && (c < 176 || c > 223) && c != 255) {
            platform::append_utf8(utf8, platform::cp437_glyph(c));
        } else {
            utf8.push_back(' ');
        }
    }
    return utf8;
}
constexpr std::size_t printed_width = 80;
constexpr std::uint8_t form_feed = 12;
constexpr std::size_t screen_row_width = 80;
}  // namespace

void Printing::print_line(std::string_view text)
{
    auto& run = app_.run;
    std::string line(text.substr(0, std::min(text.size(), printed_width)));
    // Trailing blanks and control characters are not printed; a single character (a lone form
    // feed) always stays.
    while (line.size() > 1 && static_cast<unsigned char>(line.back()) < 33) {
        line.pop_back();
    }
    // Outside a print, lines only go out when printing to a file.
    if (!((print_to_file_ && !app_.input.cancelled()) || run.print_mode != 0)) {
        return;
    }
    app_.input.poll_command();
    if (print_to_file_) {
        if (!app_.files.output_open) {
            app_.files.open_output(false, print_file_owner());
        }
        // The margin comes on top of the line's 80 characters, as on the printer.
        app_.files.write_whole_output_line(std::string(left_margin_text_.view()) + line);
    } else {
        std::string bytes;
        if (double_spacing_) {
            bytes += "\r\n";
            ++lines_on_page_;
        }
        bytes += left_margin_text_.view();
        bytes += line;
        bytes += "\r\n";
        write_printer(bytes);
    }
    // Both writes have set io_ok from their result (check_io); a failure lets printing go on.
    ++lines_on_page_;
}

void Printing::new_page()
{
    auto& run = app_.run;
    if (run.print_mode == 0) {
        return;
    }
    lines_on_page_ = 0;
    ++page_number_;
    if (page_prompts_) {
        prepare_print();
    } else if (page_numbering_ && page_number_ > 1) {
        std::string heading(1, static_cast<char>(form_feed));
        heading += left_margin_text_.view();
        heading += "Page ";
        heading += int_text(page_number_);
        print_line(heading);
        if (app_.ui_calls.reader_showing()) {
            print_line(run.current_title);
        }
    }
    print_line("");
    print_line("");
}

platform::TextOutput::Owner Printing::print_file_owner() const
{
    const std::string_view name = app_.files.output_file_name.view();
    const std::string_view file = name.substr(name.find_last_of("\\:") + 1);
    return upper_case(file) == default_print_file ? platform::TextOutput::Owner::program
                                                  : platform::TextOutput::Owner::user;
}

void Printing::prepare_print()
{
    lines_on_page_ = 0;
    app_.files.output_file_name = print_file_name_;
    if (print_to_file_) {
        return;
    }
    if (!printer_ready()) {
        return;
    }
    if (page_number_ < 2) {
        left_margin_dialog();
    }
    if (!app_.input.cancelled()) {
        app_.prompt.ask("Align paper and press <enter> to print.", 21, prompt_kind::message);
    }
}

bool Printing::printer_ready()
{
    // A job that a slow spooler lost after the last print ended is told before the next.
    tell_lost_job();
    for (;;) {
        if (app_.host.printer_status() == platform::printer_ready_status) {
            return true;
        }
        app_.files.beep();
        app_.prompt.ask("Printer not ready.", 21, prompt_kind::notice);
        // A pending Esc from before the question must not count as the answer.
        app_.input.reset_command();
        app_.input.read_command();
        if (app_.input.cancelled()) {
            return false;
        }
    }
}

void Printing::left_margin_dialog()
{
    auto& prompt = app_.prompt;
    // No margin at all must stay possible.
    (void)prompt.ask_number("Left margin", 21, prompt_kind::number_field,
                            {.min = 0, .max = 40, .offered = left_margin_});
    if (!app_.input.cancelled()) {
        left_margin_text_ = std::string(std::min<std::size_t>(prompt.chosen_number, 50), ' ');
    }
    left_margin_ = prompt.chosen_number;
}

void Printing::copy_screen_rows(int drop, int first_row, int last_row)
{
    const platform::ScreenPage& saved = app_.screen.saved_page();
    const bool to_editor = app_.files.output_file_name == "editor";
    const bool in_utf8 = drop == 0 && snapshot_in_utf8(to_editor);
    for (int row = std::max(first_row, 1); row <= std::min(last_row, 22); ++row) {
        if (in_utf8) {
            const std::string utf8 = snapshot_row(saved, row);
            if (to_editor) {
                if (editor_ != nullptr) {
                    (void)editor_->append_row(utf8, platform::TextEncoding::utf8);
                }
            } else {
                write_utf8_line(utf8);
            }
            continue;
        }
        // A cell that was never written holds the character 0, which the screen shows as a
        // blank: it is copied as the blank it looks like, never as a NUL byte.
        std::string text(screen_row_width, ' ');
        for (int column = 1; column <= static_cast<int>(screen_row_width); ++column) {
            const std::uint8_t c = saved[platform::VideoMemory::cell_offset(column, row)];
            if (c != 0) {
                text[static_cast<std::size_t>(column - 1)] = static_cast<char>(c);
            }
        }
        if (drop == 0) {
            // A snapshot keeps plain characters only: line drawing and other characters from
            // 128 on become blanks.
            std::replace_if(
                text.begin(), text.end(),
                [](char c) { return static_cast<unsigned char>(c) >= 128; }, ' ');
        }
        if (drop > 1) {
            text.erase(0, std::min<std::size_t>(static_cast<std::size_t>(drop - 1), text.size()));
        }
        if (to_editor) {
            // A row that no longer fits is left out with a beep.
            if (editor_ != nullptr) {
                (void)editor_->append_row(text);
            }
        } else {
            print_line(text);
        }
    }
}

bool Printing::snapshot_in_utf8(bool to_editor) const
{
    if (to_editor) {
        return editor_ != nullptr && editor_->holds_any_character();
    }
    return print_to_file_ &&
           platform::utf8_locale(app_.host.environment("LC_ALL"), app_.host.environment("LC_CTYPE"),
                                 app_.host.environment("LANG"));
}

void Printing::write_utf8_line(std::string_view utf8)
{
    std::string line(utf8);
    trim_right(line, ' ');
    if (app_.input.cancelled()) {
        return;
    }
    if (!app_.files.output_open) {
        app_.files.open_output(false, print_file_owner());
    }
    app_.files.write_whole_output_line(std::string(left_margin_text_.view()) + line);
}

}  // namespace torvela
