// The application object: it owns the host, the screen pages, the program-wide run state and
// one object for each subsystem. Every subsystem holds a reference to it, so calls read like
// app.screen.put_text(...) or app.store.read_data_record(). There are no globals: a test can
// build as many independent applications as it likes.
#pragma once

#include <string>
#include <vector>

#include "app/main_menu.h"
#include "app/title.h"
#include "db/database_screens.h"
#include "editor/editor.h"
#include "platform/host.h"
#include "platform/video.h"
#include "print/printing.h"
#include "reader/reader.h"
#include "store/files.h"
#include "store/record_store.h"
#include "store/run_state.h"
#include "ui/input.h"
#include "ui/line_input.h"
#include "ui/popup.h"
#include "ui/prompt.h"
#include "ui/screen.h"
#include "util/directory_browser.h"
#include "util/dos_command.h"
#include "util/utilities.h"

namespace torvela {

class App {
public:
    explicit App(platform::Host& host);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The whole run: start-up, then the main menu over and over. Ends only by ProgramExit
    // (quit dialog, or exit code 1 at start), which the caller catches.
    void execute(const std::vector<std::string>& arguments);

    // Start-up steps, callable one by one by tests.
    void start_up(const std::vector<std::string>& arguments);
    void main_loop_pass();
    void clear_item_list();
    void reset_screen_state();

    // Alt-P and Alt-L: one form feed to the printer, recording the I/O result.
    void send_form_feed();

    platform::Host& host;
    platform::VideoMemory video;
    RunState run;

    Screen screen;
    Input input;
    LineInput line_input;
    Prompt prompt;
    FileHelpers files;
    RecordStore store;
    PopupMenus popup;
    TitleScreen title;
    MainMenu menu;
    DatabaseScreens db;
    Editor editor;
    Reader reader;
    Printing print;
    Utilities utilities;
    DosCommand dos;
    DirectoryBrowser browser;
};

}  // namespace torvela
