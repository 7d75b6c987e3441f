// torvela-db check, and the lock that the tool's writing commands take on a database set.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_files.h"

namespace torvela::check_command {

// Reports every inconsistency of the set, one line each on standard output; with repair, also
// writes a repaired copy beside it (NAME-REPAIRED.MDF and its files), never over the set. Exit
// code 0 when the set is sound, 1 otherwise or when a file cannot be read.
int check_set(const std::string& menu_file, bool repair);

// Locks the set of NAME.MDF (its .DTA, as the program does while it has it open) for the time a
// command writes it. nullopt, after one line on standard error, when another program has it.
// A set without a .DTA yet needs no lock: an empty lock is returned.
[[nodiscard]] std::optional<std::unique_ptr<platform::FileLock>> lock_set(
    const std::filesystem::path& menu_file);

// The files in directory that `torvela-db demo` would write over.
[[nodiscard]] std::vector<std::filesystem::path> demo_files_present(
    const std::filesystem::path& directory);

}  // namespace torvela::check_command
