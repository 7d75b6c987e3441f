// The subsystems, built in their one-way order: printing, the DOS command and the directory
// browser, the utilities, the editor, the reader, the database screens. Each is handed the ui
// layer and the lower subsystems it calls, never a higher one; printing's copy of screen rows
// reaches the editor through the row sink connected here. Only the application includes this
// header: everything else includes the header of the subsystem it uses.
#pragma once

#include "db/database_screens.h"
#include "editor/editor.h"
#include "print/printing.h"
#include "reader/reader.h"
#include "ui/ui_layer.h"
#include "util/directory_browser.h"
#include "util/dos_command.h"
#include "util/utilities.h"

namespace torvela {

struct Subsystems {
    Subsystems(UiLayer& ui, MenuCalls& menu)
        : print(ui),
          dos(ui),
          browser(ui),
          utilities(ui, print, dos, browser, menu),
          editor(ui, print, utilities, browser),
          reader(ui, editor, utilities, dos, print),
          db(ui, editor, reader, print, utilities, browser)
    {
        print.connect_editor(editor);
    }
    Subsystems(const Subsystems&) = delete;
    Subsystems& operator=(const Subsystems&) = delete;

    Printing print;
    DosCommand dos;
    DirectoryBrowser browser;
    Utilities utilities;
    Editor editor;
    Reader reader;
    DatabaseScreens db;
};

}  // namespace torvela
