// Keywords and search over the database's records: the keyword list from the database's
// keyword file, the search menu, the search words, the test of one record and the step from
// record to record. A part of the database screens (db.search); the state the record screen
// shares with it (the hit's place, the view) stays in DatabaseScreens.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/record_blocks.h"
#include "store/short_string.h"

namespace torvela {

class RecordLayout;
struct UiLayer;
class Printing;

namespace search_kind {

// What a search looks for. The numbers are those of the search menu's items and of a menu
// item's search kind, as a menu file stores them. Unscoped, as the menu's numbers are.
enum SearchKind : std::int16_t {
    none = 0,
    one_field = 1,      // the search words in one field (or the extra lines)
    marked = 2,         // marked records
    hypertext = 3,      // records with HyperText lines
    changed_today = 4,  // records added or changed today
    all_fields = 5,     // the search words in any field or line
};

}  // namespace search_kind

// Where the words a field search found start on the record view (the cell of their first
// character), highlighted there while the search can be repeated; column 0 for none.
struct SearchHit {
    int column = 0;
    int row = 0;
};

class RecordSearch {
public:
    RecordSearch(UiLayer& app, Printing& print, const RecordLayout& layout);

    // Shows the keyword list (read from the database's keyword file when it was not yet) and
    // asks for a number; returns the keyword chosen, none after Esc or "Choose your own".
    std::optional<std::string> keyword_list(std::string_view message);
    void search_menu();
    // Steps from the current record in the direction (1 forward, -1 backward) to the next
    // record that matches, which becomes the current record.
    // Returns false when the search has ended: no further record matches, or Esc.
    bool next_match(int direction = 1);

    // The search that is active (none when there is none): chosen in the search menu, by Alt-F5
    // or by a menu item; it lasts until the record screen leaves it.
    [[nodiscard]] search_kind::SearchKind kind() const { return kind_; }
    [[nodiscard]] bool active() const { return kind_ != search_kind::none; }
    void set_kind(search_kind::SearchKind kind) { kind_ = kind; }
    void end_search() { kind_ = search_kind::none; }

    [[nodiscard]] const SearchHit& hit() const { return hit_; }
    // The record shown changed under the hit (saved, emptied): nothing is highlighted.
    void forget_hit() { hit_ = {}; }
    // Back at the match after a command from the record screen.
    void return_to_hit(const SearchHit& hit) { hit_ = hit; }

    // The slot a field search looks in (1 to 9 a field, 10 the extra lines; 0 none), chosen in
    // the search menu or by a menu item; after a match in every field, the slot of the match.
    [[nodiscard]] std::uint16_t search_field() const { return search_field_; }
    void search_in_field(std::uint16_t slot) { search_field_ = slot; }
    // The keyword list of the database in use: entries 1 to keyword_count(), the last of them
    // "Choose your own" when the database has a keyword file.
    [[nodiscard]] std::uint16_t keyword_count() const { return keyword_count_; }
    [[nodiscard]] std::string_view keyword(std::uint16_t n) const;
    // The keyword chosen last in the list of the database in use, which Alt-K types; none
    // before the list was shown or when "Choose your own" was chosen.
    [[nodiscard]] std::optional<std::string_view> chosen_keyword() const;
    // Takes the words as the database's keyword file would give them, with "Choose your own"
    // after them, and entry `chosen` as the one chosen last.
    void use_keywords(const std::vector<std::string>& words, std::uint16_t chosen);

private:
    [[nodiscard]] bool match_slot();
    [[nodiscard]] bool record_matches();
    // The search reads the data file in blocks of records. A record whose bytes show that it
    // cannot match (no line chain where the lines are searched, and the words nowhere in its
    // fields) is passed over without being decoded.
    [[nodiscard]] bool cannot_match(const std::uint8_t* bytes);
    // Whether the words are in none of the lines of the chain that begins at LineRecord
    // `link`, read from the line file's blocks as load_lines would read them; false when the
    // blocks cannot tell (then the lines are loaded and searched).
    [[nodiscard]] bool lines_cannot_hold(std::uint16_t link);
    void show_search_number();
    void load_record_lines();
    void load_keywords();
    [[nodiscard]] bool keywords_read() const;
    void show_keywords();

    UiLayer& app_;
    Printing& print_;
    const RecordLayout& layout_;
    // The data and line files as the search reads them, a block at a time.
    platform::RecordBlocks data_blocks_;
    platform::RecordBlocks line_blocks_;
    int direction_ = 1;  // of the search going on
    SearchHit hit_;
    std::uint16_t search_field_ = 1;
    search_kind::SearchKind kind_ = search_kind::none;
    // The keyword list, read once per keyword file and database; the last one chosen.
    std::uint16_t keyword_count_ = 1;
    std::uint16_t last_keyword_ = 1;
    std::array<ShortString<25>, 61> keywords_{};  // entries 1 to 60
    // The keyword file the entries were read from, and the store's count of databases opened
    // then (none before the first read).
    ShortString<50> keywords_file_;
    std::optional<std::uint32_t> keywords_database_;
};

}  // namespace torvela
