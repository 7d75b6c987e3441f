// What the program's start and end do with the editor: empty it, put its cursor before the line,
// and keep its text when the run ends by a hang-up or a failure. The editor implements it, so the
// start-up code reaches it without editor/editor.h and is not rebuilt when the editor changes.
#pragma once

#include <string>

namespace torvela {

class EditorLifetime {
public:
    virtual void clear_editor() = 0;
    // The start of the program and a quit dialog answered no put the cursor before the line.
    virtual void reset_cursor_column() = 0;
    // The terminal host's hang-up and terminate hook: EDITOR.TMP when there is text, nothing
    // drawn and nothing ended. Returns the line for standard error when it failed.
    [[nodiscard]] virtual std::string save_on_hangup() = 0;

protected:
    EditorLifetime() = default;
    ~EditorLifetime() = default;
    EditorLifetime(const EditorLifetime&) = default;
    EditorLifetime& operator=(const EditorLifetime&) = default;
};

}  // namespace torvela
