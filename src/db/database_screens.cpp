// Placeholder bodies until this subsystem is built.
#include "db/database_screens.h"

#include "app/app.h"

namespace torvela {

DatabaseScreens::DatabaseScreens(App& app) : app_(app) {}

void DatabaseScreens::record_screen(std::uint16_t, std::uint16_t) {}
void DatabaseScreens::move_current(std::int16_t) {}
// App::start_up calls this right after setting target_path and read_request. The body is empty, so
// both keep the values the caller gave them, and the same holds for the call that follows the
// welcome question.
void DatabaseScreens::run_pending() {}
void DatabaseScreens::start_search(int) {}
void DatabaseScreens::show_record() {}
void DatabaseScreens::keyword_list(std::string_view) {}
void DatabaseScreens::search_menu() {}
void DatabaseScreens::ask_search_words() {}
void DatabaseScreens::match_field() {}
void DatabaseScreens::next_match() {}
void DatabaseScreens::report_not_found() {}
void DatabaseScreens::modify_record() {}
void DatabaseScreens::add_records() {}

}  // namespace torvela
