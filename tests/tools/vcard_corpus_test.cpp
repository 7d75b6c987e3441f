// vCards as phones and address books write them, compared field by field after the import: an
// iPhone's vCard 3.0 (grouped items with their labels, a decomposed accent, curly quotes and an
// emoji), an Android phone's vCard 2.1 (quoted-printable values in UTF-8 and in ISO-8859-1, soft
// line breaks, bare TYPE parameters, a picture in base64) and a vCard 4.0 as a CardDAV server
// hands it out (UID, tel: URIs, REV).
#include <gtest/gtest.h>

#include "platform/dos_names.h"
#include "support/contact_set.h"
#include "support/database_builder.h"
#include "support/temporary_directory.h"
#include "vcard_transfer.h"

namespace torvela {
namespace {

namespace dt = database_text;
namespace fs = std::filesystem;

// The fields of one record in screen order, and its extra lines, as UTF-8.
struct Card {
    // Index 0 holds stored field 1. The order is Name, Company, Street, Phone, Town, Postcode,
    // Group, Email, Notes, so the Phone is fields[3].
    std::vector<std::string> fields;
    std::vector<std::string> lines;
};

// Records count from 1, because record 0 is the header of the set. Everything is decoded from code
// page 437, so a test compares what was really stored, after any replacing of characters.
Card record_of(const dt::DatabaseImage& image, std::uint16_t record)
{
    Card card;
    for (int stored = 1; stored <= 9; ++stored) {
        card.fields.push_back(platform::utf8_from_cp437(image.data[record].field(stored)));
    }
    // In a record the link word leads to its chain of extra lines; in record 0 the same word holds
    // the number of records, which the tests check.
    for (const std::string& line :
         record_transfer::chain_texts(image, image.data[record].link_word())) {
        card.lines.push_back(platform::utf8_from_cp437(line));
    }
    return card;
}

// The import changes the image in place and reports errors, notes, changes and the tally apart
// from it, so a test needs both.
struct Imported {
    dt::DatabaseImage image;
    record_transfer::ImportResult result;
};

// The corpus file imported as torvela-db does, with the CELL number in the Phone field and the
// categories in Group.
Imported import_file(const char* name)
{
    Imported out{testing::database_image(testing::contact_set("CARDS", 20)), {}};
    vcard_transfer::Mapping mapping;
    std::string error;
    // EXPECT instead of ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns one. In "TEL;TYPE=CELL=Phone" the label is what follows the last
    // equals sign.
    EXPECT_TRUE(parse_mapping(out.image,
                              "FN=Name,ORG=Company,ADR.STREET=Street,ADR.LOCALITY=Town,"
                              "ADR.CODE=Postcode,TEL;TYPE=CELL=Phone,EMAIL=Email,NOTE=Notes,"
                              "CATEGORIES=Group",
                              mapping, error))
        << error;
    // With name_parts a name is stored as "Family, Given": N:Quill;Ada;;; would become "Quill,
    // Ada".
    mapping.name_parts = true;
    const std::string text =
        testing::read_host_file(fs::path(TORVELA_SOURCE_DIR) / "tests" / "tools" / "vcards" / name);
    out.result = vcard_transfer::import_vcards(out.image, text, mapping, 100);
    return out;
}

// One line for each change in the order of the import, then the total, so back() is the total even
// when nothing changed.
std::vector<std::string> summary(const record_transfer::ImportResult& result)
{
    std::vector<std::string> lines;
    for (const auto& change : result.changes) {
        lines.push_back(record_transfer::summary_line(change));
    }
    lines.push_back(record_transfer::summary_total(result.tally));
    return lines;
}

using Lines = std::vector<std::string>;

// Only a CELL number has a field here, so the HOME number stays an extra line. The grouped items
// keep their prefix, which ties item2.X-ABLabel to its EMAIL. The country has no field either, so
// the address is kept whole besides filling Street, Town and Postcode.
TEST(VcardCorpus, AnIphoneCardOfVersion3)
{
    const Imported imported = import_file("iphone-3.0.vcf");
    // The message is built only when the check fails, so errors[0] is not touched while the list
    // is empty.
    ASSERT_TRUE(imported.result.errors.empty()) << imported.result.errors[0].message;
    ASSERT_EQ(1, imported.image.data[0].link_word());
    const Card card = record_of(imported.image, 1);
    EXPECT_EQ(
        (Lines{"M\u00fcller, Jos\u00e9", "M\u00fcller & S\u00f6hne GmbH", "Hauptstra\u00dfe 5",
               "+49 170 1234567", "Berlin", "10115", "Friends, Print", "jose@mueller.example", ""}),
        card.fields);
    EXPECT_EQ((Lines{
                  "item2.EMAIL;type=INTERNET:j.mueller@work.example",
                  "item2.X-ABLabel:_$!<Other>!$_",
                  "TEL;type=HOME;type=VOICE:030 1234567",
                  "item3.ADR;type=HOME;type=pref:;;Hauptstra\u00dfe 5;Berlin;;10115;Germany",
                  "item3.X-ABADR:de",
                  "NOTE:Met at the print fair - knows old printers' manuals ?",
              }),
              card.lines);
    EXPECT_EQ(1u, imported.result.notes.size()) << "the PHOTO is left out";
    const Lines lines = summary(imported.result);
    ASSERT_FALSE(lines.empty());
    // The umlauts, the sharp s and the accented e exist in code page 437 and count for nothing;
    // the one mapped text is the NOTE.
    EXPECT_EQ("added 1, changed 0, unchanged 0, mapped 1, cut 0", lines.back());
}

// The second card checks that the charset is taken for each value and that a HOME number is not
// put in Phone.
TEST(VcardCorpus, AnAndroidCardOfVersion2WithQuotedPrintable)
{
    const Imported imported = import_file("android-2.1.vcf");
    ASSERT_TRUE(imported.result.errors.empty()) << imported.result.errors[0].message;
    ASSERT_EQ(2, imported.image.data[0].link_word());
    const Card card = record_of(imported.image, 1);
    // Code page 437 has no \u00f8: it is an o, and the summary says so.
    EXPECT_EQ((Lines{"Ostergaard, Soren", "", "Norregade 12", "+45201234567890", "Kobenhavn",
                     "1165", "", "soeren@example.dk", ""}),
              card.fields);
    // In the NOTE the slashed o and the dash are replaced, while the a with a ring stays, since
    // code page 437 has it.
    EXPECT_EQ((Lines{
                  "TEL;WORK:+45 33 12 34 56",
                  "ADR;TYPE=HOME:;;Norregade 12;Kobenhavn;;1165;Danmark",
                  "NOTE:Ringer for kl. 10 - helst p\u00e5 mobilen.",
                  "X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;Sus;1;;;;;;;;;;;;;",
              }),
              card.lines);
    const Card second = record_of(imported.image, 2);
    EXPECT_EQ("Gr\u00fcn, Hans", second.fields[0]) << "ISO-8859-1, and N without FN";
    EXPECT_EQ((Lines{"TEL;HOME:0711 123456"}), second.lines);
    // Mapped 6 is the five "mapped" lines and the one "squeezed" line; "kept" lines do not count.
    // The squeezed number has 21 characters with its blanks and 15 without. A kept line is quoted
    // as it was before its characters were mapped, and the numbers are lines of the file.
    EXPECT_EQ((Lines{
                  "line 4 (FN): mapped \"\u00d8stergaard, S\u00f8ren\" to \"Ostergaard, Soren\"",
                  "line 5 (TEL): squeezed \"+45 20 12 34 56 78 90\" to \"+45201234567890\"",
                  "line 6 (TEL): kept in the extra lines \"TEL;WORK:+45 33 12 34 56\"",
                  "line 8 (ADR): kept in the extra lines "
                  "\"ADR;TYPE=HOME:;;N\u00f8rregade 12;K\u00f8benhavn;;1165;Danmark\"",
                  "line 8 (ADR): mapped \"N\u00f8rregade 12\" to \"Norregade 12\"",
                  "line 8 (ADR): mapped \"K\u00f8benhavn\" to \"Kobenhavn\"",
                  "line 8 (ADR): mapped \"ADR;TYPE=HOME:;;N\u00f8rregade 12;K\u00f8benhavn;;1165;"
                  "Danmark\" to \"ADR;TYPE=HOME:;;Norregade 12;Kobenhavn;;1165;Danmark\"",
                  "line 9 (NOTE): kept in the extra lines \"NOTE:Ringer f\u00f8r kl. 10 \u2013 "
                  "helst p\u00e5 mobilen.\"",
                  "line 9 (NOTE): mapped \"NOTE:Ringer f\u00f8r kl. 10 \u2013 helst p\u00e5 "
                  "mobilen.\" to \"NOTE:Ringer for kl. 10 - helst p\u00e5 mobilen.\"",
                  "line 11 (X-ANDROID-CUSTOM): kept in the extra lines "
                  "\"X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;Sus;1;;;;;;;;;;;;;\"",
                  "line 19 (TEL): kept in the extra lines \"TEL;HOME:0711 123456\"",
                  "added 2, changed 0, unchanged 0, mapped 6, cut 0",
              }),
              summary(imported.result));
}

// A tel: URI loses its scheme when it goes into Phone but keeps it in an extra line. Extra lines
// hold vCard text, so the comma in the NOTE is still escaped there.
TEST(VcardCorpus, ACardOfVersion4FromACardDavServer)
{
    const Imported imported = import_file("carddav-4.0.vcf");
    ASSERT_TRUE(imported.result.errors.empty()) << imported.result.errors[0].message;
    const Card card = record_of(imported.image, 1);
    EXPECT_EQ(
        (Lines{"Durand, \u00c9lodie", "Atelier Durand", "17 Rue des Tanneurs", "+33-6-12-34-56-78",
               "Limoges", "87000", "Customer", "elodie@atelier-durand.example", ""}),
        card.fields);
    EXPECT_EQ((Lines{
                  "UID:urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1",
                  "TEL;TYPE=work;VALUE=uri:tel:+33-5-55-01-23-45",
                  "ADR;TYPE=work:;;17 Rue des Tanneurs;Limoges;;87000;France",
                  "NOTE:Commande du papier chaque printemps\\, paie \u00e0 30 jours",
              }),
              card.lines);
    EXPECT_EQ("added 1, changed 0, unchanged 0, mapped 0, cut 0", summary(imported.result).back());
}

}  // namespace
}  // namespace torvela
