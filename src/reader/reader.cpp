// The file reader as the program sees it: read_file with its stack of files, one showing of a
// file (reader_loop), and the window operations over the open file with their notices.
#include "reader/reader.h"

#include <algorithm>
#include <string>

#include "editor/editor_entry.h"
#include "platform/dos_names.h"
#include "platform/dos_paths.h"
#include "platform/text_form.h"
#include "print/printing.h"
#include "store/text.h"
#include "ui/command_codes.h"
#include "ui/ui_layer.h"

namespace torvela {

Reader::Reader(UiLayer& app, EditorEntry& editor, Utilities& utilities, DosCommand& dos,
               Printing& print, WindowLimits limits)
    : app_(app),
      editor_(editor),
      utilities_(utilities),
      dos_(dos),
      print_(print),
      limits_(limits),
      window_(std::make_unique<ReaderWindow>(limits))
{
}

void Reader::set_limits(WindowLimits limits)
{
    limits_ = limits;
    window_ = std::make_unique<ReaderWindow>(limits);
}

void Reader::read_file(std::string_view name, std::optional<std::string_view> item_parameters)
{
    auto& run = app_.run;
    const ShortString<50> file_name(name);
    item_parameters_.reset();
    if (item_parameters) {
        item_parameters_ = ShortString<50>(*item_parameters);
    }
    app_.input.reset_command();
    jump_pending_ = false;
    framed_ = false;
    shown_level_ = 0;
    level_ = 1;
    stack_[1] = FileLevel{};
    stack_[1].file_name = file_name.view();
    stack_[1].title = run.current_title.view();
    if (!trim_left(file_name.view()).empty()) {
        while (level_ > 0) {
            FileLevel& entry = stack_[static_cast<std::size_t>(level_)];
            run.current_file = entry.file_name.view();
            app_.line_input.remember_input(run.current_file.view(), history_kind::file_name);
            run.current_title = entry.title.view();
            restore_window_ = entry.window_start > 1;
            restore_start_ = entry.window_start;
            if (restore_window_ && is_filled(entry.title_left.view())) {
                run.current_title = entry.title_left.view();
            }
            end_of_file_shown_ = false;
            reader_loop();
            if (to_editor_) {
                entry.start_line = current_line_;
                entry.window_start = window_->window_start();
                entry.title_left = run.current_title.view();
                editor_.run_editor_from_reader(run.current_file.view());
                app_.screen.ask_full_redraw();
            } else if (jump_pending_) {
                if (level_ < max_levels) {
                    entry.start_line = current_line_;
                    entry.window_start = window_->window_start();
                    // The jump has put the link's description in current_title already.
                    entry.title_left = title_before_jump_.view();
                    ++level_;
                }
                FileLevel& top = stack_[static_cast<std::size_t>(level_)];
                top = FileLevel{};
                top.title = run.current_title.view();
                top.file_name = run.current_file.view();
                top.start_line = 1;
                jump_pending_ = false;
            } else {
                --level_;
            }
            if (file_search_index_ == 0) {
                app_.input.reset_command();
            }
            app_.screen.ask_redraw();
        }
    }
    level_ = 0;
    showing_ = false;
    app_.screen.ask_full_redraw();
    search_ahead_.reset();
    file_.close();
    file_path_.clear();
    item_parameters_.reset();
}

// Finds the file under its own name, in the database's directory, or in the directory named by
// settings record 0; current_file becomes the path found (or the last one tried).
void Reader::locate_file()
{
    auto& run = app_.run;
    auto& files = app_.files;
    files.split_path("", run.current_file.view());
    const ShortString<50> as_named(run.target_path.view());
    const std::string name(files.split_name.view());
    file_found_ = files.file_exists(run.target_path.view(), &located_);
    if (!file_found_) {
        files.split_path(run.current_directory.view(), name);
        file_found_ = files.file_exists(run.target_path.view(), &located_);
    }
    if (!file_found_) {
        files.split_path(app_.store.settings_stored[0].field(9), name);
        file_found_ = files.file_exists(run.target_path.view(), &located_);
    }
    if (!file_found_) {
        run.target_path = as_named.view();  // a file found nowhere keeps the name it was asked by
    }
    located_now_ = file_found_;
    // A file found is named in the 8.3 form the drives cut its name to, the name it has there.
    run.current_file = file_found_ ? platform::dos_paths::short_names_path(run.target_path.view())
                                   : run.target_path.str();
}

void Reader::reader_loop()
{
    auto& run = app_.run;
    to_editor_ = false;
    showing_ = true;
    locate_file();
    if (!is_filled(run.current_title.view())) {
        run.current_title = run.current_file.view();
    }
    stack_[static_cast<std::size_t>(level_)].title = run.current_title.view();

    if (file_found_) {
        open_window();
    } else {
        if (file_search_index_ == 0) {
            app_.prompt.ask(app_.files.split_name.str() + " not found!", 21, prompt_kind::message);
        }
        app_.input.cancel();
        app_.screen.ask_full_redraw();
    }
    leave_ = false;

    if (app_.input.command_code == command::alt_e) {
        to_editor_ = true;
    } else if (!app_.input.cancelled() && app_.files.io_ok()) {
        restore_start_line();
        do {
            turn();
        } while (!leave_turn());
        // The print has ended before the output closes, so that the printer's job ends too.
        if (run.print_mode != print_mode::shown_file) {
            run.print_mode = 0;
            app_.files.close_output();
        }
    }
    search_ahead_.reset();
    file_.close();
    file_path_.clear();
    app_.store.check_io();
    app_.input.poll_command();
}

// Shows the level again where it was left: the pages before the start line are laid out
// without showing them, so the title lines there take effect again.
void Reader::restore_start_line()
{
    const std::uint16_t start = stack_[static_cast<std::size_t>(level_)].start_line;
    if (restore_window_) {
        load_window(restore_start_);
        restore_window_ = false;
    }
    current_line_ = 0;
    if (start > 1) {
        while (!app_.input.cancelled() && current_line_ < start) {
            const std::uint16_t before = current_line_;
            layout_page(false);
            app_.input.poll_command();
            current_line_ = window_->next_line;
            if (current_line_ <= before) {
                break;
            }
        }
        current_line_ = std::min<std::uint16_t>(start, window_->line_count);
    }
}

bool Reader::leave_turn() const
{
    return app_.input.cancelled() || to_editor_ || leave_ || jump_pending_ ||
           (all_files_search_ && app_.input.key_char == 'S');
}

bool Reader::open_window()
{
    auto& run = app_.run;
    std::uint64_t size = 0;
    window_->entry_name.clear();
    // A name without wildcards names one entry, which locate_file has just found: it is not
    // searched for again.
    const std::string_view name = run.current_file.view();
    const bool just_located = located_now_;
    located_now_ = false;
    if (just_located && name.find_first_of("?*") == std::string_view::npos) {
        size = located_.size;
        window_->entry_name = located_.name;
    } else {
        const auto entries = app_.host.drives().find(name, platform::dos_attribute::any_file);
        if (!entries.empty()) {
            size = entries.front().size;
            window_->entry_name = entries.front().name;
        }
    }
    window_->clear(size);
    search_ahead_.reset();
    file_.close();
    file_path_.clear();
    load_window(1);
    current_line_ = 0;
    return app_.files.io_ok();
}

void Reader::load_window(std::int64_t start, bool drop_first, std::int64_t end)
{
    auto& run = app_.run;
    if (!file_.is_open() || file_path_.view() != run.current_file.view()) {
        search_ahead_.reset();  // its threads read the file that is closed here
        file_.close();
        app_.files.record_io_result(file_.open(app_.host.drives(), run.current_file.view()));
        file_path_ = run.current_file.view();
        app_.store.check_io();
        if (!app_.files.io_ok()) {
            return;
        }
        // The size found by the directory search may be stale or cut to 32 bits; the open
        // file knows its own.
        window_->file_size = static_cast<std::int64_t>(file_.size());
    }
    if (notice_shown_) {
        app_.input.reset_command();  // the notice is on the screen already, from the last window
    } else {
        show_loading_notice();
    }
    app_.screen.end_search_repeat();
    window_->load(
        start,
        [this](std::uint64_t offset, std::uint8_t* buffer, std::size_t length) {
            return read_bytes(offset, buffer, length);
        },
        drop_first, end);
    end_of_file_shown_ = false;
    app_.screen.ask_redraw();
}

void Reader::show_loading_notice()
{
    auto& run = app_.run;
    const std::string verb = file_search_index_ > 0 ? "Searching " : "Reading ";
    app_.prompt.ask(verb + run.current_file.str(), 18, prompt_kind::notice);
}

void Reader::next_window()
{
    load_window(window_->file_position);
    current_line_ = 1;
}

void Reader::previous_window(std::int64_t start, std::int64_t end)
{
    load_window(start, true, end);
    current_line_ = 1;
}

void Reader::back_one_screen()
{
    links_on_page_ = 0;
    current_line_ = window_->back_one_screen(current_line_);
    end_of_file_shown_ = false;
}

void Reader::apply_dots(const PageDots& dots)
{
    auto& run = app_.run;
    if (dots.has_title) {
        run.current_title = dots.title.view();
        app_.screen.ask_redraw();
    }
    links_on_page_ = dots.link_count;
    if (dots.link_count > 0) {
        app_.store.clear_record();
        for (int i = 1; i <= dots.link_count; ++i) {
            app_.store.work.slot[static_cast<std::size_t>(i)] =
                dots.links[static_cast<std::size_t>(i)].view();
        }
    }
}

void Reader::layout_page(bool show)
{
    auto& run = app_.run;
    auto& screen = app_.screen;
    app_.input.hide_cursor();
    PageDots dots;
    current_line_ = window_->compose_page(current_line_, all_files_search_, dots);
    apply_dots(dots);
    if (show && shown_level_ != level_) {
        // Another level is shown: the top box is drawn again, whatever cleared the redraw.
        app_.screen.ask_redraw();
        shown_level_ = level_;
    }

    if (app_.screen.full_redraw_needed() || (app_.screen.redraw_needed() && show)) {
        app_.screen.full_redraw_done();
        if (!framed_) {
            screen.clear_area(1);
            framed_ = true;
        }
        screen.draw_frame(1, 23, 80, 25, 0);
        screen.put_centered(
            "F1 - Help  F2 - Print  F4 - Editor  F5 - Search  F7 - Snapshot  "
            "PgUp Pgdn  Esc",
            2, 24, 78);
        end_of_file_shown_ = false;
        screen.draw_frame(1, 1, 80, 3, 0);
    }
    if (show && links_on_page_ > 0) {
        screen.put_message(" <space> = HyperText ", 30, 3);
    } else {
        screen.draw_rule(3);
    }
    // While pages print, no key moves the page, so no key repeat can overshoot: the keys are
    // kept, so that the Esc that stops the print is never thrown away with them.
    if (run.print_mode == 0) {
        app_.input.flush_keys();
    }
    if (show) {
        draw_page();
        print_page_hook();
    }
    if (app_.input.cancelled() || run.print_mode == print_mode::reader_page) {
        run.print_mode = 0;
        app_.files.close_output();
    }
    app_.screen.redraw_done();
    app_.screen.end_search_repeat();
    last_search_hit_ = false;
}

// A heading of a UTF-8 file, centred by its characters.
void Reader::put_utf8_heading(std::string_view text, int row)
{
    auto& screen = app_.screen;
    const std::string heading = platform::fit_cells(text, 80, platform::TextEncoding::utf8);
    std::string trimmed = heading;
    trim_right(trimmed, ' ');
    const auto cells =
        static_cast<int>(platform::cell_count(trimmed, platform::TextEncoding::utf8));
    screen.put_normal(std::string(80, ' '), 1, row);
    screen.put_text_of(platform::TextEncoding::utf8, 1 + (80 - cells) / 2, row, screen.colour[5],
                       trimmed);
}

std::vector<std::string> Reader::current_search_forms(platform::TextEncoding encoding) const
{
    const std::string words = upper_case(app_.run.search_text.view());
    const std::string typed = app_.prompt.search_words(words);
    if (encoding == platform::TextEncoding::utf8) {
        return utf8_search_forms(typed);
    }
    if (typed == platform::utf8_from_cp437(words)) {
        return search_forms(words, encoding);
    }
    // Words typed with every character: a code page 437 text holds them only when each has a
    // code page 437 form.
    const std::optional<std::string> exact = platform::exact_cp437(typed);
    if (!exact) {
        return {};
    }
    return search_forms(upper_case(*exact), encoding);
}

// The words found, in the colour of messages, where the row holds them.
void Reader::show_hit_in_row(std::string_view text, int row)
{
    auto& screen = app_.screen;
    const platform::TextEncoding encoding = window_->encoding();
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - ('a' - 'A'));
        }
    }
    for (std::string wanted : current_search_forms(encoding)) {
        for (char& c : wanted) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - ('a' - 'A'));
            }
        }
        const std::size_t at = folded.find(wanted);
        if (at == std::string::npos || wanted.empty()) {
            continue;
        }
        const auto column =
            static_cast<int>(platform::cell_count(text.substr(0, at), encoding)) + 1;
        screen.put_text_of(encoding, column, row, screen.colour[6], text.substr(at, wanted.size()));
        return;
    }
}

void Reader::draw_page()
{
    auto& run = app_.run;
    auto& screen = app_.screen;
    const ReaderWindow& w = *window_;
    screen.put_normal("(File " + int_text(static_cast<std::uint16_t>(level_)) + ")", 3, 2);
    screen.put_centered(run.current_title.view(), 16, 2, 50);
    screen.put_normal(std::string(12, ' '), 68, 2);
    screen.put_normal(w.entry_name.view(), 68, 2);
    const platform::TextEncoding encoding = w.encoding();
    for (int row = first_text_row; row <= last_text_row; ++row) {
        const auto r = static_cast<std::size_t>(row);
        const std::string_view text = w.row_text[r];
        switch (w.row_kind[r]) {
        case RowKind::heading:
            if (encoding == platform::TextEncoding::utf8) {
                put_utf8_heading(text, row);
            } else {
                screen.put_centered(text, 1, row, 80);
            }
            break;
        case RowKind::text: {
            screen.put_text_of(encoding, 1, row, screen.colour[1], text);
            if (app_.screen.search_repeatable()) {
                show_hit_in_row(text, row);
            }
            break;
        }
        case RowKind::blank: screen.put_normal(std::string(80, ' '), 1, row); break;
        }
    }
    if (!last_search_hit_) {
        screen.draw_rule(1);
    }
    screen.draw_rule(23);
    if (w.next_line >= w.line_count && !w.more_after()) {
        screen.show_end_of_file(23);
        end_of_file_shown_ = true;
    }
    screen.save_screen();
}

// Printing: the page just shown goes to the print output, without the indent.
void Reader::print_page_hook()
{
    auto& run = app_.run;
    const ReaderWindow& w = *window_;
    const int rows = w.last_row - first_text_row;
    const auto length = static_cast<int>(print_.page_length());
    if (rows + static_cast<int>(print_.lines_on_page()) > length) {
        print_.fill_page();
        print_.new_page();
    }
    if (run.print_mode > 0) {
        print_.copy_screen_rows(w.indent, first_text_row, w.last_row);
        // A count of pages ends the print once that many are out.
        if (run.print_mode <= last_page_count && --run.print_mode == 0) {
            app_.files.close_output();
        }
    }
}

}  // namespace torvela
