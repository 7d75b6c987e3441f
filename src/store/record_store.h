// The database file set and the record I/O: the one WorkRecord and StoredRecord buffer, the
// settings copies, the FieldMap, the open menu, data and line files.
#pragma once

#include <array>

#include "store/record.h"

namespace torvela {

class App;

class RecordStore {
public:
    explicit RecordStore(App& app);

    WorkRecord work;
    StoredRecord stored;
    FieldMap field_map;
    // Settings records 0 to 10: as read, and decoded in direct order (slot i = field i).
    std::array<StoredRecord, 11> settings_stored{};
    std::array<WorkRecord, 11> settings{};

private:
    App& app_;
};

}  // namespace torvela
