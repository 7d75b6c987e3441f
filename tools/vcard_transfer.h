// The data records of a database set as vCards and back: vCard 4.0 out, 2.1, 3.0 and 4.0 in
// (folded lines, escapes, quoted-printable values and their character sets, several TEL, EMAIL
// and ADR values, UTF-8). A mapping names the field that
// each vCard property (or address part) goes to; a value that has no field, or does not fit
// its field, is kept in the record's extra lines as the vCard line it came from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "record_transfer.h"
#include "store/database_image.h"

namespace torvela::vcard_transfer {

// The longest a written content line runs before it is folded, in octets.
inline constexpr std::size_t fold_octets = 75;

// The text with its ASCII letters in capitals (property and parameter names).
[[nodiscard]] std::string upper(std::string_view text);
// Appends a content line folded at fold_octets, never inside a character, ended by CR LF.
void append_folded(std::string& out, std::string_view line);

using record_transfer::ImportError;
using record_transfer::ImportOptions;
using record_transfer::ImportResult;

// Property (FN, ORG, TEL, EMAIL, NOTE, ... or an address part ADR.STREET, ADR.LOCALITY,
// ADR.REGION, ADR.CODE, ADR.COUNTRY) to the stored field 1..9 it goes to. A TEL or EMAIL of one
// TYPE may have a field of its own: "TEL;TYPE=CELL" goes there before a plain "TEL" is tried.
struct Mapping {
    std::vector<std::pair<std::string, int>> entries;
    // The name field holds "Family, Given": a card gets N and "Given Family" as FN from it, and
    // a card whose N is just the family and given names that its FN shows is read back so.
    bool name_parts = false;
};

// The mapping for labels named as the demo's are: FN=Name, ORG=Company, ADR.STREET=Street,
// ADR.LOCALITY=Town, ADR.CODE=Postcode, TEL=Phone, EMAIL=Email, NOTE=Notes, as far as the
// set has those labels.
[[nodiscard]] Mapping default_mapping(const database_text::DatabaseImage& image);

// "FN=Name,ORG=Company,TEL;TYPE=CELL=Mobile,...": labels as the set names its fields (any case).
// An unknown property or label, or a field named twice, is an error.
[[nodiscard]] bool parse_mapping(const database_text::DatabaseImage& image, std::string_view text,
                                 Mapping& mapping, std::string& error);

// One card per record; records that hold nothing are left out unless all is set.
[[nodiscard]] std::string export_vcards(const database_text::DatabaseImage& image,
                                        const Mapping& mapping, bool all = false);
// The card of one record (1 to the record count).
[[nodiscard]] std::string export_card(const database_text::DatabaseImage& image,
                                      std::uint16_t record, const Mapping& mapping);

// The values of each card as a record takes them, each with the line of the text it came
// from; nothing is changed. What does not fit goes to result's errors and notes: the values
// are only for use when there are no errors.
[[nodiscard]] std::vector<record_transfer::RecordValues> read_vcards(
    const database_text::DatabaseImage& image, std::string_view text, const Mapping& mapping,
    ImportResult& result, const ImportOptions& options = {});

// Appends one record per card. Nothing is changed unless every card fits. The result lists
// the values stored otherwise than the cards gave them, with the tally.
[[nodiscard]] ImportResult import_vcards(database_text::DatabaseImage& image, std::string_view text,
                                         const Mapping& mapping, DayCode today,
                                         const ImportOptions& options = {});

}  // namespace torvela::vcard_transfer
