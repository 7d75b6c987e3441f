// Placeholder bodies until line input is built.
#include "ui/line_input.h"

#include "app/app.h"

namespace torvela {

LineInput::LineInput(App& app) : app_(app) {}

void LineInput::remember_input(std::string_view, int) {}
void LineInput::edit_line(int, std::string_view text, int, int, int, bool, int)
{
    line_buffer = text;
}

}  // namespace torvela
