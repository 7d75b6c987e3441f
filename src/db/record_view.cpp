// The record view: the title row, the key bars, the labels, fields, dates and extra lines of the
// single view, the " Marked " flag, the HyperText and end-of-file notices, the highlight of a
// search match, and the printing of a record while a print is running.
#include <algorithm>

#include "db/database_screens.h"
#include "print/printing.h"
#include "store/text.h"
#include "ui/ui_layer.h"

namespace torvela {

namespace {

constexpr std::string_view edit_bar_24 =
    "F1 - Help       F2 - Save     F3 - Keywords   F4 - Editor     F5 - Attach File";
constexpr std::string_view edit_bar_25 =
    "F6 - Read File  F7 - Pull up  F8 - Push down  F9 - Word Left  F10 - Word Right";
// Only the second line of the view's bar is fixed; the first is built in show_key_bars because its
// F3 word changes.
constexpr std::string_view view_bar_25 =
    "F6 - Modify    F7 - Add     F8 - DOS Command   F9 - Backward   F10 - Forward";

// The text padded with blanks to pad characters, then cut to keep characters.
std::string fitted(std::string_view text, std::size_t pad, std::size_t keep)
{
    // Padding comes first so that a short text also blanks what stood behind it: "abc" with pad 65
    // and keep 20 gives 3 letters and 17 blanks. A keep above pad adds nothing, so the result is
    // then only as long as pad or the text itself.
    std::string out(text);
    if (out.size() < pad) {
        out.resize(pad, ' ');
    }
    if (out.size() > keep) {
        out.resize(keep);
    }
    return out;
}

}  // namespace

void DatabaseScreens::show_record() { draw_record(false); }

void DatabaseScreens::show_edited_record() { draw_record(true); }

// redraw_from_ says how much is repainted: below redraw_title the key bars too, at redraw_title
// the title and everything below it, and above that only the slots from that number on.
void DatabaseScreens::draw_record(bool edit_view)
{
    RecordStore& store = app_.store;
    if (app_.screen.redraw_needed()) {
        redraw_from_ = redraw_whole;
        app_.screen.draw_list_frame();
    }
    // Set before the key bars are drawn, since show_key_bars puts this word in the F3 entry.
    f3_word_ = single_view_ ? "Browse" : "Select";
    if (redraw_from_ < redraw_title) {
        show_key_bars(edit_view);
    }
    if (redraw_from_ <= redraw_title) {
        show_title_row(edit_view);
    }
    // The edit view draws store.work as it stands. Reading the record here would replace the
    // changes being typed, so has_links_ also keeps its value from the last plain view.
    if (!edit_view) {
        app_.store.set_current_record(std::max<std::uint16_t>(app_.store.current_record(), 1));
        store.read_data_record();
        store.load_lines();
        app_.popup.collect_hyperlinks();
        has_links_ = has_hypertext_links(store.work);
    }
    // From here on the value is a slot number; 1 makes show_single_view draw the labels and all
    // slots.
    if (redraw_from_ <= redraw_title) {
        redraw_from_ = 1;
    }
    if (single_view_) {
        show_single_view(edit_view);
    }
    // The next draw repaints title and record again unless a caller sets another start before it.
    redraw_from_ = redraw_title;
    app_.screen.redraw_done();
}

void DatabaseScreens::show_key_bars(bool edit_view)
{
    if (edit_view) {
        app_.screen.show_key_bar(edit_bar_24, edit_bar_25);
    } else if (!editing.adding()) {
        // Both F3 words have six letters, so the entries after them keep their columns.
        const std::string line24 = "F1 - Help      F2 - Print      F3 - " +
                                   std::string(f3_word_.view()) +
                                   "     F4 - Editor     F5 - Search  ";
        app_.screen.show_key_bar(line24, view_bar_25);
    }
}

void DatabaseScreens::show_title_row(bool edit_view)
{
    const RunState& run = app_.run;
    const bool adding = editing.adding();
    std::string title;
    // The add screen is titled as such even while a search is active.
    if (!search.active() || adding) {
        // Later tests override earlier ones: adding wins over the edit view, which wins over the
        // single view.
        std::string_view word = "Scan";
        if (single_view_) {
            word = "View";
        }
        if (edit_view) {
            word = "Modify";
        }
        if (adding) {
            word = "Add to";
        }
        app_.prompt.prompt_text = word;
        title = std::string(word) + " Database";
    } else {
        switch (search.kind()) {
        case search_kind::one_field:
            title = layout_.position_label(search.search_field()) + " Field for " +
                    run.search_text.str();
            break;
        case search_kind::marked: title = "marked records"; break;
        case search_kind::hypertext: title = "hypertext records"; break;
        case search_kind::changed_today: title = "today's changes"; break;
        // Only all_fields gets here, because with kind none the search is not active and the
        // branch above is taken.
        default: title = "all fields for " + run.search_text.str(); break;
        }
        title = "Search of " + title;
    }
    title_ = title;
    app_.screen.put_centered(title_.view(), 12, 1, 56);
    app_.screen.put_message(" Record: " + int_text(app_.store.current_record()) + " ", 1, 1);
    if (!edit_view) {
        app_.screen.draw_rule(2);
    }
    if (adding) {
        // A new record is not marked, and its rule carries no notice of the record before.
        app_.screen.put_normal(std::string(8, ' '), 72, 1);
        app_.screen.draw_rule(23);
    }
}

void DatabaseScreens::show_single_view(bool edit_view)
{
    RunState& run = app_.run;
    Screen& screen = app_.screen;
    const WorkRecord& work = app_.store.work;
    if (redraw_from_ == 1) {
        for (int position = 1; position <= 10; ++position) {
            if (layout_.position_hidden(position)) {
                continue;
            }
            const std::string label = layout_.position_label(position);
            // Position 10 heads the extra lines and may go without a label; positions 1 to 9 get
            // their colon even when the label is empty.
            if (position == 10 && label.empty()) {
                continue;
            }
            screen.put_normal(label + ":", record_view::label_column,
                              position + record_view::field_row_offset);
        }
    }
    if (run.print_mode != 0) {
        // A new page starts when fewer than 10 lines are left: with a page length of 60, at 51
        // lines or more. Otherwise a separating line is printed before the record.
        if (print_.lines_on_page() > print_.page_length() - 10) {
            print_.new_page();
        } else {
            print_.print_line("\r");
        }
    }
    if (!edit_view) {
        // Cleared first because show_dates_line may draw nothing, which would leave the dates or
        // HyperText notice of the previous record on the row.
        screen.put_normal(std::string(66, ' '), 14, 12);
    }
    // Slots 1 to 9 are the fields and 10 to 19 the extra lines. show_slot also prints, so slots
    // passed over by a higher redraw_from_ are missing on paper too.
    for (int slot = std::max<int>(redraw_from_, 1); slot <= 19; ++slot) {
        if (slot == 10) {
            show_dates_line(edit_view);
        }
        show_slot(slot);
    }
    if (edit_view) {
        // The hint on a bare rule: the notice that a search can be repeated is no editing key.
        screen.draw_bare_rule(23);
        app_.prompt.show_esc_hint(23);
    } else {
        screen.put_normal(std::string(8, ' '), 72, 1);
        if (work.type != 0) {
            screen.put_message(" Marked ", 72, 1);
        }
        // The rule first: the editor's " <Esc> to exit " may still be on the row.
        screen.draw_rule(23);
        // With >= the notice also appears when the record count is 0.
        if (app_.store.current_record() >= app_.store.record_count()) {
            screen.show_end_of_file(23);
        }
        const SearchHit& hit = search.hit();
        // Drawn after the slots, as it writes the search words over the text already on the
        // screen. Only these two kinds search for words.
        if ((search.kind() == search_kind::one_field || search.kind() == search_kind::all_fields) &&
            app_.screen.search_repeatable() && hit.column > 0) {
            const std::string_view text = run.search_text.view();
            screen.put_message(
                text.substr(0, static_cast<std::size_t>(std::max(0, 81 - hit.column))), hit.column,
                hit.row);
        }
    }
    // A one-record print ends with this record; other print modes stay on and print the next
    // record shown as well.
    if (run.print_mode == print_mode::one_record) {
        run.print_mode = 0;
    }
}

void DatabaseScreens::show_dates_line(bool edit_view)
{
    Screen& screen = app_.screen;
    const WorkRecord& work = app_.store.work;
    if (app_.input.record_dates_shown() || edit_view ||
        search.kind() == search_kind::changed_today) {
        screen.put_normal(std::string(66, ' '), 14, 12);
        screen.put_message(" Added: " + day_text(work.added), 15, 12);
        screen.put_message(" Modified: " + day_text(work.modified), 50, 12);
        // The full HyperText notice would cover columns 30 to 50 and run into the Modified date at
        // 50, so a star between the two dates stands for it.
        if (has_links_) {
            screen.put_normal("*", 45, 12);
        }
    } else if (has_links_) {
        screen.put_message(" <space> = HyperText ", 30, 12);
    }
}

void DatabaseScreens::show_slot(int slot)
{
    const RunState& run = app_.run;
    const auto& text = app_.store.work.slot[static_cast<std::size_t>(slot)];
    if (slot <= 9) {
        const auto capacity = static_cast<std::size_t>(layout_.position_capacity(slot));
        app_.screen.put_normal(fitted(text.view(), 65, capacity), record_view::field_column,
                               slot + record_view::field_row_offset);
    } else {
        app_.screen.put_normal(fitted(text.view(), 74, record_view::line_length),
                               record_view::line_column, slot + record_view::line_row_offset);
    }
    // Slots whose text does not compare above a single blank, such as empty ones, take no line on
    // paper.
    if (run.print_mode != 0 && compare_text(text.view(), " ") > 0) {
        print_.print_line(text.view());
    }
}

}  // namespace torvela
