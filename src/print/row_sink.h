// Where printing's copy of screen rows goes when the output is the editor.
#pragma once

#include <string_view>

#include "platform/text_form.h"

namespace torvela {

// Where copy_screen_rows puts the rows when the output goes to the editor; the editor
// implements it, and the application connects the two.
class RowSink {
public:
    // Appends one screen row, in the encoding given, to the text; returns whether it went in
    // (a full text refuses it).
    virtual bool append_row(std::string_view row,
                            platform::TextEncoding encoding = platform::TextEncoding::cp437) = 0;
    // Whether the text holds any character: a snapshot then goes in as UTF-8.
    [[nodiscard]] virtual bool holds_any_character() const = 0;

protected:
    RowSink() = default;
    ~RowSink() = default;
    RowSink(const RowSink&) = default;
    RowSink& operator=(const RowSink&) = default;
};

}  // namespace torvela
