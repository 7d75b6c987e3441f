// Fuzz target of the keyword file: arbitrary bytes as NAME.KEY, read into the keyword list and
// shown on the KEYWORDS screen. Nothing may read past an entry or loop without end.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "app/app.h"
#include "db/database_screens.h"
#include "platform/pc_keys.h"
#include "platform/virtual_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    torvela::platform::VirtualHost host;
    {
        std::ofstream menu(host.root() / "TORVELA.MDF", std::ios::binary);
        const std::string settings(11 * 302, '\0');
        menu.write(settings.data(), static_cast<std::streamsize>(settings.size()));
        std::ofstream keys(host.root() / "TORVELA.KEY", std::ios::binary);
        keys.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    torvela::App app(host);
    host.press(torvela::platform::key::page_down).press(torvela::platform::key::enter);
    try {
        app.store.read_current_directory();
        app.store.open_database();
        app.db.search.keyword_list("Insert");
    } catch (const torvela::platform::ScriptExhausted&) {
    } catch (const torvela::platform::ProgramExit&) {
    }
    return 0;
}
