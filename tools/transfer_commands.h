// torvela-db export, import and demo.
#pragma once

#include <string>

namespace torvela::transfer_commands {

// Each returns the tool's exit code: 0, 1 for invalid input or a file error.
int export_records(const std::string& menu_file);
int import_records(const std::string& menu_file, const std::string& csv_file);
int write_demo(const std::string& directory);

}  // namespace torvela::transfer_commands
