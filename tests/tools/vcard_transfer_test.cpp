// vCards in and out: cards written as the vCard 3.0 and 4.0 documents show them (folded lines,
// several TEL, EMAIL and ADR values, escapes, UTF-8), the mapping, the refusals, and the round
// trip through torvela-db on the demo.
#include "vcard_transfer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dos_names.h"
#include "support/contact_set.h"
#include "support/database_builder.h"
#include "support/temporary_directory.h"
#include "support/tmux_session.h"

namespace torvela {
namespace {

namespace dt = database_text;
namespace fs = std::filesystem;
using vcard_transfer::default_mapping;
using vcard_transfer::export_vcards;
using vcard_transfer::import_vcards;

// The demo's labels on a set with room for a few records.
const std::string contacts_set = testing::contact_set("CARDS", 20);

// vCard 3.0 as its document shows two business cards: a folded ADR, a bare and a listed
// TYPE, two TELs and two EMAILs, the second EMAIL preferred.
constexpr const char* two_cards_3_0 =
    "BEGIN:vCard\r\n"
    "VERSION:3.0\r\n"
    "FN:Frank Dawson\r\n"
    "ORG:Lotus Development Corporation\r\n"
    "ADR;TYPE=WORK,POSTAL,PARCEL:;;6544 Battleford Drive\r\n"
    " ;Raleigh;NC;27613-3502;U.S.A.\r\n"
    "TEL;TYPE=VOICE,MSG,WORK:+1-919-676-9515\r\n"
    "TEL;TYPE=FAX,WORK:+1-919-676-9564\r\n"
    "EMAIL;TYPE=INTERNET:fdawson@earthlink.net\r\n"
    "EMAIL;TYPE=INTERNET,PREF:Frank_Dawson@Lotus.com\r\n"
    "URL:http://home.earthlink.net/~fdawson\r\n"
    "END:vCard\r\n"
    "\r\n"
    "BEGIN:vCard\r\n"
    "VERSION:3.0\r\n"
    "FN:Tim Howes\r\n"
    "ORG:Netscape Communications Corp.\r\n"
    "ADR;TYPE=WORK:;;501 E. Middlefield Rd.;Mountain View;\r\n"
    " CA; 94043;U.S.A.\r\n"
    "TEL;TYPE=VOICE,MSG,WORK:+1-415-937-3419\r\n"
    "TEL;TYPE=FAX,WORK:+1-415-528-4164\r\n"
    "EMAIL;TYPE=INTERNET:howes@netscape.com\r\n"
    "END:vCard\r\n";

// vCard 4.0 as its document's example card has it (shortened), with LF line ends, a TEL as a
// tel: URI, PREF, a KEY by reference, an escaped comma and UTF-8.
constexpr const char* card_4_0 =
    "BEGIN:VCARD\n"
    "VERSION:4.0\n"
    "FN:Simon Perreault\n"
    "N:Perreault;Simon;;;ing. jr,M.Sc.\n"
    "ORG;TYPE=work:Viagenie\n"
    "ADR;TYPE=work:;Suite D2-630;2875 Laurier;\n"
    " Qu\xc3\xa9"
    "bec;QC;G1V 2M2;Canada\n"
    "TEL;VALUE=uri;TYPE=\"work,cell,voice,video,text\":tel:+1-418-262-6501\n"
    "TEL;VALUE=uri;TYPE=\"work,voice\";PREF=1:tel:+1-418-656-9254;ext=102\n"
    "EMAIL;TYPE=work:simon.perreault@viagenie.ca\n"
    "KEY;TYPE=work;VALUE=uri:\n"
    " http://www.viagenie.ca/simon.perreault/simon.asc\n"
    "NOTE:Speaks French\\, English\n"
    "PHOTO:data:image/jpeg;base64,MIICajCCAdOgAwIBAgICBEUwDQYJKoZIhvcN\n"
    "END:VCARD\n";

// Gives the extra lines as they are stored, so a vCard line that was parted appears as several
// entries, each later piece with a blank in front.
std::vector<std::string> lines_of(const dt::DatabaseImage& image, std::uint16_t record)
{
    std::vector<std::string> lines;
    for (const std::string& line :
         record_transfer::chain_texts(image, image.data[record].link_word())) {
        lines.push_back(platform::utf8_from_cp437(line));
    }
    return lines;
}

// Stored numbers run from 1 to 9: Name, Company, Street, Phone, Town, Postcode, Group, Email,
// Notes. Being decoded to UTF-8, the result can be compared with the text of a card.
std::string field(const dt::DatabaseImage& image, std::uint16_t record, int stored)
{
    return platform::utf8_from_cp437(image.data[record].field(stored));
}

// BEGIN:vCard in mixed case is accepted, and folded lines are joined before the parts of an ADR
// are told apart: the street is its third part, the town the fourth and the postcode the sixth.
TEST(VcardImport, BusinessCardsOfVersion3FillTheFieldsAndKeepTheRestAsLines)
{
    dt::DatabaseImage image = testing::database_image(contacts_set);
    const auto result = import_vcards(image, two_cards_3_0, default_mapping(image), 100);
    ASSERT_TRUE(result.errors.empty()) << result.errors[0].message;
    // The link word of record 0 counts the records. It is asserted because records 1 and 2 are
    // read below.
    ASSERT_EQ(2, image.data[0].link_word());
    EXPECT_EQ("Frank Dawson", field(image, 1, 1));
    EXPECT_EQ("Lotus Development Corporation", field(image, 1, 2));
    EXPECT_EQ("6544 Battleford Drive", field(image, 1, 3));
    // Neither TEL is marked as preferred, so the first one takes the field and the FAX number goes
    // to the extra lines.
    EXPECT_EQ("+1-919-676-9515", field(image, 1, 4));
    EXPECT_EQ("Raleigh", field(image, 1, 5));
    EXPECT_EQ("27613-3502", field(image, 1, 6));
    EXPECT_EQ("Frank_Dawson@Lotus.com", field(image, 1, 8)) << "the preferred EMAIL";
    // The ADR line is parted after 70 characters, in the middle of the postcode, and the blank in
    // front of "502" marks the continuation. The field above still has the whole postcode, because
    // it is filled from the address and not from these pieces.
    EXPECT_EQ((std::vector<std::string>{
                  "ADR;TYPE=WORK,POSTAL,PARCEL:;;6544 Battleford Drive;Raleigh;NC;27613-3",
                  " 502;U.S.A.",
                  "TEL;TYPE=FAX,WORK:+1-919-676-9564",
                  "EMAIL;TYPE=INTERNET:fdawson@earthlink.net",
                  "URL:http://home.earthlink.net/~fdawson",
              }),
              lines_of(image, 1))
        << "the address has a region and a country with no field; the second TEL and EMAIL and "
           "the URL have none";
    EXPECT_EQ("Tim Howes", field(image, 2, 1));
    EXPECT_EQ("Mountain View", field(image, 2, 5));
    EXPECT_EQ("94043", field(image, 2, 6)) << "the blank after the folded line's semicolon is cut";
    // The 100 given to import_vcards is stored as the added word of a new record.
    EXPECT_EQ(100, image.data[2].added_word());
}

// The card ends its lines with LF alone and has a byte-order mark, which must be dropped or the
// first line would not read as BEGIN:VCARD.
TEST(VcardImport, Version4CardWithUriTelephonesPreferenceEscapesAndUtf8)
{
    dt::DatabaseImage image = testing::database_image(contacts_set);
    // Written with a byte-order mark in front, as some programs write UTF-8.
    const auto result =
        import_vcards(image, std::string("\xEF\xBB\xBF") + card_4_0, default_mapping(image), 100);
    ASSERT_TRUE(result.errors.empty()) << result.errors[0].message;
    // A picture leaves a note and nothing else: it is neither an error, which would refuse the
    // import, nor one of the extra lines counted below.
    ASSERT_EQ(1u, result.notes.size());
    EXPECT_NE(std::string::npos, result.notes[0].find("PHOTO left out")) << result.notes[0];
    EXPECT_EQ("Simon Perreault", field(image, 1, 1));
    EXPECT_EQ("Viagenie", field(image, 1, 2));
    // The second TEL wins by its PREF=1. Its ext parameter becomes " x102", which makes 20
    // characters and still fits the Phone field with its blank.
    EXPECT_EQ("+1-418-656-9254 x102", field(image, 1, 4)) << "the PREF=1 TEL, as dialled";
    EXPECT_EQ(
        "Qu\xc3\xa9"
        "bec",
        field(image, 1, 5))
        << "stored as code page 437, shown as UTF-8";
    // Looks at the stored byte itself: 0x82 is the accented e in code page 437, one byte at index
    // 2, where UTF-8 would need two.
    EXPECT_EQ("\x82", image.data[1].field(5).substr(2, 1));
    EXPECT_EQ("Speaks French, English", field(image, 1, 9));
    const auto lines = lines_of(image, 1);
    // One line for the ADR, one for the other TEL and two for the KEY; the N leaves none. Asserted
    // because the four are indexed below.
    ASSERT_EQ(4u, lines.size()) << ::testing::PrintToString(lines);
    EXPECT_EQ(
        "ADR;TYPE=work:;Suite D2-630;2875 Laurier;Qu\xc3\xa9"
        "bec;QC;G1V 2M2;Canada",
        lines[0]);
    EXPECT_EQ("TEL;VALUE=uri;TYPE=\"work,cell,voice,video,text\":tel:+1-418-262-6501", lines[1]);
    // The KEY line has 72 characters and is parted in two. The second piece begins with the blank
    // that marks a continuation, so substr(1) takes it off before the pieces are joined.
    EXPECT_EQ("KEY;TYPE=work;VALUE=uri:http://www.viagenie.ca/simon.perreault/simon.asc",
              lines[2] + lines[3].substr(1));
}

// Each refusal must leave the set as it was and give exactly one error, with the line it belongs
// to.
TEST(VcardImport, RefusedCardsChangeNothing)
{
    struct Case {
        std::string text;
        // Counted from 1 in the text. A fault of the card as a whole, such as a missing END:VCARD
        // or too many extra lines, is reported at its BEGIN line.
        int line;
        const char* says;
    };
    // Eleven short URLs, none of which has a field, so each needs an extra line of its own and the
    // card asks for eleven.
    std::string many = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann\r\n";
    for (int n = 0; n < 11; ++n) {
        many += "URL:http://example.com/" + std::to_string(n) + "\r\n";
    }
    many += "END:VCARD\r\n";
    // The places count characters, not bytes, and include the property name. "FN:" is 3
    // characters, so the first one that is lacking is number 4; "NOTE:" and 80 letters make 85, so
    // there it is number 86.
    const Case cases[] = {
        {"BEGIN:VCARD\r\nVERSION:5.0\r\nFN:Ann\r\nEND:VCARD\r\n", 2, "vCard 2.1, 3.0 and 4.0"},
        {"BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann\r\n", 1, "no END:VCARD"},
        // What a field cannot take goes to the extra lines as its vCard line: a character
        // the code page lacks is named by that line and its place in it, also in the second
        // piece of a long line (NOTE is longer than the Notes field).
        {"BEGIN:VCARD\r\nVERSION:4.0\r\nFN:\xe5\xbc\xa0\xe4\xbc\x9f\r\nEND:VCARD\r\n", 3,
         "character 4 is one that code page 437 lacks"},
        {"BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann\r\nNOTE:" + std::string(80, 'a') +
             "\xe5\xbc\xa0\r\nEND:VCARD\r\n",
         4, "character 86 is one that code page 437 lacks"},
        {many, 1, "needs 11 extra lines"},
        {"FN:nobody\r\n", 1, "holds no vCard"},
    };
    for (const Case& c : cases) {
        // A new set for each case, so that one case cannot hide or cause a change in the next.
        dt::DatabaseImage image = testing::database_image(contacts_set);
        const dt::DatabaseImage before = image;
        record_transfer::ImportOptions strict;
        // Without strict, a character that code page 437 lacks is replaced and noted in the
        // summary, and the two cases that name a character would not be refused.
        strict.strict = true;
        const auto result = import_vcards(image, c.text, default_mapping(image), 100, strict);
        ASSERT_EQ(1u, result.errors.size()) << c.text;
        EXPECT_EQ(c.line, result.errors[0].row) << c.text;
        EXPECT_NE(std::string::npos, result.errors[0].message.find(c.says))
            << result.errors[0].message;
        // Compares the files the set would be written as, which covers the records and the extra
        // lines together.
        EXPECT_EQ(dt::significant_files(before), dt::significant_files(image)) << c.text;
    }
}

// Property names and labels match in any case, and a blank after a comma is ignored. Each entry
// keeps the property in capitals with the stored number of its field, in the order given.
TEST(VcardMapping, NamesPropertiesAndLabels)
{
    const dt::DatabaseImage image = testing::database_image(contacts_set);
    vcard_transfer::Mapping mapping;
    std::string error;
    ASSERT_TRUE(parse_mapping(image, "fn=name, TEL=Notes,ADR.COUNTRY=Group", mapping, error));
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"FN", 1}, {"TEL", 9}, {"ADR.COUNTRY", 7}}),
              mapping.entries);
    struct Case {
        const char* map;
        const char* says;
    };
    // In turn: a label the set does not have, a property that cannot be mapped, one field given to
    // two properties, and an entry without an equals sign.
    const Case cases[] = {
        {"FN=Nom", "no field \"Nom\""},
        {"PHOTO=Name", "PHOTO is not a property"},
        {"FN=Name,ORG=Name", "a second time"},
        {"FN", "is not PROPERTY=Label"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(parse_mapping(image, c.map, mapping, error)) << c.map;
        EXPECT_NE(std::string::npos, error.find(c.says)) << error;
    }
}

// Every kind of content a record can hold has its own way out, and each must lead back to the same
// place on import.
TEST(VcardExport, Version4WithEscapesFoldingAndTheExtraLines)
{
    dt::DatabaseImage image = testing::database_image(contacts_set + R"(
[record]
field1 = Hart, Jo
field3 = 1; Long Lane
field5 = Leeds
field7 = FRIEND
line = Plain note
line = URL;TYPE=home:http://hart.example/a,b
)");
    const std::string out = export_vcards(image, default_mapping(image));
    // The semicolon in the street is escaped, or it would be read as the start of the next part of
    // the address. Group has no property in the default mapping, so it goes out under its label. A
    // plain extra line is wrapped in X-TORVELA-LINE, while one that is already a vCard line goes
    // out as it stands, its comma not escaped again.
    EXPECT_EQ(
        "BEGIN:VCARD\r\n"
        "VERSION:4.0\r\n"
        "FN:Hart\\, Jo\r\n"
        "ADR:;;1\\; Long Lane;Leeds;;;\r\n"
        "X-TORVELA-FIELD;LABEL=\"Group\":FRIEND\r\n"
        "X-TORVELA-LINE:Plain note\r\n"
        "URL;TYPE=home:http://hart.example/a,b\r\n"
        "END:VCARD\r\n",
        out);
    dt::DatabaseImage again = testing::database_image(contacts_set);
    ASSERT_TRUE(import_vcards(again, out, default_mapping(again), 0).errors.empty());
    // The exports are compared and not the images, because a card does not carry the mark or the
    // dates.
    EXPECT_EQ(export_vcards(image, default_mapping(image)),
              export_vcards(again, default_mapping(again)));
    // The LABEL parameter brings the value back to Group instead of the extra lines.
    EXPECT_EQ("FRIEND", field(again, 1, 7));
}

// An address with parts that have no field (a region, a country) is kept whole in the extra
// lines and its street, town and code in the fields: out again it is one ADR, not two.
TEST(VcardExport, AnAddressKeptWholeInTheExtraLinesIsWrittenOnce)
{
    dt::DatabaseImage image = testing::database_image(contacts_set);
    ASSERT_TRUE(import_vcards(image, two_cards_3_0, default_mapping(image), 100).errors.empty());
    const std::string out = export_vcards(image, default_mapping(image));
    // Only the first card is searched, since the second has an ADR of its own and would spoil the
    // count.
    const std::string first = out.substr(0, out.find("END:VCARD"));
    std::size_t addresses = 0;
    // The line feed in front makes the search find a property at the start of a line only, not the
    // same letters inside a value.
    for (std::size_t at = first.find("\nADR"); at != std::string::npos;
         at = first.find("\nADR", at + 1)) {
        ++addresses;
    }
    EXPECT_EQ(1u, addresses) << first;
    // Searches no further than the 70 characters of the first stored piece.
    EXPECT_NE(std::string::npos,
              first.find("ADR;TYPE=WORK,POSTAL,PARCEL:;;6544 Battleford Drive;Raleigh;NC;27613-3"))
        << first;
    dt::DatabaseImage again = testing::database_image(contacts_set);
    ASSERT_TRUE(import_vcards(again, out, default_mapping(again), 100).errors.empty());
    EXPECT_EQ("Raleigh", field(again, 1, 5));
    // A second trip must give the same text, or an address would grow or double with each export
    // and import.
    EXPECT_EQ(out, export_vcards(again, default_mapping(again)));
}

// Puts the lines of the changes before the total, as one list that a test can compare whole.
std::vector<std::string> summary(const record_transfer::ImportResult& result)
{
    std::vector<std::string> lines;
    for (const auto& change : result.changes) {
        lines.push_back(record_transfer::summary_line(change));
    }
    lines.push_back(record_transfer::summary_total(result.tally));
    return lines;
}

// Phones write several TELs with their TYPE: each goes to the field its TYPE is mapped to, a
// number too long for its field fits without its blanks, and what has no field is in the extra
// lines with a line of the summary.
TEST(VcardImport, TelephonesAndEmailsGoToTheFieldsOfTheirType)
{
    dt::DatabaseImage image = testing::database_image(contacts_set);
    vcard_transfer::Mapping mapping;
    std::string error;
    // The plain TEL stands before the CELL entry, yet CELL numbers go to Postcode: the entry with
    // a TYPE wins whatever the order, and the plain one takes the numbers of other types. The
    // small letters of "tel;type=cell" make no difference.
    ASSERT_TRUE(parse_mapping(image,
                              "FN=Name,TEL=Phone,tel;type=cell=Postcode,EMAIL;TYPE=WORK=Email,"
                              "EMAIL=Notes",
                              mapping, error))
        << error;
    const auto result = import_vcards(image,
                                      "BEGIN:VCARD\r\n"
                                      "VERSION:3.0\r\n"
                                      "FN:Ann Hart\r\n"
                                      "TEL;TYPE=CELL:+33 6 12 34 56 78\r\n"
                                      "TEL;TYPE=HOME:01632 960 214\r\n"
                                      "TEL;TYPE=CELL:+44 7700 900 123 45 67\r\n"
                                      "EMAIL;TYPE=HOME:ann@home.example\r\n"
                                      "EMAIL;TYPE=WORK:ann@work.example\r\n"
                                      "END:VCARD\r\n",
                                      mapping, 100);
    ASSERT_TRUE(result.errors.empty()) << result.errors[0].message;
    EXPECT_EQ("Ann Hart", field(image, 1, 1));
    // The number has 17 characters with its blanks, too many for the Postcode field, and 12
    // without them.
    EXPECT_EQ("+33612345678", field(image, 1, 6)) << "the CELL, without its blanks";
    EXPECT_EQ("01632 960 214", field(image, 1, 4)) << "the HOME number has no field of its type";
    EXPECT_EQ("ann@work.example", field(image, 1, 8));
    EXPECT_EQ("ann@home.example", field(image, 1, 9));
    EXPECT_EQ(std::vector<std::string>{"TEL;TYPE=CELL:+44 7700 900 123 45 67"}, lines_of(image, 1))
        << "a second CELL whose field is taken, too long for the plain TEL's";
    // Only what was altered or found no field has a line: the HOME number and both EMAILs went in
    // unchanged. The squeezed number counts as mapped, the kept one does not.
    EXPECT_EQ((std::vector<std::string>{
                  "line 4 (TEL): squeezed \"+33 6 12 34 56 78\" to \"+33612345678\"",
                  "line 6 (TEL): kept in the extra lines \"TEL;TYPE=CELL:+44 7700 900 123 45 67\"",
                  "added 1, changed 0, unchanged 0, mapped 1, cut 0",
              }),
              summary(result));

    // The first gives a TYPE but no label after it; the second gives a TYPE to ORG, which takes
    // none.
    for (const char* bad : {"TEL;TYPE=Phone", "ORG;TYPE=WORK=Company"}) {
        EXPECT_FALSE(parse_mapping(image, bad, mapping, error)) << bad;
    }
}

// A set keeps names as "Family, Given": a card shows them given name first and has N too, and
// reads back as it was; CATEGORIES are the items of the field mapped to them.
TEST(VcardExport, NameAsFamilyAndGivenAndCategoriesAsAList)
{
    // One name with a comma and one without, because only the first can be split into family and
    // given name.
    dt::DatabaseImage image = testing::database_image(contacts_set + R"(
[record]
field1 = Hart, Jo
field6 = 01632 960 214
field7 = FRIEND, CLUB

[record]
field1 = Hart Ceramics
)");
    vcard_transfer::Mapping mapping;
    std::string error;
    ASSERT_TRUE(
        parse_mapping(image, "FN=Name,TEL;TYPE=CELL=Postcode,CATEGORIES=Group", mapping, error))
        << error;
    mapping.name_parts = true;
    const std::string out = export_vcards(image, mapping);
    // "Hart, Jo" is turned round for FN and split for N; "Hart Ceramics" has no comma, so it goes
    // out as FN alone. The commas in CATEGORIES are not escaped, since there they part the items.
    EXPECT_EQ(
        "BEGIN:VCARD\r\n"
        "VERSION:4.0\r\n"
        "FN:Jo Hart\r\n"
        "N:Hart;Jo;;;\r\n"
        "TEL;VALUE=text;TYPE=CELL:01632 960 214\r\n"
        "CATEGORIES:FRIEND,CLUB\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\r\n"
        "VERSION:4.0\r\n"
        "FN:Hart Ceramics\r\n"
        "END:VCARD\r\n",
        out);
    dt::DatabaseImage again = testing::database_image(contacts_set);
    // The same mapping serves both ways. With another one the number and the categories would not
    // return to the fields they came from.
    const auto result = import_vcards(again, out, mapping, 100);
    ASSERT_TRUE(result.errors.empty()) << result.errors[0].message;
    EXPECT_EQ("Hart, Jo", field(again, 1, 1));
    EXPECT_EQ("01632 960 214", field(again, 1, 6));
    EXPECT_EQ("FRIEND, CLUB", field(again, 1, 7));
    // N and FN together fill the Name field, so neither is left over as an extra line.
    EXPECT_EQ(std::vector<std::string>{}, lines_of(again, 1));
    EXPECT_EQ(out, export_vcards(again, mapping));

    // N alone, or with an FN of the same names, is "Family, Given"; other names keep the FN.
    dt::DatabaseImage cards = testing::database_image(contacts_set);
    ASSERT_TRUE(import_vcards(cards,
                              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Quill;Ada;;;\r\nEND:VCARD\r\n"
                              "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Dr. Ada Quill\r\n"
                              "N:Quill;Ada;;Dr.;\r\nEND:VCARD\r\n",
                              mapping, 100)
                    .errors.empty());
    EXPECT_EQ("Quill, Ada", field(cards, 1, 1));
    // "Dr. Ada Quill" is more than the given and family name, so turning it round would lose the
    // title.
    EXPECT_EQ("Dr. Ada Quill", field(cards, 2, 1));
}

// A NOTE longer than its field goes to the extra lines parted between words, and comes out
// whole again.
TEST(VcardImport, ALongNoteIsPartedAtWordBoundaries)
{
    dt::DatabaseImage image = testing::database_image(contacts_set);
    const std::string note =
        "Prefers calls before ten in the morning; orders glaze every March because the kiln "
        "is fired in April.";
    const std::string card =
        "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann\r\nNOTE:" + note + "\r\nEND:VCARD\r\n";
    ASSERT_TRUE(import_vcards(image, card, default_mapping(image), 100).errors.empty());
    // The first piece has exactly 70 characters. The second begins with two blanks: one marks the
    // continuation, the other belongs to the note and keeps "March" and "because" apart when the
    // pieces are joined.
    EXPECT_EQ((std::vector<std::string>{
                  "NOTE:Prefers calls before ten in the morning; orders glaze every March",
                  "  because the kiln is fired in April.",
              }),
              lines_of(image, 1));
    std::string out = export_vcards(image, default_mapping(image));
    // Undoes the folding of the export: CR, LF and the blank are three characters. Each pass
    // removes one fold, so the loop ends when none is left.
    for (std::size_t fold; (fold = out.find("\r\n ")) != std::string::npos;) {
        out.erase(fold, 3);
    }
    // The line ends on both sides make sure that the note is one whole line, with nothing lost or
    // added at its ends.
    EXPECT_NE(std::string::npos, out.find("\r\nNOTE:" + note + "\r\n")) << out;
}

// As for CSV: an empty record is left out unless all is set, and control bytes go out as their
// pictures and come back as those bytes.
TEST(VcardExport, EmptyRecordsOnlyWithAllAndControlBytesAsPictures)
{
    dt::DatabaseImage image = testing::database_image(contacts_set + R"(
[record]
mark = no

[record]
field1 = Hart, Jo
line = a line
)");
    // Set in the image directly, so that the raw bytes reach the export without passing through
    // the text of the description.
    image.data[2].set_field(2, "\x1b]0;title\x07 and \x7f");
    const std::string out = export_vcards(image, default_mapping(image));
    const auto cards = [](const std::string& text) {
        std::size_t count = 0;
        for (std::size_t at = text.find("BEGIN:VCARD"); at != std::string::npos;
             at = text.find("BEGIN:VCARD", at + 1)) {
            ++count;
        }
        return count;
    };
    EXPECT_EQ(1u, cards(out)) << "no card for the empty record";
    // An empty record would show itself as an FN without a value, which is what the export with
    // all set gives below.
    EXPECT_EQ(std::string::npos, out.find("FN:\r\n"));
    const std::string all = export_vcards(image, default_mapping(image), true);
    EXPECT_EQ(2u, cards(all));
    EXPECT_NE(std::string::npos, all.find("FN:\r\n"));
    // The cast matters: where char is signed, the bytes of UTF-8 text above 0x7F are negative and
    // would count as control bytes. CR and LF are let through as line ends.
    EXPECT_TRUE(std::none_of(out.begin(), out.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b < 0x20 && b != '\r' && b != '\n') || b == 0x7F;
    })) << out;
    // Byte 0x1B goes out as a left arrow, 0x07 as a bullet and 0x7F as a small house, the pictures
    // code page 437 shows for them. The semicolon is escaped because it parts the units of an ORG.
    EXPECT_NE(std::string::npos,
              out.find("ORG:\xe2\x86\x90]0\\;title\xe2\x80\xa2 and \xe2\x8c\x82"))
        << out;
    dt::DatabaseImage again = testing::database_image(contacts_set);
    const auto result = import_vcards(again, out, default_mapping(again), 100);
    ASSERT_TRUE(result.errors.empty()) << result.errors[0].message;
    // Record 2 is compared with record 1, because the empty record was not exported and the
    // numbers move up by one.
    EXPECT_EQ(image.data[2].field(2), again.data[1].field(2));
    EXPECT_EQ(image.data[2].field(1), again.data[1].field(1));
}

// torvela-db itself: the demo's records out as vCards, into an empty copy of the set, and out
// again the same; then a CSV edited as a spreadsheet would leave it, read back with --update.
class TransferTool : public ::testing::Test {
protected:
    testing::TemporaryDirectory dir;
    // Must be declared after dir, since members are initialised in that order and this path is
    // built from it.
    fs::path demo = dir.path() / "demo";

    // Each test works on its own copy, so the commands that write never touch the demo itself.
    void SetUp() override { fs::copy(TORVELA_TEST_DEMO_DIR, demo, fs::copy_options::recursive); }
    // Each run overwrites out.txt and err.txt, so a test has to read what it needs before the next
    // one. The arguments go to the shell as they are, and names in them are relative to the copy
    // of the demo.
    int run(const std::string& arguments)
    {
        const std::string command = "cd '" + demo.string() +
                                    "' && '" TORVELA_BINARY_DIR "/torvela-db' " + arguments +
                                    " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        // system() returns a wait status and not the exit code: an exit with 1 usually comes back
        // as 256. If the shell did not exit normally there is no code, and -1 matches none of the
        // expected values.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string file(const std::string& name) { return testing::read_host_file(demo / name); }
};

TEST_F(TransferTool, VcardRoundTripThroughAnEmptySet)
{
    ASSERT_EQ(0, run("export --vcard TORVELA.MDF")) << file("err.txt");
    const std::string cards = file("out.txt");
    testing::write_host_file(demo / "cards.vcf", cards);
    // An empty copy of the demo: its description without the records.
    const std::string source =
        testing::read_host_file(fs::path(TORVELA_SOURCE_DIR) / "demo" / "torvela.txt");
    // The line feed in front finds the heading at the start of a line, and the first one marks
    // where the records begin.
    const std::size_t records = source.find("\n[record]");
    ASSERT_NE(std::string::npos, records);
    // Keeps what stands before the first record and everything from the keywords on, so labels and
    // settings are those of the demo and only the records are missing.
    const std::string description =
        source.substr(0, records) + "\n" + source.substr(source.find("\n[keywords]"));
    fs::create_directories(demo / "empty");
    testing::write_host_file(demo / "empty.txt", description);
    ASSERT_EQ(0, run("build empty.txt empty")) << file("err.txt");
    // Refused without --allow-links. It must also have written nothing, or the next import would
    // add to records already there and the exports would differ.
    ASSERT_EQ(1, run("import --vcard empty/TORVELA.MDF cards.vcf"));
    EXPECT_NE(std::string::npos, file("err.txt").find("--allow-links")) << file("err.txt");
    ASSERT_EQ(0, run("import --vcard --allow-links empty/TORVELA.MDF cards.vcf"))
        << file("err.txt");
    ASSERT_EQ(0, run("export --vcard empty/TORVELA.MDF"));
    EXPECT_EQ(cards, file("out.txt"));
    ASSERT_EQ(0, run("export TORVELA.MDF"));
    const std::string before = file("out.txt");
    ASSERT_EQ(0, run("export empty/TORVELA.MDF"));
    const std::string after = file("out.txt");
    // The same records, but for the mark and the dates, which a vCard does not carry.
    auto without_dates = [](const std::string& csv) {
        std::string out;
        std::size_t start = 0;
        // Goes through the rows by their CRLF; end + 2 steps over both characters to the start of
        // the next row.
        for (std::size_t end; (end = csv.find("\r\n", start)) != std::string::npos;
             start = end + 2) {
            const std::string row = csv.substr(start, end - start);
            std::size_t cut = row.size();
            for (int column = 0; column < 3; ++column) {
                // Each pass moves one comma to the left, so three passes drop the last three
                // columns: in "a,b,c,d,e" cut goes from 9 to 7, 5 and 3, and "a,b" is left. This
                // relies on those columns holding no comma of their own.
                cut = row.rfind(',', cut - 1);
            }
            out += row.substr(0, cut) + "\n";
        }
        return out;
    };
    EXPECT_EQ(without_dates(before), without_dates(after));
}

TEST_F(TransferTool, EditedCsvUpdatesTheRecordsInPlace)
{
    ASSERT_EQ(0, run("export TORVELA.MDF"));
    std::string csv = file("out.txt");
    // The first line is the header, so the records are one fewer than the line feeds.
    const std::size_t records =
        static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')) - 1;
    const std::size_t town = csv.find("Limoges");
    ASSERT_NE(std::string::npos, town);
    // Replaces 7 characters, the length of "Limoges", at the first place only. The check below
    // that the name is gone therefore needs the demo to hold it once.
    csv.replace(town, 7, "Bordeaux");
    // The first cell, the record number, is empty, so the row adds a record instead of changing
    // one.
    csv += ",New Person,,,,,,,,,,,,,,,,,,,,,\r\n";
    testing::write_host_file(demo / "edited.csv", csv);
    ASSERT_EQ(0, run("import --update TORVELA.MDF edited.csv")) << file("err.txt");
    ASSERT_EQ(0, run("export TORVELA.MDF"));
    const std::string after = file("out.txt");
    EXPECT_EQ(records + 1,
              static_cast<std::size_t>(std::count(after.begin(), after.end(), '\n')) - 1)
        << "the edited rows changed their records, the new one was added";
    EXPECT_NE(std::string::npos, after.find("Bordeaux"));
    EXPECT_EQ(std::string::npos, after.find("Limoges"));
    // The added record takes the next number after the last.
    EXPECT_NE(std::string::npos, after.find("\r\n" + std::to_string(records + 1) + ",New Person,"));

    // The Fax cell is empty, yet the column alone is enough to refuse the file.
    testing::write_host_file(demo / "bad.csv", "Record,Name,Fax\r\n1,Ann,\r\n");
    const std::string data = file("TORVELA.DTA");
    EXPECT_EQ(1, run("import --update TORVELA.MDF bad.csv"));
    EXPECT_NE(std::string::npos, file("err.txt").find("\"Fax\" is not a column"))
        << file("err.txt");
    // Byte for byte the same, so Ann was not written to record 1 before the refusal.
    EXPECT_EQ(data, file("TORVELA.DTA"));
}

}  // namespace
}  // namespace torvela
