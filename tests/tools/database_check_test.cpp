// The corruption corpus of check and --repair: a sound set, and the same set spoilt in each of
// the ways a crash, a full disk, another program or a hand with a hex editor spoils it. check
// calls every spoilt case unsound and no sound one, and the repaired copy of each case passes
// check.
#include "database_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "store/database_image.h"
#include "store/record.h"
#include "support/database_builder.h"

namespace torvela {
namespace {

using database_text::FileContents;

// Records and LineRecords have a fixed size and number 0 is the file's header, so number n starts
// at n times the size. The offsets below rest on this.
constexpr std::size_t record = stored_record_size;
constexpr std::size_t line = line_record_size;

// Ten lines is the longest chain that check accepts. Record 1 gets exactly that many, so a single
// LineRecord more makes it unsound.
std::string ten_lines()
{
    std::string text;
    for (int n = 1; n <= 10; ++n) {
        text += "line = line " + std::to_string(n) + " of ten\n";
    }
    return text;
}

// Record 1 has ten extra lines (LineRecords 1-10), record 2 two (11, 12), record 4 one (13).
FileContents sound_set()
{
    std::string text = "[database]\nname = SET\n[settings 0]\nrecord_limit = 100\n";
    text += "[record 1]\nfield1 = Ten lines\nadded = 2024-01-02\nmodified = 2026-02-28\n";
    text += ten_lines();
    text += "[record 2]\nfield1 = Two lines\nfield8 = Friend\nline = first\nline = second\n";
    text += "[record 3]\nfield1 = No lines\nmark = yes\n";
    text += "[record 4]\nfield1 = One line\nadded = 2024-02-29\nline = only\n";
    text += "[keywords]\nword = Friend\nword = Work\nword = Family\n";
    // The builder lays the set out and the four files are picked by name, which is the database
    // name SET with its extension. The corpus then works on plain bytes and can break rules that
    // the builder may keep.
    const auto files = database_text::file_bytes(testing::database_image(text));
    FileContents contents;
    contents.menu = files.at("SET.MDF");
    contents.data = files.at("SET.DTA");
    contents.lines = files.at("SET.LIN");
    contents.keywords = files.at("SET.KEY");
    return contents;
}

// Writes the low byte first: 1234 is 0x04D2 and is stored as D2 04. Both bytes must already be
// inside the string, since nothing is appended here.
void put_word(std::string& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// Each byte is made unsigned before the two are joined. Otherwise a low byte of 0x80 or more could
// be extended with its sign and spoil the high byte.
std::uint16_t word_of(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

// Places in the files.
std::size_t link_of(std::size_t r) { return r * record + 294; }
// A record's words follow its fields: link at 294, type at 296, then the two day codes. In record
// 0, the header, the word at 294 is the record count.
std::size_t added_of(std::size_t r) { return r * record + 298; }
std::size_t modified_of(std::size_t r) { return r * record + 300; }
// The offset leads to the length byte of field k, and the text starts one byte later. Writing 51
// here makes field 1 claim one character more than its capacity of 50.
std::size_t field_of(std::size_t r, std::size_t k) { return r * record + field_offset[k]; }
// A LineRecord starts with the number of its owner, followed by the number of the next one in the
// chain. In LineRecord 0 this second word is the count given out.
std::size_t next_of(std::size_t n) { return n * line + 2; }
// The length byte, with the text right after it at offset 5. A length of 70 is the most that is
// sound.
std::size_t text_length_of(std::size_t n) { return n * line + 4; }

// LineRecords added at the end of the line file, chained after LineRecord `after`.
void lengthen_chain(FileContents& f, std::size_t after, int extra)
{
    std::string& lines = *f.lines;
    std::size_t previous = after;
    for (int i = 0; i < extra; ++i) {
        // The header takes number 0, so the number of LineRecords in the file is also the number
        // of the next one. The sound set has 0 to 13, and the first one added is 14.
        const std::size_t n = lines.size() / line;
        std::string fresh(line, '\0');
        put_word(fresh, 0, 1);
        // The length has to match the five letters put in below. The replacement is as long as
        // what it replaces, so the LineRecord keeps its size.
        fresh[4] = 5;
        fresh.replace(5, 5, "extra");
        lines += fresh;
        // The new LineRecord is appended before the old end is linked to it, and the header's
        // count is raised as well. The only rule broken is then the length of the chain, which is
        // what these cases are about.
        put_word(lines, next_of(previous), static_cast<std::uint16_t>(n));
        put_word(lines, 2, static_cast<std::uint16_t>(n));
        previous = n;
    }
}

std::string keyword_lines(int count, const std::string& prefix = "Word")
{
    std::string text;
    for (int n = 1; n <= count; ++n) {
        // With the default prefix the lines read "Word 1", "Word 2" and so on. 59 of them are
        // sound and 60 are not.
        text += prefix + " " + std::to_string(n) + "\r\n";
    }
    return text;
}

// One case: a name for the messages, whether check must find the result sound, and the change that
// is made to a fresh copy of the set.
struct Spoilt {
    const char* name;
    bool sound;
    std::function<void(FileContents&)> spoil;
};

// The sound cases come first, as the limits check must not overstep, and the unsound ones follow.
// Several sit just past a limit that a sound case or the base set reaches: 59 and 60 keywords, a
// keyword of 65 and one of 66 characters, chains of ten and eleven.
std::vector<Spoilt> corpus()
{
    // These two hand out the file contents by reference, so the file must be present when they are
    // used; cases that remove a file reset the member instead. The cases capture them by value
    // because the functions returned here outlive this call.
    const auto data = [](FileContents& f) -> std::string& { return *f.data; };
    const auto lines = [](FileContents& f) -> std::string& { return *f.lines; };
    return {
        // Sound: what is odd but right.
        {"the set as written", true, [](FileContents&) {}},
        {"a length past its capacity in the unused fields of the data header", true,
         [=](FileContents& f) {
             data(f)[field_of(0, 1)] = static_cast<char>(200);
             data(f)[field_of(0, 8)] = static_cast<char>(99);
         }},
        {"leftovers after a field's text", true,
         [=](FileContents& f) { data(f)[field_of(3, 1) + 40] = 'Z'; }},
        {"leftovers after a line's text", true,
         [=](FileContents& f) { lines(f)[text_length_of(11) + 60] = 'Z'; }},
        {"no dates (day code 0)", true,
         [=](FileContents& f) {
             put_word(data(f), added_of(3), 0);
             put_word(data(f), modified_of(3), 0);
         }},
        {"the last calendar day a code holds", true,
         [=](FileContents& f) { put_word(data(f), modified_of(2), 65530); }},
        {"records past the count (a change that did not end)", true,
         [=](FileContents& f) { data(f) += std::string(2 * record, '\0'); }},
        {"LineRecords past those given out", true,
         [=](FileContents& f) { lines(f) += std::string(3 * line, 'x'); }},
        {"a LineRecord that no chain holds", true,
         [=](FileContents& f) { put_word(data(f), link_of(4), 0); }},
        {"an owner that is not the record", true,
         [=](FileContents& f) { put_word(lines(f), 12 * line, 3); }},
        {"any type word counts as a mark", true,
         [=](FileContents& f) { put_word(data(f), 2 * record + 296, 7); }},
        {"a deleted record", true,
         [=](FileContents& f) {
             // Zeroes the whole of record 4, its link included, so LineRecord 13 is left without a
             // chain. That by itself is sound too, as the case above shows.
             std::fill_n(data(f).begin() + static_cast<std::ptrdiff_t>(4 * record), record, '\0');
         }},
        {"the header's other words", true,
         [=](FileContents& f) {
             // These are the places where a record keeps its type and Added words. In the header,
             // values that would be wrong for a record, such as day code 65,535, must not be
             // reported.
             put_word(data(f), 296, 1234);
             put_word(data(f), 298, 65535);
         }},
        {"no keyword file", true, [](FileContents& f) { f.keywords.reset(); }},
        {"blank keyword lines and LF line ends", true,
         [](FileContents& f) { f.keywords = "\r\n   \nFriend\n\n\nWork"; }},
        {"59 keywords", true, [](FileContents& f) { f.keywords = keyword_lines(59); }},
        {"a keyword as long as the keyword field", true,
         [](FileContents& f) { f.keywords = std::string(65, 'k') + "   \r\n"; }},
        // Unsound.
        {"empty data file", false, [=](FileContents& f) { data(f).clear(); }},
        {"data file cut inside its header", false, [=](FileContents& f) { data(f).resize(100); }},
        {"data file missing", false, [](FileContents& f) { f.data.reset(); }},
        {"data file cut inside a record", false,
         [=](FileContents& f) { data(f).resize(3 * record + 151); }},
        {"data file cut after a record", false,
         [=](FileContents& f) { data(f).resize(3 * record); }},
        {"count past the file", false, [=](FileContents& f) { put_word(data(f), 294, 9); }},
        {"count of 65,535", false, [=](FileContents& f) { put_word(data(f), 294, 65535); }},
        {"field 1 longer than its capacity", false,
         [=](FileContents& f) { data(f)[field_of(1, 1)] = 51; }},
        {"field 8 longer than its capacity", false,
         [=](FileContents& f) { data(f)[field_of(2, 8)] = 66; }},
        {"field 9 length 255", false,
         [=](FileContents& f) { data(f)[field_of(3, 9)] = static_cast<char>(255); }},
        {"added day code 65,535", false,
         [=](FileContents& f) { put_word(data(f), added_of(1), 65535); }},
        {"modified on 30 February", false,
         [=](FileContents& f) { put_word(data(f), modified_of(4), 35080); }},
        {"a day code of day 0", false,
         [=](FileContents& f) { put_word(data(f), added_of(2), 35000); }},
        {"line file missing", false, [](FileContents& f) { f.lines.reset(); }},
        {"empty line file", false, [=](FileContents& f) { lines(f).clear(); }},
        {"line file cut inside its header", false, [=](FileContents& f) { lines(f).resize(40); }},
        {"line file cut inside a LineRecord", false,
         [=](FileContents& f) { lines(f).resize(12 * line + 30); }},
        {"line file cut inside a chain", false,
         [=](FileContents& f) { lines(f).resize(5 * line); }},
        {"line header gives out more than the file holds", false,
         [=](FileContents& f) { put_word(lines(f), 2, 40); }},
        {"a line longer than its capacity", false,
         [=](FileContents& f) { lines(f)[text_length_of(12)] = 71; }},
        {"a chain past the end of the line file", false,
         [=](FileContents& f) { put_word(data(f), link_of(4), 500); }},
        {"a chain that comes back on itself", false,
         [=](FileContents& f) { put_word(lines(f), next_of(12), 11); }},
        {"a chain that leads into another record's", false,
         [=](FileContents& f) { put_word(lines(f), next_of(13), 11); }},
        {"two records with one chain", false,
         [=](FileContents& f) { put_word(data(f), link_of(3), 11); }},
        {"a chain of 11 LineRecords", false, [](FileContents& f) { lengthen_chain(f, 10, 1); }},
        {"a chain of 12 LineRecords", false, [](FileContents& f) { lengthen_chain(f, 10, 2); }},
        {"a chain of 20 LineRecords", false, [](FileContents& f) { lengthen_chain(f, 10, 10); }},
        {"menu file of 5 records", false, [](FileContents& f) { f.menu.resize(5 * record); }},
        {"empty menu file", false, [](FileContents& f) { f.menu.clear(); }},
        {"menu file cut inside a record", false,
         [](FileContents& f) { f.menu.resize(f.menu.size() - 100); }},
        {"a settings field longer than its capacity", false,
         [](FileContents& f) { f.menu[field_of(0, 1)] = 60; }},
        {"a keyword longer than the keyword field", false,
         [](FileContents& f) { f.keywords = "Friend\r\n" + std::string(66, 'k') + "\r\n"; }},
        {"60 keywords", false, [](FileContents& f) { f.keywords = keyword_lines(60); }},
        {"100 keywords, one too long", false,
         [](FileContents& f) { f.keywords = keyword_lines(100) + std::string(80, 'k'); }},
        {"data and line files missing", false,
         [](FileContents& f) {
             // With both files gone the repair has nothing to copy from, yet it must still return
             // a data file and a line file.
             f.data.reset();
             f.lines.reset();
         }},
        {"count past the file and a broken chain", false,
         [=](FileContents& f) {
             // Two faults in different files: the header claims seven records where four exist,
             // and the chain of record 1 jumps from its fifth LineRecord to one far past the end
             // of the file.
             put_word(data(f), 294, 7);
             put_word(lines(f), next_of(5), 900);
         }},
    };
}

TEST(CheckCorpus, CheckFlagsEveryUnsoundCaseAndNoSoundOneAndEveryRepairedCopyIsSound)
{
    const FileContents base = sound_set();
    // The corpus writes to fixed LineRecord numbers, so the numbering is checked first. If the
    // builder handed them out in another order, the cases would spoil other places than their
    // names say.
    ASSERT_EQ(1, word_of(*base.data, link_of(1)));
    ASSERT_EQ(11, word_of(*base.data, link_of(2)));
    ASSERT_EQ(13, word_of(*base.data, link_of(4)));
    const auto cases = corpus();
    int unsound = 0;
    int repaired_sound = 0;
    for (const Spoilt& c : cases) {
        // Every case starts from a newly built set, so no damage carries over from the one before.
        FileContents files = sound_set();
        c.spoil(files);
        const auto report = database_check::check("SET", files);
        if (c.sound) {
            // front() is reached only when the check fails, which means that there is a problem to
            // show.
            EXPECT_TRUE(report.problems.empty())
                << c.name << ": called unsound: " << report.problems.front();
            // Sound cases end here and are not repaired, so what the repair makes of a sound set
            // is not tested.
            continue;
        }
        ++unsound;
        EXPECT_FALSE(report.problems.empty()) << c.name << ": called sound";
        // The repair gets the spoilt files themselves and not the report, and its result goes
        // through the same check again.
        const FileContents mended = database_check::repaired(files);
        const auto again = database_check::check("SET", mended);
        // Each problem left in the copy becomes a failure of its own, with the name of the case,
        // and the loop goes on to the remaining cases.
        for (const std::string& problem : again.problems) {
            ADD_FAILURE() << c.name << ": the repaired copy: " << problem;
        }
        repaired_sound += again.problems.empty() ? 1 : 0;
        // The copy is a set the program can open: every file is there.
        EXPECT_TRUE(mended.data && mended.lines) << c.name;
    }
    // Printed on passing runs too. When the test passes, the second and third numbers are equal.
    std::printf("corruption corpus: %zu cases, %d unsound, %d repaired copies sound\n",
                cases.size(), unsound, repaired_sound);
}

}  // namespace
}  // namespace torvela
