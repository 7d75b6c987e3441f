// Placeholder bodies until the record store is built.
#include "store/record_store.h"

#include "app/app.h"

namespace torvela {

RecordStore::RecordStore(App& app) : app_(app) {}

void RecordStore::decode_record() {}
void RecordStore::decode_record_direct() {}
void RecordStore::encode_record() {}
void RecordStore::clear_record() { work = WorkRecord{}; }
std::string RecordStore::field_label(int) const { return {}; }
void RecordStore::open_database() {}
void RecordStore::read_current_directory() {}
void RecordStore::enter_current_directory() {}
void RecordStore::check_io() { app_.run.io_ok = app_.run.last_io_result == 0; }
void RecordStore::report_io_error(std::string_view) {}
void RecordStore::open_data_files() {}
void RecordStore::close_data_files() {}
void RecordStore::read_data_header() {}
void RecordStore::read_data_record() {}
void RecordStore::write_data_record(std::uint16_t) {}
void RecordStore::report_refused() {}
void RecordStore::read_menu_record(std::uint16_t) {}
void RecordStore::clear_menu_page() {}
void RecordStore::show_menu_page(std::int16_t) {}
void RecordStore::load_lines() {}
int RecordStore::compact_lines() { return 0; }
void RecordStore::save_lines() {}

}  // namespace torvela
