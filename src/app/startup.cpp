// Program start-up and the main loop. Placeholder bodies until start-up is built.
#include "app/app.h"

namespace torvela {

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

}  // namespace torvela
