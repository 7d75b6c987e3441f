// torvela-db export, import and demo.
#pragma once

#include <string>
#include <vector>

namespace torvela::transfer_commands {

struct TransferOptions {
    bool vcard = false;   // vCards instead of CSV
    bool update = false;  // CSV rows with a Record change that record
    std::string map;      // --map for vCards; empty for the default
};

// Each returns the tool's exit code: 0, 1 for invalid input or a file error.
int export_records(const std::string& menu_file, const TransferOptions& options = {});
int import_records(const std::string& menu_file, const std::string& file,
                   const TransferOptions& options = {});
int write_demo(const std::string& directory);

}  // namespace torvela::transfer_commands
