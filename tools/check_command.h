// torvela-db check, and the demo files it would write over.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace torvela::platform {
class FileFaults;
}

namespace torvela::check_command {

// Reports every inconsistency of the set, one line each on standard output; with repair, also
// writes a repaired copy beside it (NAME-REPAIRED.MDF and its files), never over the set. Exit
// code 0 when the set is sound, 1 otherwise or when a file cannot be read. The repaired copy
// is written through the fault seam faults (nullptr in the tool).
int check_set(const std::string& menu_file, bool repair, platform::FileFaults* faults);

// The files in directory that `torvela-db demo` would write over.
[[nodiscard]] std::vector<std::filesystem::path> demo_files_present(
    const std::filesystem::path& directory);

}  // namespace torvela::check_command
