// torvela-db export, import and demo.
#pragma once

#include <string>
#include <vector>

#include "platform/host_files.h"
#include "record_transfer.h"

namespace torvela::transfer_commands {

struct TransferOptions {
    bool vcard = false;   // vCards instead of CSV
    bool update = false;  // CSV rows with a Record change that record
    bool append = false;  // CSV rows are new records, whatever their Record says
    bool all = false;     // export records that hold nothing as well
    std::string map;      // --map; empty for the default
    std::string skip;     // --skip: CSV columns left out
    record_transfer::ImportOptions import;
};

// Each returns the tool's exit code: 0, 1 for invalid input or a file error. Those that write
// a set take the set's lock, which moves to the new .DTA (see database_files::write_set), and
// change files through the fault seam faults (nullptr in the tool).
int export_records(const std::string& menu_file, const TransferOptions& options = {});
int import_records(const std::string& menu_file, const std::string& file,
                   platform::FileFaults* faults, const TransferOptions& options = {},
                   platform::FileLock* set_lock = nullptr);
int write_demo(const std::string& directory);

}  // namespace torvela::transfer_commands
