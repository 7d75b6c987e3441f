// A small contact list for the CSV and vCard transfer code, used by its tests and its fuzz
// target alike so that both work on the same set. Depends on nothing but the standard library.
#pragma once

#include <string>
#include <string_view>

namespace torvela::testing {

// The description (the torvela-db text format) of a set named `name` with room for
// `record_limit` records. Its record screen carries the demo's labels, one to a field with the
// identity field map: 1 Name, 2 Company, 3 Street, 4 Phone, 5 Town, 6 Postcode, 7 Group,
// 8 Email, 9 Notes; the extra lines are labelled "Line". It ends with "[data]", so that records
// may be appended.
[[nodiscard]] std::string contact_set(std::string_view name, int record_limit);

}  // namespace torvela::testing
