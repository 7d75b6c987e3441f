// Fuzz target of the database description: arbitrary text is parsed (errors are fine, crashes
// are not), and a valid description describes itself again to the same set; arbitrary file
// bytes are described, and that description must parse without errors to the same significant
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "store/database_image.h"

namespace dt = torvela::database_text;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const dt::ParseResult parsed = dt::parse(bytes);
    if (parsed.errors.empty()) {
        const dt::ParseResult again = dt::parse(dt::describe(parsed.image));
        if (!again.errors.empty() ||
            dt::significant_files(again.image) != dt::significant_files(parsed.image)) {
            std::abort();
        }
    }

    if (size >= 3) {
        const std::size_t menu_size = std::min<std::size_t>(size - 3, data[0] * 64u);
        const std::size_t data_size = std::min<std::size_t>(size - 3 - menu_size, data[1] * 64u);
        dt::FileContents files;
        files.menu = bytes.substr(3, menu_size);
        files.data = bytes.substr(3 + menu_size, data_size);
        files.lines = bytes.substr(3 + menu_size + data_size);
        if (data[2] & 1) {
            files.keywords = bytes.substr(3, data[2]);
        }
        const dt::DatabaseImage image = dt::image_from_bytes("FUZZ", files);
        const dt::ParseResult rebuilt = dt::parse(dt::describe(image));
        if (!rebuilt.errors.empty() ||
            dt::significant_files(rebuilt.image) != dt::significant_files(image)) {
            std::abort();
        }
    }
    return 0;
}
