// torvela-db build: a database set written from its text description. The tool and the small
// program that builds the demo database during the build share it.
#pragma once

#include <string>
#include <vector>

#include "store/database_image.h"

namespace torvela::build_command {

// Reads the description in source ("-": standard input) and writes the set into directory,
// under the set's lock. The errors of a description that is not valid are reported by line and
// nothing is written. The exit status: 0 when written, 1 otherwise.
[[nodiscard]] int build(const std::string& source, const std::string& directory);

// The errors of a description on standard error, one a line, "SOURCE:LINE: message".
void report(const std::string& source, const std::vector<database_text::TextError>& errors);

}  // namespace torvela::build_command
