// A database description as people write it, in UTF-8, and the code page 437 bytes that the
// description reader takes and the describer writes: each character above ASCII is one code
// page 437 byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database_image.h"

namespace torvela::description_text {

// Nothing when a character has no code page 437 form or the text is not UTF-8: errors then say
// where (line and column of the character).
[[nodiscard]] std::optional<std::string> from_utf8(std::string_view text,
                                                   std::vector<database_text::TextError>& errors);

// A UTF-8 description read into a set. When the text does not convert, the errors are those of
// the conversion and the image is left empty.
[[nodiscard]] database_text::ParseResult parse(std::string_view text);

// The UTF-8 form of a description: each byte above 127 as the character it shows. from_utf8
// gives the same bytes back.
[[nodiscard]] std::string to_utf8(std::string_view cp437_text);

}  // namespace torvela::description_text
