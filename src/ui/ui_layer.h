// The ui layer as the classes in it see the program: the store layer below, the screen pages,
// the screen writer, the input state, line input, prompts and popup menus, and the few calls
// the ui makes to the layers above it. The application object is a UiLayer, so a class here
// keeps a reference to it (named app_ as everywhere) and reaches no further up than this.
#pragma once

#include <optional>
#include <string_view>

#include "platform/video.h"
#include "store/store_layer.h"
#include "ui/input.h"
#include "ui/line_input.h"
#include "ui/popup.h"
#include "ui/prompt.h"
#include "ui/screen.h"

namespace torvela {

// What the keyboard, line input and prompts ask of the parts above them; the application
// implements it.
class UiCalls {
public:
    // Ctrl-C: asks whether to quit, and ends the program on yes.
    virtual void quit_dialog() = 0;
    // Alt-P and Alt-L: one form feed to the printer, recording the I/O result.
    virtual void send_form_feed() = 0;
    // Ctrl-K in the editor's line, with the cursor's column in the line: the block prompt.
    virtual void block_prompt(int cursor) = 0;
    // Alt-K: the keyword last chosen from the keyword list, when there is one.
    [[nodiscard]] virtual std::optional<std::string_view> current_keyword() const = 0;
    // Whether the reader shows a file (also while a screen it opened, such as the editor, runs):
    // popups keep its row 23 blank, file commands are refused, printed pages carry its title.
    [[nodiscard]] virtual bool reader_showing() const = 0;
    // Esc and a record's links collected: the reader waits for a key at the next page it shows.
    virtual void reader_wait_for_keys() = 0;
    // Whether a search of the records is active: a record chosen meanwhile can repeat it.
    [[nodiscard]] virtual bool search_active() const = 0;

protected:
    UiCalls() = default;
    ~UiCalls() = default;
    UiCalls(const UiCalls&) = default;
    UiCalls& operator=(const UiCalls&) = default;
};

struct UiLayer : StoreLayer {
    UiLayer(platform::Host& host_services, StoreCalls& store_up, UiCalls& ui_up)
        : StoreLayer(host_services, store_up),
          screen(*this),
          input(*this),
          line_input(*this),
          prompt(*this),
          popup(*this),
          ui_calls(ui_up)
    {
    }

    platform::VideoMemory video;
    Screen screen;
    Input input;
    LineInput line_input;
    Prompt prompt;
    PopupMenus popup;
    UiCalls& ui_calls;
};

}  // namespace torvela
