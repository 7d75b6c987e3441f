// Fuzz target of the record store: a database set made of arbitrary bytes (menu, data and line
// files) is opened, its settings and menu pages read, and every data record decoded with its
// chain of extra lines loaded, compacted and saved again. Nothing may read or write outside a
// record, and no chain may run without end.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "app/app.h"
#include "platform/virtual_host.h"

namespace {

void write(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) {
        return 0;
    }
    // The first two bytes split the rest into the three files.
    const std::size_t rest = size - 2;
    const std::size_t menu_size = std::min<std::size_t>(rest, data[0] * 40u);
    const std::size_t data_size = std::min<std::size_t>(rest - menu_size, data[1] * 40u);
    const std::uint8_t* menu = data + 2;
    const std::uint8_t* records = menu + menu_size;
    const std::uint8_t* lines = records + data_size;
    const std::size_t line_size = rest - menu_size - data_size;

    torvela::platform::VirtualHost host;
    write(host.root() / "TORVELA.MDF", menu, menu_size);
    write(host.root() / "TORVELA.DTA", records, data_size);
    write(host.root() / "TORVELA.LIN", lines, line_size);
    torvela::App app(host);
    torvela::RecordStore& store = app.store;
    try {
        store.read_current_directory();
        store.open_database();
        for (std::int16_t start = -2; start < 40; start += 7) {
            store.show_menu_page(start);
        }
        store.open_data_files();
        const std::uint16_t last = std::min<std::uint16_t>(app.store.record_count(), 40);
        for (std::uint16_t n = 0; n <= last; ++n) {
            app.store.set_current_record(n);
            store.read_data_record();
            store.load_lines();
            if (n % 3 == 0) {
                store.save_lines(n);
            }
        }
    } catch (const torvela::platform::ScriptExhausted&) {
        // A message waited for a key: the run ends there, as a user's would wait.
    } catch (const torvela::platform::ProgramExit&) {
        // No menu file could be opened.
    }
    return 0;
}
