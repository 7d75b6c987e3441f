// Fuzz target of the menu file: arbitrary bytes as TORVELA.MDF, with a few keys on the main
// menu that choose items, page and go back, so that every menu action runs on wild records.
// Programs are not started (the virtual host only records them).
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "app/app.h"
#include "platform/pc_keys.h"
#include "platform/virtual_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    namespace key = torvela::platform::key;
    torvela::platform::VirtualHost host;
    {
        std::ofstream menu(host.root() / "TORVELA.MDF", std::ios::binary);
        menu.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    torvela::App app(host);
    // The first byte chooses the item whose action runs; Esc keys leave whatever it opened.
    host.type(std::string(1, static_cast<char>('a' + data[0] % 10)));
    for (int i = 0; i < 6; ++i) {
        host.press(key::escape);
    }
    host.press(key::extended(torvela::platform::scan::ctrl_page_down)).press(key::enter);
    try {
        app.start_up({"TORVELA.MDF"});
        for (int pass = 0; pass < 8; ++pass) {
            app.main_loop_pass();
        }
    } catch (const torvela::platform::ScriptExhausted&) {
    } catch (const torvela::platform::ProgramExit&) {
    }
    return 0;
}
