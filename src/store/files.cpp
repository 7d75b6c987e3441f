// Placeholder bodies until the file helpers are built.
#include "store/files.h"

#include "app/app.h"

namespace torvela {

FileHelpers::FileHelpers(App& app) : app_(app) {}

bool FileHelpers::file_exists(std::string_view) { return false; }
void FileHelpers::delete_file(std::string_view) {}
void FileHelpers::split_path(std::string_view, std::string_view name) { app_.run.target_path = name; }
void FileHelpers::open_text_input() { app_.run.io_ok = false; }
void FileHelpers::read_text_line() { app_.run.io_ok = false; }
void FileHelpers::close_text_input() { app_.run.io_ok = true; }
void FileHelpers::open_output() {}
void FileHelpers::write_output_line(std::string_view) {}
void FileHelpers::close_output() { output_open = false; }
void FileHelpers::beep()
{
    if (app_.run.sound_on) {
        app_.host.tone(300, 100);
        app_.host.tone(350, 50);
    }
}
void FileHelpers::clear_listing_state()
{
    app_.run.search_kind = 0;
    app_.run.print_mode = 0;
}

}  // namespace torvela
