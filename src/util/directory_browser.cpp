// browse_directory: the prompt, the sorted name list, the 4 x 20 grid and the number dialog.
#include "util/directory_browser.h"

#include <algorithm>

#include "store/text.h"
#include "ui/command_codes.h"
#include "ui/ui_layer.h"

namespace torvela {

namespace {

// Finds an existing file for the caller, from typed text or from a numbered listing, and leaves
// its path in app_.run.current_file. browse_directory asks for a text, then an inner loop takes it
// as directory, mask or file; while it names no existing file, list_and_choose supplies the next
// text. Each listing fills names_, which drawing, clicks and typed numbers index from 1, while
// first_shown_ and last_shown_ bound the part on screen. The walk moves the current directory as
// it goes, so short names are looked up where the walk stands.
constexpr std::array<int, 4> grid_columns = {3, 22, 41, 60};
constexpr int grid_rows = 20;
constexpr int grid_slots = 80;
constexpr int grid_first_row = 3;
constexpr int entry_width = 19;  // the columns of one entry, up to the next column's

// The value of a text that reads as a decimal number, else 0.
int number_value(std::string_view text) { return static_cast<int>(number_in(text).value_or(0)); }

}  // namespace

// Most keys stop at the ends of the list, but tab stays put when a full 20 does not fit. With 45
// entries, page_down from 40 gives 45, while tab from 25 gives 45 and from 30 stays at 30.
int browse_step(BrowseKey key, int current, int count)
{
    // An empty list has no entry 1, so 0 is its one position; without this, up would answer 1.
    if (count <= 0) {
        return 0;
    }
    switch (key) {
    case BrowseKey::up: return std::max(current - 1, 1);
    case BrowseKey::down: return std::min(current + 1, count);
    case BrowseKey::page_down: return std::min(current + 10, count);
    case BrowseKey::tab: return current + 20 <= count ? current + 20 : current;
    case BrowseKey::page_up: return std::max(current - 10, 1);
    case BrowseKey::shift_tab: return std::max(current - 20, 1);
    case BrowseKey::first: return 1;
    case BrowseKey::last: return count;
    }
    return current;
}

DirectoryBrowser::DirectoryBrowser(UiLayer& app) : app_(app) {}

void DirectoryBrowser::browse_directory(std::string_view title, std::string_view verb)
{
    for (;;) {
        app_.prompt.ask_with_history(title, prompt_kind::long_text);
        std::string entry(app_.line_input.line_buffer.view());
        // A name typed as a host file's or directory's own long name names that entry; a mask
        // stays as it was typed.
        if (entry.find_first_of("*?") == std::string::npos) {
            entry = app_.host.drives().typed_path(entry);
        }
        bool escaped = app_.input.cancelled();
        const bool ended_with_enter = !escaped;
        for (;;) {
            mask_ = "*.*";
            bool taken = false;
            if (!escaped) {
                app_.host.drives().change_directory(entry);
                if (entry.find('*') != std::string::npos) {
                    take_mask(entry);
                } else if (app_.files.file_exists(entry)) {
                    taken = true;
                }
            }
            if (!escaped && !taken) {
                escaped = !list_and_choose(verb, entry);
            }
            if (escaped) {
                break;
            }
            if (!app_.files.file_exists(entry)) {
                continue;
            }
            take_file(entry);
            break;
        }
        app_.store.enter_current_directory();
        if (ended_with_enter && !escaped && !is_filled(app_.run.current_file.view())) {
            continue;
        }
        if (escaped) {
            app_.input.cancel();
        }
        break;
    }
    app_.run.current_title = app_.run.current_file;
}

// A wildcard entry becomes the mask; a directory in front of it becomes the current directory,
// so that its names are listed under its own heading and a chosen name is completed with it.
void DirectoryBrowser::take_mask(std::string& entry)
{
    // For "C:\DATA\*.TXT" the directory is "C:\DATA" and the mask "*.TXT". The closing backslash
    // is dropped except where it is the root itself, as in "C:\" or "\", which would otherwise
    // turn into "C:" or nothing.
    const auto cut = entry.find_last_of("\\:");
    if (cut != std::string::npos) {
        std::string directory = entry.substr(0, cut + 1);
        if (directory.size() > 1 && directory.back() == '\\' &&
            directory[directory.size() - 2] != ':') {
            directory.pop_back();
        }
        app_.host.drives().change_directory(directory);
        mask_ = entry.substr(cut + 1);
    } else {
        mask_ = entry;
    }
    // "REP*" becomes "REP*.*", so that names with an extension are asked for as well.
    if (mask_.find('.') == std::string::npos) {
        mask_ += ".*";
    }
}

void DirectoryBrowser::take_file(const std::string& entry)
{
    if (entry.find(':') == std::string::npos) {
        app_.files.split_path(app_.host.drives().current_directory(), entry);
    } else {
        app_.files.split_path("", entry);
    }
    app_.run.current_file = app_.run.target_path;
    app_.line_input.remember_input(app_.run.current_file.view(), history_kind::file_name);
}

void DirectoryBrowser::list_directory(const std::string& entry)
{
    listed_directory_ = app_.host.drives().current_directory();
    app_.line_input.remember_input(entry, history_kind::file_name_only);
    app_.screen.draw_list_frame();
    std::string heading = "Directory for: " + listed_directory_;
    heading += (!listed_directory_.empty() && listed_directory_.back() == '\\') ? " " : "\\";
    heading += mask_;
    app_.screen.put_centered(heading, 1, 1, 80);
    app_.prompt.ask("Reading directory", 21, prompt_kind::notice);

    names_.assign(1, "NO FILES");
    const auto found = app_.host.drives().find(mask_, platform::dos_attribute::any_file);
    for (const auto& item : found) {
        if (compare_text(item.name, ".") <= 0) {
            continue;
        }
        if (static_cast<int>(names_.size()) > max_names) {
            break;
        }
        names_.push_back(item.name);
    }
    std::sort(names_.begin() + 1, names_.end(),
              [](const std::string& a, const std::string& b) { return compare_text(a, b) < 0; });

    marked_entry_ = 0;
    for (int n = 1; n < static_cast<int>(names_.size()); ++n) {
        if (marked(n)) {
            marked_entry_ = n;
            break;
        }
    }
}

// An entry is marked when its name contains last_file_name anywhere, in the same case.
// change_database sets that to ".MDF", so several entries can be marked; the cursor starts on the
// first.
bool DirectoryBrowser::marked(int n) const
{
    const auto& last = app_.line_input.last_file_name;
    return n > 0 && is_filled(last.view()) &&
           names_[static_cast<std::size_t>(n)].find(last.view()) != std::string::npos;
}

std::string DirectoryBrowser::entry_text(int n) const
{
    std::string text =
        bracket_number(static_cast<std::uint16_t>(n)) + names_[static_cast<std::size_t>(n)];
    // Cuts the display text to one grid column so that it cannot run into the next. The choice
    // itself is taken from names_, uncut.
    return text.substr(0, 19);
}

int DirectoryBrowser::slot_of(int n) const
{
    if (n < first_shown_ || n > last_shown_) {
        return -1;
    }
    return n - first_shown_;
}

int DirectoryBrowser::clicked_entry() const
{
    const auto& in = app_.input;
    if (!in.enter_pressed || !in.clicked_cell) {
        return 0;
    }
    const int row = in.clicked_cell->row - grid_first_row;
    const int column = in.clicked_cell->column;
    for (std::size_t c = 0; c < grid_columns.size(); ++c) {
        if (column >= grid_columns[c] && column < grid_columns[c] + entry_width && row >= 0 &&
            row < grid_rows) {
            // The grid fills down each column first. A click at column 45, row 10 is grid column
            // 2, row 7, which is first_shown_ + 47; a cell past last_shown_ counts as no entry.
            const int n = first_shown_ + static_cast<int>(c) * grid_rows + row;
            return n <= last_shown_ ? n : 0;
        }
    }
    return 0;
}

void DirectoryBrowser::show_entry(int n, bool current)
{
    const int slot = slot_of(n);
    if (slot < 0) {
        return;
    }
    // Slot 25 lands in the second column (screen column 22) at row 3 + 5 = 8.
    const int column = grid_columns[static_cast<std::size_t>(slot / grid_rows)];
    const int row = 3 + slot % grid_rows;
    const std::string text = entry_text(n);
    if (current) {
        app_.screen.put_message(text, column, row);
    } else if (marked(n)) {
        app_.screen.put_text(column, row, app_.screen.colour[5], text);
    } else {
        app_.screen.put_normal(text, column, row);
    }
}

// The page begins at the entry given, not at a multiple of 80, and that entry is drawn as the
// current one. Callers must therefore pass the new cursor position.
void DirectoryBrowser::draw_page(int first)
{
    for (int row = 3; row <= 22; ++row) {
        app_.screen.put_normal(std::string(78, ' '), 2, row);
    }
    const int count = static_cast<int>(names_.size()) - 1;
    first_shown_ = first;
    // With no names, first is 0 and the loop below draws slot 0 alone, the "NO FILES" line.
    last_shown_ = count == 0 ? 0 : std::min(first + grid_slots - 1, count);
    for (int n = first_shown_; n <= last_shown_; ++n) {
        show_entry(n, n == first);
    }
}

bool DirectoryBrowser::list_and_choose(std::string_view verb, std::string& entry)
{
    list_directory(entry);
    const int count = static_cast<int>(names_.size()) - 1;
    int current = marked_entry_ > 0 ? marked_entry_ : (count > 0 ? 1 : 0);
    draw_page(current);
    auto& prompt = app_.prompt;
    auto& input = app_.input;
    for (;;) {
        (void)prompt.ask_number(verb, 24, prompt_kind::file_number,
                                {.min = 0,
                                 .max = static_cast<std::int16_t>(count),
                                 .offered = static_cast<std::uint16_t>(current),
                                 .tab_pages = true});
        if (app_.input.cancelled()) {
            return false;
        }
        int next = current;
        switch (input.command_code) {
        case command::up: next = browse_step(BrowseKey::up, current, count); break;
        case command::down: next = browse_step(BrowseKey::down, current, count); break;
        case command::page_down: next = browse_step(BrowseKey::page_down, current, count); break;
        case command::page_up: next = browse_step(BrowseKey::page_up, current, count); break;
        case command::shift_tab: next = browse_step(BrowseKey::shift_tab, current, count); break;
        case command::ctrl_home: next = browse_step(BrowseKey::first, current, count); break;
        case command::ctrl_end: next = browse_step(BrowseKey::last, current, count); break;
        case command::tab: next = browse_step(BrowseKey::tab, current, count); break;
        default:
            if (const int clicked = clicked_entry(); clicked > 0) {
                entry = names_[static_cast<std::size_t>(clicked)];
                return true;
            }
            if (input.enter_pressed || input.key_code == 13) {
                const std::string typed = trim_left(app_.line_input.line_buffer.view());
                if (number_value(typed) > 0) {
                    if (count == 0) {
                        draw_page(0);
                        continue;
                    }
                    entry = names_[static_cast<std::size_t>(
                        std::clamp<int>(prompt.chosen_number, 1, count))];
                } else if (count == 0 && typed == "0") {
                    draw_page(0);
                    continue;
                } else if (typed.find_first_of("*?") == std::string::npos) {
                    entry = app_.host.drives().typed_path(typed);
                } else {
                    entry = typed;
                }
                return true;
            }
            break;
        }
        if (next != current) {
            if (slot_of(next) >= 0) {
                show_entry(current, false);
                show_entry(next, true);
            } else {
                draw_page(next);
            }
            current = next;
        }
    }
}

}  // namespace torvela
