// A database description as people write it, in UTF-8, turned into the code page 437 bytes that
// the description reader takes: each character above ASCII becomes its code page 437 byte.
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

}  // namespace torvela::description_text
