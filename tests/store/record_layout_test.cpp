// Record layout: StoredRecord bytes, decoding in both orders, encoding through the FieldMap,
// clearing, labels, DayCodes and their text, and the text helpers.
#include <gtest/gtest.h>

#include "store/text.h"
#include "support/app_fixture.h"

namespace torvela {
namespace {

using testing::TestApp;

// Builds the record the layout tests start from. Each text is seven characters long, which fits
// even the shortest field, so nothing is cut on the way in.
StoredRecord record_with_fields()
{
    StoredRecord r;
    for (int k = 1; k <= 9; ++k) {
        r.set_field(k, "field " + std::to_string(k));
    }
    // The two bytes of this word differ, so a swapped byte order would show. The dates 35002 and
    // 40000 lie above 32767, so reading them as signed words would show too, and modified is later
    // than added, so encoding has no reason to raise it.
    r.set_link_word(0x1234);
    r.set_type_word(10000);
    r.set_added_word(35002);
    r.set_modified_word(40000);
    return r;
}

// Position i shows field i. Entry 0 is left alone because positions and fields both count from 1.
void identity_map(RecordStore& store)
{
    for (std::uint8_t i = 1; i <= 9; ++i) {
        store.field_map.map[i] = i;
    }
}

TEST(StoredRecordLayout, FieldsAndWordsSitAtTheirOffsetsLittleEndian)
{
    const StoredRecord r = record_with_fields();
    // Indexed by field number, so entry 0 is a filler. The offsets are written out instead of
    // taken from field_offset, so a change to that table fails here. A field takes one length byte
    // plus its capacity: field 1 runs from 0 to 50 and holds 50 characters, so field 2 starts at
    // 51.
    const std::array<int, 10> offsets = {0, 0, 51, 82, 113, 134, 165, 181, 197, 263};
    for (int k = 1; k <= 9; ++k) {
        // The length byte comes first and the text starts right behind it.
        EXPECT_EQ(7, r.bytes[static_cast<std::size_t>(offsets[static_cast<std::size_t>(k)])]) << k;
        EXPECT_EQ('f', r.bytes[static_cast<std::size_t>(offsets[static_cast<std::size_t>(k)] + 1)])
            << k;
    }
    // The four words follow field 9, low byte first: link at 294, type at 296, added at 298 and
    // modified at 300.
    EXPECT_EQ(0x34, r.bytes[294]);
    EXPECT_EQ(0x12, r.bytes[295]);
    EXPECT_EQ(10000 & 0xFF, r.bytes[296]);
    EXPECT_EQ(10000 >> 8, r.bytes[297]);
    EXPECT_EQ(35002 & 0xFF, r.bytes[298]);
    EXPECT_EQ(40000 >> 8, r.bytes[301]);
}

// A length byte read from disk may claim more than the field can hold. Reading must stop at the
// capacity, or the text would run on into the next field.
TEST(StoredRecordLayout, LengthByteAboveTheCapacityReadsAsTheCapacity)
{
    StoredRecord r;
    r.bytes.fill('x');
    for (int k = 1; k <= 9; ++k) {
        r.bytes[field_offset[static_cast<std::size_t>(k)]] = 255;
        EXPECT_EQ(field_capacity[static_cast<std::size_t>(k)], r.field(k).size()) << k;
    }
    std::array<std::uint8_t, line_record_size> line{};
    // Byte 4 is the length byte of a LineRecord, behind the two words for owner and next. Its text
    // holds at most 70 characters, so 200 reads as 70.
    line[4] = 200;
    EXPECT_EQ(70u, decode_line_record(line).text.size());
}

TEST(StoredRecordLayout, LineRecordRoundTrip)
{
    LineRecord line;
    line.owner = 65535;
    // 258 is 0x0102, so bytes 2 and 3 must be 0x02 and 0x01. A value below 256 would leave the
    // high byte zero and prove less.
    line.next = 258;
    line.text = "!NOTES.TXT;The notes";
    const auto bytes = encode_line_record(line);
    EXPECT_EQ(0xFF, bytes[0]);
    EXPECT_EQ(0x02, bytes[2]);
    EXPECT_EQ(0x01, bytes[3]);
    EXPECT_EQ(20, bytes[4]);
    const LineRecord back = decode_line_record(bytes);
    EXPECT_EQ(line.owner, back.owner);
    EXPECT_EQ(line.next, back.next);
    EXPECT_EQ(line.text, back.text);
}

// Decoding and then encoding without a stamp must be lossless, dates included.
TEST(RecordLayout, IdentityMapCopiesFieldsToSlotsAndBack)
{
    TestApp t;
    RecordStore& s = t.app->store;
    identity_map(s);
    s.stored = record_with_fields();
    s.decode_record();
    for (std::size_t i = 1; i <= 9; ++i) {
        EXPECT_EQ("field " + std::to_string(i), s.work.slot[i].str());
    }
    EXPECT_EQ(0x1234, s.work.link);
    EXPECT_EQ(0x1234, s.work.stored_link);
    // Follows from the link word, which is not zero here.
    EXPECT_TRUE(s.work.has_lines);
    EXPECT_EQ(10000, s.work.type);
    EXPECT_EQ(35002, s.work.added);
    EXPECT_EQ(40000, s.work.modified);
    // Copied first, because encode_record writes into the same stored record that decode_record
    // read.
    const StoredRecord before = s.stored;
    s.encode_record();
    EXPECT_EQ(before.bytes, s.stored.bytes) << "an unchanged record encodes to the same bytes";
}

TEST(RecordLayout, PermutedMapShowsAndWritesTheMappedField)
{
    TestApp t;
    RecordStore& s = t.app->store;
    // The index is the screen position and the value is the stored field: position 1 shows field
    // 3, position 2 shows field 1 and position 3 shows field 2.
    s.field_map.map = {0, 3, 1, 2, 4, 5, 6, 7, 8, 9};
    s.stored = record_with_fields();
    s.decode_record();
    EXPECT_EQ("field 3", s.work.slot[1]);
    EXPECT_EQ("field 1", s.work.slot[2]);
    // Encoding goes back through the same map, so this text lands in field 3 and not in field 1.
    // Field 1 is written from slot 2, which still holds its old text.
    s.work.slot[1] = std::string(70, 'z');
    s.encode_record();
    EXPECT_EQ(std::string(30, 'z'), s.stored.field(3)) << "cut to the capacity of field 3";
    EXPECT_EQ("field 1", s.stored.field(1));
}

TEST(RecordLayout, DirectOrderIgnoresTheMap)
{
    TestApp t;
    RecordStore& s = t.app->store;
    // Position 1 names field 3 and position 5 names none, so a decode that used the map would give
    // a different slot 1 and an empty slot 5.
    s.field_map.map = {0, 3, 1, 2, 4, 0, 6, 7, 8, 9};
    s.stored = record_with_fields();
    s.decode_record_direct();
    for (std::size_t i = 1; i <= 9; ++i) {
        EXPECT_EQ("field " + std::to_string(i), s.work.slot[i].str());
    }
}

// A position whose map entry is not a field number from 1 to 9 is skipped both ways. Its slot
// decodes as empty, and text typed there is dropped on encoding, so the stored field is not
// overwritten with something the user never saw in it.
TEST(RecordLayout, UnmappedPositionStaysEmptyAndItsFieldKeepsItsValue)
{
    TestApp t;
    RecordStore& s = t.app->store;
    identity_map(s);
    s.field_map.map[5] = 0;
    s.field_map.map[6] = 12;  // outside 1..9: not used either
    s.stored = record_with_fields();
    s.decode_record();
    EXPECT_TRUE(s.work.slot[5].empty());
    EXPECT_TRUE(s.work.slot[6].empty());
    s.work.slot[5] = "typed";
    s.work.slot[6] = "typed";
    s.encode_record();
    EXPECT_EQ("field 5", s.stored.field(5));
    EXPECT_EQ("field 6", s.stored.field(6));
    EXPECT_EQ("", s.field_label(5));
}

TEST(RecordLayout, ShortFieldKeepsTheFirstCharactersOfALongSlot)
{
    TestApp t;
    RecordStore& s = t.app->store;
    identity_map(s);
    // Twenty characters for a field of fifteen: the cut comes after 'e', and the tail is lost.
    s.work.slot[6] = std::string("0123456789abcdefghij");
    s.encode_record();
    EXPECT_EQ("0123456789abcde", s.stored.field(6));
}

// The stamp chooses which stored date becomes today. The other one comes from the WorkRecord,
// subject to the rule that modified is not earlier than added.
TEST(RecordLayout, AnAddedStampDatesAddedTodayAndAModifiedStampDatesModifiedToday)
{
    TestApp t;
    RecordStore& s = t.app->store;
    identity_map(s);
    t.app->run.today = 37000;
    s.work.added = 2101;
    s.work.modified = 2200;
    s.encode_record(DateStamp::added);
    EXPECT_EQ(37000, s.stored.added_word());
    EXPECT_EQ(2101, s.work.added) << "the WorkRecord keeps its own added date";
    EXPECT_EQ(37000, s.stored.modified_word()) << "modified is never before added";
    // Set again so that the second stamp starts from an old date, whatever the first encoding left
    // here.
    s.work.modified = 2200;
    s.encode_record(DateStamp::modified);
    // Without the added stamp the stored date comes from the WorkRecord again, replacing the 37000
    // that the first encoding wrote.
    EXPECT_EQ(2101, s.stored.added_word());
    EXPECT_EQ(37000, s.stored.modified_word());
}

TEST(RecordLayout, ModifiedBeforeAddedIsWrittenAsAdded)
{
    TestApp t;
    RecordStore& s = t.app->store;
    s.work.added = 2101;
    s.work.modified = 2000;
    s.encode_record();
    EXPECT_EQ(2101, s.stored.modified_word());
    // Codes above 32,767 compare as the unsigned words they are.
    s.work.added = 40000;
    // As signed 16-bit values 40000 would be -25536 and so earlier than 30000, and the stored word
    // would wrongly stay at 30000.
    s.work.modified = 30000;
    s.encode_record();
    EXPECT_EQ(40000, s.stored.modified_word());
}

TEST(RecordLayout, ClearRecordEmptiesEverythingAndDatesItToday)
{
    TestApp t;
    RecordStore& s = t.app->store;
    identity_map(s);
    t.app->run.today = 36900;
    s.stored = record_with_fields();
    s.decode_record();
    // Slots from 10 on hold extra lines and not mapped fields, so clearing has to reach past the
    // nine fields.
    s.work.slot[15] = "an extra line";
    // The held copy is the way to give the store a line number without a line file: change the
    // copy, then hand it back.
    HeldRecord with_lines = s.hold_record(1);
    with_lines.line_numbers[1] = 7;
    s.take_back(with_lines);
    // Makes sure the number really arrived. Otherwise the check for 0 at the end would pass
    // without clear_record doing anything.
    ASSERT_EQ(7, s.line_record_number(1));
    s.clear_record();
    for (const auto& slot : s.work.slot) {
        EXPECT_TRUE(slot.empty());
    }
    for (int k = 1; k <= 9; ++k) {
        EXPECT_TRUE(s.stored.field(k).empty()) << k;
    }
    EXPECT_EQ(0, s.stored.link_word());
    EXPECT_EQ(0, s.stored.type_word());
    EXPECT_EQ(36900, s.stored.added_word());
    EXPECT_EQ(36900, s.stored.modified_word());
    EXPECT_EQ(36900, s.work.added);
    EXPECT_EQ(0, s.line_record_number(1)) << "a cleared record owns no LineRecords";
}

// Labels are kept by field number but asked for by screen position, so position 1 gives the label
// of field 3. Positions outside 1 to 9 give an empty label.
TEST(RecordLayout, FieldLabelFollowsTheMap)
{
    TestApp t;
    RecordStore& s = t.app->store;
    s.field_map.map = {0, 3, 1, 2, 4, 5, 6, 7, 8, 9};
    s.field_map.labels[3] = "Company";
    s.field_map.labels[1] = "Name";
    EXPECT_EQ("Company", s.field_label(1));
    EXPECT_EQ("Name", s.field_label(2));
    EXPECT_EQ("", s.field_label(0));
    EXPECT_EQ("", s.field_label(10));
}

TEST(DayCodes, FormulaAndYearsBefore1989)
{
    struct Case {
        int year, month, day;
        DayCode code;
    };
    // A code is 1000 per year since 1989, plus 50 per month after January, plus the day: March 1,
    // 1991 gives 2000 + 100 + 1 = 2101. A year before 1989 counts as 1989, so June 15, 1988 gives
    // 250 + 15 = 265. December 31, 2054 would be 65581, which does not fit in 16 bits and becomes
    // 65535.
    const std::vector<Case> cases = {
        {1991, 3, 1, 2101},    {1991, 12, 31, 2581},  {1988, 6, 15, 265},
        {1989, 1, 1, 1},       {2021, 12, 31, 32581}, {2022, 1, 1, 33001},
        {2026, 12, 23, 37573}, {2054, 11, 30, 65530}, {2054, 12, 31, 65535} /* beyond: last code */,
        {2060, 1, 1, 65535}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.code, day_code(c.year, c.month, c.day))
            << c.year << "-" << c.month << "-" << c.day;
    }
}

// Codes that no real date produces must still give a text. With 650 the twelve months are used up,
// so the month name is empty and 650 - 600 = 50 is left as the day. With 1000 the same step leaves
// 400.
TEST(DayCodes, DayTextOfCodesAcrossTheWholeRange)
{
    const std::vector<std::pair<DayCode, std::string>> cases = {
        {2101, "March 1, 1991 "},
        {2581, "December 31, 1991 "},
        {0, "January 0, 1989 "},
        {650, " 50, 1989 "},
        {1000, " 400, 1989 "},        // a remainder of exactly 1000 stays
                                      // in its year
        {2050, "January 50, 1991 "},  // a remainder of exactly 50 stays in its month
        {33001, "January 1, 2022 "},
        {37573, "December 23, 2026 "},
        {50000, " 400, 2038 "},
        {65530, "November 30, 2054 "},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(text, day_text(code)) << code;
    }
    EXPECT_EQ(14u, day_text(2101).size());
}

TEST(DayCodes, EveryDateTo2054ComesBackFromItsCode)
{
    static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int year = 1989; year <= 2054; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= days[static_cast<std::size_t>(month - 1)]; ++day) {
                // Worked out here in long, so a value beyond 16 bits can be seen and skipped
                // instead of wrapping. That drops December 2054, whose first day would be 65551.
                const long expected = (year - 1989) * 1000L + 50L * (month - 1) + day;
                if (expected > 65535) {
                    continue;
                }
                const DayCode code = day_code(year, month, day);
                // ASSERT stops at the first wrong date, where EXPECT could report thousands.
                ASSERT_EQ(expected, code);
                const std::string text = std::string(month_name(month)) + " " +
                                         std::to_string(day) + ", " + std::to_string(year) + " ";
                ASSERT_EQ(text, day_text(code));
            }
        }
    }
}

TEST(TextHelpers, FilledTrimCaseNumbers)
{
    EXPECT_FALSE(is_filled(""));
    EXPECT_FALSE(is_filled("   "));
    // These results fit an unsigned comparison with 80 blanks: a text is filled when it sorts
    // after them. A tab sorts before a blank, so a leading tab makes the text unfilled whatever
    // follows, while 0xB0 sorts after it.
    EXPECT_FALSE(is_filled("\tword"));
    EXPECT_TRUE(is_filled(" a"));
    EXPECT_FALSE(is_filled(std::string(80, ' ')));
    EXPECT_TRUE(is_filled(std::string(81, ' ')));
    EXPECT_TRUE(is_filled(std::string(80, ' ') + "\t")) << "longer than the 80 blanks";
    EXPECT_TRUE(is_filled("\xB0"));
    // Control characters are stripped along with blanks.
    EXPECT_EQ("", trim_left(" \t \x01"));
    EXPECT_EQ("a b ", trim_left("\t  a b "));
    // trim_left and upper_case also cut their result to 80 characters.
    EXPECT_EQ(80u, trim_left(std::string(100, 'x')).size());
    // Bytes above 127 pass through unchanged.
    EXPECT_EQ("ABC\x82\xE9", upper_case("abc\x82\xE9"));
    EXPECT_EQ(80u, upper_case(std::string(90, 'a')).size());
    std::string text = "a b   ";
    trim_right(text, ' ');
    EXPECT_EQ("a b", text);
    text = "    ";
    trim_right(text, ' ');
    EXPECT_EQ("", text);
    EXPECT_EQ("65535", int_text(65535));
    EXPECT_EQ("0", int_text(0));
    // The result is six characters wide: short numbers are padded with blanks, and 12345 loses its
    // closing bracket.
    EXPECT_EQ("[5]   ", bracket_number(5));
    EXPECT_EQ("[1234]", bracket_number(1234));
    EXPECT_EQ("[12345", bracket_number(12345));
}

// Blanks around the number and one sign are accepted, but anything else in the text means no
// number rather than a partly read one. Eleven digits are refused as well, although a 64-bit long
// could hold them.
TEST(TextHelpers, NumbersInTexts)
{
    const std::pair<const char*, std::optional<long>> cases[] = {{"12", 12},
                                                                 {"  12 ", 12},
                                                                 {"-5", -5},
                                                                 {"+7", 7},
                                                                 {"0", 0},
                                                                 {"2500", 2500},
                                                                 {"", std::nullopt},
                                                                 {"   ", std::nullopt},
                                                                 {"12a", std::nullopt},
                                                                 {"1 2", std::nullopt},
                                                                 {"EDITOR.", std::nullopt},
                                                                 {"12345678901", std::nullopt}};
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(value, number_in(text)) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace torvela
