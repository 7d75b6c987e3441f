// The editor's files and letters: the file-name prompt, loading a text file, saving with the
// "File exists" choice, today's journal, the quick letter, importing a record, and printing the
// text, a paragraph or a block.
#include <algorithm>
#include <string>

#include "editor/editor.h"
#include "editor/editor_keys.h"
#include "platform/dos_paths.h"
#include "print/printing.h"
#include "store/text.h"
#include "ui/command_codes.h"
#include "ui/ui_layer.h"
#include "util/directory_browser.h"

namespace torvela {

namespace {

using editor_keys::reader_load_command;
using editor_keys::save_replace_command;

// Reads data record `number` into the store's buffers (with its lines when asked), leaving the
// record screen's current record as it was: a record the editor takes is not the record screen's.
void read_record_aside(RecordStore& store, std::uint16_t number, bool with_lines)
{
    const std::uint16_t kept = store.current_record();
    store.set_current_record(number);
    store.read_data_record();
    if (with_lines) {
        store.load_lines();
    }
    store.set_current_record(kept);
}

}  // namespace

// The drives cut every name to 8.3 ("a.b.c" is the file A.B): the editor takes the name in the
// form it is cut to, so that row 1, the notices and the next save name the file that was read
// or written, not one that does not exist. A name typed as a host file's own long name names
// that file, by its short name.
void Editor::ask_file_name()
{
    app_.prompt.ask("Filename:", 21, prompt_kind::file_name);
    app_.run.current_file = app_.host.drives().typed_path(app_.line_input.line_buffer.view());
}

void Editor::load_file()
{
    auto& run = app_.run;
    auto& files = app_.files;
    if (!keep_text_ && block_operation_ == 0 &&
        (compare_text(item_parameter_.view(), "!") > 0 || text_end_ > 40 ||
         app_.input.command_code == reader_load_command)) {
        ask_clear_editor();
    }
    keep_text_ = false;
    if (!is_filled(run.current_file.view())) {
        browser_.browse_directory("LOAD A FILE", "Load");
    }
    run.current_file = app_.host.drives().typed_path(run.current_file.view());
    files.open_text_input();
    if (!app_.input.cancelled() && app_.files.io_ok() && is_filled(run.current_file.view())) {
        app_.prompt.ask("Loading " + run.current_file.str(), 18, prompt_kind::notice);
        if (text_end_ < 3) {
            document_name_ = run.current_file;
        }
        buffer_full_ = false;
        // A save over the file would cut it to what the editor holds: say so now, and ask
        // before such a save.
        if (!take_file_lines()) {
            cut_file_ = host_path_of(run.current_file.view());
            load_notice_ = "Not loaded whole: " + run.current_file.str();
        }
    }
    files.close_text_input();
    app_.screen.ask_full_redraw();
}

std::string Editor::host_path_of(std::string_view dos_name)
{
    app_.store.enter_current_directory();
    std::string host;
    if (app_.host.drives().resolve_for_create(dos_name, host) != platform::dos_error::none) {
        host.clear();
    }
    return host;
}

bool Editor::cut_file_may_be_replaced()
{
    auto& run = app_.run;
    if (cut_file_.empty() || host_path_of(run.current_file.view()) != cut_file_) {
        return true;
    }
    if (app_.screen.full_redraw_needed()) {
        refresh_editor();
    }
    app_.prompt.ask("Cut " + run.current_file.str() + " to what was loaded", 16,
                    prompt_kind::yes_no);
    app_.screen.ask_full_redraw();
    return app_.prompt.answer_yes;
}

void Editor::save_text()
{
    // Trailing blanks, empty lines and control characters are not written.
    const std::uint16_t kept_end = text_end_;
    while (text_end_ > 1 && at(static_cast<std::uint16_t>(text_end_ - 1)) < 33) {
        --text_end_;
    }
    save_named();
    app_.input.reset_command();
    text_end_ = kept_end;
}

// Asks for the name, settles an existing file and writes. "Choose another name" runs this
// again; the first run then ends without writing.
void Editor::save_named()
{
    auto& run = app_.run;
    auto& line_input = app_.line_input;
    const bool replace_command = app_.input.command_code == save_replace_command;
    run.current_file = document_name_;
    if (replace_command) {
        line_input.line_buffer = document_name_;
    } else {
        ask_file_name();
    }
    // A blank name names no file: nothing is written, as after Esc.
    if (app_.input.cancelled() || !is_filled(run.current_file.view())) {
        return;
    }
    Write mode = Write::append;
    if (app_.files.file_exists(run.current_file.view())) {
        if (replace_command) {
            mode = Write::replace;
            if (!cut_file_may_be_replaced()) {
                return;
            }
        } else {
            auto& popup = app_.popup;
            app_.screen.save_screen();
            const int choice =
                popup.popup_menu({"Choose another name", "Replace file", "Append to file"}, "", "",
                                 "File exists", popup_mode::file_exists, 10);
            app_.screen.restore_screen();
            if (app_.input.cancelled() || choice < 1 || choice > 3) {
                return;
            }
            if (choice == 1) {
                save_named();
                return;
            }
            mode = choice == 2 ? Write::replace : Write::append;
            if (mode == Write::replace && !cut_file_may_be_replaced()) {
                return;
            }
        }
    }
    app_.prompt.ask("Saving " + run.current_file.str(), 18, prompt_kind::notice);
    line_input.remember_input(run.current_file.view(), history_kind::file_name);
    next_line_start_ = 1;
    app_.files.close_text_input();
    if (block_operation_ != 0) {
        next_line_start_ = block_begin_;
    }
    write_text(platform::TextOutput::Owner::user, mode);
    // Only a whole text that reached the file takes its name: after a refused write the text
    // is still in the file it came from (if any), and row 1 and the next save go on naming it.
    if (block_operation_ == 0 && !write_failed_) {
        document_name_ = run.current_file;
        if (host_path_of(run.current_file.view()) == cut_file_) {
            cut_file_.clear();  // the file now holds the whole text
        }
    }
    report_write_failure();
}

// A save that did not reach the file says so, with the file's name.
void Editor::report_write_failure()
{
    if (!write_failed_) {
        return;
    }
    app_.files.record_io_result(write_error);
    app_.store.report_io_error(app_.run.current_file.view());
}

void Editor::open_journal()
{
    auto& run = app_.run;
    ask_clear_editor();
    if (app_.input.cancelled()) {
        return;
    }
    // Month, day and year come from the same date, so the name never mixes two days.
    const platform::Date date = app_.host.today();
    const std::string month(month_name(date.month).substr(0, 3));
    const std::string year = std::to_string(date.year % 100 + 100).substr(1);
    const std::string name = upper_case(month + std::to_string(date.day) + ".!" + year);
    app_.files.split_path(app_.host.drives().current_directory(), name);
    run.current_file = run.target_path;

    const std::string heading =
        "Journal " + day_text(day_code(date.year, date.month, date.day)) + ":   ";
    cursor_column_ = static_cast<std::int16_t>(heading.size());
    if (!app_.files.file_exists(run.current_file.view())) {
        insert_text(heading);
    } else {
        cursor_column_ = 1;
    }
    document_name_ = run.current_file;
    keep_text_ = true;
    load_file();
    load_choice_ = 5;
}

void Editor::insert_record_slot(std::string_view text)
{
    insert_codes(from_cp437(text) + TextCode{carriage_return});
}

void Editor::build_quick_letter(LetterTo address)
{
    auto& run = app_.run;
    auto& store = app_.store;
    ask_clear_editor();
    if (!app_.input.cancelled()) {
        store.close_data_files();
        store.open_data_files();
        app_.screen.ask_redraw();
        if (address == LetterTo::current_record) {
            store.read_data_record();
        } else {
            // The WorkRecord still holds the record the chooser previewed before the last number
            // was typed: read the chosen one.
            const RecordChoice chosen =
                app_.prompt.choose_record_number("Address to", 13, prompt_kind::record);
            if (!chosen.escaped) {
                read_record_aside(store, chosen.number, false);
            }
        }
        app_.line_input.editor_active = true;
        if (!app_.input.cancelled()) {
            const std::string indent(address_indent_, ' ');
            for (std::size_t n = 1; n <= 5; ++n) {
                const auto& letterhead = store.settings[n].slot[5];
                if (is_filled(letterhead.view())) {
                    insert_record_slot(indent + letterhead.str());
                }
            }
            insert_record_slot(indent + day_text(run.today));
            insert_blank_line();
            for (std::size_t n = 1; n <= 5; ++n) {
                const auto& line = store.work.slot[n];
                if (is_filled(line.view())) {
                    insert_record_slot(line.view());
                }
            }
            insert_blank_line();
        }
        app_.prompt.ask("Import form letter", 16, prompt_kind::yes_no);
        if (app_.prompt.answer_yes) {
            run.current_file = "LETTER";
            ask_file_name();
            load_choice_ = 3;
        } else {
            load_choice_ = 5;
        }
    }
    keep_text_ = true;
}

void Editor::import_record()
{
    auto& store = app_.store;
    // The chooser previews the records and counts them: the data files are opened first, as
    // for the quick letter, even when no database screen has opened them in this session.
    store.close_data_files();
    store.open_data_files();
    const RecordChoice chosen = app_.prompt.choose_record_number("Import", 13, prompt_kind::record);
    load_choice_ = 5;
    if (chosen.escaped) {
        return;
    }
    app_.line_input.editor_active = true;
    store.clear_record();
    read_record_aside(store, chosen.number, true);
    for (std::size_t n = 1; n <= 19; ++n) {
        const auto& line = store.work.slot[n];
        if (is_filled(line.view())) {
            insert_record_slot(line.view());
        }
    }
}

void Editor::print_text()
{
    auto& run = app_.run;
    auto& print = print_;
    const std::uint16_t kept_margin = print.left_margin();
    if (paragraph_print) {
        // The paragraph's margin is in effect even when the print preparation does not ask
        // for it (printing to a file).
        print.set_left_margin(address_indent_);
    } else {
        next_line_start_ = 1;
    }
    if (block_operation_ != 0) {
        next_line_start_ = block_begin_;
    }
    run.print_mode = print_mode::editor_text;
    print.restart_page_count();
    print.prepare_print();
    if (paragraph_print) {
        address_indent_ = print.left_margin();
    }
    at_text_end_ = false;
    while (!app_.input.cancelled() && next_line_start_ < text_end_) {
        if (print.lines_on_page() > print.page_length()) {
            print.new_page();
        }
        line_starts_[0] = next_line_start_;
        editor_extract_line(0);
        print.print_line(printed_line(screen_line_));
        if (block_operation_ != 0) {
            if (next_line_start_ > block_end_) {
                app_.input.cancel();
            } else {
                app_.input.clear_cancel();
            }
        }
        if (paragraph_print && !is_filled_line(screen_line_)) {
            app_.input.cancel();
        }
    }
    run.print_mode = 0;
    if (paragraph_print) {
        print.set_left_margin(kept_margin);
    }
    if (app_.files.output_open) {
        // A print to a file is complete when it ends: closing it puts it on disk, and a disk
        // that refused it is reported now, not when the editor is left.
        app_.files.close_output();
    } else {
        print.end_print_job();
    }
    paragraph_print = false;
    at_text_end_ = false;
    app_.input.reset_command();
}

}  // namespace torvela
