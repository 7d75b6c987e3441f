// Placeholder bodies until this subsystem is built.
#include "print/printing.h"

#include "app/app.h"

namespace torvela {

// The printing calls have empty bodies here that leave the settings and the printer untouched;
// printer_ready answers true at once, so a caller that checks the printer first goes straight on.
Printing::Printing(App& app) : app_(app) {}

void Printing::print_setup() {}
void Printing::print_job(std::uint16_t) {}
void Printing::send_codes(std::string_view) {}
void Printing::send_reset_codes() {}
void Printing::repeat_codes(int) {}
void Printing::print_line(std::string_view) {}
void Printing::new_page() {}
void Printing::prepare_print() {}
bool Printing::printer_ready() { return true; }
void Printing::left_margin_dialog() {}
void Printing::copy_screen_rows(int, int, int) {}

}  // namespace torvela
