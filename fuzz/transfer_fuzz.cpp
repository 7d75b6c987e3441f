// Fuzz target of the CSV and vCard import: arbitrary bytes are read as CSV (appended and as an
// update) and as vCards into a small set. Errors are fine, crashes are not; a refused import
// leaves the set as it was; cards that were taken are exported, and an empty set takes that
// export whole, with as many records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "csv_transfer.h"
#include "store/database_image.h"
#include "support/contact_set.h"
#include "vcard_transfer.h"

namespace dt = torvela::database_text;
namespace csv = torvela::csv_transfer;
namespace vcard = torvela::vcard_transfer;

namespace {

const std::string set_text = torvela::testing::contact_set("FUZZ", 40) + R"(
[record]
field1 = Hart, Jo
line = first
line = TEL;TYPE=home:0113 496 0000
)";

const dt::DatabaseImage& fresh_set()
{
    static const dt::DatabaseImage image = dt::parse(set_text).image;
    return image;
}

void check_refusal_changes_nothing(const dt::DatabaseImage& before, const dt::DatabaseImage& after,
                                   bool refused)
{
    if (refused && dt::significant_files(before) != dt::significant_files(after)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    constexpr torvela::DayCode today = 37573;

    for (const csv::Rows rows : {csv::Rows::plain, csv::Rows::append, csv::Rows::update}) {
        dt::DatabaseImage image = fresh_set();
        csv::Options options;
        options.rows = rows;
        const bool refused = !csv::import_csv(image, bytes, today, options).errors.empty();
        check_refusal_changes_nothing(fresh_set(), image, refused);
        (void)csv::export_csv(image);
    }

    dt::DatabaseImage empty = fresh_set();
    empty.data.resize(1);
    empty.data[0].set_link_word(0);
    dt::DatabaseImage image = empty;
    const vcard::Mapping mapping = vcard::default_mapping(image);
    vcard::ImportOptions options;
    options.allow_links = true;
    const auto result = vcard::import_vcards(image, bytes, mapping, today, options);
    check_refusal_changes_nothing(empty, image, !result.errors.empty());
    if (result.errors.empty()) {
        dt::DatabaseImage again = empty;
        if (!vcard::import_vcards(again, vcard::export_vcards(image, mapping, true), mapping, today,
                                  options)
                 .errors.empty() ||
            again.data[0].link_word() != image.data[0].link_word()) {
            std::abort();
        }
    }
    return 0;
}
