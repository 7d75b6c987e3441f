// Record editing: modify_record types a record's nine fields and ten extra lines one after
// another on the record view, with word wrap into the next line, keywords, attached
// files and programs, and pulling texts up or pushing them down; add_records appends new records
// and edits each of them.
#include "db/record_editor.h"

#include <algorithm>
#include <utility>

#include "db/database_screens.h"
#include "editor/editor_entry.h"
#include "store/text.h"
#include "ui/command_codes.h"
#include "ui/line_input.h"
#include "ui/ui_layer.h"
#include "util/directory_browser.h"

namespace torvela {

namespace {

using record_view::field_column;
using record_view::field_row_offset;
using record_view::line_column;
using record_view::line_length;
using record_view::line_row_offset;
constexpr int last_field_slot = 9;
constexpr int last_slot = 19;

// Makes the 19 slots a ring: one step up from slot 1 gives 0 and so 19, one step down from 19
// gives 20 and so 1.
int wrap_slot(int slot)
{
    if (slot < 1) {
        return 19;
    }
    if (slot > 19) {
        return 1;
    }
    return slot;
}

}  // namespace

RecordEditor::RecordEditor(UiLayer& app, DatabaseScreens& screens, const RecordLayout& layout,
                           RecordSearch& search, EditorEntry& editor, DirectoryBrowser& browser)
    : app_(app),
      screens_(screens),
      layout_(layout),
      search_(search),
      editor_(editor),
      browser_(browser)
{
}

// Copies from the editor's slots to the WorkRecord, which is what show_record draws and save_lines
// stores. It has to run after each change of slots and before either of them, or they would work
// on the old text.
void RecordEditor::copy_buffer_to_slots()
{
    for (int i = 1; i <= 19; ++i) {
        app_.store.work.slot[static_cast<std::size_t>(i)] = slots[static_cast<std::size_t>(i)];
    }
}

void RecordEditor::modify_record()
{
    RecordStore& store = app_.store;
    Input& input = app_.input;
    edit_escaped_ = false;
    app_.store.set_anchor_record(app_.store.current_record());
    if (!adding_ && store.refuse_when_read_only()) {
        edit_escaped_ = true;
        input.reset_command();
        return;
    }
    const bool chosen_in_list = !screens_.in_single_view();
    if (chosen_in_list) {
        const RecordChoice chosen =
            app_.prompt.choose_record_number("Modify", 13, prompt_kind::record);
        if (chosen.escaped) {
            edit_escaped_ = true;
            input.reset_command();
            app_.store.set_current_record(app_.store.anchor_record());
            return;
        }
        app_.store.set_current_record(chosen.number);
    }
    if (!adding_ && !app_.store.holds_record(app_.store.current_record())) {
        // An empty data file has no record to edit: what was typed would be saved past the
        // header's count and never be seen again.
        app_.files.beep();
        edit_escaped_ = true;
        return;
    }
    if (app_.store.current_record() < layout_.first_changeable_record()) {
        store.report_refused(adding_);
        adding_ = false;
        input.cancel();
        input.reset_command();
        input.command_code = 0;
        edit_escaped_ = true;
        return;
    }
    if (app_.input.cancelled()) {
        edit_escaped_ = true;
        return;
    }
    if (chosen_in_list) {
        // The chosen record is edited in the record view, on a cleared screen, as F6 in the
        // single view does; the list alone has no labels and no other fields to show. The
        // list comes back afterwards.
        screens_.use_single_view(true);
        app_.screen.ask_redraw();
        back_to_list_ = true;
    }
    store.read_data_record();
    store.load_lines();
    store.decode_record();
    edited_ = store.hold_record(app_.store.current_record());
    for (int i = 1; i <= 19; ++i) {
        slots[static_cast<std::size_t>(i)] = store.work.slot[static_cast<std::size_t>(i)];
    }
    edit_slot_ = 1;
    screens_.hide_links_notice();
    move_direction_ = 1;
    // A hidden first position is skipped like any other.
    while (layout_.position_hidden(edit_slot_)) {
        ++edit_slot_;
    }
    app_.line_input.insert_mode = true;
    app_.line_input.insert_shown = false;
    screens_.redraw_bars_and_record();

    editing_ = true;
    for (;;) {
        edit_loop();
        copy_buffer_to_slots();
        bool save = input.fkey_ended && !app_.input.cancelled();
        if (app_.input.cancelled()) {
            app_.prompt.ask("Save changes", 14, prompt_kind::yes_no);
            save = app_.prompt.answer_yes;
            // After Esc an add series asks again whether to go on, even after X.
            stop_asking_ = false;
        }
        if (!save) {
            break;
        }
        // Either way of saving stamps today as the modified date; an added record's added date
        // is today too.
        store.save_lines(edited_.number, adding_ ? DateStamp::added : DateStamp::modified);
        // A save that failed keeps the LineRecord numbers it handed out for the next try.
        edited_ = store.hold_record(edited_.number);
        if (!store.write_failed()) {
            // The view shows what the record now holds: a match highlighted before the change
            // may have moved or gone.
            search_.forget_hit();
            break;
        }
        // The disk refused the save (its error is shown): what was typed stays on the screen,
        // to be saved again once there is room, or left with Esc and no.
        store.forget_write_failure();
        app_.input.clear_cancel();
        input.fkey_ended = false;
        input.reset_command();
        screens_.redraw_bars_and_record();
    }
    editing_ = false;
    if (!adding_) {
        input.reset_command();
    }
    adding_ = false;
    app_.store.set_current_record(app_.store.anchor_record());
    input.hide_record_dates();
    screens_.remember_current_record();
    store.close_data_files();
    store.open_data_files();
    screens_.redraw_bars_and_record();
    if (std::exchange(back_to_list_, false)) {
        screens_.use_single_view(false);
        app_.screen.ask_redraw();
    }
}

void RecordEditor::edit_loop()
{
    Input& input = app_.input;
    bool wrapped = false;
    do {
        copy_buffer_to_slots();
        screens_.show_edited_record();
        screens_.redraw_record_from(edit_slot_);
        edit_slot(wrapped);
        move_slot();
        if (app_.input.key_char == 25) {
            input.command_code = command::f7;
        }
        copy_buffer_to_slots();
        edit_command();
        if (input.command_code == command::alt_f9) {
            // Another database under the record being edited would take its save: refused.
            app_.files.beep();
            input.command_code = 0;
        }
        screens_.run_pending();
        take_back_edited_record();
    } while (!app_.input.cancelled() && !input.fkey_ended);
}

void RecordEditor::take_back_edited_record()
{
    app_.store.take_back(edited_);
    copy_buffer_to_slots();
    app_.store.set_current_record(edited_.number);
}

void RecordEditor::edit_slot(bool& wrapped)
{
    LineInput& line = app_.line_input;
    const auto index = static_cast<std::size_t>(edit_slot_);
    const int clicked = std::exchange(click_start_, 0);
    if (edit_slot_ <= last_field_slot) {
        line.edit_record_slot(edit_mode::field, slots[index].view(), field_column,
                              edit_slot_ + field_row_offset, layout_.position_capacity(edit_slot_),
                              std::max(clicked, 1));
    } else {
        const bool next_empty = edit_slot_ < last_slot && !is_filled(slots[index + 1].view());
        const int mode = next_empty ? edit_mode::wrapping_line : edit_mode::field;
        int start = wrapped ? static_cast<int>(slots[index].size()) + 1 : 1;
        if (clicked > 0) {
            start = clicked;
        }
        line.edit_record_slot(mode, slots[index].view(), line_column, edit_slot_ + line_row_offset,
                              line_length, start);
    }
    slots[index] = line.line_buffer;
    wrapped = line.line_wrapped;
    if (wrapped && edit_slot_ < 19) {
        ++edit_slot_;
        slots[static_cast<std::size_t>(edit_slot_)] = line.wrap_carry;
    }
}

void RecordEditor::move_slot()
{
    const Input& input = app_.input;
    if (move_to_clicked_slot()) {
        return;
    }
    if (input.page_up_pressed) {
        edit_slot_ = edit_slot_ >= 10 ? 9 : 1;
    } else if (input.page_down_pressed) {
        if (edit_slot_ <= 9) {
            edit_slot_ = 10;
            while (edit_slot_ < 19 &&
                   is_filled(slots[static_cast<std::size_t>(edit_slot_)].view())) {
                ++edit_slot_;
            }
        } else {
            edit_slot_ = 19;
        }
    } else if (input.up_pressed) {
        --edit_slot_;
        move_direction_ = -1;
    } else if (input.down_pressed || input.enter_pressed) {
        ++edit_slot_;
        move_direction_ = 1;
    }
    edit_slot_ = wrap_slot(edit_slot_);
    while (layout_.position_hidden(edit_slot_)) {
        edit_slot_ = wrap_slot(edit_slot_ + move_direction_);
    }
}

bool RecordEditor::move_to_clicked_slot()
{
    const Input& input = app_.input;
    if (!input.enter_pressed || !input.clicked_cell) {
        return false;
    }
    const int row = input.clicked_cell->row;
    const int column = input.clicked_cell->column;
    int slot = row - field_row_offset;
    int first_column = field_column;
    if (slot > last_field_slot) {
        slot = row - line_row_offset;  // the dates row between them is no slot
        first_column = line_column;
        if (slot <= last_field_slot) {
            return false;
        }
    }
    if (slot < 1 || slot > last_slot || slot == edit_slot_ || layout_.position_hidden(slot)) {
        return false;
    }
    const int width = slot <= last_field_slot ? layout_.position_capacity(slot) : line_length;
    // As a click inside the field being edited.
    const int position =
        clicked_position(column, first_column, width, slots[static_cast<std::size_t>(slot)].view());
    if (position == 0) {
        return false;
    }
    edit_slot_ = slot;
    click_start_ = position;
    return true;
}

void RecordEditor::edit_command()
{
    Input& input = app_.input;
    switch (input.command_code) {
    case command::f1:
        app_.popup.help_action();
        input.reset_command();
        app_.screen.ask_redraw();
        break;
    case command::f3: insert_keyword(); break;
    case command::f4:
        editor_.run_editor();
        input.reset_command();
        app_.screen.ask_redraw();
        break;
    case command::f5: attach_hyperlink(); break;
    case command::f6:
        input.reset_command();
        input.command_code = command::read_file;
        app_.screen.ask_redraw();
        break;
    case command::f7:
        for (int s = edit_slot_; s <= 18; ++s) {
            slots[static_cast<std::size_t>(s)] = slots[static_cast<std::size_t>(s + 1)];
        }
        slots[19].clear();
        break;
    case command::f8:
        if (!is_filled(slots[19].view())) {
            for (int s = 19; s > edit_slot_; --s) {
                slots[static_cast<std::size_t>(s)] = slots[static_cast<std::size_t>(s - 1)];
            }
            slots[static_cast<std::size_t>(edit_slot_)].clear();
        }
        break;
    default: break;
    }
    copy_buffer_to_slots();
}

void RecordEditor::insert_keyword()
{
    if (const auto keyword = search_.keyword_list("Include")) {
        int target = edit_slot_;
        if (upper_case(layout_.position_label(8)).find("KEY") != std::string::npos) {
            target = 8;
        }
        auto& text = slots[static_cast<std::size_t>(target)];
        const std::string old(text.view());
        text = *keyword + (is_filled(old) ? ", " : " ") + old;
    }
    app_.input.reset_command();
    app_.line_input.insert_mode = true;
    app_.line_input.line_wrapped = false;
    app_.screen.ask_redraw();
    app_.screen.clear_area(1);
}

void RecordEditor::attach_hyperlink()
{
    RunState& run = app_.run;
    PopupMenus& popup = app_.popup;
    app_.input.reset_command();
    app_.popup.clear_item_list();
    const int kind = popup.popup_menu({"Text File", "Program"}, "Attach a", "", "HyperLink a File",
                                      popup_mode::hyperlink_file, 7);
    if (kind == 1 || kind == 2) {
        browser_.browse_directory("HyperLink", " Link");
        if (!app_.input.cancelled()) {
            int target = 0;
            for (int f = 1; f <= 9; ++f) {
                const std::string label = upper_case(layout_.position_label(f));
                const std::string_view text = slots[static_cast<std::size_t>(f)].view();
                if ((label.find("FILE") != std::string::npos || label == "HYPERTEXT") &&
                    (text.empty() || text == " ")) {
                    target = f;
                }
            }
            for (int s = 10; target == 0 && s <= 19; ++s) {
                if (!is_filled(slots[static_cast<std::size_t>(s)].view())) {
                    target = s;
                }
            }
            std::string link(run.current_file.view());
            app_.files.split_path("", run.current_file.view());
            if (!app_.files.split_name.empty() &&
                app_.files.file_exists(app_.files.split_name.view())) {
                link = app_.files.split_name.str();
            }
            if (target != 0) {
                auto& text = slots[static_cast<std::size_t>(target)];
                text = std::string(1, kind == 1 ? '!' : '@') + link + text.str();
            }
        }
    }
    copy_buffer_to_slots();
    app_.popup.clear_item_list();
    screens_.redraw_whole_screen();
    app_.screen.ask_redraw();
    app_.input.key_code = 0;
    app_.input.reset_command();
}

void RecordEditor::add_records()
{
    RecordStore& store = app_.store;
    Input& input = app_.input;
    adding_ = true;
    // S repeats nothing on the add screen; a search's next step sets it again.
    app_.screen.end_search_repeat();
    if (store.refuse_when_read_only()) {
        app_.input.cancel();
    } else if (app_.store.record_count() >= layout_.record_limit()) {
        store.report_refused(true);
        app_.input.cancel();
    } else {
        stop_asking_ = false;
        store.forget_write_failure();
        bool more = false;
        do {
            adding_ = true;
            app_.store.set_anchor_record(app_.store.record_count());
            input.reset_command();
            screens_.use_single_view(true);
            store.count_new_record();
            app_.store.set_current_record(store.record_count());
            store.clear_record();
            store.decode_record();
            // The new record, its lines and the count that takes it in are one change.
            store.begin_change();
            store.write_data_record(app_.store.current_record());
            more = false;
            if (store.write_failed()) {
                store.end_change(true);
            } else {
                modify_record();
                // A record that could not be edited at all ends the series.
                const bool ended = edit_escaped_;
                store.write_data_header(app_.store.current_record());
                store.end_change(store.write_failed());
                store.read_data_header();
                app_.store.set_anchor_record(app_.store.current_record());
                if (ended) {
                    stop_asking_ = false;
                } else if (stop_asking_) {
                    more = true;
                } else {
                    app_.prompt.ask("Add a record (X = stop asking)", 16,
                                    prompt_kind::yes_no_or_no);
                    if (input.key_char == 'X' || input.key_char == 'x') {
                        stop_asking_ = true;
                    }
                    more = app_.prompt.answer_yes || stop_asking_;
                }
            }
            store.read_data_header();
        } while (!store.write_failed() && more &&
                 app_.store.record_count() < layout_.record_limit());
    }
    input.reset_command();
    adding_ = false;
    app_.store.set_current_record(std::max<std::uint16_t>(app_.store.anchor_record(), 1));
}

}  // namespace torvela
