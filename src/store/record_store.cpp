// The record layout operations: decoding a StoredRecord into the WorkRecord (through the
// FieldMap or in direct order), encoding it back, clearing both, and the field labels.
#include "store/record_store.h"

#include "store/store_layer.h"

namespace torvela {

namespace {

// The stored field shown at a screen position, or 0 when the position is not used.
int mapped_field(const FieldMap& map, int position)
{
    if (position < 1 || position > 9) {
        return 0;
    }
    const int k = map.map[static_cast<std::size_t>(position)];
    return (k >= 1 && k <= 9) ? k : 0;
}

}  // namespace

RecordStore::RecordStore(StoreLayer& app) : app_(app) {}

void RecordStore::decode_words()
{
    work.type = stored.type_word();
    work.link = stored.link_word();
    work.stored_link = work.link;
    work.added = stored.added_word();
    work.modified = stored.modified_word();
    work.has_lines = work.link != 0;
}

void RecordStore::decode_record()
{
    work.has_lines = false;
    for (int i = 1; i <= 9; ++i) {
        if (const int k = mapped_field(field_map, i); k != 0) {
            work.slot[static_cast<std::size_t>(i)] = stored.field(k);
        }
    }
    decode_words();
}

void RecordStore::decode_record_direct()
{
    work.has_lines = false;
    for (int i = 1; i <= 9; ++i) {
        work.slot[static_cast<std::size_t>(i)] = stored.field(i);
    }
    decode_words();
}

void RecordStore::encode_record(DateStamp stamp)
{
    for (int i = 1; i <= 9; ++i) {
        if (const int k = mapped_field(field_map, i); k != 0) {
            const std::string_view text = work.slot[static_cast<std::size_t>(i)].view();
            // Rewriting an unchanged text leaves the bytes after it as they were read; a length
            // byte above the capacity is written back cut to it.
            if (stored.field(k) != text.substr(0, field_capacity[static_cast<std::size_t>(k)]) ||
                stored.field_overlong(k)) {
                stored.set_field(k, text);
            }
        }
    }
    stored.set_link_word(work.link);
    stored.set_type_word(work.type);
    stored.set_added_word(stamp == DateStamp::added ? app_.run.today : work.added);
    if (stamp != DateStamp::none) {
        work.modified = app_.run.today;
    }
    // A stored record never has a modified date before its added date.
    if (work.modified < stored.added_word()) {
        work.modified = stored.added_word();
    }
    stored.set_modified_word(work.modified);
}

void RecordStore::clear_record()
{
    for (auto& slot : work.slot) {
        slot.clear();
    }
    work.link = 0;
    work.stored_link = 0;
    work.type = 0;
    work.added = app_.run.today;
    work.modified = app_.run.today;
    work.has_lines = false;
    // A cleared record has no chain: no LineRecord of an earlier record may be reused for it.
    line_record_numbers_.fill(0);
    last_line_slot_ = 0;
    stored = StoredRecord{};
    encode_record();
}

std::string RecordStore::field_label(int position) const
{
    const int k = mapped_field(field_map, position);
    return k == 0 ? std::string() : field_map.labels[static_cast<std::size_t>(k)].str();
}

}  // namespace torvela
