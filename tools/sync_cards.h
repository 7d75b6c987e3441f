// The cards of a vdir folder as torvela-db sync reads and writes them: one vCard per file. A
// card is read into a record as `import --vcard` reads it, except that what the record cannot
// hold (a picture, more lines than a record has, a character code page 437 lacks) stays in the
// card only; a card is written as `export --vcard` writes the record, as vCard 3.0 with its UID,
// and a card rewritten for a changed record keeps every line whose value the user did not
// change, whole, and every line the record never held.
#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "record_transfer.h"
#include "store/database_image.h"
#include "sync_state.h"
#include "vcard_transfer.h"

namespace torvela::sync_cards {

// A content line of a card, unfolded, with the physical line it starts on (from 1).
struct CardLine {
    int line = 0;
    std::string raw;
    std::string name;  // upper case, without a group
};
[[nodiscard]] std::vector<CardLine> card_lines(std::string_view text);
// The card's UID, or empty.
[[nodiscard]] std::string card_uid(std::string_view text);

// A card as a record takes it: every field and extra line is given (blank where the card has
// none), so that writing it makes the record what the card says.
struct CardValues {
    record_transfer::RecordValues values;
    std::set<int> left_in_card;  // lines (by where they start) that the record does not take
    sync_state::RecordDigest digest;
    std::string uid;
};

// reserved_lines extra lines are left free (for a line the caller puts first). nullopt with the
// reason in error when the file is not one card, or a value it must take cannot be stored.
[[nodiscard]] std::optional<CardValues> read_card(const database_text::DatabaseImage& image,
                                                  std::string_view text,
                                                  const vcard_transfer::Mapping& mapping,
                                                  int reserved_lines, std::string& error);

// The parts of a record (sync_state::RecordDigest's indexes) that differ between two digests.
using ChangedParts = std::array<bool, 10>;
[[nodiscard]] ChangedParts changed_parts(const sync_state::RecordDigest& before,
                                         const sync_state::RecordDigest& now);
[[nodiscard]] ChangedParts all_parts();

class CardWriter {
public:
    CardWriter(const database_text::DatabaseImage& image, const vcard_transfer::Mapping& mapping);

    // The card of a record that has none yet. lines are the record's extra lines (code page 437).
    [[nodiscard]] std::string new_card(const StoredRecord& record,
                                       const std::vector<std::string>& lines,
                                       const std::string& uid);
    // The card old (which gave old_values) rewritten for the record: its lines whose parts did
    // not change stay as they are, the changed parts are written from the record.
    [[nodiscard]] std::string rewritten_card(std::string_view old, const CardValues& old_values,
                                             const StoredRecord& record,
                                             const std::vector<std::string>& lines,
                                             const ChangedParts& changed, const std::string& uid);

private:
    // The content lines export writes for the record, in their vCard 3.0 form, without BEGIN,
    // VERSION and END.
    [[nodiscard]] std::vector<CardLine> exported(const StoredRecord& record,
                                                 const std::vector<std::string>& lines);

    database_text::DatabaseImage scratch_;  // the set's menu; one record at a time
    const vcard_transfer::Mapping& mapping_;
    int name_field_ = 0;  // the field FN goes to, 0 for none
};

}  // namespace torvela::sync_cards
