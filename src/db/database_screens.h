// The database screens: the record screen and its commands (record_screen.cpp,
// record_commands.cpp) and the record view (record_view.cpp), with the search (RecordSearch,
// record_search.cpp) and the record editing (RecordEditor, record_editor.cpp) as parts; the
// state they share lives here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/record_editor.h"
#include "db/record_layout.h"
#include "db/record_search.h"
#include "store/short_string.h"

namespace torvela {

struct UiLayer;
class EditorEntry;
class Reader;
class Printing;
class Utilities;
class DirectoryBrowser;

namespace record_mode {

// How record_screen starts. A command inside the screen runs as its mode plus `inside`, and
// the screen then goes on in mode `inside` (after a command) or 0 (after a start). Unscoped,
// since the mode is kept as a plain number that this arithmetic works on.
enum RecordMode : std::uint16_t {
    browse = 0,
    print = 2,
    view = 3,
    search = 5,
    modify = 6,
    add = 7,
    resume = 10,
    prepared_search = 1005,  // the main menu's database search, its words already asked
    all_fields = 5005,       // Alt-F5: a search in every field
};
inline constexpr int inside = 100;

}  // namespace record_mode

class DatabaseScreens {
    // First, as the search and the record editing are built with it.
    RecordLayout layout_;

public:
    DatabaseScreens(UiLayer& app, EditorEntry& editor, Reader& reader, Printing& print,
                    Utilities& utilities, DirectoryBrowser& browser);

    // Record screen and record commands.
    void record_screen(std::uint16_t mode, std::uint16_t record);
    // Steps current_record by step records, kept within 1 to record_count.
    void move_current(int step);
    // Carries out the command left in command_code and the read request. A show-file menu item
    // hands over its parameters for the showing of its file.
    void run_pending(std::optional<std::string_view> item_parameters = std::nullopt);
    void start_search(int mode);

    // Record view. show_record draws what the last request asked for, then only what changes:
    // the whole screen (its frame too), the key bars and the title row with every slot, or the
    // slots from one slot on (1 to 19).
    void show_record();
    // The same for the record being edited: its slots as typed, the editing's key bars.
    void show_edited_record();
    void redraw_whole_screen() { redraw_from_ = redraw_whole; }
    void redraw_bars_and_record() { redraw_from_ = redraw_bars; }
    void redraw_record_from(int slot) { redraw_from_ = static_cast<std::int16_t>(slot); }

    // The labels, widths and limits of the database in use.
    [[nodiscard]] const RecordLayout& layout() const { return layout_; }

    // The search and the record editing of the database screens.
    RecordSearch search;
    RecordEditor editing;

    // The single view of one record, or the list of records.
    [[nodiscard]] bool in_single_view() const { return single_view_; }
    void use_single_view(bool single) { single_view_ = single; }
    // While a record is edited, the view offers no HyperText (until it is shown again).
    void hide_links_notice() { has_links_ = false; }
    // The record the screen comes back to after an edit or a command: the current one.
    void remember_current_record();

private:
    // record_screen.cpp
    void screen_pass();
    void run_mode();
    void show_list_page();
    void handle_command();
    void handle_choice();
    void handle_record_command();
    // In the list view, a left click on a record's row shows that record: true when it did.
    [[nodiscard]] bool open_clicked_row();
    static constexpr int list_first_row = 3;  // the list view's rows, one record each
    static constexpr int list_last_row = 22;
    void back_to_match();
    // Esc in the search menu or at the start record: no search is active afterwards.
    void abandon_search();
    void view_command();
    // After a change of database from inside the screen: record 1 of the new one, no search.
    void take_new_database();

    // record_commands.cpp
    void print_menu();
    void print_range();
    void copy_command();
    void mark_command();
    void delete_command();
    void hypertext_command();

    // record_view.cpp; edit_view: the drawing is of the record being edited.
    void draw_record(bool edit_view);
    void show_key_bars(bool edit_view);
    void show_title_row(bool edit_view);
    void show_single_view(bool edit_view);
    void show_dates_line(bool edit_view);
    void show_slot(int slot);

    UiLayer& app_;
    EditorEntry& editor_;
    Reader& reader_;
    Printing& print_;
    Utilities& utilities_;

    // One run of the record screen.
    int mode_ = 0;
    std::uint32_t database_shown_ = 0;  // the store's count of databases opened, at the start
    bool record_given_ = false;
    bool search_done_ = false;
    bool print_again_ = false;
    int search_direction_ = 1;
    bool single_view_ = true;
    std::uint16_t print_carry_ = 0;       // records or pages a search goes on to print
    std::uint16_t remembered_record = 1;  // where Esc from an edit returns to
    bool has_links_ = false;  // the shown record has HyperText lines  // of the next step of a
                              // search: -1 after F9 (Backward)
    SearchHit remembered_hit_;
    std::uint16_t range_start_ = 1;
    std::uint16_t range_end_ = 1;

    // Record view: what the next show_record draws (see redraw_whole_screen and the others);
    // -1 the title row and every slot.
    static constexpr std::int16_t redraw_whole = -10;
    static constexpr std::int16_t redraw_bars = -3;
    static constexpr std::int16_t redraw_title = -1;
    std::int16_t redraw_from_ = redraw_whole;
    ShortString<15> f3_word_;
    ShortString<50> title_;
};

}  // namespace torvela
