/*
 * Builds the description as plain text, one settings section per label, ready for the parser or
 * for records to be appended.
 */
#include "support/contact_set.h"

namespace torvela::testing {

std::string contact_set(std::string_view name, int record_limit)
{
    static constexpr const char* labels[] = {"Name",     "Company", "Street", "Phone", "Town",
                                             "Postcode", "Group",   "Email",  "Notes"};
    std::string text = "\n[database]\nname = " + std::string(name) +
                       "\n[settings 0]\nrecord_limit = " + std::to_string(record_limit) + "\n";
    int field = 1;
    for (const char* label : labels) {
        const std::string n = std::to_string(field++);
        // The second pass, for example, writes section "settings 2" with field6 = Company and
        // field_map = 2.
        text += "[settings " + n + "]\nfield6 = " + label + "\nfield_map = " + n + "\n";
    }
    text += "[settings 10]\nfield6 = Line\n[data]\n";
    return text;
}

}  // namespace torvela::testing
