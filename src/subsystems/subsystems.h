// The subsystems layer as the classes in it see the program: the ui layer below, the database
// screens, the editor, the reader, printing and the utilities, and the few calls they make to
// the main menu above them. The subsystems call one another freely; they are one layer. The
// application object is a Subsystems, so a class here keeps a reference to it (named app_ as
// everywhere) and reaches no further up than this.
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

// What the subsystems ask of the main menu; the application implements it.
class MenuCalls {
public:
    // The Utilities popup is no print menu: the menu's pending print command is dropped.
    virtual void clear_print_command() = 0;
    // After a change of database the main menu starts on its first item.
    virtual void select_first_item() = 0;

protected:
    MenuCalls() = default;
    ~MenuCalls() = default;
    MenuCalls(const MenuCalls&) = default;
    MenuCalls& operator=(const MenuCalls&) = default;
};

struct Subsystems : UiLayer {
    Subsystems(platform::Host& host_services, StoreCalls& store_up, UiCalls& ui_up,
               MenuCalls& menu_up)
        : UiLayer(host_services, store_up, ui_up),
          db(*this),
          editor(*this),
          reader(*this),
          print(*this),
          utilities(*this),
          dos(*this),
          browser(*this),
          menu_calls(menu_up)
    {
    }

    DatabaseScreens db;
    Editor editor;
    Reader reader;
    Printing print;
    Utilities utilities;
    DosCommand dos;
    DirectoryBrowser browser;
    MenuCalls& menu_calls;
};

}  // namespace torvela
