// The editor as the other screens use it: they open it, and the quit dialog keeps its text.
// The editor implements it; its text and the rest of what it holds stay behind editor/editor.h,
// so that a change there rebuilds the editor and its tests, not the screens that open it.
#pragma once

#include <string_view>

namespace torvela {

class EditorEntry {
public:
    // Runs the editor until it is left. A menu item's action hands over the item's parameters
    // (its slot 5): "!" opens today's journal, another text names the file to load. They hold
    // for this run of the editor only.
    virtual void run_editor(std::string_view item_parameter = {}) = 0;
    // F4 in the reader hands over the file it shows: the first Load Text menu of this run of
    // the editor offers it first.
    virtual void run_editor_from_reader(std::string_view file_shown) = 0;
    // The quit dialog's answer yes: EDITOR.TMP when there is text. False when it could not be
    // written whole: the I/O error has been shown and the program goes on with the text.
    [[nodiscard]] virtual bool save_editor_on_exit() = 0;
    // The quit dialog's last step, after the title: the notice of the save, the end.
    [[noreturn]] virtual void end_after_save() = 0;

protected:
    EditorEntry() = default;
    ~EditorEntry() = default;
    EditorEntry(const EditorEntry&) = default;
    EditorEntry& operator=(const EditorEntry&) = default;
};

}  // namespace torvela
