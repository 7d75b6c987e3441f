// What the database in use says about the record screen: the label, the visibility and the
// width of each screen position (1 to 9 a field, 10 the extra lines), and the record limits of
// settings record 0. The record view, the record editing and the search ask it by name.
#pragma once

#include <cstdint>
#include <string>

namespace torvela {

class RecordStore;
struct WorkRecord;

// Where the record view shows a record: the labels in column 2, fields 1 to 9 from row 3, the
// dates on row 12, the extra lines (slots 10 to 19) from row 13. The view, the record editing
// and the search's highlight use these.
namespace record_view {

inline constexpr int label_column = 2;
inline constexpr int field_column = 15;
inline constexpr int field_row_offset = 2;  // field n on row n + 2
inline constexpr int line_column = 6;
inline constexpr int line_row_offset = 3;  // slot n of the extra lines on row n + 3
inline constexpr int line_length = 70;

}  // namespace record_view

class RecordLayout {
public:
    explicit RecordLayout(const RecordStore& store);

    // The label shown for a screen position.
    [[nodiscard]] std::string position_label(int position) const;
    // A position whose field the field map hides, and how wide the position is.
    [[nodiscard]] bool position_hidden(int position) const;
    [[nodiscard]] int position_capacity(int position) const;
    // The most records the database may hold, and the first record that may be changed.
    [[nodiscard]] std::uint16_t record_limit() const;
    [[nodiscard]] std::uint16_t first_changeable_record() const;

private:
    const RecordStore& store_;
};

// Whether the record holds a HyperText link line (a filled slot starting "!" or "@").
[[nodiscard]] bool has_hypertext_links(const WorkRecord& record);

}  // namespace torvela
