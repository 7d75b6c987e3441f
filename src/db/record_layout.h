// What the database in use says about the record screen: the label, the visibility and the
// width of each screen position (1 to 9 a field, 10 the extra lines), and the record limits of
// settings record 0. The record view, the record editing and the search ask it by name.
#pragma once

#include <cstdint>
#include <string>

namespace torvela {

class RecordStore;
struct WorkRecord;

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
