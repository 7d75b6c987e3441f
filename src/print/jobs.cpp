// Numbered print jobs and the sending of escape codes: codes repeated, a line or a whole file
// printed, a printer configuration file loaded, the left margin set, the escape-codes dialog.
#include <optional>
#include <string>

#include "platform/text_form.h"
#include "print/escape_codes.h"
#include "print/printing.h"
#include "store/text.h"
#include "ui/ui_layer.h"

namespace torvela {

namespace {
// Job codes with a meaning of their own; the ranges around them are tested in print_job.
constexpr int codes_once = 90;
constexpr int configuration_file = 91;
constexpr int margin = 92;
constexpr int codes_dialog = 99;
constexpr int reset = 100;
constexpr int line_only = 1000;
constexpr int reset_at_end = 10000;
}  // namespace

Printing::Printing(UiLayer& app) : app_(app) {}

void Printing::write_printer(std::string_view bytes)
{
    bool delivered = app_.host.printer_write(bytes);
    // A write that failed (a full disk under a print file, a spooler gone) is said at once;
    // any key but Esc tries it again, Esc ends the print.
    while (!delivered) {
        app_.files.beep();
        app_.prompt.ask("Printer not ready.", 21, prompt_kind::notice);
        app_.input.reset_command();
        app_.input.read_command();
        if (app_.input.cancelled()) {
            break;  // the print ends (Esc ends every print loop)
        }
        delivered = app_.host.printer_write(bytes);
    }
    printed_in_job_ = printed_in_job_ || delivered;
    app_.files.record_io_result(delivered ? platform::dos_error::none
                                          : platform::dos_error::disk_write_error);
    app_.store.check_io();
}

void Printing::send_codes(std::string_view text)
{
    auto& run = app_.run;
    const CodeText split = split_code_text(text);
    std::string codes = split.codes;
    codes_text_ = codes;
    while (!app_.input.cancelled() && has_codes(codes)) {
        app_.input.poll_command();
        const std::uint16_t code = next_code(codes);
        if (!app_.input.cancelled()) {
            // Codes always go to the printer, also while printing to a file.
            write_printer(std::string(1, static_cast<char>(code & 0xFF)));
        }
    }
    codes_text_ = codes;
    if (!split.rest_line.empty()) {
        const std::uint16_t running = run.print_mode;
        run.print_mode = print_mode::one_record;
        print_line(split.rest_line);
        run.print_mode = running;
    }
}

void Printing::send_reset_codes()
{
    send_codes(reset_codes);
    job_line_.clear();
}

void Printing::repeat_codes(int n, std::string_view codes)
{
    if (n >= 1 && n <= 89) {
        for (int i = 0; i < n && !app_.input.cancelled(); ++i) {
            send_codes(codes);
        }
    } else if (n >= 101 && n <= 198) {
        send_codes("27 " + std::to_string(n - 100));
    }
}

void Printing::print_job(std::int16_t job_code, std::string_view parameter)
{
    auto& run = app_.run;
    int code = job_code;
    if (printer_ready()) {
        const bool reset_when_done = code > 9999;
        if (reset_when_done) {
            code -= reset_at_end;
        }
        job_line_.clear();
        if (code < codes_once || (code >= 101 && code <= 198)) {
            repeat_codes(code, parameter);
        }
        if (code > 1000 && code < 1999) {
            repeat_codes(code - 1000, parameter);
            job_line_ = parameter;
        }
        if (code > 2000 && code < 2999) {
            repeat_codes(code - 2000, parameter);
            print_job_file(parameter);
        }
        switch (code) {
        case codes_once: send_codes(parameter); break;
        case configuration_file: load_printer_configuration(parameter); break;
        case margin: margin_job(parameter); break;
        case codes_dialog: escape_codes_dialog(); break;
        case reset: send_reset_codes(); break;
        case line_only: job_line_ = parameter; break;
        default: break;
        }
        run.print_mode = print_mode::one_record;
        if (!job_line_.empty()) {
            print_line(job_line_);
        }
        if (code > 2000) {
            print_line("\f");
        }
        run.print_mode = 0;
        if (reset_when_done) {
            send_reset_codes();
        }
        // The job is a print of its own: its print file is complete and a spooler's job ends
        // (closing the output ends the print job as well).
        if (app_.files.output_open) {
            app_.files.close_output();
        } else {
            end_print_job();
        }
    }
    app_.input.reset_command();
}

// Prints the file, after an empty line, as one print.
void Printing::print_job_file(std::string_view file_name)
{
    auto& run = app_.run;
    auto& files = app_.files;
    run.current_file = file_name;
    files.open_text_input();
    if (!app_.files.io_ok()) {
        return;
    }
    run.print_mode = print_mode::shown_file;
    print_line("");
    do {
        // Whole lines: a UTF-8 line goes out in code page 437, as the printer speaks it.
        std::string line;
        app_.files.record_io_result(files.input_file.read_line(line));
        app_.files.set_io_ok(app_.files.last_io_result() == platform::dos_error::none);
        app_.input.poll_command();
        if (app_.files.io_ok()) {
            const bool utf8 = platform::detect_encoding(line) == platform::TextEncoding::utf8;
            print_line(utf8 ? platform::cp437_for_printer(line) : line);
        }
    } while (app_.files.io_ok() && !app_.input.cancelled() && !files.input_file.at_end());
    files.close_text_input();
    run.print_mode = 0;
    app_.prompt.ask(" Print job completed", 21, prompt_kind::message);
}

// A printer configuration file: every line is an escape-code text, and a ";" after the first
// character starts a comment.
void Printing::load_printer_configuration(std::string_view file_name)
{
    auto& run = app_.run;
    auto& files = app_.files;
    if (!files.file_exists(file_name)) {
        return;
    }
    run.current_file = file_name;
    files.open_text_input();
    while (app_.files.io_ok() && !files.input_file.at_end() && !app_.input.cancelled()) {
        app_.input.poll_command();
        files.read_text_line();
        if (app_.files.io_ok()) {
            std::string line(files.text_line.view());
            const std::size_t comment = line.find(';');
            if (comment != std::string::npos && comment > 0) {
                line.resize(comment);
            }
            send_codes(line);
        }
    }
    if (app_.files.io_ok()) {
        app_.prompt.ask(" Printer configuration complete!", 21, prompt_kind::message);
    }
    files.close_text_input();
}

void Printing::margin_job(std::string_view parameter)
{
    if (!has_codes(parameter)) {
        left_margin_dialog();
        return;
    }
    if (const std::optional<int> n = whole_number(parameter)) {
        set_left_margin(*n);
    }
}

void Printing::escape_codes_dialog()
{
    app_.prompt.prompt_text = codes_text_;
    app_.prompt.ask("Printer Escape codes:", 22, prompt_kind::text);
    if (app_.input.cancelled()) {
        return;
    }
    const std::string entry(app_.line_input.line_buffer.view());
    send_codes(entry);
    // The codes are offered again by the next dialog; they never become another screen's value.
    codes_text_ = entry;
}

void Printing::set_left_margin(int n)
{
    const int width = std::clamp(n, 0, 50);
    left_margin_text_ = std::string(static_cast<std::size_t>(width), ' ');
    left_margin_ = static_cast<std::uint16_t>(width);
}

void Printing::reset_run_settings()
{
    left_margin_ = 0;
    page_prompts_ = false;
    double_spacing_ = false;
    page_numbering_ = true;
}

void Printing::end_print_job()
{
    if (app_.run.print_mode == 0) {
        app_.host.printer_end_job();
        if (!tell_lost_job()) {
            tell_fallback_file();
        }
    }
}

// A spooler's exit status is the only word of whether it took the job: one that failed has lost
// the print, which the user must hear of rather than believe it printed.
bool Printing::tell_lost_job()
{
    const std::optional<std::string> failure = app_.host.printer_job_failure();
    if (!failure) {
        return false;
    }
    printed_in_job_ = false;
    std::string text = "Printer error, not printed: " + *failure;
    if (text.size() > max_status_text) {
        text = text.substr(0, max_status_text - 3) + "...";
    }
    app_.files.beep();
    app_.prompt.show_error(text, 21);
    return true;
}

// Without a printer, printing goes to a file: the first print of a run says where, since
// nothing comes out of a printer.
void Printing::tell_fallback_file()
{
    const bool printed = printed_in_job_;
    printed_in_job_ = false;
    if (!printed || fallback_told_) {
        return;
    }
    const std::string file = app_.host.printer_fallback_file();
    if (file.empty()) {
        return;
    }
    fallback_told_ = true;
    const std::size_t slash = file.find_last_of('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const std::string folder =
        slash == std::string::npos ? "." : file.substr(0, std::max<std::size_t>(slash, 1));
    std::string text = "Printed to " + name + " in " + folder;
    if (text.size() > max_status_text) {
        text = text.substr(0, max_status_text - 3) + "...";
    }
    app_.prompt.ask(text, 21, prompt_kind::message);
    app_.input.reset_command();
}

}  // namespace torvela
