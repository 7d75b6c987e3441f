// The reader's commands: one turn of the loop, paging back and forward, the first and last
// screens, the hypertext and help jumps, the print popup and the search within the file.
#include <algorithm>
#include <string>
#include <thread>

#include "platform/read_ahead.h"
#include "print/printing.h"
#include "reader/byte_scan.h"
#include "reader/reader.h"
#include "store/text.h"
#include "ui/command_codes.h"
#include "ui/poll_timer.h"
#include "ui/ui_layer.h"
#include "util/dos_command.h"
#include "util/utilities.h"

namespace torvela {

namespace {

// A notch of the mouse wheel moves the text this many lines, as terminals and pagers scroll.
constexpr int wheel_lines = 3;

}  // namespace

void Reader::turn()
{
    auto& run = app_.run;
    auto& input = app_.input;
    if (all_files_search_) {
        find_text();
        if (!last_search_hit_) {
            app_.input.cancel();
            search_miss_ = !search_stopped_;
        }
    }
    if (!app_.input.cancelled()) {
        layout_page(true);
    }
    const bool showing = !app_.input.cancelled() && !jump_pending_ && run.print_mode == 0;
    if (showing && !no_wait_) {
        input.read_command();
    } else {
        if (!app_.input.cancelled()) {
            // Only a key that is waiting counts; nothing of the last one may act again.
            input.reset_command();
        }
        if (showing) {
            input.take_waiting_command();  // a file shown without waiting for a key
        } else {
            input.poll_command();
        }
    }
    if (all_files_search_ && !app_.input.cancelled() && input.key_char != 'S') {
        all_files_search_ = false;  // the user reads on from the hit
    }
    carry_out_command();
    utilities_.run_utility_command();
}

void Reader::carry_out_command()
{
    auto& run = app_.run;
    auto& input = app_.input;
    switch (input.command_code) {
    case command::alt_f9:
        input.command_code = 0;  // no change of database while a file is shown
        break;
    case command::ctrl_end:
    case command::end:
        last_screen();
        input.command_code = command::none;
        input.choice_code = command::none;
        break;
    case command::ctrl_home:
    case command::home:
        first_screen();
        input.command_code = command::none;
        input.choice_code = command::none;
        break;
    default: break;
    }
    // Printing goes on page by page, whatever key was read: for ever (99, 100) or for the
    // count of pages still to print (1 to 97).
    if (run.print_mode > print_mode::reader_page ||
        (run.print_mode >= 1 && run.print_mode <= last_page_count)) {
        input.choice_code = command::f10;
    }
    switch (input.choice_code) {
    case command::f1:
    case 'H': help_jump(); break;
    case command::f2:
    case 'P': print_popup(); break;
    case command::alt_e:
    case 'E':
    case command::f4: to_editor_ = true; break;
    case 'S':
    case command::f5:
        // In the search across files S goes on to the next file.
        if (!(all_files_search_ && input.key_char == 'S')) {
            find_text();
        }
        break;
    case command::f7: input.command_code = command::alt_s; break;
    case command::f8: input.command_code = command::alt_d; break;
    case command::page_up:
    case command::f9:
    case command::up:
        back();
        for (int k = 1; input.wheel_notch && k < wheel_lines; ++k) {
            layout_page(false);
            back();
        }
        break;
    case command::alt_r:
    case 'T':
        app_.screen.force_escape();
        if (level_ > 2) {
            level_ = 2;
        }
        break;
    case command::space:
    case command::page_down:
    case command::down:
    case command::f10:
    case '\r':  // Enter
        forward();
        for (int k = 1; input.wheel_notch && k < wheel_lines && !leave_; ++k) {
            layout_page(false);
            forward();
        }
        break;
    case 'U': input.command_code = command::alt_u; break;
    default: break;
    }
}

void Reader::first_screen()
{
    current_line_ = 0;
    end_of_file_shown_ = false;
    if (window_->big_file_mode() || !window_->at_file_start()) {
        open_window();
    }
}

void Reader::last_screen()
{
    if (window_->big_file_mode() || window_->more_after() || !window_->at_file_start()) {
        // A window holds at least fill_limit bytes from its start: one that starts that many
        // bytes less one before the end reaches the file's last byte.
        const std::int64_t start = window_->file_size - window_->limits().fill_limit + 1;
        previous_window(std::max<std::int64_t>(start, 1));
        // A last stretch with more lines than one window holds goes on to its end.
        while (window_->more_after() && app_.files.io_ok() && !app_.input.cancelled()) {
            app_.input.poll_command();
            if (app_.input.cancelled()) {
                break;
            }
            next_window();
        }
    }
    current_line_ = window_->line_count;
    back_one_screen();
}

void Reader::back()
{
    auto& input = app_.input;
    current_line_ = static_cast<std::uint16_t>(window_->top_line > 0 ? window_->top_line - 1 : 0);
    if (current_line_ == 0 && !window_->at_file_start()) {
        // The window before this one ends exactly where this one begins.
        const std::int64_t end = window_->window_start();
        const std::int64_t start = std::max<std::int64_t>(end - window_->limits().fill_limit, 1);
        previous_window(start, end);
        current_line_ = window_->line_count;
        input.up_pressed = false;
    }
    if (!input.up_pressed) {
        back_one_screen();
    } else if (current_line_ == 0) {
        current_line_ = 1;  // Up at the top of the file keeps line 1 at the top
    }
}

void Reader::forward()
{
    auto& run = app_.run;
    auto& input = app_.input;
    const ReaderWindow& w = *window_;
    if (w.next_line >= w.line_count && w.more_after()) {
        next_window();
        return;
    }
    if (end_of_file_shown_ && (input.enter_pressed || run.print_mode > 0)) {
        leave_ = true;
    }
    const std::uint16_t remembered = current_line_;
    if (input.down_pressed) {
        current_line_ = static_cast<std::uint16_t>(w.top_line + 1);
    } else if (input.command_code == command::space && links_on_page_ > 0) {
        hypertext_popup();
        app_.screen.ask_redraw();
        current_line_ = remembered;
    } else if (w.line_length(w.next_line) > 0) {
        current_line_ = w.next_line;
    } else {
        if (run.print_mode > 0) {
            leave_ = true;  // the last page has been printed
        }
        const int last = static_cast<int>(w.line_count) - w.limits().screen_step;
        current_line_ = static_cast<std::uint16_t>(std::max(last, 1));
    }
}

void Reader::place_hit()
{
    const ReaderWindow& w = *window_;
    const WindowLimits& limits = w.limits();
    const int page_rows = last_text_row - first_text_row + 1;
    const bool room_above = w.at_file_start() || current_line_ > limits.screen_step;
    const bool room_below = !w.more_after() || current_line_ + page_rows < w.line_count;
    if (!room_above || !room_below) {
        // Some way before the hit: more than a screen step of the longest lines (80 characters
        // and a line end), less than half a window, so that the page around it fits in.
        constexpr std::int64_t longest_line_bytes = 82;
        const std::int64_t lead =
            std::min<std::int64_t>(limits.screen_step * longest_line_bytes * 2,
                                   static_cast<std::int64_t>(limits.fill_limit / 2));
        const std::int64_t hit = w.file_offset_of(w.line_start(current_line_));
        previous_window(std::max<std::int64_t>(hit - lead, 1));
        current_line_ = window_->line_at_offset(hit);
    }
    back_one_screen();
}

void Reader::hypertext_popup()
{
    auto& run = app_.run;
    title_before_jump_ = run.current_title.view();
    app_.screen.draw_rule(3);
    const bool request = run.read_request;
    run.read_request = false;
    run.target_path.clear();
    app_.popup.show_hypertext_menu();
    end_of_file_shown_ = false;
    if (run.read_request) {
        jump_pending_ = true;
    } else if (is_filled(run.target_path.view())) {
        if (item_parameters_) {
            dos_.dos_command(run.target_path.view(), item_parameters_->view());
        } else {
            dos_.dos_command(run.target_path.view());
        }
    }
    run.read_request = request;
}

void Reader::help_jump()
{
    auto& run = app_.run;
    title_before_jump_ = run.current_title.view();
    const bool request = run.read_request;
    run.read_request = false;
    app_.popup.help_action();
    if (run.read_request) {
        run.target_path = run.current_file.view();
        jump_pending_ = true;
    } else {
        app_.input.reset_command();
    }
    run.read_request = request;
}

void Reader::print_popup()
{
    auto& run = app_.run;
    auto& popup = app_.popup;
    app_.screen.save_screen();
    bool again = true;
    int start_item = 1;
    while (again) {
        again = false;
        app_.screen.restore_screen();
        app_.popup.clear_item_list();
        popup.popup_highlight = static_cast<std::int16_t>(start_item > 1 ? 100 + start_item : 0);
        print_.restart_page_count();
        const int chosen =
            popup.popup_menu({"Current page", "Entire file"}, "", "", "", popup_mode::print, 7);
        switch (chosen) {
        case 1:
            // Set first, as for the entire file: Esc at the margin or at the align-paper
            // notice then cancels the print.
            run.print_mode = print_mode::reader_page;
            print_.prepare_print();
            if (app_.input.cancelled()) {
                run.print_mode = 0;
            }
            break;
        case 2:
            if (!window_->at_file_start()) {
                open_window();  // the whole file, from its first window
            }
            current_line_ = 0;
            print_.restart_page_count();
            run.print_mode = print_mode::whole_file;
            print_.prepare_print();
            break;
        case 3:
            print_.print_setup();
            again = true;
            start_item = 3;
            break;
        default: break;
        }
        if (!app_.input.cancelled()) {
            end_of_file_shown_ = false;
        }
        app_.screen.ask_redraw();
    }
    app_.input.reset_command();
}

bool Reader::pass_over_windows(std::string_view wanted, PollTimer& poll)
{
    if (!file_.is_open() || !search_ahead_) {
        return false;
    }
    // The windows are passed over where they lie in the pieces read ahead: no copy of the
    // bytes into the window.
    std::int64_t start = window_->file_position;
    for (;;) {
        const auto piece = search_ahead_->piece_at(static_cast<std::uint64_t>(start - 1));
        const ReaderWindow::FileBytes bytes{piece.data, piece.offset, piece.size, piece.notes,
                                            piece.notes_before};
        // A piece cut short (the file shrank, or a read failed) leaves the window to the
        // ordinary load, which reads it again and reports what it finds.
        if (window_->pass_over(start, bytes, wanted) != ReaderWindow::Passed::yes) {
            window_->file_position = start;
            return false;
        }
        if (poll.due()) {
            app_.input.poll_command();
            if (app_.input.cancelled()) {
                // The search stops on the window reached, as it stops on a window it searched.
                app_.screen.end_search_repeat();
                window_->load(
                    start, [this](std::uint64_t offset, std::uint8_t* buffer, std::size_t length) {
                        return read_bytes(offset, buffer, length);
                    });
                current_line_ = 1;
                end_of_file_shown_ = false;
                app_.screen.ask_redraw();
                return true;
            }
        }
        start = window_->file_position;
    }
}

void Reader::start_read_ahead(std::string_view wanted)
{
    if (search_ahead_ || !file_.is_open()) {
        return;
    }
    // The rest of the file is read in large pieces at page-aligned offsets into page-aligned
    // buffers, where the kernel's copy is fastest. A piece holds more than a window from the
    // window's start, so that windows are passed over where they lie.
    constexpr std::size_t page = 4096;
    platform::FileReadAhead::Shape shape;
    shape.step = std::size_t{1} << 20;
    shape.overlap =
        (window_->window_length(1) + window_->limits().block_size + 2 * page) / page * page;
    // Helper threads read the next pieces while this one is passed over: the kernel's copy of
    // the bytes, which takes longer than the scan, is spread over a few processors.
    // A file of a few pieces is read on this thread: starting the helpers would cost more.
    constexpr unsigned most_readers = 3;
    constexpr std::uint64_t smallest_for_readers = std::uint64_t{16} << 20;
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    if (file_.size() >= smallest_for_readers) {
        shape.readers = std::min(most_readers, processors > 1 ? processors - 1 : 0u);
    } else {
        shape.step = std::size_t{1} << 18;
    }
    // Each reader notes, while the bytes are in its processor's cache, the break bytes of each
    // block and where the words are, so that most windows are passed over without their bytes
    // being read again here.
    std::string folded(wanted);
    for (char& c : folded) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    auto look = [folded](const std::uint8_t* bytes, std::size_t size, std::uint64_t offset,
                         std::vector<std::uint64_t>& notes) {
        byte_scan::note_piece(bytes, size, offset, folded, notes);
    };
    search_ahead_ = std::make_unique<platform::FileReadAhead>(file_, shape, look);
}

std::size_t Reader::read_bytes(std::uint64_t offset, std::uint8_t* buffer, std::size_t length)
{
    if (search_ahead_) {
        const auto piece = search_ahead_->piece_at(offset);
        const std::uint64_t end = piece.offset + piece.size;
        const bool at_file_end = end >= file_.size();
        if (piece.whole && offset >= piece.offset && (offset + length <= end || at_file_end)) {
            const auto n = static_cast<std::size_t>(
                std::min<std::uint64_t>(length, end > offset ? end - offset : 0));
            std::copy_n(piece.data + (offset - piece.offset), n, buffer);
            return n;
        }
    }
    return file_.read(offset, buffer, length);
}

void Reader::find_text()
{
    auto& input = app_.input;
    bool found = false;
    bool stopped = false;
    if (input.command_code == command::f5) {
        app_.prompt.ask_search_words(window_->encoding() == platform::TextEncoding::utf8);
    } else {
        current_line_ = window_->next_line;
    }
    if (!app_.input.cancelled()) {
        // A UTF-8 file may hold the words composed or decomposed; windows are passed over
        // unread only for words of one form.
        const std::vector<std::string> forms = current_search_forms(window_->encoding());
        const std::string wanted = forms.size() == 1 ? forms.front() : std::string();
        PollTimer poll;
        for (;;) {
            const std::uint16_t hit = window_->find_any(current_line_, forms);
            if (hit > 0) {
                current_line_ = hit;
                found = true;
                break;
            }
            current_line_ = window_->line_count;
            if (!window_->more_after() || !app_.files.io_ok()) {
                break;
            }
            // Esc stops the search: the keyboard is looked at every few milliseconds.
            if (poll.due()) {
                input.poll_command();
                if (app_.input.cancelled()) {
                    stopped = true;
                    break;
                }
            }
            // The notice goes up as the search leaves the first window, and stays up while
            // the search goes on.
            if (!notice_shown_) {
                show_loading_notice();
                notice_shown_ = true;
            }
            start_read_ahead(wanted);
            if (pass_over_windows(wanted, poll)) {
                stopped = true;
                break;
            }
            next_window();
        }
        // The helper threads end before the hit's page is shown, which may read the file again
        // anywhere.
        search_ahead_.reset();
        if (found) {
            place_hit();
        } else {
            back_one_screen();
        }
        notice_shown_ = false;
        if (found) {
            app_.screen.offer_search_repeat();
        } else {
            app_.screen.end_search_repeat();
        }
        if (!found && !stopped && !all_files_search_) {
            app_.prompt.report_not_found();
        }
    }
    last_search_hit_ = found;
    search_stopped_ = stopped;
    app_.input.clear_cancel();
}

}  // namespace torvela
