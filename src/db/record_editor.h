// Record editing: Modify and Add on the record screen, one slot after another on the record
// view, with word wrap into the next line, keywords, attached files and the editor's buffer.
// A part of the database screens (db.editing).
#pragma once

#include <array>

#include "store/record_store.h"
#include "store/short_string.h"

namespace torvela {

class RecordLayout;
class RecordSearch;
struct UiLayer;
class DatabaseScreens;
class EditorEntry;
class DirectoryBrowser;

class RecordEditor {
public:
    RecordEditor(UiLayer& app, DatabaseScreens& screens, const RecordLayout& layout,
                 RecordSearch& search, EditorEntry& editor, DirectoryBrowser& browser);

    void modify_record();
    void add_records();
    // Whether a record is being edited (from its first slot until it is saved or left), and
    // whether it is a record being added.
    [[nodiscard]] bool editing() const { return editing_; }
    [[nodiscard]] bool adding() const { return adding_; }

    // The 19 slots of the record being edited; Copy fills them too.
    std::array<ShortString<70>, 20> slots{};

private:
    void edit_loop();
    void edit_slot(bool& wrapped);
    void move_slot();
    // A left click that ended the input on another field or extra line moves there, with the
    // cursor on the clicked column: true when it did.
    [[nodiscard]] bool move_to_clicked_slot();
    void edit_command();
    void insert_keyword();
    void attach_hyperlink();
    void copy_buffer_to_slots();
    // Gives the store back the record being edited after a command that may have read another
    // record (the editor's record chooser, a file, a help page).
    void take_back_edited_record();

    UiLayer& app_;
    DatabaseScreens& screens_;
    const RecordLayout& layout_;
    RecordSearch& search_;  // for the keyword list
    EditorEntry& editor_;
    DirectoryBrowser& browser_;
    // The record being edited, as it was read: the save writes this record, whatever record
    // the screens opened from the editing chose meanwhile.
    HeldRecord edited_;
    int edit_slot_ = 1;
    int move_direction_ = 1;  // the way the cursor last went between slots, past hidden ones
    int click_start_ = 0;     // the cursor position a click chose in the next slot, 0 for none
    bool editing_ = false;
    bool adding_ = false;
    bool stop_asking_ = false;
    bool edit_escaped_ = false;
    bool back_to_list_ = false;  // the record was chosen in the list view, shown again after
};

}  // namespace torvela
