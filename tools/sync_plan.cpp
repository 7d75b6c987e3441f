// The decisions of a sync run: which side changed since the last run, and what that does.
#include "sync_plan.h"

#include <algorithm>
#include <set>

#include "import_text.h"
#include "platform/dos_names.h"
#include "record_transfer.h"
#include "sync_cards.h"

namespace torvela::sync_plan {

namespace {

using database_text::DatabaseImage;
using record_transfer::Given;
using record_transfer::RecordValues;
using sync_cards::CardValues;
using sync_cards::ChangedParts;
using sync_state::Pair;
using sync_state::RecordDigest;

// Record numbers start at 1, so 0 can mark a record not yet set, or a conflict copy that could not
// be made.
constexpr std::uint16_t no_record = 0;

// A card to be written from a record once the records are written.
struct CardJob {
    std::uint16_t record = no_record;
    std::string file;
    std::string uid;
    // Set together with given: write_cards reads *given whenever old holds a text. With both
    // unset, the writer makes the card from the record alone.
    std::optional<std::string> old;   // the card it rewrites (its text), or a new card
    std::optional<CardValues> given;  // what the old card gave
    // The parts handed to the writer as changed. It counts only for a card with an old text.
    ChangedParts changed{};
};

// A record to be written from a card.
struct RecordJob {
    // values.record tells the two kinds of job apart: a number rewrites that record, none appends
    // a new one.
    RecordValues values;
    std::string file;  // the card it comes from
};

// A contact that the new state holds once both sides are written.
struct Pending {
    std::uint16_t record = no_record;
    std::string file;
    std::string uid;
};

// Changes ASCII letters only. The bytes of a UTF-8 letter such as é stay as they are, so é and É
// still compare as different.
std::string upper_words(std::string text)
{
    for (char& c : text) {
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
    return text;
}

// Works out one run in stages that share its sets and job lists. follow, pair_equal and
// add_the_rest decide and queue jobs while plan_.image still holds the old records; write_records
// then applies the record jobs, write_cards makes the card texts from the result, and finish_state
// takes the hashes of both sides. The stages must keep this order: records_taken_ and files_taken_
// tell a later stage what an earlier one has dealt with. run moves the plan out, so a Planner
// serves for one run.
class Planner {
public:
    // The request is held by reference and must outlive the planner. Its image is dereferenced at
    // once, so it must not be null.
    explicit Planner(const Request& request)
        : request_(request), writer_(*request.image, request.mapping)
    {
        // The plan works on its own copy, so the caller's image stays as it was even when the run
        // is refused.
        plan_.image = *request.image;
        count_ = record_transfer::record_count(plan_.image);
        // Turns the mapping round, from property to field number. If a property stands in it
        // twice, the later entry holds.
        for (const auto& [property, field] : request.mapping.entries) {
            field_of_[property] = field;
        }
        // The first menu's added word is the first record number that may be changed: with 5,
        // records 1 to 4 are protected. Without a menu it is 0, and no number is below that.
        first_changeable_ =
            plan_.image.menu.empty() ? std::uint16_t{0} : plan_.image.menu[0].added_word();
    }

    Plan run()
    {
        // A card that cannot be read must stop the run here. Left out of cards_, it would look to
        // follow like a removed card, and its record would be deleted.
        if (!read_cards() || !check_state()) {
            return std::move(plan_);
        }
        if (request_.state) {
            // Filled for all pairs before the first is followed: a conflict in an early pair looks
            // for an earlier copy among the cards, and must not take the card of a pair whose turn
            // has not come yet.
            for (const Pair& pair : request_.state->pairs) {
                files_of_pairs_.insert(pair.file);
            }
            for (const Pair& pair : request_.state->pairs) {
                follow(pair);
            }
        }
        // Runs before the first_run check, so that two sides holding the same contacts pair up
        // without --merge.
        pair_equal();
        if (!request_.state && !first_run()) {
            return std::move(plan_);
        }
        // Also needed when there is a state: it brings in the records and cards that are new since
        // the last run.
        add_the_rest();
        if (!write_records()) {
            return std::move(plan_);
        }
        // Needs the records written first: the cards of appended records are made from places in
        // the image that do not exist before.
        write_cards();
        finish_state();
        return std::move(plan_);
    }

private:
    // ---- Reading -----------------------------------------------------------------------------

    bool read_cards()
    {
        // Goes on after a bad card, so that one run names all of them.
        for (const auto& [file, text] : request_.cards) {
            std::string error;
            auto card = sync_cards::read_card(plan_.image, text, request_.mapping, 0, error);
            if (!card) {
                plan_.errors.push_back(file + ": " + error);
                continue;
            }
            cards_.emplace(file, std::move(*card));
        }
        return plan_.errors.empty();
    }

    // Guards against a state that does not fit the folder, since follow takes a missing card for a
    // deletion. A first run has no state and passes.
    bool check_state()
    {
        if (!request_.state) {
            return true;
        }
        if (request_.state->directory != request_.directory) {
            plan_.errors.push_back("the database was synced with " + request_.state->directory +
                                   ", not with " + request_.directory +
                                   " (remove its .SYN file to start again with this folder)");
            return false;
        }
        // One card still present is enough to go on: with 200 pairs and 1 card left, the other 199
        // count as removed; with none left, the run is refused.
        std::size_t present = 0;
        for (const Pair& pair : request_.state->pairs) {
            present += request_.cards.contains(pair.file) ? 1U : 0U;
        }
        if (!request_.state->pairs.empty() && present == 0) {
            // A folder emptied whole is far more often a folder lost or not yet fetched than a
            // user who deleted every contact: deleting every record would be the wrong guess.
            plan_.errors.push_back(request_.directory +
                                   " holds none of the cards of the last sync; nothing is "
                                   "deleted (remove the database's .SYN file to start again)");
            return false;
        }
        return true;
    }

    // Reads plan_.image as it stands, so the answer changes once write_records has run. A number
    // past count_ gives the default digest instead of reading beyond the data, which also covers
    // appended records that are not written yet.
    RecordDigest record_digest(std::uint16_t number) const
    {
        if (number == no_record || number > count_) {
            return RecordDigest{};
        }
        return sync_state::digest(plan_.image, number);
    }

    // Gives "record 12 (Ann Smith)", or "record 12" when FN is not mapped, the field is blank or
    // the record is not in the image yet.
    std::string record_name(std::uint16_t number) const
    {
        const auto name = field_of_.find("FN");
        std::string shown;
        if (number <= count_ && name != field_of_.end()) {
            shown = platform::utf8_from_cp437(plan_.image.data[number].field(name->second));
            // The padding at the end of the field would otherwise show before the closing bracket.
            while (!shown.empty() && shown.back() == ' ') {
                shown.pop_back();
            }
        }
        return "record " + std::to_string(number) + (shown.empty() ? "" : " (" + shown + ")");
    }

    bool is_protected(std::uint16_t number) const { return number < first_changeable_; }

    // ---- Deciding ----------------------------------------------------------------------------

    void follow(const Pair& pair)
    {
        // The inserts also claim the record and the card for this pair, whatever is decided below.
        // That keeps a record queued for deletion from getting a new card in add_the_rest.
        if (pair.record == no_record || !records_taken_.insert(pair.record).second ||
            !files_taken_.insert(pair.file).second) {
            return;  // a pair named twice: the first one holds
        }
        // A record is compared by its digest, a card by the hash of its bytes. A card saved again
        // with other formatting thus counts as changed even if its values are the same.
        const RecordDigest now = record_digest(pair.record);
        const bool record_changed = !(now == pair.record_digest);
        const auto card = cards_.find(pair.file);
        const bool card_gone = card == cards_.end();
        const bool card_changed =
            !card_gone && sync_state::hash_bytes(request_.cards.at(pair.file)) != pair.card_hash;
        // A state without a UID for the pair takes the one the card has.
        const std::string uid = pair.uid.empty() && !card_gone ? card->second.uid : pair.uid;
        // The order of the tests matters. A missing card has no values to pass on, so it comes
        // first; an emptied record must be caught before both_changed, which would keep the empty
        // version and write it to the card.
        if (card_gone) {
            card_removed(pair, now, record_changed, uid);
        } else if (now.empty && record_changed) {
            record_deleted(pair, card_changed);
        } else if (card_changed && record_changed) {
            both_changed(pair, card->second, now, uid);
        } else if (card_changed) {
            card_changed_only(pair, card->second, uid);
        } else if (record_changed) {
            // Compared with the digest of the last run, so that just the parts changed since then
            // are marked for the writer.
            rewrite_card(pair.record, pair.file, uid,
                         sync_cards::changed_parts(pair.record_digest, now));
            report(record_name(pair.record) + " changed: card " + pair.file + " rewritten");
        } else {
            // Nothing to write, but the pair must still be listed or the new state would lose it.
            pending_.push_back({pair.record, pair.file, uid});
        }
    }

    // A record unchanged since the last run is deleted along with its card; a changed or protected
    // one gets its card back under the old file name. A deleted record is not put in pending_, so
    // the pair drops out of the new state.
    void card_removed(const Pair& pair, const RecordDigest& now, bool record_changed,
                      const std::string& uid)
    {
        if (now.empty) {
            return;  // gone on both sides
        }
        if (record_changed || is_protected(pair.record)) {
            // Nothing is lost: the record's version makes the card again.
            new_card(pair.record, pair.file, uid);
            if (record_changed) {
                conflict(record_name(pair.record) + " changed, its card " + pair.file +
                         " was removed: the card is written again");
            } else {
                report(record_name(pair.record) + " cannot be deleted (protected): card " +
                       pair.file + " written again");
            }
            return;
        }
        deletes_.push_back(pair.record);
        report(record_name(pair.record) + " deleted: its card " + pair.file + " was removed");
    }

    // An untouched card goes the way of its record. A changed card holds newer work, so it is kept
    // and its values become a new record: if record 7 of 20 was deleted, the card's version
    // becomes record 21, or a higher number if others were appended before it.
    void record_deleted(const Pair& pair, bool card_changed)
    {
        if (!card_changed) {
            plan_.card_removals.push_back(pair.file);
            ++plan_.counts.cards_removed;
            report("card " + pair.file + " removed: record " + std::to_string(pair.record) +
                   " was deleted");
            return;
        }
        // The card stays, now the card of the copy.
        const std::uint16_t copy =
            conflict_copy(pair.file, "deleted record", pair.record, Copy::in_its_card);
        if (copy != no_record) {
            conflict("record " + std::to_string(pair.record) + " was deleted, its card " +
                     pair.file + " changed: the card's version is " + record_label(copy));
        }
    }

    // The record wins and the card's version is saved as a marked copy. With 20 records and a
    // conflict on record 7, the copy becomes record 21 with a card of its own, and the old card is
    // rewritten from record 7.
    void both_changed(const Pair& pair, const CardValues& card, const RecordDigest& now,
                      const std::string& uid)
    {
        if (card.digest == now) {
            // Both sides hold the same: a run ended before it wrote the state, or the same
            // change made twice.
            pending_.push_back({pair.record, pair.file, uid});
            return;
        }
        // The copy comes first: if it fails, the card that holds the other version is not queued
        // for rewriting.
        const std::uint16_t copy =
            conflict_copy(pair.file, "record", pair.record, Copy::in_a_new_card);
        if (copy == no_record) {
            return;
        }
        rewrite_card(pair.record, pair.file, uid, sync_cards::all_parts());
        conflict(record_name(pair.record) + " and its card " + pair.file +
                 " both changed: the record's version is kept and written to the card, the "
                 "card's version is " +
                 record_label(copy));
    }

    // A protected record cannot take the card's values, so they go to a marked copy and the card
    // is put back to what the record says. Otherwise the record is rewritten in its place and the
    // card's bytes stay as they are.
    void card_changed_only(const Pair& pair, const CardValues& card, const std::string& uid)
    {
        if (is_protected(pair.record)) {
            const std::uint16_t copy =
                conflict_copy(pair.file, "protected record", pair.record, Copy::in_a_new_card);
            if (copy != no_record) {
                rewrite_card(pair.record, pair.file, uid, sync_cards::all_parts());
                conflict(record_name(pair.record) + " cannot be changed (protected): its card " +
                         pair.file + " is written again, the card's version is " +
                         record_label(copy));
            }
            return;
        }
        RecordValues values = card.values;
        // The number makes this job a change of that record rather than a new one.
        values.record = pair.record;
        record_jobs_.push_back({std::move(values), pair.file});
        pending_.push_back({pair.record, pair.file, uid});
        ++plan_.counts.records_changed;
        report(record_name(pair.record) + " rewritten from its changed card " + pair.file);
    }

    enum class Copy { in_a_new_card, in_its_card };

    // The card's version as a new marked record whose first line says so, with a card (a new
    // one with a UID of its own, or the card itself) that keeps all the card held. The record's
    // number, or none on failure.
    std::uint16_t conflict_copy(const std::string& file, const std::string& what,
                                std::uint16_t record, Copy where)
    {
        std::string error;
        // Read anew rather than taken from cards_, because this reading passes 1 where read_cards
        // passes 0, and the lines are about to be shifted.
        auto card =
            sync_cards::read_card(plan_.image, request_.cards.at(file), request_.mapping, 1, error);
        if (!card) {
            plan_.errors.push_back(file + ": " + error);
            return no_record;
        }
        RecordValues values = card->values;
        // Moves the lines down by one, the last coming round to the front: a, b, c, d becomes d,
        // a, b, c. The marker then replaces d, so whatever the last line held does not reach the
        // record's lines.
        std::rotate(values.lines.rbegin(), values.lines.rbegin() + 1, values.lines.rend());
        // Ends before the date, so that earlier_copy can find a copy made on another day by this
        // beginning.
        const std::string marker =
            "Sync conflict: the card's version of " + what + " " + std::to_string(record) + ", ";
        values.lines[0] = Given{marker + database_text::date_text(request_.today)};
        values.marked = true;
        if (where == Copy::in_a_new_card) {
            // Without this, a run that ended after writing the copy's card but before the state
            // would lead to a second copy of the same conflict.
            if (const auto earlier = earlier_copy(values, marker)) {
                return copy_in_earlier_card(*earlier);
            }
        }
        const std::uint16_t number = append(std::move(values), file);
        // A card that stays keeps its UID. A new card needs another, since the conflicting card
        // keeps its own and two contacts must not share one.
        const std::string uid =
            where == Copy::in_its_card && !card->uid.empty() ? card->uid : request_.new_uid();
        CardJob job;
        job.record = number;
        job.file = where == Copy::in_its_card ? file : uid + ".vcf";
        job.uid = uid;
        // Even a new card starts from the text of the conflicting one, so that what the card held
        // beyond the mapped fields can be carried over.
        job.old = request_.cards.at(file);
        job.given = std::move(*card);
        // The marker and the shift touch just the lines; the other values are still those of the
        // old text.
        job.changed[sync_state::lines_part] = true;
        pending_.push_back({number, job.file, uid});
        card_jobs_.push_back(std::move(job));
        return number;
    }

    // Makes a missing value and an empty one compare as equal.
    static std::string text_of(const std::optional<Given>& given)
    {
        return given ? given->text : std::string();
    }

    // The card of this conflict's copy that an earlier run wrote before it ended, leaving the
    // conflicting card as it was: a card of no pair that holds the copy's values, with the same
    // first line but for its date.
    std::optional<std::string> earlier_copy(const RecordValues& copy,
                                            const std::string& marker) const
    {
        for (const auto& [file, card] : cards_) {
            // Cards already taken, or belonging to a pair of the last run, are contacts in their
            // own right even if their text looks like a copy.
            if (files_taken_.contains(file) || files_of_pairs_.contains(file) ||
                !text_of(card.values.lines[0]).starts_with(marker)) {
                continue;
            }
            bool same = true;
            for (std::size_t k = 1; k < copy.fields.size(); ++k) {
                same = same && text_of(card.values.fields[k]) == text_of(copy.fields[k]);
            }
            for (std::size_t k = 1; k < copy.lines.size(); ++k) {
                same = same && text_of(card.values.lines[k]) == text_of(copy.lines[k]);
            }
            if (same) {
                return file;
            }
        }
        return std::nullopt;
    }

    // That card becomes the copy's record, marked, and stays as it is.
    std::uint16_t copy_in_earlier_card(const std::string& file)
    {
        const CardValues& card = cards_.at(file);
        RecordValues values = card.values;
        values.marked = true;
        // Keeps pair_equal and add_the_rest from bringing the same card in a second time.
        files_taken_.insert(file);
        const std::uint16_t number = append(std::move(values), file);
        pending_.push_back({number, file, card.uid});
        return number;
    }

    // Returns the number the record will have once written: with 20 records the first append gives
    // 21, the next 22. This holds as long as new rows are added in the order of record_jobs_.
    // Until then the number lies above count_, so the loops over existing records do not meet it.
    std::uint16_t append(RecordValues values, const std::string& file)
    {
        // Without a number the row is added instead of replacing a record.
        values.record.reset();
        record_jobs_.push_back({std::move(values), file});
        ++appended_;
        ++plan_.counts.records_added;
        return static_cast<std::uint16_t>(count_ + appended_);
    }

    // Queues the rewriting; the text is made in write_cards, from the record as it then stands.
    // The file must be one of the folder's cards, or the lookups throw.
    void rewrite_card(std::uint16_t record, const std::string& file, const std::string& uid,
                      const ChangedParts& changed)
    {
        CardJob job;
        job.record = record;
        job.file = file;
        // Settled before the pair is listed, so that the card and the new state get the same UID.
        job.uid = uid.empty() ? request_.new_uid() : uid;
        job.old = request_.cards.at(file);
        job.given = cards_.at(file);
        job.changed = changed;
        pending_.push_back({record, file, job.uid});
        card_jobs_.push_back(std::move(job));
    }

    // Leaves old and given unset, so write_cards makes the whole card from the record. Used for
    // new files and for a removed card that is written again.
    void new_card(std::uint16_t record, const std::string& file, const std::string& uid)
    {
        CardJob job;
        job.record = record;
        job.file = file;
        job.uid = uid;
        pending_.push_back({record, file, uid});
        card_jobs_.push_back(std::move(job));
    }

    // Unpaired records and cards that hold the same contact are one: the cards a run wrote
    // before it ended, or a first sync's two copies of the same book.
    void pair_equal()
    {
        // Groups the free cards by content, in file name order. Cards without content stay out, as
        // they would match one another for no reason.
        std::map<std::uint64_t, std::vector<std::string>> by_content;
        for (const auto& [file, card] : cards_) {
            if (!files_taken_.contains(file) && !card.digest.empty) {
                by_content[content_key(card.digest)].push_back(file);
            }
        }
        // Counted wider than a record number: a set may hold record 65,535.
        for (std::uint32_t wide = 1; wide <= count_; ++wide) {
            const auto n = static_cast<std::uint16_t>(wide);
            if (records_taken_.contains(n)) {
                continue;
            }
            const RecordDigest digest = record_digest(n);
            auto found = by_content.find(content_key(digest));
            if (digest.empty || found == by_content.end() || found->second.empty()) {
                continue;
            }
            // Each match uses up one card. If a.vcf and b.vcf both equal record 3, the record
            // takes a.vcf, and b.vcf is left for another equal record or for add_the_rest.
            const std::string file = found->second.front();
            found->second.erase(found->second.begin());
            take(n, file);
            pending_.push_back({n, file, cards_.at(file).uid});
        }
    }

    // Hashes the parts as they lie in memory. The key depends on the machine's byte order, which
    // does no harm because it is compared within this run and not stored.
    static std::uint64_t content_key(const RecordDigest& digest)
    {
        std::string bytes;
        for (const std::uint64_t part : digest.parts) {
            bytes.append(reinterpret_cast<const char*>(&part), sizeof part);
        }
        return sync_state::hash_bytes(bytes);
    }

    // Every match or addition that goes through here is hidden from free_records and free_cards
    // from then on.
    void take(std::uint16_t record, const std::string& file)
    {
        records_taken_.insert(record);
        files_taken_.insert(file);
    }

    // Returns a list of its own, so a caller can take records while going through it. Empty
    // records are left out: they hold no contact to pair or to write as a card.
    std::vector<std::uint16_t> free_records() const
    {
        std::vector<std::uint16_t> out;
        for (std::uint32_t wide = 1; wide <= count_; ++wide) {
            const auto n = static_cast<std::uint16_t>(wide);
            if (!records_taken_.contains(n) && !record_digest(n).empty) {
                out.push_back(n);
            }
        }
        return out;
    }

    std::vector<std::string> free_cards() const
    {
        std::vector<std::string> out;
        for (const auto& [file, card] : cards_) {
            if (!files_taken_.contains(file)) {
                out.push_back(file);
            }
        }
        return out;
    }

    // Pairing needs leave only if both sides still have contacts after pair_equal. If one side has
    // none left, add_the_rest simply copies the other over.
    bool first_run()
    {
        if (free_records().empty() || free_cards().empty()) {
            return true;
        }
        if (!request_.merge) {
            plan_.errors.push_back(
                "the database and " + request_.directory +
                " both hold contacts and were never synced: --merge pairs them by name and "
                "phone or email and adds the rest on each side");
            return false;
        }
        merge_by_name();
        return true;
    }

    // ---- Pairing a first run -----------------------------------------------------------------

    std::string field_text(std::uint16_t record, const char* property) const
    {
        const auto field = field_of_.find(property);
        if (field == field_of_.end()) {
            return {};
        }
        return platform::utf8_from_cp437(plan_.image.data[record].field(field->second));
    }

    std::string card_text(const CardValues& card, const char* property) const
    {
        const auto field = field_of_.find(property);
        if (field == field_of_.end()) {
            return {};
        }
        const auto& given = card.values.fields[static_cast<std::size_t>(field->second)];
        return given ? given->text : std::string();
    }

    // A name as words in any order, "Family, Given" and "Given Family" alike.
    static std::string name_key(const std::string& name)
    {
        std::vector<std::string> words;
        std::string word;
        // The added space ends the last word, which would otherwise be left out of the list.
        for (const char c : upper_words(name) + " ") {
            if (c == ' ' || c == ',') {
                if (!word.empty()) {
                    words.push_back(word);
                }
                word.clear();
            } else {
                word += c;
            }
        }
        // Sorting makes the order of the words irrelevant: "Smith, Ann" and "Ann Smith" both give
        // "ANN SMITH ".
        std::sort(words.begin(), words.end());
        std::string key;
        for (const std::string& w : words) {
            key += w + " ";
        }
        return key;
    }

    // The last eight digits of a number, so that +44 1632 and 01632 are the same phone.
    static std::string phone_key(const std::string& phone)
    {
        std::string digits;
        for (const char c : phone) {
            if (c >= '0' && c <= '9') {
                digits += c;
            }
        }
        constexpr std::size_t compared_digits = 8;
        // Both +44 1632 960123 and 01632 960123 give 32960123. A number of eight digits or fewer
        // is compared whole.
        return digits.size() > compared_digits ? digits.substr(digits.size() - compared_digits)
                                               : digits;
    }

    // The name must match, and the phone or the email as well. Empty values do not count as equal;
    // otherwise two people of the same name without a phone would be taken for one.
    bool same_contact(std::uint16_t record, const CardValues& card) const
    {
        const std::string name = name_key(field_text(record, "FN"));
        if (name.empty() || name != name_key(card_text(card, "FN"))) {
            return false;
        }
        const std::string phone = phone_key(field_text(record, "TEL"));
        const std::string email = upper_words(field_text(record, "EMAIL"));
        return (!phone.empty() && phone == phone_key(card_text(card, "TEL"))) ||
               (!email.empty() && email == upper_words(card_text(card, "EMAIL")));
    }

    void merge_by_name()
    {
        for (const std::uint16_t record : free_records()) {
            // Asked for anew for each record, so a card taken by an earlier record is no longer
            // offered. The first match in file name order holds.
            for (const std::string& file : free_cards()) {
                const CardValues& card = cards_.at(file);
                if (!same_contact(record, card)) {
                    continue;
                }
                take(record, file);
                fill_empty_fields(record, card, file);
                ++plan_.counts.paired;
                report("paired " + record_name(record) + " with card " + file);
                // A record gets one card. Going on would pair it with the next match too.
                break;
            }
        }
    }

    // As Copy does: the record's empty places take the card's values; where both hold a value
    // the record's is kept and written to the card.
    void fill_empty_fields(std::uint16_t record, const CardValues& card, const std::string& file)
    {
        // Carries just the values to add; places where the record has its own text stay unset.
        RecordValues fill;
        fill.record = record;
        bool filled = false;
        const StoredRecord& stored = plan_.image.data[record];
        for (std::size_t field = 1; field <= 9; ++field) {
            const auto& given = card.values.fields[field];
            // A field of nothing but spaces counts as empty.
            const bool empty =
                stored.field(static_cast<int>(field)).find_first_not_of(' ') == std::string::npos;
            if (empty && given && !given->text.empty()) {
                fill.fields[field] = given;
                filled = true;
            }
        }
        const auto lines = record_transfer::chain_texts(plan_.image, stored.link_word());
        // The lines are taken as a whole or not at all; the two texts are not mixed. The digests
        // are compared so that a card without different lines does not count as a change.
        if (lines.empty()) {
            fill.lines = card.values.lines;
            filled = filled || record_digest(record).parts[sync_state::lines_part] !=
                                   card.digest.parts[sync_state::lines_part];
        }
        if (filled) {
            record_jobs_.push_back({std::move(fill), file});
            ++plan_.counts.records_changed;
        }
        // The card is rewritten from the record once its empty places are filled.
        merge_fills_.push_back({record, file, card.uid});
    }

    // Turns what is still unpaired into its counterpart on the other side: a free card into a
    // record, then a free record into a card. On a refused first run this is not reached.
    void add_the_rest()
    {
        for (const std::string& file : free_cards()) {
            const std::uint16_t number = append(cards_.at(file).values, file);
            take(number, file);
            // The card's file needs no change, so the pair is listed without a card job.
            pending_.push_back({number, file, cards_.at(file).uid});
            report("record " + std::to_string(number) + " added from card " + file);
        }
        for (const std::uint16_t record : free_records()) {
            const std::string uid = request_.new_uid();
            // The card is named after its UID, as are the cards of conflict copies.
            take(record, uid + ".vcf");
            new_card(record, uid + ".vcf", uid);
            report("card " + uid + ".vcf added for " + record_name(record));
        }
    }

    // ---- Writing -----------------------------------------------------------------------------

    bool write_records()
    {
        // Leaves database_changed false, so a run that touches just cards does not ask for the
        // database to be written.
        if (record_jobs_.empty() && deletes_.empty()) {
            return true;
        }
        std::vector<RecordValues> rows;
        for (std::size_t k = 0; k < record_jobs_.size(); ++k) {
            rows.push_back(record_jobs_[k].values);
            // Every value names its job, so that what is said of it can name the card.
            const int row = static_cast<int>(k + 1);
            rows.back().row = row;
            for (auto& given : rows.back().fields) {
                if (given) {
                    given->row = row;
                }
            }
            for (auto& given : rows.back().lines) {
                if (given) {
                    given->row = row;
                }
            }
        }
        // Links are let through here and judged below, so that one run lists every card and
        // property that would become one, beside any other fault.
        record_transfer::ImportOptions options;
        options.strict = true;
        options.allow_links = true;
        record_transfer::ImportResult result;
        // Applied to a copy, so that plan_.image keeps its old records if any fault is found.
        DatabaseImage changed = plan_.image;
        record_transfer::apply(changed, rows, request_.today, options, result);
        for (const auto& error : result.errors) {
            plan_.errors.push_back(job_file(error.row) + ": " + error.message);
        }
        for (const auto& change : result.changes) {
            if (change.kind != record_transfer::Change::Kind::link) {
                continue;
            }
            const std::string value = job_file(change.row) + ": " + change.where + " \"" +
                                      import_text::printable(change.before) + "\"";
            if (request_.allow_links) {
                report(value + " let in as a program link");
            } else {
                plan_.errors.push_back(value +
                                       " would be offered as a program link (--allow-links "
                                       "lets such values in)");
            }
        }
        // Also stops the run for errors noted earlier, such as a conflict copy that could not be
        // read.
        if (!plan_.errors.empty()) {
            return false;
        }
        plan_.image = std::move(changed);
        // Deleting empties the record's place but does not remove it, so the numbers of the
        // records after it, and those append has given out, stay valid.
        for (const std::uint16_t record : deletes_) {
            // As the record screen deletes: an empty record dated today in its place.
            StoredRecord empty;
            empty.set_added_word(request_.today);
            empty.set_modified_word(request_.today);
            plan_.image.data[record] = empty;
            ++plan_.counts.records_deleted;
        }
        // Must follow the writing: with the old count, record_digest would give appended records
        // the default digest, and the next run would take them for changed.
        count_ = record_transfer::record_count(plan_.image);
        plan_.database_changed = true;
        return true;
    }

    // The card file of the record job that a row of the rows written stands for.
    [[nodiscard]] std::string job_file(int row) const
    {
        // A row outside the jobs, such as 0, gets a general name instead of reading past the list.
        const std::size_t k = static_cast<std::size_t>(row);
        return k >= 1 && k <= record_jobs_.size() ? record_jobs_[k - 1].file : "a card";
    }

    void write_cards()
    {
        // Comes before the loop over card_jobs_, because it adds jobs to it. These cards had to
        // wait: whether they differ from their records shows only after the empty places are
        // filled.
        for (const Pending& fill : merge_fills_) {
            const RecordDigest now = record_digest(fill.record);
            const CardValues& card = cards_.at(fill.file);
            if (!(now == card.digest)) {
                // The digest to compare with is the card's own, as a first run has none from an
                // earlier state.
                rewrite_card(fill.record, fill.file, fill.uid,
                             sync_cards::changed_parts(card.digest, now));
            } else {
                pending_.push_back(fill);
            }
        }
        for (CardJob& job : card_jobs_) {
            const StoredRecord& record = plan_.image.data[job.record];
            const auto lines = record_transfer::chain_texts(plan_.image, record.link_word());
            std::string text = job.old ? writer_.rewritten_card(*job.old, *job.given, record, lines,
                                                                job.changed, job.uid)
                                       : writer_.new_card(record, lines, job.uid);
            // A card whose text comes out the same is neither written nor counted, and its file is
            // left untouched.
            if (job.old && *job.old == text) {
                continue;
            }
            plan_.card_writes[job.file] = std::move(text);
            ++plan_.counts.cards_written;
        }
    }

    // Records both sides as they will be once the plan is carried out. The next run compares with
    // this, so the changes made now do not look like new ones.
    void finish_state()
    {
        plan_.state.directory = request_.directory;
        std::set<std::string> seen;
        for (const Pending& pending : pending_) {
            // A file stands in the state once; the first entry for it holds.
            if (!seen.insert(pending.file).second) {
                continue;
            }
            Pair pair;
            pair.record = pending.record;
            pair.file = pending.file;
            pair.uid = pending.uid;
            const auto written = plan_.card_writes.find(pending.file);
            // The bytes the file will hold after the run: the new text if it is written, else the
            // text that was read. A file in neither place would throw.
            pair.card_hash = sync_state::hash_bytes(written != plan_.card_writes.end()
                                                        ? written->second
                                                        : request_.cards.at(pending.file));
            pair.record_digest = record_digest(pending.record);
            plan_.state.pairs.push_back(std::move(pair));
        }
        // Gives the pairs in order of record number, whatever order the decisions were made in.
        std::sort(plan_.state.pairs.begin(), plan_.state.pairs.end(),
                  [](const Pair& a, const Pair& b) { return a.record < b.record; });
    }

    // ---- Telling -----------------------------------------------------------------------------

    void report(std::string line) { plan_.report.push_back(std::move(line)); }

    // Counts the conflict and reports it in one step, so that the total in summary agrees with the
    // lines listed.
    void conflict(const std::string& line)
    {
        ++plan_.counts.conflicts;
        report("conflict: " + line);
    }

    // For a conflict copy, whose name cannot be shown yet because its record is not in the image
    // when the line is made.
    static std::string record_label(std::uint16_t number)
    {
        return "record " + std::to_string(number) + " (marked)";
    }

    const Request& request_;
    Plan plan_;
    sync_cards::CardWriter writer_;
    // The values read from each card, by file name. Once read_cards has passed, it has the same
    // names as request_.cards, which the lookups with at rely on.
    std::map<std::string, CardValues> cards_;
    std::map<std::string, int> field_of_;
    // The records now in plan_.image. Those queued by append are not counted until write_records
    // has run.
    std::uint16_t count_ = 0;
    std::uint16_t first_changeable_ = 0;
    int appended_ = 0;
    // Records and files that are settled for this run. A match or deletion missing here would be
    // handled again by a later stage.
    std::set<std::uint16_t> records_taken_;
    std::set<std::string> files_taken_;
    std::set<std::string> files_of_pairs_;  // the cards of the last run's pairs
    // The order counts: it gives the appended records their numbers and the rows their card names.
    std::vector<RecordJob> record_jobs_;
    std::vector<std::uint16_t> deletes_;
    std::vector<CardJob> card_jobs_;
    // The pairs of the new state, without hashes, which can be taken only after both sides are
    // worked out.
    std::vector<Pending> pending_;
    // Pairs made by --merge, held back until write_cards knows whether the card must be rewritten.
    std::vector<Pending> merge_fills_;
};

}  // namespace

// A new Planner for each call, so nothing carries over from one run to the next. A refused plan
// comes back with errors filled, and its other parts may be half done.
Plan plan(const Request& request) { return Planner(request).run(); }

// Lists the counts above zero in a fixed order, joined by commas: one record added and three cards
// written give "1 record added, 3 cards written".
std::string summary(const Counts& counts)
{
    std::vector<std::string> parts;
    const auto add = [&](int n, const std::string& one, const std::string& many) {
        if (n > 0) {
            parts.push_back(std::to_string(n) + " " + (n == 1 ? one : many));
        }
    };
    add(counts.records_added, "record added", "records added");
    add(counts.records_changed, "record changed", "records changed");
    add(counts.records_deleted, "record deleted", "records deleted");
    add(counts.cards_written, "card written", "cards written");
    add(counts.cards_removed, "card removed", "cards removed");
    add(counts.paired, "contact paired", "contacts paired");
    add(counts.conflicts, "conflict", "conflicts");
    if (parts.empty()) {
        return "nothing to do";
    }
    std::string out;
    for (const std::string& part : parts) {
        out += (out.empty() ? "" : ", ") + part;
    }
    return out;
}

}  // namespace torvela::sync_plan
