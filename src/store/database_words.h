// The four words of a record as the database description names them, per kind of section,
// shared by the writing and the reading of descriptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "store/record.h"

namespace torvela::database_text {

inline constexpr int settings_count = 11;
inline constexpr std::uint16_t marked = 10000;
inline constexpr std::size_t max_extra_lines = 10;

enum class Word { link = 0, type = 1, added = 2, modified = 3 };
enum class WordForm { number, date, mark };

struct WordKey {
    std::string_view name;
    Word word;
    WordForm form;
};

// The names under which a section's four words are written. Every section also takes the
// plain names link, type, added and modified.
[[nodiscard]] std::vector<WordKey> word_keys(std::string_view section, int number);
[[nodiscard]] std::uint16_t word_of(const StoredRecord& record, Word word);
void set_word(StoredRecord& record, Word word, std::uint16_t value);
[[nodiscard]] std::string_view plain_word_name(Word word);

}  // namespace torvela::database_text
