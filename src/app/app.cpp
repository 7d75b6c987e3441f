// The application object: its construction and the calls the lower layers make up to it.
#include "app/app.h"

#include "app/main_menu.h"
#include "app/title.h"
#include "platform/dos_drives.h"
#include "subsystems/subsystems.h"

namespace torvela {

// Builds the whole program and answers the calls that lower layers make upward, mostly by passing
// each to one subsystem or to screen, prompt or input state. Members are initialised in their
// declaration order in the class, so subsystems_ must stay ahead of the references bound into it,
// and title_ and menu_ ahead of title and menu. Destruction runs in reverse, so the menu and title
// screen go before the editor they were given.
App::App(platform::Host& host_services)
    : UiLayer(host_services, *this, *this),
      subsystems_(std::make_unique<Subsystems>(static_cast<UiLayer&>(*this),
                                               static_cast<MenuCalls&>(*this))),
      db(subsystems_->db),
      record_search(subsystems_->db.search),
      editor(subsystems_->editor),
      reader(subsystems_->reader),
      print(subsystems_->print),
      utilities(subsystems_->utilities),
      dos(subsystems_->dos),
      browser(subsystems_->browser),
      editor_lifetime_(subsystems_->editor),
      title_(std::make_unique<TitleScreen>(*this, subsystems_->editor)),
      menu_(std::make_unique<MainMenu>(*this, subsystems_->editor)),
      title(*title_),
      menu(*menu_)
{
    // A hang-up or termination saves the editor's text before the program ends.
    host.set_hang_up_handler(
        [](void* app) { return static_cast<App*>(app)->editor.save_on_hangup(); }, this);
}

// The handler holds a raw pointer to this object, so it is removed here, while the editor it would
// save still exists.
App::~App() { host.set_hang_up_handler(nullptr, nullptr); }

void App::send_form_feed()
{
    const bool delivered = host.printer_write("\f");
    // A failed write is recorded as a disk write error, a successful one as 0.
    files.record_io_result(delivered ? 0 : platform::dos_error::disk_write_error);
}

void App::show_io_error(std::string_view message, int row) { prompt.show_error(message, row); }

void App::io_error_reported()
{
    screen.ask_full_redraw();
    screen.ask_redraw();
}

void App::show_notice(std::string_view message, int row)
{
    // Shown as the not-found notice is, until a key is pressed.
    prompt.ask(message, row, prompt_kind::message);
}

void App::poll_command() { input.poll_command(); }

void App::directory_entered(std::string_view directory)
{
    line_input.remember_input(directory, history_kind::file_name);
}

void App::set_colour(int index, std::uint8_t attribute)
{
    // The index is not checked: a negative one would turn into a huge unsigned value, so callers
    // must pass a valid slot.
    screen.colour[static_cast<std::size_t>(index)] = attribute;
}

void App::database_left()
{
    input.stop_following_link();
    screen.end_search_repeat();
}

void App::database_opened()
{
    // Colours and settings must already be loaded, since both are read here.
    screen.last_frame_colour = screen.colour[1];
    editor.adopt_margin(store.settings[9].link);
    prompt.number_min = 1;
}

void App::end_print_job() { print.end_print_job(); }

void App::quit_dialog() { title.quit_dialog(); }

void App::block_prompt(int cursor) { editor.block_prompt(cursor); }

// The view owns no text, so use it before the keyword's storage changes.
std::optional<std::string_view> App::current_keyword() const { return db.search.chosen_keyword(); }

bool App::reader_showing() const { return reader.showing(); }

void App::reader_wait_for_keys() { reader.wait_for_keys(); }

bool App::search_active() const { return db.search.active(); }

void App::clear_print_command() { menu.print_command = 0; }

// Items count from 1, not 0.
void App::select_first_item() { menu.selected_item = 1; }

}  // namespace torvela
