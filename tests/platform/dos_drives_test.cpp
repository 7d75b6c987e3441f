// DOS drives over real temporary directories: the drive table, paths both ways, lookup through
// short names, directory search with masks and attributes, current directories, deleting.
#include "platform/dos_drives.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "support/temporary_directory.h"

namespace torvela::platform {
namespace {

using testing::TemporaryDirectory;

// Keeps the order of the entries, so a comparison with a literal list checks the sorting of a
// search as well as its contents.
std::vector<std::string> names_of(const std::vector<DirEntry>& entries)
{
    std::vector<std::string> names;
    for (const auto& e : entries) {
        names.push_back(e.name);
    }
    return names;
}

// The result points into the caller's vector and dies with it. A temporary search result may
// therefore only be compared with nullptr in the same expression; to read fields, keep the vector
// in a local first. An absent name gives nullptr.
const DirEntry* entry_named(const std::vector<DirEntry>& entries, const std::string& name)
{
    for (const auto& e : entries) {
        if (e.name == name) {
            return &e;
        }
    }
    return nullptr;
}

// The arguments are the start directory, the home directory and the text of the drive variable,
// where nullptr stands for an unset variable. The paths here are only text: the table is worked
// out without making any of these directories.
TEST(DosDriveTable, StartHomeAndRootThenTheEnvironmentReplacesOrAdds)
{
    using Table = DosDrives::DriveTable;
    EXPECT_EQ((Table{{'C', "/work/start"}, {'H', "/home/ann"}, {'Z', "/"}}),
              DosDrives::table_from_environment("/work/start/", "/home/ann", nullptr));
    // C is named in the text and so replaces the start directory, D is added, and H and Z keep
    // their defaults.
    EXPECT_EQ((Table{{'C', "/home/ann/dos"}, {'D', "/mnt/data"}, {'H', "/home/ann"}, {'Z', "/"}}),
              DosDrives::table_from_environment("/work/start", "/home/ann",
                                                "C=/home/ann/dos,D=/mnt/data"));
    // Blanks around items, lower-case letters, relative paths (from the start directory) and
    // trailing slashes are understood; malformed items are left out.
    EXPECT_EQ(
        (Table{{'C', "/work/start"}, {'D', "/mnt/x"}, {'F', "/work/start/rel/dir"}, {'Z', "/"}}),
        DosDrives::table_from_environment("/work/start", "",
                                          " d = /mnt/x/ , bad, 1=/x, E=, GH=/y, f=rel/dir,,"));
    // A leading tilde stands for the home directory, alone or in front of further names. H stays
    // in the table although E now has the same root.
    EXPECT_EQ((Table{{'C', "/work/start"},
                     {'D', "/home/ann/dos"},
                     {'E', "/home/ann"},
                     {'H', "/home/ann"},
                     {'Z', "/"}}),
              DosDrives::table_from_environment("/work/start", "/home/ann", "D=~/dos,E=~"));
    // Dot parts are worked out before the path is stored: /srv/./data/.. becomes /srv. The empty
    // home directory means that there is no drive H.
    EXPECT_EQ((Table{{'C', "/work/start"}, {'Z', "/srv"}}),
              DosDrives::table_from_environment("/work/start", "", "Z=/srv/./data/.."));
}

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the callers pass
    // string literals.
    ScopedVariable(const char* name, const std::string& value) : name_(name)
    {
        // A null result means that the variable was unset, which differs from being set to an
        // empty text. The old text has to be copied before setenv, which may invalidate what
        // getenv returned.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that did not exist is removed again instead of being left empty, so later code
    // sees it as unset.
    ~ScopedVariable()
    {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would put the old value back at the end of its own life, while the first object still
    // needs the new one.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    // Empty when the variable was not set before; the destructor chooses between setting and
    // unsetting by this.
    std::optional<std::string> old_;
};

TEST(DosDriveTable, ARealRunTakesTheWorkingDirectoryHomeAndTorvelaDrives)
{
    TemporaryDirectory dir;
    dir.make_directory("home");
    dir.make_directory("data");
    // The working directory belongs to the whole process, so it is remembered here and put back at
    // the end for the tests that run later.
    const auto before = std::filesystem::current_path();
    // This must come before the drives are made, because drive C takes its root from the working
    // directory of that moment.
    std::filesystem::current_path(dir.path());
    {
        const ScopedVariable home("HOME", dir.str() + "/home");
        const ScopedVariable table("TORVELA_DRIVES", "D=" + dir.str() + "/data");
        auto drives = DosDrives::for_this_process();
        // Read back from the system instead of taken from the temporary directory's own text: the
        // two can differ when a symbolic link lies on the way there.
        const auto start = std::filesystem::current_path().string();
        EXPECT_EQ(
            (DosDrives::DriveTable{
                {'C', start}, {'D', dir.str() + "/data"}, {'H', dir.str() + "/home"}, {'Z', "/"}}),
            drives.drives());
        EXPECT_EQ("C:\\", drives.current_directory());
        EXPECT_TRUE(drives.follows_host_directory());
        ASSERT_EQ(dos_error::none, drives.change_directory("D:\\"));
        // The system reports its working directory with links resolved, so the expected side is
        // made canonical too.
        EXPECT_EQ(std::filesystem::canonical(dir.path() / "data"), std::filesystem::current_path());
    }
    std::filesystem::current_path(before);
}

class DosDrivesTest : public ::testing::Test {
protected:
    // The drive table is built before the body runs, so D gets its root before the directory
    // "data" exists. The last argument, false, keeps the working directory of the process out of
    // these tests.
    DosDrivesTest()
        : drives_({{'C', dir_.str()}, {'D', (dir_.path() / "data").string()}, {'Z', "/"}}, 'C',
                  false)
    {
        dir_.make_directory("data");
        dir_.make_directory("work");
        dir_.write("readme.txt", "hello");
        dir_.write("work/a long file name.txt", "long");
        dir_.write("work/notes.txt", "n");
        dir_.write("data/x.dta", "12345678");
    }

    // Must stay declared before the drives: members are initialised in order of declaration, and
    // the drive roots are taken from this directory's path.
    TemporaryDirectory dir_;
    DosDrives drives_;
};

TEST_F(DosDrivesTest, FullPathResolvesAgainstTheCurrentDirectoryOfEachDrive)
{
    // Names are cut to eight characters and extensions to three, in every part of a path:
    // "notes.text" becomes NOTES.TEX, and "A.B.C" loses everything from its second dot. Going up
    // from the root stays at the root, outer blanks and doubled separators vanish, and an empty
    // path is the current directory.
    const std::vector<std::pair<std::string, std::string>> at_root = {
        {"readme.txt", "C:\\README.TXT"},
        {"c:/work/notes.text", "C:\\WORK\\NOTES.TEX"},
        {"..\\..\\a", "C:\\A"},
        {"C:\\WORK\\..\\.", "C:\\"},
        {"  demo.mdf  ", "C:\\DEMO.MDF"},
        {"d:x", "D:\\X"},
        {"C:\\WORK\\\\NOTES.TXT", "C:\\WORK\\NOTES.TXT"},
        {"C:\\A.B.C\\verylongname.", "C:\\A.B\\VERYLONG"},
        {"", "C:\\"},
    };
    for (const auto& [input, expected] : at_root) {
        EXPECT_EQ(expected, drives_.full_path(input)) << "path: \"" << input << '"';
    }
    // Resolving a path is only a calculation and must not move the current directory.
    EXPECT_EQ("C:\\", drives_.current_directory());

    ASSERT_EQ(dos_error::none, drives_.change_directory("work"));
    EXPECT_EQ("C:\\WORK", drives_.current_directory());
    // A drive letter without a backslash starts from that drive's own directory: C:y lands in
    // WORK, while D:y lands in the root of D, which has not been moved.
    const std::vector<std::pair<std::string, std::string>> in_work = {
        {"x.txt", "C:\\WORK\\X.TXT"}, {"..", "C:\\"},   {"\\x", "C:\\X"},
        {"C:y", "C:\\WORK\\Y"},       {"D:y", "D:\\Y"}, {".\\sub\\..\\z", "C:\\WORK\\Z"},
    };
    for (const auto& [input, expected] : in_work) {
        EXPECT_EQ(expected, drives_.full_path(input)) << "path: \"" << input << '"';
    }
}

TEST_F(DosDrivesTest, ChangeDirectoryKeepsOneDirectoryPerDriveAndReportsCodes)
{
    EXPECT_EQ(dos_error::none, drives_.change_directory("C:\\WORK"));
    EXPECT_EQ(dos_error::path_not_found, drives_.change_directory("NOPE"));
    // The file exists in WORK, but a file is no directory, so the code is the same as for a
    // missing name.
    EXPECT_EQ(dos_error::path_not_found, drives_.change_directory("NOTES.TXT"));
    EXPECT_EQ(dos_error::invalid_drive, drives_.change_directory("Q:"));
    EXPECT_EQ(dos_error::invalid_drive, drives_.change_directory("Q:\\X"));
    // After four failed changes the last good directory still stands: a failure changes neither
    // drive nor directory.
    EXPECT_EQ("C:\\WORK", drives_.current_directory());

    // A drive letter alone makes that drive current, unlike the DOS command of the same form, and
    // leaves its remembered directory as it is.
    EXPECT_EQ(dos_error::none, drives_.change_directory("D:"));
    EXPECT_EQ('D', drives_.current_drive());
    EXPECT_EQ("D:\\", drives_.current_directory());
    // D is current now, yet C still resolves from WORK, because each drive remembers its own
    // directory.
    EXPECT_EQ("C:\\WORK\\X", drives_.full_path("C:X"));
    EXPECT_EQ(dos_error::none, drives_.change_directory("C:"));
    EXPECT_EQ("C:\\WORK", drives_.current_directory());
    EXPECT_EQ(dos_error::none, drives_.change_directory(".."));
    // The first step up already reached the root; another one succeeds and stays there instead of
    // failing.
    EXPECT_EQ(dos_error::none, drives_.change_directory(".."));
    EXPECT_EQ("C:\\", drives_.current_directory());
    EXPECT_EQ(dos_error::none, drives_.change_directory(""));
    EXPECT_EQ("C:\\", drives_.current_directory());
}

TEST_F(DosDrivesTest, ChangeDirectoryMovesTheHostWorkingDirectoryOnlyWhenAskedTo)
{
    const auto before = std::filesystem::current_path();
    ASSERT_EQ(dos_error::none, drives_.change_directory("WORK"));
    EXPECT_EQ(before, std::filesystem::current_path());

    // With the last argument true the constructor itself moves the process to the directory of the
    // current drive, which the next line checks before any change is asked for.
    DosDrives following({{'C', dir_.str()}}, 'C', true);
    EXPECT_EQ(std::filesystem::canonical(dir_.path()), std::filesystem::current_path());
    ASSERT_EQ(dos_error::none, following.change_directory("work"));
    EXPECT_EQ(std::filesystem::canonical(dir_.path() / "work"), std::filesystem::current_path());
    // The host path is built from the root as it was given and the name as the host spells it, so
    // it is "work" here, not WORK.
    EXPECT_EQ(dir_.str() + "/work", following.current_host_directory());
    std::filesystem::current_path(before);
}

TEST_F(DosDrivesTest, LookupGoesThroughShortNamesInAnyCase)
{
    // The answer carries the host's own spelling, because the host may tell upper from lower case
    // when the file is opened.
    EXPECT_EQ(dir_.str() + "/readme.txt", drives_.existing_host_path("C:\\README.TXT"));
    EXPECT_EQ(dir_.str() + "/readme.txt", drives_.existing_host_path("readme.TXT"));
    EXPECT_EQ(dir_.str() + "/work/a long file name.txt",
              drives_.existing_host_path("c:\\work\\alongf~1.txt"));
    EXPECT_EQ(dir_.str(), drives_.existing_host_path("C:\\"));
    EXPECT_EQ(std::nullopt, drives_.existing_host_path("C:\\a long file name.txt"));
    // A file in the middle of a path cannot be entered, so nothing is found below it.
    EXPECT_EQ(std::nullopt, drives_.existing_host_path("C:\\README.TXT\\X"));
    EXPECT_EQ(std::nullopt, drives_.existing_host_path("Q:\\README.TXT"));

    std::string host;
    // The code tells which part failed: file_not_found when only the last name is missing,
    // path_not_found when a directory on the way is. An unknown drive also counts as
    // path_not_found here, where a change of directory reports invalid_drive.
    EXPECT_EQ(dos_error::file_not_found, drives_.resolve_existing("C:\\WORK\\NONE.TXT", host));
    EXPECT_EQ(dos_error::path_not_found, drives_.resolve_existing("C:\\NONE\\X.TXT", host));
    EXPECT_EQ(dos_error::path_not_found, drives_.resolve_existing("Q:\\X.TXT", host));
}

TEST_F(DosDrivesTest, ANameThatMatchesNothingIsCreatedUnderItsDosName)
{
    // Only the new name takes the DOS form in capitals; the directory that exists already keeps
    // its host spelling.
    EXPECT_EQ(dir_.str() + "/work/NEW.TXT", drives_.host_path_for_create("work\\new.txt"));
    // A name that matches an existing file gives that file's path, so writing to it does not
    // create a second file differing only in case.
    EXPECT_EQ(dir_.str() + "/readme.txt", drives_.host_path_for_create("C:\\README.TXT"));
    EXPECT_EQ(dir_.str() + "/work/VERYLONG.TEX",
              drives_.host_path_for_create("C:\\work\\verylongname.text"));
    // Byte 0x8E is A-umlaut in code page 437 and goes to the host as the two UTF-8 bytes C3 84.
    EXPECT_EQ(dir_.str() + "/\xc3\x84RGER.TXT", drives_.host_path_for_create("\x8e"
                                                                             "rger.txt"));
    // There is no path to create for a missing directory, a name with a wildcard, a name with
    // nothing in front of its dot, or the root itself.
    EXPECT_EQ(std::nullopt, drives_.host_path_for_create("C:\\NOPE\\X.TXT"));
    EXPECT_EQ(std::nullopt, drives_.host_path_for_create("C:\\A*B.TXT"));
    EXPECT_EQ(std::nullopt, drives_.host_path_for_create("C:\\.profile"));
    EXPECT_EQ(std::nullopt, drives_.host_path_for_create("C:\\"));
}

TEST_F(DosDrivesTest, HostPathsBecomeDosPathsOnTheDriveWithTheLongestRoot)
{
    EXPECT_EQ("C:\\WORK\\ALONGF~1.TXT",
              drives_.dos_path_of_host(dir_.str() + "/work/a long file name.txt"));
    // The file lies below the roots of C, D and Z alike; D has the longest root and therefore the
    // shortest DOS path.
    EXPECT_EQ("D:\\X.DTA", drives_.dos_path_of_host(dir_.str() + "/data/x.dta"));
    EXPECT_EQ("C:\\", drives_.dos_path_of_host(dir_.str()));
    EXPECT_EQ("C:\\README.TXT", drives_.dos_path_of_host(dir_.str() + "/work/../readme.txt"));
    EXPECT_EQ("C:\\WORK\\NOTES.MAR", drives_.dos_path_of_host(dir_.str() + "/work/notes.markdown"))
        << "a file that does not exist yet is written in its DOS form";
    EXPECT_EQ("Z:\\", drives_.dos_path_of_host("/"));
    // A root is a prefix of whole names only.
    const std::string sibling = dir_.str() + "-sibling";
    // The sibling's path begins with the same characters as C's root but goes on with a hyphen
    // instead of a slash, so only the root of Z contains it.
    const auto dos = drives_.dos_path_of_host(sibling);
    ASSERT_TRUE(dos.has_value());
    EXPECT_EQ("Z:\\", dos->substr(0, 3));

    // Without a drive for the host's root, some host paths have no DOS form, and callers must
    // expect an empty result.
    DosDrives no_root({{'C', dir_.str()}}, 'C', false);
    EXPECT_EQ(std::nullopt, no_root.dos_path_of_host("/etc/passwd"));
}

TEST_F(DosDrivesTest, ATieOfRootsGoesToTheCurrentDrive)
{
    // Both roots are equally long, so length cannot decide. H is current and wins although C comes
    // first in the table.
    DosDrives twins({{'C', dir_.str()}, {'H', dir_.str()}}, 'H', false);
    EXPECT_EQ("H:\\README.TXT", twins.dos_path_of_host(dir_.str() + "/readme.txt"));
}

class DosFindTest : public DosDrivesTest {
protected:
    // The base class has already filled the directory, so these entries join readme.txt, data and
    // work. The sizes 300 and 0 and the names with a leading dot are there for the attribute and
    // size checks.
    DosFindTest()
    {
        dir_.write("NOTES.TXT", "notes");
        dir_.write("data.dta", std::string(300, 'd'));
        dir_.write(".hidden", "h");
        dir_.write("big file.doc", "");
        dir_.make_directory("sub");
        dir_.make_directory(".git");
        dir_.write("sub/inner.txt", "i");
    }
};

TEST_F(DosFindTest, MasksSelectPlainFilesAlwaysAndTheRestOnlyWhenAskedFor)
{
    // With no attributes asked for, directories and names with a leading dot are left out. "big
    // file.doc" does not fit a DOS name: its blank is dropped, six characters are kept and ~1 is
    // added, giving BIGFIL~1.DOC.
    EXPECT_EQ((std::vector<std::string>{"BIGFIL~1.DOC", "DATA.DTA", "NOTES.TXT", "README.TXT"}),
              names_of(drives_.find("*.*", 0)));
    EXPECT_EQ((std::vector<std::string>{"BIGFIL~1.DOC", "DATA", "DATA.DTA", "NOTES.TXT",
                                        "README.TXT", "SUB", "WORK"}),
              names_of(drives_.find("*.*", dos_attribute::directory)));
    // Asking for hidden entries adds .hidden but not .git, which is a directory as well: an entry
    // is shown only when each of its special attributes was asked for.
    EXPECT_EQ((std::vector<std::string>{"BIGFIL~1.DOC", "DATA.DTA", "HIDDEN~1", "NOTES.TXT",
                                        "README.TXT"}),
              names_of(drives_.find("*.*", dos_attribute::hidden)));
    EXPECT_EQ((std::vector<std::string>{"BIGFIL~1.DOC", "DATA", "DATA.DTA", "GIT~1", "HIDDEN~1",
                                        "NOTES.TXT", "README.TXT", "SUB", "WORK"}),
              names_of(drives_.find("C:\\*.*", dos_attribute::any_file)));
    EXPECT_EQ((std::vector<std::string>{"NOTES.TXT", "README.TXT"}),
              names_of(drives_.find("*.txt", dos_attribute::any_file)));
    // A mask without a dot matches only names without an extension, so DATA is found and DATA.DTA
    // is not.
    EXPECT_EQ((std::vector<std::string>{"DATA", "SUB", "WORK"}),
              names_of(drives_.find("*", dos_attribute::directory)));
    EXPECT_EQ((std::vector<std::string>{"README.TXT"}), names_of(drives_.find("readme.txt", 0)));
    EXPECT_TRUE(drives_.find("C:\\NOPE\\*.*", dos_attribute::any_file).empty());
    // The volume label attribute alone selects nothing, not even the plain files that the other
    // attributes let through.
    EXPECT_TRUE(drives_.find("*.*", dos_attribute::volume_label).empty());
}

TEST_F(DosFindTest, SubdirectoriesShowDotEntriesWhenDirectoriesAreAskedFor)
{
    EXPECT_EQ((std::vector<std::string>{".", "..", "INNER.TXT"}),
              names_of(drives_.find("C:\\SUB\\*.*", dos_attribute::any_file)));
    EXPECT_EQ((std::vector<std::string>{"INNER.TXT"}), names_of(drives_.find("C:\\SUB\\*.*", 0)));
    // The dot entries must match the mask like other names, and *.TXT does not match them.
    EXPECT_EQ((std::vector<std::string>{"INNER.TXT"}),
              names_of(drives_.find("C:\\SUB\\*.TXT", dos_attribute::any_file)));
    ASSERT_EQ(dos_error::none, drives_.change_directory("SUB"));
    EXPECT_EQ((std::vector<std::string>{".", "..", "INNER.TXT"}),
              names_of(drives_.find("*.*", dos_attribute::directory)));
    EXPECT_EQ((std::vector<std::string>{".", "..", "INNER.TXT"}),
              names_of(drives_.find("C:", dos_attribute::directory)))
        << "a drive alone lists its current directory";
    // A path that ends in a separator lists the whole directory; from SUB, one step up is the root
    // of C.
    EXPECT_EQ((std::vector<std::string>{"BIGFIL~1.DOC", "DATA.DTA", "NOTES.TXT", "README.TXT"}),
              names_of(drives_.find("..\\", 0)));
}

TEST_F(DosFindTest, EntriesCarryDosAttributesAndSizes)
{
    // Held in a local because the pointers from entry_named are read through on the following
    // lines.
    const auto all = drives_.find("*.*", dos_attribute::any_file);
    ASSERT_NE(nullptr, entry_named(all, "DATA.DTA"));
    EXPECT_EQ(300u, entry_named(all, "DATA.DTA")->size);
    EXPECT_EQ(dos_attribute::archive, entry_named(all, "DATA.DTA")->attributes);
    EXPECT_EQ("data.dta", entry_named(all, "DATA.DTA")->host_name);
    EXPECT_EQ(dos_attribute::directory, entry_named(all, "SUB")->attributes);
    EXPECT_EQ(0u, entry_named(all, "SUB")->size);
    EXPECT_EQ(dos_attribute::hidden | dos_attribute::archive,
              entry_named(all, "HIDDEN~1")->attributes);
    EXPECT_EQ(dos_attribute::hidden | dos_attribute::directory,
              entry_named(all, "GIT~1")->attributes);
    EXPECT_TRUE(drives_.is_directory("C:\\SUB"));
    EXPECT_TRUE(drives_.is_directory("C:\\"));
    EXPECT_FALSE(drives_.is_directory("C:\\DATA.DTA"));
    EXPECT_FALSE(drives_.is_directory("C:\\NONE"));
}

TEST_F(DosFindTest, TheNamesOfAListingComeWithTheKindsItRecorded)
{
    // The same entries as a whole find, with the attributes the listing knows and no size.
    for (const std::uint8_t mask : {std::uint8_t{0}, dos_attribute::any_file}) {
        const auto whole = drives_.find("*.*", mask);
        // This search answers from the listing alone, so it must agree with the full search on
        // names, order and filtering, while its sizes stay zero even for the 300 bytes of
        // DATA.DTA.
        const auto names = drives_.find_names("*.*", mask);
        EXPECT_EQ(names_of(whole), names_of(names)) << "mask " << int{mask};
    }
    const auto names = drives_.find_names("*.*", dos_attribute::any_file);
    EXPECT_EQ(dos_attribute::archive, entry_named(names, "DATA.DTA")->attributes);
    EXPECT_EQ(0u, entry_named(names, "DATA.DTA")->size);
    EXPECT_EQ("data.dta", entry_named(names, "DATA.DTA")->host_name);
    EXPECT_EQ(dos_attribute::directory, entry_named(names, "SUB")->attributes);
    EXPECT_EQ(dos_attribute::hidden | dos_attribute::archive,
              entry_named(names, "HIDDEN~1")->attributes);
    EXPECT_EQ((std::vector<std::string>{"NOTES.TXT", "README.TXT"}),
              names_of(drives_.find_names("*.TXT", 0)));
}

TEST_F(DosFindTest, FilesThatCannotBeWrittenAreReadOnly)
{
    // Permission bits do not stop root from writing, so for root the file would not count as
    // read-only.
    if (geteuid() == 0) {
        GTEST_SKIP() << "every file can be written by root";
    }
    dir_.write("locked.txt", "l");
    ::chmod((dir_.path() / "locked.txt").c_str(), 0444);
    const auto all = drives_.find("LOCKED.TXT", 0);
    ASSERT_EQ(1u, all.size());
    EXPECT_EQ(dos_attribute::read_only | dos_attribute::archive, all[0].attributes);
    // On the host, deleting needs write permission on the directory, not on the file, so a plain
    // unlink would succeed here. The refusal has to come from the drives' own check of the
    // read-only attribute.
    EXPECT_EQ(dos_error::access_denied, drives_.remove_file("LOCKED.TXT"));
    EXPECT_TRUE(dir_.exists("locked.txt"));
}

TEST_F(DosFindTest, ListingsAreReadAgainWhenTheDirectoryChanges)
{
    // Old times on the directory, so that only a change of its time can show the new file.
    const auto age = [&] {
        // Both the access and the modification time are set, to a moment far in the past, so the
        // listing read next is clearly older than any tick of the clock and may be kept.
        const timespec old_times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ::utimensat(AT_FDCWD, dir_.path().c_str(), old_times, 0);
    };
    age();
    EXPECT_EQ(nullptr, entry_named(drives_.find("*.*", 0), "LATER.TXT"));
    // Creating a file sets the directory's modification time to now, and this difference is what
    // makes the kept listing be read again.
    dir_.write("later.txt", "x");
    EXPECT_NE(nullptr, entry_named(drives_.find("*.*", 0), "LATER.TXT"));
    std::filesystem::remove(dir_.path() / "later.txt");
    EXPECT_EQ(nullptr, entry_named(drives_.find("*.*", 0), "LATER.TXT"));
}

TEST(DosListingTick, AListingHoldsOnceItIsOlderThanTheTickOfTheDirectoryTime)
{
    struct Case {
        timespec modified;
        std::int64_t read_after_ns;  // from the modification time to the reading
        // True when the listing may be reused as long as the directory's time stays the same;
        // false when a later change could still fall into the same tick and go unnoticed.
        bool holds;
    };
    constexpr std::int64_t ms = 1'000'000;
    // Each limit itself still fails: with a fraction of a second, 50 ms does not hold and 50 ms
    // plus 1 ns does. A time in whole seconds may come from a coarse file system and has to wait
    // for more than 2 s.
    const Case cases[] = {
        // Nanosecond times: one coarse-clock tick (and a 10 ms unit) after the change.
        {{1'700'000'000, 123'456'789}, 0, false},
        {{1'700'000'000, 123'456'789}, 10 * ms, false},
        {{1'700'000'000, 123'456'789}, 50 * ms, false},
        {{1'700'000'000, 123'456'789}, 50 * ms + 1, true},
        {{1'700'000'000, 990'000'000}, 60 * ms, true},  // the reading in the next second
        {{1'700'000'000, 1}, 3'000 * ms, true},
        // Whole seconds: the file system may count in units of 2 s.
        {{1'700'000'000, 0}, 60 * ms, false},
        {{1'700'000'000, 0}, 1'999 * ms, false},
        {{1'700'000'000, 0}, 2'000 * ms + 1, true},
        // A time ahead of the clock (set by hand or by another machine) never holds.
        {{1'700'000'000, 500'000'000}, -1'000 * ms, false},
        {{1'700'000'000, 0}, -3'000 * ms, false},
    };
    for (const auto& c : cases) {
        // Adding in 64-bit nanoseconds carries over the second by itself: 990,000,000 ns and 60 ms
        // give the next second and 50,000,000 ns. The sum stays positive for the negative offsets
        // too, so the division below yields a valid fraction.
        const std::int64_t at =
            c.modified.tv_sec * 1'000'000'000LL + c.modified.tv_nsec + c.read_after_ns;
        const timespec read{static_cast<time_t>(at / 1'000'000'000), at % 1'000'000'000};
        EXPECT_EQ(c.holds, listing_outlasts_tick(c.modified, read))
            << c.modified.tv_sec << "." << c.modified.tv_nsec << " read " << c.read_after_ns
            << " ns later";
    }
}

TEST_F(DosFindTest, AChangeRightAfterAListingIsSeenAtOnce)
{
    // The directory's time is now: a file created in the same clock tick as the listing's
    // reading must still be found by the next look.
    for (int round = 0; round < 20; ++round) {
        // The search before each write makes a listing exist at that moment, and repeating this
        // twenty times makes it likely that some listing and write share a clock tick.
        const std::string name = "n" + std::to_string(round) + ".txt";
        const std::string shown = "N" + std::to_string(round) + ".TXT";
        EXPECT_EQ(nullptr, entry_named(drives_.find("*.*", 0), shown));
        dir_.write(name, "x");
        EXPECT_NE(nullptr, entry_named(drives_.find("*.*", 0), shown)) << shown;
    }
}

TEST_F(DosFindTest, SizesAreThoseOfTheFileNowNotOfTheListing)
{
    // An old time lets the listing be kept, so the new size below cannot come from reading the
    // directory again.
    const timespec old_times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ::utimensat(AT_FDCWD, dir_.path().c_str(), old_times, 0);
    EXPECT_EQ(300u, drives_.find("DATA.DTA", 0).at(0).size);
    dir_.write("data.dta", std::string(5000, 'd'));  // the directory itself does not change
    EXPECT_EQ(5000u, drives_.find("DATA.DTA", 0).at(0).size);
    EXPECT_EQ(5000u, drives_.entry("C:\\DATA.DTA")->size);
}

TEST_F(DosFindTest, AliasesStayStableAcrossRereads)
{
    // This first look gives the long name its ~1, before the second file exists.
    EXPECT_EQ("C:\\WORK\\ALONGF~1.TXT",
              drives_.dos_path_of_host(dir_.str() + "/work/a long file name.txt"));
    // This name sorts before the first one, as a blank comes before a dot, yet it gets ~2: a
    // number once given is not handed to another file by a later reading.
    dir_.write("work/a long file name 2.txt", "2");
    const auto listed = names_of(drives_.find("C:\\WORK\\ALONG*.*", 0));
    EXPECT_EQ((std::vector<std::string>{"ALONGF~1.TXT", "ALONGF~2.TXT"}), listed);
    EXPECT_EQ(dir_.str() + "/work/a long file name 2.txt",
              drives_.existing_host_path("C:\\WORK\\ALONGF~2.TXT"));

    std::filesystem::remove(dir_.path() / "work/a long file name.txt");
    // With the first file gone the second keeps ~2, so a DOS path that a caller has stored does
    // not come to mean another file.
    EXPECT_EQ((std::vector<std::string>{"ALONGF~2.TXT"}),
              names_of(drives_.find("C:\\WORK\\ALONG*.*", 0)));
    EXPECT_EQ(std::nullopt, drives_.existing_host_path("C:\\WORK\\ALONGF~1.TXT"));
    // The number stays reserved for the missing name, and the file gets ~1 again when it returns.
    dir_.write("work/a long file name.txt", "back");
    EXPECT_EQ(dir_.str() + "/work/a long file name.txt",
              drives_.existing_host_path("C:\\WORK\\ALONGF~1.TXT"));
}

TEST_F(DosFindTest, AliasesAreTheSameThroughEveryPathThatReachesTheDirectory)
{
    // C:\LINK is D:\ under another name: both see one table of short names.
    std::filesystem::create_directory_symlink("data", dir_.path() / "link");
    dir_.write("data/a long name one.txt", "1");
    EXPECT_EQ((std::vector<std::string>{"ALONGN~1.TXT"}),
              names_of(drives_.find("D:\\ALONG*.*", 0)));
    // The new name sorts first but comes second, so it must be ~2 through the link as well.
    // Numbers counted separately for C:\LINK would swap the two files.
    dir_.write("data/a long name 0.txt", "0");
    EXPECT_EQ(dir_.str() + "/link/a long name one.txt",
              drives_.existing_host_path("C:\\LINK\\ALONGN~1.TXT"));
    EXPECT_EQ(dir_.str() + "/link/a long name 0.txt",
              drives_.existing_host_path("C:\\LINK\\ALONGN~2.TXT"));
}

TEST_F(DosDrivesTest, HostNamesInUtf8AreShownInCodePage437AndOthersByAlias)
{
    dir_.write("m\xc3\xbcll.txt", "u");   // UTF-8 u-umlaut, 0x81 in code page 437
    dir_.write("caf\xe9.txt", "l");       // Latin-1 bytes, not UTF-8
    dir_.write("\xe2\x82\xac.txt", "e");  // the euro sign, not in code page 437
    const auto found = names_of(drives_.find("*.TXT", 0));
    // The umlaut has a code page 437 form and is kept as byte 0x81, while the ASCII letters become
    // capitals. What cannot be shown turns into an underscore, and the name then needs a number to
    // stay distinct.
    EXPECT_EQ((std::vector<std::string>{"CAF_~1.TXT", "M\x81LL.TXT", "README.TXT", "_~1.TXT"}),
              found);
    EXPECT_EQ(dir_.str() + "/m\xc3\xbcll.txt", drives_.existing_host_path("m\x81ll.txt"));
    EXPECT_EQ(dir_.str() + "/caf\xe9.txt", drives_.existing_host_path("CAF_~1.TXT"));
    EXPECT_EQ(dir_.str() + "/\xe2\x82\xac.txt", drives_.existing_host_path("_~1.TXT"));
    EXPECT_EQ("C:\\CAF_~1.TXT", drives_.dos_path_of_host(dir_.str() + "/caf\xe9.txt"));
}

TEST_F(DosDrivesTest, CaseTwinsInADirectoryEachHaveTheirOwnName)
{
    dir_.write("README.TXT", "upper");
    dir_.write("ReadMe.txt", "mixed");
    // The name already in DOS form keeps it unchanged. The others are numbered in byte order, so
    // ReadMe.txt gets ~1 and readme.txt ~2, although readme.txt was created first.
    EXPECT_EQ((std::vector<std::string>{"README.TXT", "README~1.TXT", "README~2.TXT"}),
              names_of(drives_.find("READ*.*", 0)));
    EXPECT_EQ(dir_.str() + "/README.TXT", drives_.existing_host_path("readme.txt"));
    EXPECT_EQ(dir_.str() + "/ReadMe.txt", drives_.existing_host_path("README~1.TXT"));
    EXPECT_EQ(dir_.str() + "/readme.txt", drives_.existing_host_path("README~2.TXT"));
}

// A name is found the same way whether the directory has been listed before or not, and a
// mask without wildcards finds exactly the entry that the whole listing shows under that name.
TEST(DosLookupOrder, NamesResolveAlikeBeforeAndAfterTheDirectoryIsListed)
{
    TemporaryDirectory dir;
    dir.write("README.TXT", "upper");
    dir.write("readme.txt", "lower");
    dir.write("ReadMe.txt", "mixed");
    dir.write("a long file name.txt", "long");
    // A real file with this name keeps it, which pushes the long name on to ALONGF~2.TXT.
    dir.write("ALONGF~1.TXT", "a real file with an alias's name");
    dir.write("notes.txt", "n");
    dir.make_directory("SUB");
    dir.write("SUB/INNER.TXT", "i");
    const std::vector<std::string> names = {"README.TXT",   "README~1.TXT",   "README~2.TXT",
                                            "ALONGF~1.TXT", "ALONGF~2.TXT",   "NOTES.TXT",
                                            "SUB",          "SUB\\INNER.TXT", "NONE.TXT"};
    // A dash takes the place of a name that is not found, so every result keeps the position of
    // its name and the lists can be compared and indexed.
    auto resolve_all = [&](DosDrives& drives) {
        std::vector<std::string> paths;
        for (const auto& name : names) {
            paths.push_back(drives.existing_host_path("C:\\" + name).value_or("-"));
        }
        return paths;
    };
    // These drives look the names up before any search has listed the directory; the second pair
    // is searched first. Both must give the same paths.
    DosDrives unlisted({{'C', dir.str()}}, 'C', false);
    const auto found_first = resolve_all(unlisted);
    DosDrives listed({{'C', dir.str()}}, 'C', false);
    const auto everything = listed.find("*.*", dos_attribute::directory);
    const auto found_after = resolve_all(listed);
    EXPECT_EQ(found_after, found_first);
    EXPECT_EQ(dir.str() + "/README.TXT", found_first[0]);
    EXPECT_EQ(dir.str() + "/ALONGF~1.TXT", found_first[3]);
    EXPECT_EQ(resolve_all(unlisted), found_first) << "and again, now that it has been listed";

    for (const char* name : {"README.TXT", "ALONGF~2.TXT", "NOTES.TXT", "SUB", "NONE.TXT"}) {
        // New drives for each name make sure that the search by exact name runs without an earlier
        // listing of its own.
        DosDrives fresh({{'C', dir.str()}}, 'C', false);
        const auto one = fresh.find(name, dos_attribute::directory);
        const DirEntry* listed_entry = entry_named(everything, name);
        // NONE.TXT is missing from the full listing and must give an empty search; each other name
        // must give exactly one entry.
        ASSERT_EQ(listed_entry == nullptr ? 0u : 1u, one.size()) << name;
        if (listed_entry != nullptr) {
            EXPECT_EQ(listed_entry->host_name, one[0].host_name) << name;
            EXPECT_EQ(listed_entry->attributes, one[0].attributes) << name;
            EXPECT_EQ(listed_entry->size, one[0].size) << name;
        }
    }
}

TEST_F(DosDrivesTest, RemoveFileReportsDosCodes)
{
    EXPECT_EQ(dos_error::none, drives_.remove_file("C:\\work\\alongf~1.txt"));
    EXPECT_FALSE(dir_.exists("work/a long file name.txt"));
    // The alias was valid a moment ago, but a number kept for a deleted file does not make the
    // file count as existing.
    EXPECT_EQ(dos_error::file_not_found, drives_.remove_file("C:\\work\\alongf~1.txt"));
    EXPECT_EQ(dos_error::path_not_found, drives_.remove_file("C:\\NOPE\\X.TXT"));
    // A directory is refused with access_denied instead of being removed or reported as missing.
    EXPECT_EQ(dos_error::access_denied, drives_.remove_file("C:\\WORK"));
    EXPECT_TRUE(dir_.exists("work"));
    EXPECT_TRUE(drives_.find("C:\\WORK\\ALONG*.*", 0).empty());
}

TEST_F(DosDrivesTest, CopiesShareOneState)
{
    // A copy is another handle on the same drives, so it cannot be used to save the current
    // directory and restore it later.
    DosDrives copy = drives_;
    ASSERT_EQ(dos_error::none, copy.change_directory("WORK"));
    EXPECT_EQ("C:\\WORK", drives_.current_directory());
}

TEST(DosDrivesOfTheVirtualHost, EachTestApplicationHasItsOwnDriveAndLeavesTheProcessAlone)
{
    torvela::testing::TestApp first;
    torvela::testing::TestApp second;
    const auto before = std::filesystem::current_path();
    std::filesystem::create_directory(first.host.root() / "work");
    {
        // The inner block closes the stream, so the bytes are on disk before the file is read. The
        // two lines end differently on purpose.
        std::ofstream out(first.host.root() / "work" / "notes.txt", std::ios::binary);
        out << "line one\r\nline two\n";
    }
    DosDrives& drives = first.host.drives();
    EXPECT_EQ("C:\\", drives.current_directory());
    ASSERT_EQ(dos_error::none, drives.change_directory("WORK"));
    EXPECT_EQ(before, std::filesystem::current_path());
    EXPECT_EQ("C:\\", second.host.drives().current_directory());
    // Only the first application's root has this directory, so the failure shows that the two
    // roots are separate.
    EXPECT_EQ(dos_error::path_not_found, second.host.drives().change_directory("WORK"));

    // The name has no path and is found only because the application's file functions use the same
    // drives that were just moved to WORK.
    EXPECT_TRUE(first.app->files.file_exists("NOTES.TXT"));
    EXPECT_TRUE(first.app->files.file_exists("C:\\WORK\\*.TXT"));
    EXPECT_FALSE(second.app->files.file_exists("C:\\WORK\\NOTES.TXT"));
    TextInput input;
    ASSERT_EQ(dos_error::none, input.open(drives, "notes.txt"));
    std::string line;
    EXPECT_EQ(dos_error::none, input.read_line(line));
    // Both line endings are removed: CR LF from the first line and the single LF from the second.
    EXPECT_EQ("line one", line);
    EXPECT_EQ(dos_error::none, input.read_line(line));
    EXPECT_EQ("line two", line);
    // The final line end does not count as the start of another, empty line.
    EXPECT_TRUE(input.at_end());
}

}  // namespace
}  // namespace torvela::platform
