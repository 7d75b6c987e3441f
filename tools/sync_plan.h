// What one run of torvela-db sync does, worked out in memory from the database, the cards of
// the folder and the state of the last run: the set as it is to be written, the cards to write
// and remove, the new state, and a line for each thing done. Nothing here touches a file.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/database_image.h"
#include "sync_state.h"
#include "vcard_transfer.h"

namespace torvela::sync_plan {

struct Request {
    const database_text::DatabaseImage* image = nullptr;
    std::optional<sync_state::State> state;    // nullopt: never synced
    std::string directory;                     // the folder's absolute path
    std::map<std::string, std::string> cards;  // the folder's .vcf files by name
    vcard_transfer::Mapping mapping;
    bool merge = false;  // a first run with contacts on both sides pairs them
    // A card value the record screen would offer as a program link comes in (and is listed);
    // else the run is refused.
    bool allow_links = false;
    DayCode today = 0;
    std::function<std::string()> new_uid;  // a new card's UID
};

struct Counts {
    int records_added = 0;
    int records_changed = 0;
    int records_deleted = 0;
    int cards_written = 0;
    int cards_removed = 0;
    int paired = 0;
    int conflicts = 0;
};

struct Plan {
    std::vector<std::string> errors;  // the run is refused: nothing is to be written
    database_text::DatabaseImage image;
    bool database_changed = false;
    std::map<std::string, std::string> card_writes;  // file name to its bytes
    std::vector<std::string> card_removals;
    sync_state::State state;
    std::vector<std::string> report;  // one line for each thing done
    Counts counts;
};

[[nodiscard]] Plan plan(const Request& request);

// "2 records added, 1 changed; 3 cards written; 1 conflict", or "nothing to do".
[[nodiscard]] std::string summary(const Counts& counts);

}  // namespace torvela::sync_plan
