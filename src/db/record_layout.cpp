/*
 * Answers questions about the record screen's layout from the store's field map and from settings
 * record 0. Nothing is cached, so an answer reflects the store at the moment of the call, and the
 * store must outlive the layout.
 */
#include "db/record_layout.h"

#include "store/record_store.h"
#include "store/text.h"

namespace torvela {

RecordLayout::RecordLayout(const RecordStore& store) : store_(store) {}

std::string RecordLayout::position_label(int position) const
{
    if (position == 10) {
        return std::string(store_.field_map.labels[10].view());
    }
    return store_.field_label(position);
}

bool RecordLayout::position_hidden(int position) const
{
    if (position < 1 || position > 9) {
        return false;
    }
    const int field = store_.field_map.map[static_cast<std::size_t>(position)];
    return field < 1 || field > 9;
}

// With map entry 5 at position 3 this is the width of field 5; with entry 0 it is that of field 3.
int RecordLayout::position_capacity(int position) const
{
    const int field = store_.field_map.map[static_cast<std::size_t>(position)];
    // A hidden position is blanked as wide as the stored field of its own number.
    const int shown = (field >= 1 && field <= 9) ? field : position;
    return field_capacity[static_cast<std::size_t>(shown)];
}

std::uint16_t RecordLayout::record_limit() const { return store_.settings_stored[0].type_word(); }

std::uint16_t RecordLayout::first_changeable_record() const
{
    return store_.settings_stored[0].added_word();
}

// Slots 10 to 19 count only once the record's lines are loaded, as the search does first.
bool has_hypertext_links(const WorkRecord& record)
{
    for (int i = 1; i <= 19; ++i) {
        const auto& slot = record.slot[static_cast<std::size_t>(i)];
        if (is_filled(slot.view()) && (slot[0] == '!' || slot[0] == '@')) {
            return true;
        }
    }
    return false;
}

}  // namespace torvela
