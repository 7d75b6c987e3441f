// popup_menu, the program's one list picker, and the lists it shows: the HyperText links of a
// record and the Help, Utilities and Snapshot lists of the settings records.
#include "ui/popup.h"

#include <algorithm>

#include "store/text.h"
#include "ui/command_codes.h"
#include "ui/ui_layer.h"

namespace torvela {

namespace {

// Draws numbered lists of up to ten entries in a frame, lets the user pick one by key or mouse,
// and builds the hyperlink and settings lists shown that way. A caller fills item_list from entry
// 1 up and calls popup_menu, which counts the entries, adds its own, draws them, runs the key loop
// and turns the last key into a result. The steps share shown_count_, chosen_item, popup_highlight
// and the geometry stored while drawing, so drawing must come before picking. The result alone
// does not tell whether the user left the list: callers also look at the input's cancelled state.
constexpr int main_menu_mode = popup_mode::main_menu;
constexpr int keep_list_mode = popup_mode::keep_list;
constexpr int print_mode_menu = popup_mode::print;
// The leading blank stands in for the one that the last label goes without: "<F1> " plus a blank
// and the item puts its text in cell 7, and so does "<F3>" plus a blank and " Exit". draw_list and
// finish_choice recognise the item by this exact text.
constexpr std::string_view exit_item = " Exit";

std::string cut80(std::string text)
{
    if (text.size() > 80) {
        text.resize(80);
    }
    return text;
}

}  // namespace

PopupMenus::PopupMenus(UiLayer& app) : app_(app) {}

void PopupMenus::clear_item_list()
{
    for (auto& item : item_list) {
        item.clear();
    }
}

// Repaints one prepared line in the given colour. Numbers outside the list are ignored, so
// pick_item can call it for item 1 of an empty main menu.
void PopupMenus::show_line(int item, std::uint8_t attribute)
{
    if (item < 1 || item > shown_count_) {
        return;
    }
    app_.screen.put_text(line_column_, first_row_ + item, attribute,
                         item_lines_[static_cast<std::size_t>(item)]);
}

void PopupMenus::describe_menu_record(int item)
{
    auto& store = app_.store;
    auto& screen = app_.screen;
    // This replaces the store's current stored and decoded record with the menu's, so nothing may
    // rely on the earlier contents of stored or work after a main menu highlight.
    store.stored = store.menu_page[static_cast<std::size_t>(item)];
    store.decode_record_direct();
    const auto& work = store.work;
    app_.files.split_path(work.slot[2].view(), work.slot[3].view());
    const std::string blanks(78, ' ');
    screen.put_centered(work.slot[8].view(), 2, 20, 78);
    screen.put_normal(blanks, 2, 21);
    screen.put_centered(work.slot[9].view(), 25, 21, 30);
    screen.put_normal(blanks, 2, 22);
    screen.put_normal(work.slot[4].view(), 3, 22);
    const auto& path = app_.run.target_path;
    // Aligns the path to the right: one of 10 characters starts at column 68 and ends at column
    // 77.
    screen.put_normal(path.view(), 78 - static_cast<int>(path.size()), 22);
    if (store.stored.modified_word() > 10) {
        screen.put_message(" HyperLinked ", 33, 22);
    }
}

// Returns the number of the last filled entry, not how many are filled: with entries 1 and 4
// filled the count is 4, and the gaps keep their numbers. width becomes the longest item, but at
// least 12, or 15 on the main menu.
int PopupMenus::count_items(int mode, int& width) const
{
    width = mode == main_menu_mode ? 15 : 12;
    int count = 0;
    for (int i = 1; i <= 10; ++i) {
        const auto& item = item_list[static_cast<std::size_t>(i)];
        if (is_filled(item.view())) {
            count = i;
            width = std::max(width, static_cast<int>(item.size()));
        }
    }
    return count;
}

int PopupMenus::popup_menu(std::initializer_list<std::string_view> items, std::string_view prefix,
                           std::string_view suffix, std::string_view title, int mode, int top_row)
{
    // Entry 0 stays unused, as items are numbered from 1. Texts past the end of the array are
    // dropped, and entries beyond the given ones are not cleared here.
    std::size_t entry = 1;
    for (const std::string_view item : items) {
        if (entry < item_list.size()) {
            item_list[entry++] = item;
        }
    }
    return popup_menu(prefix, suffix, title, mode, top_row);
}

int PopupMenus::popup_menu(std::string_view prefix_text, std::string_view suffix_text,
                           std::string_view title_text, int mode, int row)
{
    auto& run = app_.run;
    auto& screen = app_.screen;
    // Copies, because the print and main menu modes replace these texts below.
    std::string prefix(prefix_text);
    std::string title(title_text);

    app_.input.hide_cursor();
    for (auto& line : item_lines_) {
        line.assign(80, ' ');
    }
    // A caller preselects an item by setting popup_highlight to 100 plus its number: 103 starts on
    // item 3. Any value up to 100 starts on item 1, so the highlight left by an earlier list has
    // no effect.
    chosen_item = static_cast<std::int16_t>(popup_highlight > 100 ? popup_highlight - 100 : 1);
    int width = 0;
    int count = count_items(mode, width);
    // An empty list (outside the main menu) leaves the screen as it is.
    if (count == 0 && mode != main_menu_mode && mode != print_mode_menu) {
        return 0;
    }
    app_.line_input.line_wrapped = false;
    if (mode != main_menu_mode) {
        screen.clear_area(23);
    }
    if (app_.ui_calls.reader_showing()) {
        screen.put_normal(std::string(80, ' '), 1, 23);
    }
    // The print list gets its Setup entry after the empty-list test, which is why that test lets
    // this mode through. Setup goes in before the Exit step so that an Exit item would still come
    // last.
    if (mode == print_mode_menu) {
        prefix = "Print";
        if (count < 10) {
            ++count;
            item_list[static_cast<std::size_t>(count)] = "Setup";
        }
        title = prefix + title;
    }
    if (count < 10 && mode < main_menu_mode) {
        ++count;
        item_list[static_cast<std::size_t>(count)] = exit_item;
    }
    if (mode == main_menu_mode) {
        title = run.menu_history.current().title.str();
    }
    shown_count_ = count;
    draw_list(prefix, suffix_text, title, mode, row, width);

    // A preselected number may lie past the end of this list. The upper bound is at least 1
    // because clamp needs its bounds in order even when the main menu has no items.
    chosen_item = static_cast<std::int16_t>(std::clamp<int>(chosen_item, 1, std::max(count, 1)));
    popup_highlight = chosen_item;
    // A list of ten has no room for an added Exit item, so the hint shows the way out instead.
    if (count == 10 && mode < 100) {
        app_.prompt.show_esc_hint(21);
    }
    pick_item(mode);
    return finish_choice(mode);
}

void PopupMenus::draw_list(std::string_view prefix, std::string_view suffix, std::string_view title,
                           int mode, int row, int width)
{
    auto& screen = app_.screen;
    const int count = shown_count_;
    // Half the inner frame's width. With width 12 and no prefix or suffix, w is 13: the inner
    // frame spans columns 27 to 53, the outer one 26 to 54, and the lines start at column 30.
    const int w = (width + static_cast<int>(prefix.size() + suffix.size()) + 14) / 2;
    screen.frame_style = 13;
    if (mode == main_menu_mode) {
        screen.draw_frame(11, 6, 69, 18, 0);
        frame_left_ = 11;
        frame_right_ = 69;
    } else {
        frame_left_ = 40 - w - 1;
        frame_right_ = 40 + w + 1;
        screen.draw_frame(40 - w - 1, row, 40 + w + 1, row + count + 4, 0);
        screen.frame_style = 6;
        screen.draw_frame(40 - w, row, 40 + w, row + count + 3, static_cast<std::int16_t>(row + 2));
    }
    const int half = static_cast<int>(title.size()) / 2;
    screen.put_centered(title, 40 - half, row + 1, 2 * half);

    line_column_ = 43 - w;
    // The row above item 1, so item i is on first_row_ + i; show_line and clicked_item both count
    // on this.
    first_row_ = row + 2;
    plain_colour_ = screen.last_frame_colour;
    bool drop_prefix = false;
    for (int i = 1; i <= count; ++i) {
        const auto& item = item_list[static_cast<std::size_t>(i)];
        std::string line;
        if (mode == main_menu_mode) {
            line = std::string("<") + static_cast<char>(64 + i) + ">";
        } else {
            line = "<F" + int_text(static_cast<std::uint16_t>(i)) + ">";
            // The last label has no extra blank. In a full list that is "<F10>", already one
            // character longer than "<F9>", so the item texts still line up.
            if (i < count) {
                line += ' ';
            }
        }
        if (item.view() == exit_item) {
            drop_prefix = true;
        }
        // An empty entry before the last filled one shows its label alone.
        if (is_filled(item.view())) {
            line += std::string(drop_prefix ? std::string_view() : prefix) + " " + item.str() +
                    " " + std::string(suffix);
        }
        item_lines_[static_cast<std::size_t>(i)] = cut80(line);
        show_line(i, plain_colour_);
    }
}

// Moves the highlight until a key or click ends the choice. It leaves the outcome in chosen_item,
// popup_highlight and the input's codes, which finish_choice then weighs.
void PopupMenus::pick_item(int mode)
{
    auto& in = app_.input;
    const int count = shown_count_;
    const int last = std::max(count, 1);
    for (;;) {
        show_line(popup_highlight, plain_colour_);
        show_line(chosen_item, app_.screen.colour[6]);
        popup_highlight = chosen_item;
        if (mode == main_menu_mode) {
            describe_menu_record(chosen_item);
        }
        in.read_command();
        show_line(chosen_item, plain_colour_);
        // Both numbers are set because a click counts as Enter, and for Enter finish_choice takes
        // popup_highlight.
        if (const int clicked = clicked_item(); clicked > 0) {
            chosen_item = static_cast<std::int16_t>(clicked);
            popup_highlight = chosen_item;
            return;
        }

        int chosen = chosen_item;
        if (in.command_code == command::up) {
            --chosen;
        } else if (in.command_code == command::down || in.command_code == command::space) {
            ++chosen;
        }
        chosen = std::clamp(chosen, 1, last);
        if (in.command_code == command::page_up) {
            chosen = 1;
        } else if (in.command_code == command::page_down) {
            chosen = last;
        }
        // The letters pick by their labels: "C" is code 67 and gives item 3. Extended keys are
        // left out because their codes could fall in the same range.
        if (mode == main_menu_mode && !in.extended_key && in.key_code >= 65 &&
            in.key_code <= 64 + count) {
            chosen = in.key_code - 64;
        }
        chosen_item = static_cast<std::int16_t>(chosen);
        // Digits before the last item's act as its function key: in a list of four, "1" to "3" set
        // choice codes 1 to 3. The digit "4" sets none here, but outside the main menu it still
        // ends the loop, and finish_choice deals with it.
        if (in.key_code >= 49 && in.key_code <= 47 + count) {
            in.choice_code = static_cast<std::int16_t>(in.key_code - 48);
        }
        // Each key is taken once, in order: a key typed ahead is read by the next pass, after
        // the highlight has moved for this one.

        if (in.enter_pressed || app_.input.cancelled() || in.choice_code <= command::f10 ||
            in.command_code > command::none || (mode == main_menu_mode && in.key_code > 48) ||
            (mode != main_menu_mode && in.key_code >= 49 && in.key_code <= 48 + count)) {
            return;
        }
    }
}

// Gives the item under a click, or 0 when Enter came from the keyboard or the click missed the
// lines. With first_row_ at 9, a click on row 11 is item 2. The frame's own columns count as part
// of the line.
int PopupMenus::clicked_item() const
{
    const auto& in = app_.input;
    if (!in.enter_pressed || !in.clicked_cell) {
        return 0;
    }
    const int item = in.clicked_cell->row - first_row_;
    if (item < 1 || item > shown_count_ || in.clicked_cell->column < frame_left_ ||
        in.clicked_cell->column > frame_right_) {
        return 0;
    }
    return item;
}

int PopupMenus::finish_choice(int mode)
{
    auto& in = app_.input;
    auto& screen = app_.screen;
    const int count = shown_count_;
    if (mode != main_menu_mode && in.choice_code >= 1 && in.choice_code <= count) {
        chosen_item = in.choice_code;
    }
    // popup_highlight is the line that was lit when Enter came. A function key past the last item,
    // such as F7 in a list of four, is turned into Esc; this must precede the cancelled test
    // below.
    if (in.enter_pressed) {
        chosen_item = popup_highlight;
    } else if (mode != main_menu_mode && in.choice_code > count && in.choice_code <= command::f10) {
        screen.force_escape();
    }
    if (app_.input.cancelled() || in.command_code > command::none) {
        chosen_item = 0;
    } else {
        show_line(chosen_item, screen.colour[6]);
        popup_highlight = chosen_item;
    }
    // The digit of the Exit item leaves the list as Esc does. Only lists that have an Exit
    // item take the last digit so; on the main menu a digit stays a function-key command.
    const bool exit_digit = mode < main_menu_mode && count < 10 && in.key_code == 48 + count;
    // Compares the item's text, so it has to run before the list is cleared.
    const bool exit_chosen = chosen_item >= 1 && chosen_item <= count &&
                             item_list[static_cast<std::size_t>(chosen_item)].view() == exit_item;
    if (exit_digit || exit_chosen || (mode != main_menu_mode && chosen_item > count)) {
        screen.force_escape();
    }
    // Choosing the Exit line forces Esc but still returns that line's number, so a caller must
    // test cancelled() before using the result as an index.
    const int result = chosen_item;
    // In keep_list_mode the caller still needs the item texts and clears them itself, as
    // show_hypertext_menu does for the title.
    if (mode != keep_list_mode) {
        clear_item_list();
    }
    return result;
}

// Gathers up to ten links from the decoded record's slots 1 to 19. A slot is a link when it starts
// with "!" (kind 1) or "@" (kind 2), followed by a target and, after a semicolon, an optional text
// to show.
void PopupMenus::collect_hyperlinks()
{
    hyperlink_count = 0;
    has_hyperlinks = false;
    clear_item_list();
    for (int i = 1; i <= 19; ++i) {
        const auto& slot = app_.store.work.slot[static_cast<std::size_t>(i)];
        if (!is_filled(slot.view())) {
            continue;
        }
        const char mark = slot[0];
        if ((mark != '!' && mark != '@') || hyperlink_count >= 10) {
            continue;
        }
        has_hyperlinks = true;
        ++hyperlink_count;
        auto& link = hyperlinks[static_cast<std::size_t>(hyperlink_count)];
        link.kind = mark == '!' ? 1 : 2;
        const std::string_view text = slot.view();
        const std::size_t semicolon = text.find(';');
        // p is the 1-based position of the first ";", or 65 when there is none.
        const std::size_t p = semicolon == std::string_view::npos ? 65 : semicolon + 1;
        // For "!notes.txt;My notes" p is 11 and target_end 10, so the target is the 9 characters
        // "notes.txt" and the shown text "My notes". Without a semicolon the target is shown
        // itself. A slot holding just the mark gives an empty target.
        const std::size_t target_end = std::min(p - 1, text.size());
        link.target = target_end > 1 ? text.substr(1, target_end - 1) : std::string_view();
        std::string shown = link.target.str();
        if (p < 65) {
            const std::string_view rest = text.substr(p);
            shown = std::string(rest.substr(0, std::min<std::size_t>(rest.size(), 50)));
        }
        item_list[static_cast<std::size_t>(hyperlink_count)] = trim_left(shown);
    }
    app_.ui_calls.reader_wait_for_keys();
}

void PopupMenus::show_hypertext_menu()
{
    auto& run = app_.run;
    popup_highlight = 0;
    collect_hyperlinks();
    const int chosen = popup_menu("", "", "HyperText", keep_list_mode, 7);
    // Rejects 0 and any entry added after the links, for which hyperlinks holds nothing from this
    // record.
    if (chosen >= 1 && chosen <= hyperlink_count) {
        const auto& link = hyperlinks[static_cast<std::size_t>(chosen)];
        app_.files.split_path("", link.target.view());
        // Only kind 1 asks for the file to be read; for kind 2 the split path is all that is left
        // behind.
        if (link.kind == 1) {
            run.read_request = true;
            run.current_file = run.target_path;
            run.current_title = item_list[static_cast<std::size_t>(chosen)];
        }
    }
    app_.input.reset_command();
    clear_item_list();
}

int PopupMenus::show_info_menu(int kind)
{
    const std::string_view title = kind == 2 ? "Utilities" : kind == 3 ? "Snapshot" : "Help";
    const auto& settings = app_.store.settings;
    for (int k = 1; k <= 10; ++k) {
        const auto& record = settings[static_cast<std::size_t>(k)];
        auto& entry = item_list[static_cast<std::size_t>(k)];
        if (kind == 1) {
            entry = record.slot[9];
        } else if (kind == 2) {
            entry = record.slot[3];
        } else if (kind == 3 && k <= 5) {
            entry = record.slot[1].str() + "  " + record.slot[2].str();
        } else {
            entry.clear();
        }
    }
    if (kind == 3) {
        // Takes the first free entry for the editor choice. Snapshots fill at most entries 1 to 5
        // and entry 6 was cleared above, so there is room even when all five are in use.
        for (int k = 1; k <= 6; ++k) {
            auto& entry = item_list[static_cast<std::size_t>(k)];
            if (!is_filled(entry.view())) {
                entry = "Snap to editor";
                break;
            }
        }
    }
    // A single help entry is chosen at once without showing a list. chosen_item is set by hand
    // because popup_menu, which normally sets it, is skipped.
    if (kind == 1 && is_filled(item_list[1].view()) && !is_filled(item_list[2].view())) {
        chosen_item = 1;
        return 1;
    }
    return popup_menu("", "", title, popup_mode::help, 6);
}

void PopupMenus::help_action()
{
    auto& run = app_.run;
    const int chosen = show_info_menu(1);
    // Cleared before the early returns, so that leaving the list does not keep an older read
    // request alive.
    run.read_request = false;
    if (app_.input.cancelled()) {
        app_.input.reset_command();
        return;
    }
    // Nothing chosen without Esc (no help entries, or a special command): no file to read.
    if (chosen < 1 || chosen > 10) {
        return;
    }
    const auto& record = app_.store.settings[static_cast<std::size_t>(chosen)];
    run.read_request = true;
    run.current_title = record.slot[9];
    run.current_file = record.slot[7];
    run.target_path = record.slot[7];
    app_.screen.ask_redraw();
}

}  // namespace torvela
