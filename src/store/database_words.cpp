// The names of the four words of each kind of record in a database description.
#include "store/database_words.h"

#include <array>

namespace torvela::database_text {

// The order of the keys is the order in which they are written. The number matters only for
// settings; callers pass 0 for data and record sections.
std::vector<WordKey> word_keys(std::string_view section, int number)
{
    if (section == "settings" && number == 0) {
        return {{"menu_start", Word::link, WordForm::number},
                {"record_limit", Word::type, WordForm::number},
                {"protected_below", Word::added, WordForm::number},
                {"modified", Word::modified, WordForm::number}};
    }
    if (section == "settings") {
        std::vector<WordKey> keys;
        if (number <= 6) {
            keys.push_back({"colour", Word::link, WordForm::number});
        } else if (number == 9) {
            keys.push_back({"right_margin", Word::link, WordForm::number});
        } else {
            // Reached for 7, 8 and everything from 10 up, where the link word has no name of its
            // own.
            keys.push_back({"link", Word::link, WordForm::number});
        }
        // Records up to 9 map a stored field to a screen position, so record 10 and later keep the
        // plain name.
        keys.push_back({number <= 9 ? "field_map" : "type", Word::type, WordForm::number});
        keys.push_back({"added", Word::added, WordForm::number});
        // Record 1 alone has its modified word written as a date; in the other settings it stays a
        // number.
        if (number == 1) {
            keys.push_back({"heading_date", Word::modified, WordForm::date});
        } else {
            keys.push_back({"modified", Word::modified, WordForm::number});
        }
        return keys;
    }
    if (section == "record") {
        // The only section with a mark form, and its added and modified words are both dates.
        return {{"link", Word::link, WordForm::number},
                {"mark", Word::type, WordForm::mark},
                {"added", Word::added, WordForm::date},
                {"modified", Word::modified, WordForm::date}};
    }
    if (section == "data") {
        return {{"count", Word::link, WordForm::number},
                {"type", Word::type, WordForm::number},
                {"added", Word::added, WordForm::number},
                {"modified", Word::modified, WordForm::number}};
    }
    // Any section not named above ends here, including "menu". An unknown name is not refused but
    // gets the plain keys.
    return {{"link", Word::link, WordForm::number},
            {"type", Word::type, WordForm::number},
            {"added", Word::added, WordForm::number},
            {"modified", Word::modified, WordForm::number}};
}

std::uint16_t word_of(const StoredRecord& record, Word word)
{
    switch (word) {
    case Word::link: return record.link_word();
    case Word::type: return record.type_word();
    case Word::added: return record.added_word();
    case Word::modified: return record.modified_word();
    }
    return 0;
}

// The counterpart of word_of: each case must use the same word there and here. The other three
// words of the record are left as they are.
void set_word(StoredRecord& record, Word word, std::uint16_t value)
{
    switch (word) {
    case Word::link: record.set_link_word(value); break;
    case Word::type: record.set_type_word(value); break;
    case Word::added: record.set_added_word(value); break;
    case Word::modified: record.set_modified_word(value); break;
    }
}

std::string_view plain_word_name(Word word)
{
    static constexpr std::array<std::string_view, 4> names = {"link", "type", "added", "modified"};
    // The value of word is the index, so the names must stand in the order of the Word values. The
    // array is static, so the returned view stays valid.
    return names[static_cast<std::size_t>(word)];
}

}  // namespace torvela::database_text
