// What torvela-db sync remembers between runs, in a file of its own beside the database
// (NAME.SYN): the folder it syncs with and, for each contact, the record and the card file that
// hold it, the card's UID and a hash of each side as the last run left them. The database's own
// files never hold any of it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database_image.h"

namespace torvela::sync_state {

[[nodiscard]] std::uint64_t hash_bytes(std::string_view bytes);

// A record's contents as the sync compares them: a hash of each field 1..9 (its text without
// blanks at either end) and, at index 0, of its extra lines (the lines that are not blank, in
// order). Marks and dates are not part of it: a card has neither.
struct RecordDigest {
    std::array<std::uint64_t, 10> parts{};
    bool empty = true;  // no field and no line holds text: a deleted record

    [[nodiscard]] bool operator==(const RecordDigest&) const = default;
};
inline constexpr std::size_t lines_part = 0;

[[nodiscard]] RecordDigest digest(const StoredRecord& record,
                                  const std::vector<std::string>& lines);
[[nodiscard]] RecordDigest digest(const database_text::DatabaseImage& image, std::uint16_t number);

// One contact as the last run left it.
struct Pair {
    std::uint16_t record = 0;
    std::string file;  // the card's file name in the folder
    std::string uid;   // the card's UID (empty for a card that came without one)
    std::uint64_t card_hash = 0;
    RecordDigest record_digest;
};

struct State {
    std::string directory;  // the folder's absolute path
    std::vector<Pair> pairs;
};

// NAME.SYN beside NAME.MDF.
[[nodiscard]] std::filesystem::path state_file(const std::filesystem::path& menu_file);

[[nodiscard]] std::string to_text(const State& state);
// nullopt with the reason (and the line) in error when the text is not a state file.
[[nodiscard]] std::optional<State> parse(std::string_view text, std::string& error);

}  // namespace torvela::sync_state
