// DOS name rules: canonical names, wildcards, 8.3 host names, aliases and their stability,
// code page 437.
#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_drives.h"
#include "platform/dos_paths.h"

namespace torvela::platform {
namespace {

// A name or path and the text expected from it, shared by the tables for canonical names,
// shortened paths and aliases.
struct TextCase {
    std::string input;
    std::string expected;
};

TEST(DosNames, CanonicalNameCutsUpperCasesAndDropsTrailingDot)
{
    // Blanks around each part go, then the base is cut to eight characters and the extension to
    // three. The extension is what stands between the first dot and the second, so "a.b.c" loses
    // its "c". A name with nothing before the dot comes out empty, except "." and "..".
    const std::vector<TextCase> cases = {
        {"readme.txt", "README.TXT"},
        {"README.TXT", "README.TXT"},
        {"verylongname.text", "VERYLONG.TEX"},
        {"name.", "NAME"},
        {"  spaced  ", "SPACED"},
        {"base .ext", "BASE.EXT"},
        {"a.b.c", "A.B"},
        {".profile", ""},
        {"", ""},
        {".", "."},
        {"..", ".."},
        {"*.txt", "*.TXT"},
        {"Let*", "LET*"},
        {"\x84rger.txt", "\x84RGER.TXT"},  // bytes above 127 stay as they are
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, canonical_name(c.input)) << "name: \"" << c.input << '"';
    }
}

TEST(DosNames, APathWithItsNamesCutKeepsItsFormAndNamesTheSameFile)
{
    // Each component is cut by itself and the shape of the path stays: "C:WORK" gains no root, "."
    // and ".." are not resolved, and a closing backslash remains. Forward slashes turn into
    // backslashes. ".profile" keeps its text here, where canonical_name gives an empty name.
    const std::vector<TextCase> cases = {
        {"a.b.c", "A.B"},
        {"  longfilename.text ", "LONGFILE.TEX"},
        {"c:work/longfilename.text", "C:WORK\\LONGFILE.TEX"},
        {"d:\\..\\one.two.three\\.\\x", "D:\\..\\ONE.TWO\\.\\X"},
        {"sub\\", "SUB\\"},
        {".profile", ".PROFILE"},
        {"*.text", "*.TEX"},
        {"", ""},
    };
    // Both letters used in the table need a drive; D: serves the path that starts with "d:".
    const DosDrives drives({{'C', "/"}, {'D', "/"}}, 'C', false);
    for (const auto& c : cases) {
        const auto cut = dos_paths::short_names_path(c.input);
        EXPECT_EQ(c.expected, cut) << "path: \"" << c.input << '"';
        // Cutting must not change what a path points to, so the long and the cut form have to
        // resolve alike.
        EXPECT_EQ(drives.full_path(c.input), drives.full_path(cut)) << "path: \"" << c.input << '"';
    }
}

// One mask tried against one name, with the answer wildcard_match should give.
struct MatchCase {
    std::string mask;
    std::string name;
    bool matches;
};

TEST(DosNames, WildcardsCompareEightPlusThreePaddedWithBlanks)
{
    // Mask and name are compared position by position, eight for the base and three for the
    // extension, short parts filled with blanks. "*.T?" fails on "A.TXT" because its third
    // position is a blank against "T". "?.TXT" fails on "AB.TXT" because its second is a blank
    // against "B".
    const std::vector<MatchCase> cases = {
        {"*.*", "README.TXT", true},
        {"*.*", "README", true},
        {"*.*", "..", true},
        {"*.*", ".", true},
        {"*.TXT", "README.TXT", true},
        {"*.TXT", "README", false},
        {"*.TXT", "..", false},
        {"*", "README", true},
        {"*", "README.TXT", false},  // a mask without a dot has a blank extension
        {"*.", "README", true},
        {"*.", "A.TXT", false},
        {"LET*.*", "LETTER.DOC", true},
        {"LET*.*", "LET", true},
        {"LET*.*", "LTTER", false},
        {"?.TXT", "A.TXT", true},
        {"?.TXT", "AB.TXT", false},
        {"A??.*", "A.TXT", true},  // "?" matches the padding
        {"A??.*", "ABCD.TXT", false},
        {"*.T?T", "A.TXT", true},
        {"*.T?", "A.TXT", false},
        {"READ*ME.TXT", "READXX.TXT", true},  // "*" fills its part, what follows is ignored
        {"readme.txt", "README.TXT", true},
        {"A*.B*", "ALPHA.BAT", true},
        {"A*.B*", "ALPHA.CAT", false},
        {"..", "..", true},
        {"..", ".", false},
        {"????????.???", "ABCDEFGH.IJK", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.matches, wildcard_match(c.mask, c.name))
            << "mask \"" << c.mask << "\" name \"" << c.name << '"';
    }
}

TEST(DosNames, ShortHostNamesFollowTheEightThreeRules)
{
    // A name that passes can be shown as it is, apart from case; one that fails needs an alias.
    // The test is stricter than canonical_name, which would turn "name." into NAME and "a.b.c"
    // into A.B.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"readme.txt", true},
        {"README.TXT", true},
        {"a", true},
        {"ABCDEFGH.IJK", true},
        {"~1", true},
        {"a-b_c!#$.%&'", true},
        {"\xc3\xa9t\xc3\xa9.txt", true},  // UTF-8 letters that code page 437 has
        {"abcdefghi", false},
        {"a.abcd", false},
        {"a b.txt", false},
        {"a.b.c", false},
        {".profile", false},
        {"name.", false},
        {"", false},
        {".", false},
        {"..", false},
        {"a+b", false},
        {"a,b", false},
        {"a;b", false},
        {"a=b", false},
        {"a[b]", false},
        {"a*", false},
        {"a?", false},
        {"a:b", false},
        {"a\"b", false},
        {"a<b", false},
        {"a|b", false},
        {"tab\tx", false},
        {"\xff.txt", false},                      // not UTF-8
        {"\xe6\x97\xa5\xe6\x9c\xac.txt", false},  // not in code page 437
    };
    for (const auto& [name, valid] : cases) {
        EXPECT_EQ(valid, is_short_name(name)) << "host name: \"" << name << '"';
    }
    // The result is in code page 437, one byte per character. Only the "t" is raised: the accented
    // letter keeps its small form, byte 82 hex.
    EXPECT_EQ("\x82T\x82.TXT", plain_short_name("\xc3\xa9t\xc3\xa9.txt"));
}

// The short names a fresh table gives to one directory read.
std::vector<std::string> short_names(const std::vector<std::string>& host_names)
{
    // A new table for each call, so numbers given in one case cannot push up those of the next.
    ShortNameTable table;
    table.update(host_names);
    std::vector<std::string> out;
    for (const auto& name : host_names) {
        const auto* short_name = table.short_name_of(name);
        // The placeholder keeps one result for each input, in the order given, even when the table
        // has no short name for it.
        out.push_back(short_name == nullptr ? "(none)" : *short_name);
    }
    return out;
}

TEST(DosNames, AliasesOfLongAndInvalidNames)
{
    // Blanks and leading dots are dropped, and what DOS cannot show becomes "_", one for each
    // character, or for each byte where the name is not UTF-8. The extension follows the last dot,
    // so "archive.tar.gz" gives GZ. The base is then cut to six to make room for "~1"; if nothing
    // is left of it, "_" stands in. The octal escapes keep the "b" after them from being read as a
    // hex digit.
    const std::vector<TextCase> cases = {
        {"a long file name.txt", "ALONGF~1.TXT"},
        {".bashrc", "BASHRC~1"},
        {"..hidden.conf", "HIDDEN~1.CON"},
        {"archive.tar.gz", "ARCHIV~1.GZ"},
        {"name.", "NAME~1"},
        {"a+b,c.txt", "A_B_C~1.TXT"},
        {"verylongfilename", "VERYLO~1"},
        {"report.markdown", "REPORT~1.MAR"},
        {"x.t x t", "X~1.TXT"},
        {"\303\234bung.markdown", "\232BUNG~1.MAR"},   // a capital U-umlaut
        {"\xe6\x97\xa5\xe6\x9c\xac.txt", "__~1.TXT"},  // characters code page 437 lacks
        {"\xff\xfe.txt", "__~1.TXT"},                  // bytes that are not UTF-8
        {"...", "_~1"},
        {" ", "_~1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::vector<std::string>{c.expected}, short_names({c.input}))
            << "host name: \"" << c.input << '"';
    }
    // The number takes its room from the base, which together with it stays within eight
    // characters: "~10" leaves five, "~123456" leaves one.
    EXPECT_EQ("ALONG~10.TXT", alias_text({"ALONGFIL", "TXT"}, 10));
    EXPECT_EQ("A~123456", alias_text({"A", ""}, 123456));
}

TEST(DosNames, CaseTwinsLeaveThePlainNameToTheUpperCaseOneElseTheSmallest)
{
    // Capitals sort before small letters in byte order, so after README.TXT the next is
    // "ReadMe.txt" with ~1, then "readme.txt" with ~2.
    EXPECT_EQ((std::vector<std::string>{"README~2.TXT", "README.TXT", "README~1.TXT"}),
              short_names({"readme.txt", "README.TXT", "ReadMe.txt"}));
    // With no fully upper-case twin the plain name goes to the smallest in byte order, here
    // "Readme.txt".
    EXPECT_EQ((std::vector<std::string>{"README~1.TXT", "README.TXT"}),
              short_names({"readme.txt", "Readme.txt"}));
}

TEST(DosNames, AliasesAreGivenOverTheSortedDirectoryAndSkipTakenNames)
{
    // Numbers follow the sorted names, not the order of the listing: "one" sorts before "two" and
    // gets ~1 although it is passed second.
    EXPECT_EQ((std::vector<std::string>{"LONGNA~2.TXT", "LONGNA~1.TXT"}),
              short_names({"long name two.txt", "long name one.txt"}));
    // A plain name that looks like an alias keeps it; the alias takes the next number.
    EXPECT_EQ((std::vector<std::string>{"ALONGN~2.TXT", "ALONGN~1.TXT"}),
              short_names({"a long name.txt", "alongn~1.txt"}));
}

TEST(DosNames, AliasesNeverChangeOrMoveWhileTheTableLives)
{
    ShortNameTable table;
    // update() takes the whole listing of the directory each time, not just what is new; a name
    // left out counts as gone.
    table.update({"a long file name.txt"});
    EXPECT_EQ("ALONGF~1.TXT", *table.short_name_of("a long file name.txt"));

    // A newcomer that sorts first does not take the number already given.
    table.update({"a long file name.txt", "a long file name 2.txt"});
    // The newcomer does sort first: a blank comes before the dot at the point where the two names
    // differ.
    EXPECT_EQ("ALONGF~1.TXT", *table.short_name_of("a long file name.txt"));
    EXPECT_EQ("ALONGF~2.TXT", *table.short_name_of("a long file name 2.txt"));

    // The file goes: its alias stays reserved for it, finds nothing, and comes back with it.
    table.update({"a long file name 2.txt"});
    EXPECT_EQ(nullptr, table.short_name_of("a long file name.txt"));
    // The lookup by alias finds nothing either, so a reserved alias cannot lead to a file that is
    // gone.
    EXPECT_EQ(nullptr, table.host_name_of("ALONGF~1.TXT"));
    table.update({"a long file name 2.txt", "a long file name 3.txt"});
    // ~1 is held for the missing file and ~2 is in use, so the next free number is 3.
    EXPECT_EQ("ALONGF~3.TXT", *table.short_name_of("a long file name 3.txt"));
    table.update({"a long file name.txt", "a long file name 2.txt", "a long file name 3.txt"});
    EXPECT_EQ("ALONGF~1.TXT", *table.short_name_of("a long file name.txt"));
    EXPECT_EQ("a long file name 3.txt", *table.host_name_of("ALONGF~3.TXT"));
}

TEST(DosNames, ANameOnceShownStaysWithItsFileWhenATwinArrives)
{
    ShortNameTable table;
    table.update({"readme.txt"});
    table.update({"readme.txt", "README.TXT"});
    // In a single first listing the upper-case twin would get the plain name; here the earlier
    // holder has already been shown under it and keeps it.
    EXPECT_EQ("README.TXT", *table.short_name_of("readme.txt"));
    EXPECT_EQ("README~1.TXT", *table.short_name_of("README.TXT"));

    // A plain name goes with its file; the next holder gets it.
    table.update({"README.TXT"});
    table.update({"README.TXT", "Readme.Txt"});
    // The plain name was free once "readme.txt" had gone, yet this file keeps the alias it was
    // given, and the newcomer takes the plain name.
    EXPECT_EQ("README~1.TXT", *table.short_name_of("README.TXT"));
    EXPECT_EQ("README.TXT", *table.short_name_of("Readme.Txt"));
}

TEST(DosNames, AFileCarryingAGoneAliasAsItsOwnNameTakesIt)
{
    ShortNameTable table;
    table.update({"a long name.txt"});
    // An empty listing removes the file but not the reservation of its alias.
    table.update({});
    table.update({"ALONGN~1.TXT"});
    EXPECT_EQ("ALONGN~1.TXT", *table.short_name_of("ALONGN~1.TXT"));
    table.update({"ALONGN~1.TXT", "a long name.txt"});
    // The one case here where a returning file does not get its old alias back: ~1 is now the real
    // name of another file, so it moves on to ~2.
    EXPECT_EQ("ALONGN~2.TXT", *table.short_name_of("a long name.txt"));
}

TEST(DosNames, CodePage437RoundTripsThroughUtf8)
{
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop. Bytes below 32 are left out of the round trip.
    for (int byte = 32; byte < 256; ++byte) {
        const std::string dos(1, static_cast<char>(byte));
        EXPECT_EQ(dos, cp437_from_utf8(utf8_from_cp437(dos))) << "byte " << byte;
    }
    EXPECT_EQ("\xc3\xa4", utf8_from_cp437("\x84"));
    EXPECT_EQ("\xe2\x96\x91", utf8_from_cp437("\xb0"));
    // Text with no exact form in code page 437 gives no value at all instead of a substitute, so a
    // caller has to handle the empty result. The "_" seen in aliases is put in by the alias rules.
    EXPECT_EQ(std::nullopt, cp437_from_utf8("\xe2\x82\xac"));  // the euro sign
    EXPECT_EQ(std::nullopt, cp437_from_utf8("\xc0\xaf"));      // an overlong "/"
    EXPECT_EQ(std::nullopt, cp437_from_utf8("\xc3"));          // cut short
}

}  // namespace
}  // namespace torvela::platform
