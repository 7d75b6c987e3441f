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
    // A hang-up or termination saves the editor's text before the program ends.
    host.set_hang_up_handler([](void* app) { static_cast<App*>(app)->editor.save_on_hangup(); },
                             this);
}

App::~App() { host.set_hang_up_handler(nullptr, nullptr); }

void App::send_form_feed()
{
    const bool delivered = host.printer_write("\f");
    run.last_io_result = delivered ? 0 : platform::dos_error::disk_write_error;
}

}  // namespace torvela
