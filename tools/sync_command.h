// torvela-db sync: two-way sync of a database's data records with a vdir folder (one vCard per
// file, the layout vdirsyncer's filesystem storage and khard use).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace torvela::platform {
class FileFaults;
}

namespace torvela::sync_command {

struct SyncOptions {
    std::string map;           // --map; empty for the default mapping
    bool merge = false;        // a first run with contacts on both sides pairs them
    bool dry_run = false;      // tell what would be done, write nothing
    bool allow_links = false;  // let in card values that would become program links
    int wait_seconds = 0;      // how long to wait for a database in use
};

inline constexpr int exit_done = 0;
inline constexpr int exit_error = 1;
inline constexpr int exit_usage = 2;
inline constexpr int exit_conflicts = 3;

// The tool's exit code: done, an error (nothing written, or every file written whole and the
// next run goes on from there), or done with conflicts. Every file change goes through the
// fault seam faults (nullptr in the tool). new_uid makes the UID of a new card (random when
// empty).
int sync(const std::string& menu_file, const std::string& directory, const SyncOptions& options,
         platform::FileFaults* faults, const std::function<std::string()>& new_uid = {});

// `torvela-db sync` with its arguments (those after "sync").
int run(const std::vector<std::string>& arguments);

}  // namespace torvela::sync_command
