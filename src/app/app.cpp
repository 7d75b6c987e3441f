// The application object and the program's start-up and main loop.
#include "app/app.h"

#include "platform/dos_drives.h"

namespace torvela {

App::App(platform::Host& host_services)
    : host(host_services),
      screen(*this),
      input(*this),
      line_input(*this),
      prompt(*this),
      files(*this),
      store(*this),
      popup(*this),
      title(*this),
      menu(*this),
      db(*this),
      editor(*this),
      reader(*this),
      print(*this),
      utilities(*this),
      dos(*this),
      browser(*this)
{
}

void App::execute(const std::vector<std::string>& arguments)
{
    start_up(arguments);
    for (;;) {
        main_loop_pass();
    }
}

// Placeholder until start-up is built.
void App::start_up(const std::vector<std::string>& /*arguments*/) {}

// Placeholder until the main menu is built: waits for a key and quits on Esc.
void App::main_loop_pass()
{
    input.read_command();
    if (run.escape_pending) {
        throw platform::ProgramExit(0);
    }
}

void App::clear_item_list() {}

void App::reset_screen_state()
{
    input.reset_command();
    run.end_of_file_flag = false;
    run.redraw_needed = true;
    screen.clear_area(1);
}

void App::send_form_feed()
{
    const bool delivered = host.printer_write("\f");
    run.last_io_result = delivered ? 0 : platform::dos_error::disk_write_error;
}

}  // namespace torvela
