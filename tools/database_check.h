// torvela-db check: whether the files of a database set agree with each other, and a repaired
// copy of a set that does not.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database_image.h"

namespace torvela::database_check {

struct Report {
    // Inconsistencies, one line each: the set is sound when there are none.
    std::vector<std::string> problems;
    // Things that are not wrong but worth knowing: records written past a count by a change
    // that did not finish, which the program writes over again.
    std::vector<std::string> notes;
};

[[nodiscard]] Report check(const std::string& name, const database_text::FileContents& files);
// The same on the bytes of the files wherever they are held (nullopt: the file is missing).
struct FileViews {
    std::string_view menu;
    std::optional<std::string_view> data;
    std::optional<std::string_view> lines;
    std::optional<std::string_view> keywords;
};
[[nodiscard]] Report check(const std::string& name, const FileViews& files);
[[nodiscard]] FileViews views_of(const database_text::FileContents& files);

// The same set with every problem that check reports mended: partial records cut off, counts
// cut to the file, lengths cut to their capacity, dates that are no calendar date cleared,
// broken, looping, shared and overlong chain links dropped, a missing or headless data or line
// file made as an empty one, a short menu file given empty settings records, and keywords cut
// to the field and to the list.
[[nodiscard]] database_text::FileContents repaired(const database_text::FileContents& files);

}  // namespace torvela::database_check
