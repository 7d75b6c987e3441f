// Fuzz target of torvela-db check: arbitrary bytes as the menu, data, line and keyword files
// are checked without a crash, and the repaired copy of any set checks sound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "database_check.h"

namespace dt = torvela::database_text;
namespace check = torvela::database_check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) {
        return 0;
    }
    // The first bytes give the sizes of the menu and data files in units of 64 bytes (with a
    // record of 302 bytes, partial records come up often); the line file takes the rest.
    const std::size_t menu_size = std::min<std::size_t>(size - 3, data[0] * 64u);
    const std::size_t data_size = std::min<std::size_t>(size - 3 - menu_size, data[1] * 64u);
    const char* bytes = reinterpret_cast<const char*>(data) + 3;
    dt::FileContents files;
    files.menu.assign(bytes, menu_size);
    if ((data[2] & 1) != 0) {
        files.data = std::string(bytes + menu_size, data_size);
    }
    if ((data[2] & 2) != 0) {
        files.lines = std::string(bytes + menu_size + data_size, size - 3 - menu_size - data_size);
    }
    (void)check::check("FUZZ", files);
    const dt::FileContents mended = check::repaired(files);
    const check::Report after = check::check("FUZZ", mended);
    // What repair cannot make up (a missing file, a menu file too short for its settings) may
    // stay; everything else must be gone.
    for (const std::string& problem : after.problems) {
        if (problem.find("missing") == std::string::npos &&
            problem.find("has no header record") == std::string::npos &&
            problem.find("settings records") == std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
