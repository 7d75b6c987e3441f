#include "store/record_store.h"

#include "app/app.h"

namespace torvela {

RecordStore::RecordStore(App& app) : app_(app) {}

}  // namespace torvela
