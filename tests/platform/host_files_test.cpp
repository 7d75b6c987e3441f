// Safe writes in the file layer, through the fault seam: a file written whole keeps the old one
// until it is on disk (its permissions and a symbolic link to it too), a failed append is cut
// back to the length it had when opened, a record that fails past the end leaves no part of it.
#include "platform/host_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_drives.h"
#include "support/database_builder.h"
#include "support/temporary_directory.h"
#include "support/unprivileged.h"

namespace torvela::platform {
namespace {

namespace fs = std::filesystem;
using testing::read_host_file;
using testing::write_host_file;

struct SafeWrites : ::testing::Test {
    testing::TemporaryDirectory dir;
    FileFaults faults;
    DosDrives drives{{{'C', dir.str()}}, 'C', false, &faults};

    void TearDown() override { faults.disarm(); }

    // Writes the lines through TextOutput with change n failing; returns the first failure.
    std::uint16_t write_lines(const std::string& name, bool append, int lines, std::uint64_t n)
    {
        TextOutput out;
        EXPECT_EQ(dos_error::none, out.open(drives, name, append));
        faults.arm(FileFaults::Fault::disk_full, n);
        std::uint16_t first = dos_error::none;
        for (int i = 0; i < lines; ++i) {
            const auto result = out.write_line(std::string(100, static_cast<char>('a' + i % 26)));
            first = first != dos_error::none ? first : result;
        }
        const auto closed = out.close();
        faults.disarm();
        return first != dos_error::none ? first : closed;
    }
};

TEST_F(SafeWrites, AReplacementThatFailsAnywhereLeavesTheOldFileAndNothingBeside)
{
    const std::string old_text = "the old text\r\n";
    // 200 lines of 102 bytes are five buffers: five writes, the flush to disk, the rename.
    for (std::uint64_t n = 1; n <= 7; ++n) {
        write_host_file(dir.path() / "OLD.TXT", old_text);
        EXPECT_EQ(dos_error::disk_write_error, write_lines("OLD.TXT", false, 200, n)) << n;
        EXPECT_EQ(old_text, read_host_file(dir.path() / "OLD.TXT")) << n;
        EXPECT_EQ(1, std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}))
            << "no new file left at change " << n;
    }
    EXPECT_EQ(dos_error::none, write_lines("OLD.TXT", false, 200, 8));
    EXPECT_EQ(200u * 102u, read_host_file(dir.path() / "OLD.TXT").size());
}

// Many files of one folder written together: wherever a change fails, each is old or new, no
// new file stays beside them, and one that a killed writer left long ago is gone.
TEST_F(SafeWrites, FilesWrittenTogetherAreEachOldOrNewWhereverAChangeFails)
{
    const std::vector<std::pair<std::string, std::string_view>> files = {
        {"a.vcf", "new a"}, {"b.vcf", "new b"}, {"c.vcf", "new c"}};
    const auto names_in_folder = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    std::string error;
    std::uint64_t n = 1;
    for (;; ++n) {
        write_host_file(dir.path() / "a.vcf", "old a");
        write_host_file(dir.path() / "b.vcf", "old b");
        fs::remove(dir.path() / "c.vcf");
        const fs::path left = dir.path() / ".a.vcf.new-AbCdEf";
        write_host_file(left, "left by a killed writer");
        fs::last_write_time(left, fs::file_time_type::clock::now() - std::chrono::minutes(2));
        faults.arm(FileFaults::Fault::disk_full, n);
        const bool done = host_file::replace_files(&faults, dir.str(), files, error);
        faults.disarm();
        if (done) {
            break;
        }
        EXPECT_TRUE(error.starts_with("cannot write " + dir.str() + "/")) << error;
        for (const auto& [name, bytes] : files) {
            const fs::path path = dir.path() / name;
            const std::string now = fs::exists(path) ? read_host_file(path) : "missing";
            EXPECT_TRUE(now == "old " + name.substr(0, 1) || now == bytes ||
                        (name == "c.vcf" && now == "missing"))
                << name << " at change " << n << ": " << now;
        }
        const std::vector<std::string> expected_names =
            fs::exists(dir.path() / "c.vcf") ? std::vector<std::string>{"a.vcf", "b.vcf", "c.vcf"}
                                             : std::vector<std::string>{"a.vcf", "b.vcf"};
        EXPECT_EQ(expected_names, names_in_folder()) << "at change " << n;
    }
    EXPECT_GT(n, files.size()) << "each file is written and renamed";
    for (const auto& [name, bytes] : files) {
        EXPECT_EQ(bytes, read_host_file(dir.path() / name));
    }
    EXPECT_EQ((std::vector<std::string>{"a.vcf", "b.vcf", "c.vcf"}), names_in_folder());
}

TEST_F(SafeWrites, AFailedAppendIsCutBackToTheLengthItHadWhenOpened)
{
    for (std::uint64_t n = 1; n <= 3; ++n) {
        write_host_file(dir.path() / "LOG.TXT", "kept\r\n\x1a");
        EXPECT_EQ(dos_error::disk_write_error, write_lines("LOG.TXT", true, 100, n)) << n;
        EXPECT_EQ("kept\r\n", read_host_file(dir.path() / "LOG.TXT")) << n;
    }
}

TEST_F(SafeWrites, AReplacedFileKeepsItsPermissionsAndALinkToItStaysALink)
{
    write_host_file(dir.path() / "real.txt", "old\r\n");
    fs::permissions(dir.path() / "real.txt", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("real.txt", dir.path() / "LINK.TXT");
    TextOutput out;
    ASSERT_EQ(dos_error::none, out.open(drives, "LINK.TXT", false));
    ASSERT_EQ(dos_error::none, out.write_line("new"));
    ASSERT_EQ(dos_error::none, out.close());
    EXPECT_TRUE(fs::is_symlink(dir.path() / "LINK.TXT"));
    EXPECT_EQ("new\r\n", read_host_file(dir.path() / "real.txt"));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
              fs::status(dir.path() / "real.txt").permissions() & fs::perms::all);
}

TEST_F(SafeWrites, ARecordThatFailsPastTheEndLeavesNoPartOfItAndAFailedReplacementKeepsThemAll)
{
    write_host_file(dir.path() / "DATA.DTA", std::string(8, 'r'));
    RecordFile file;
    ASSERT_EQ(dos_error::none, file.open(drives, "DATA.DTA", 4));
    faults.arm(FileFaults::Fault::disk_full, 1);
    EXPECT_EQ(dos_error::disk_write_error, file.write(2, "abcd"));
    EXPECT_EQ(std::string(8, 'r'), read_host_file(dir.path() / "DATA.DTA"));
    faults.arm(FileFaults::Fault::disk_full, 1);
    EXPECT_EQ(dos_error::disk_write_error, file.write(5, "abcd")) << "past a gap";
    EXPECT_EQ(std::string(8, 'r'), read_host_file(dir.path() / "DATA.DTA"));
    faults.disarm();

    // Writing a record by replacing the file: a failure keeps every record as it was.
    for (std::uint64_t n = 1; n <= 3; ++n) {
        faults.arm(FileFaults::Fault::disk_full, n);
        EXPECT_EQ(dos_error::disk_write_error, file.replace_record(1, "abcd")) << n;
        EXPECT_EQ(std::string(8, 'r'), read_host_file(dir.path() / "DATA.DTA")) << n;
    }
    faults.disarm();
    EXPECT_EQ(dos_error::none, file.replace_record(1, "abcd"));
    EXPECT_EQ("rrrrabcd", read_host_file(dir.path() / "DATA.DTA"));
    EXPECT_EQ(dos_error::none, file.write(0, "wxyz")) << "the file opened is the new one";
    EXPECT_EQ("wxyzabcd", read_host_file(dir.path() / "DATA.DTA"));
}

TEST_F(SafeWrites, AFileThatMayNotBeWrittenIsNotReplacedEither)
{
    write_host_file(dir.path() / "RO.TXT", "read only\r\n");
    fs::permissions(dir.path() / "RO.TXT",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir.path(), fs::perms::all);
    EXPECT_TRUE(testing::holds_without_privileges([&] {
        TextOutput out;
        return out.open(drives, "RO.TXT", false) == dos_error::access_denied;
    }));
    EXPECT_EQ("read only\r\n", read_host_file(dir.path() / "RO.TXT"));
}

// Where no new file can stand beside it, a file is never written in place (a crash in the
// middle would leave part new, part old): the save is refused and the file stays as it was.
TEST_F(SafeWrites, AFileInADirectoryThatMayNotBeWrittenIsNeverWrittenInPlace)
{
    const std::string old_text(21300, 'o');
    write_host_file(dir.path() / "NOTES.TXT", old_text);
    fs::permissions(dir.path() / "NOTES.TXT", fs::perms::owner_read | fs::perms::owner_write |
                                                  fs::perms::group_read | fs::perms::group_write |
                                                  fs::perms::others_read | fs::perms::others_write);
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    EXPECT_TRUE(testing::holds_without_privileges([&] {
        TextOutput out;
        const auto opened = out.open(drives, "NOTES.TXT", false);
        (void)out.write_line("SHORT NEW TEXT");
        (void)out.close();
        return opened == dos_error::access_denied;
    }));
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(old_text, read_host_file(dir.path() / "NOTES.TXT"));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}));
}

// EDITOR.TMP and the default print file are made by the program: a link planted under their
// name (to a file of the user's, say) is never written through. A replaced one takes the
// link's place and leaves its target alone; one that would be appended to is refused.
TEST_F(SafeWrites, FilesOfTheProgramsOwnAreNeverWrittenThroughALink)
{
    struct Case {
        const char* what;
        bool symbolic;
        bool append;
    };
    const Case cases[] = {
        {"symbolic link, replaced", true, false},
        {"hard link, replaced", false, false},
        {"symbolic link, appended", true, true},
        {"hard link, appended", false, true},
    };
    for (const Case& c : cases) {
        const auto victim = dir.path() / "VICTIM.TXT";
        const auto own = dir.path() / "EDITOR.TMP";
        fs::remove(own);
        write_host_file(victim, "the victim's text\r\n");
        if (c.symbolic) {
            fs::create_symlink(victim, own);
        } else {
            fs::create_hard_link(victim, own);
        }
        TextOutput out;
        const auto opened = out.open(drives, "EDITOR.TMP", c.append, TextOutput::Owner::program);
        if (c.append) {
            EXPECT_NE(dos_error::none, opened) << c.what;
        } else {
            ASSERT_EQ(dos_error::none, opened) << c.what;
            EXPECT_EQ(dos_error::none, out.write_line("typed text")) << c.what;
            EXPECT_EQ(dos_error::none, out.close()) << c.what;
            EXPECT_FALSE(fs::is_symlink(own)) << c.what;
            EXPECT_EQ("typed text\r\n", read_host_file(own)) << c.what;
        }
        EXPECT_EQ("the victim's text\r\n", read_host_file(victim)) << c.what;
    }
}

// A writer killed in the middle of a save leaves its hidden new file behind. The next save of
// the same file removes it, but never one that another copy still holds, nor one made a moment
// ago (a writer locks its new file just after making it), nor one of another file.
TEST_F(SafeWrites, ASaveRemovesOnlyTheNewFilesThatAKilledWriterLeftBehind)
{
    struct Case {
        const char* name;
        bool old;
        bool locked;
        bool removed;
    };
    const Case cases[] = {
        {".NOTES.TXT.new-aB3xYz", true, false, true},
        {".NOTES.TXT.new-held01", true, true, false},
        {".NOTES.TXT.new-fresh1", false, false, false},
        {".OTHER.TXT.new-aB3xYz", true, false, false},
        {".NOTES.TXT.new-short", true, false, false},
        {"NOTES.TXT.new-aB3xYz", true, false, false},
    };
    write_host_file(dir.path() / "NOTES.TXT", "old\r\n");
    std::vector<FileLock> writers(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto path = dir.path() / cases[i].name;
        write_host_file(path, "part of a save");
        if (cases[i].old) {
            fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(2));
        }
        if (cases[i].locked) {
            ASSERT_EQ(FileLock::Result::locked, writers[i].lock(path.string(), &faults));
        }
    }
    std::string error;
    ASSERT_TRUE(
        host_file::replace_whole(&faults, (dir.path() / "NOTES.TXT").string(), "new\r\n", error))
        << error;
    EXPECT_EQ("new\r\n", read_host_file(dir.path() / "NOTES.TXT"));
    for (const auto& c : cases) {
        EXPECT_EQ(!c.removed, fs::exists(dir.path() / c.name)) << c.name;
    }
}

// A print file or a save that is still being written keeps its new file however long it takes:
// another copy's save of the same file leaves it alone, and it then takes its place.
TEST_F(SafeWrites, ANewFileStillBeingWrittenIsNeverTakenForALeftOne)
{
    write_host_file(dir.path() / "PRINT.TXT", "old\r\n");
    TextOutput out;
    ASSERT_EQ(dos_error::none, out.open(drives, "PRINT.TXT", false));
    ASSERT_EQ(dos_error::none, out.write_line(std::string(5000, 'p')));
    fs::path writing;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        if (entry.path().filename().string().rfind(".PRINT.TXT.new-", 0) == 0) {
            writing = entry.path();
        }
    }
    ASSERT_FALSE(writing.empty());
    fs::last_write_time(writing, fs::file_time_type::clock::now() - std::chrono::minutes(10));
    std::string error;
    ASSERT_TRUE(
        host_file::replace_whole(&faults, (dir.path() / "PRINT.TXT").string(), "other\r\n", error));
    EXPECT_TRUE(fs::exists(writing));
    EXPECT_EQ(dos_error::none, out.close());
    EXPECT_EQ(5002u, read_host_file(dir.path() / "PRINT.TXT").size());
}

// A file renamed over the name between the locker's open and its lock: the lock is then taken
// on the file that has the name, so that a second locker is refused.
TEST_F(SafeWrites, ALockIsOnTheFileThatHasTheNameWhenAnotherWasRenamedOverIt)
{
    const fs::path data = dir.path() / "SET.DTA";
    const fs::path replacement = dir.path() / "SET.DTA.new";
    write_host_file(data, "old");
    write_host_file(replacement, "new");
    bool renamed = false;
    faults.on_step([&](FileFaults::Step step) {
        if (step == FileFaults::Step::lock_opened && !renamed) {
            renamed = true;
            fs::rename(replacement, data);
        }
    });
    FileLock first;
    const auto result = first.lock(data.string(), &faults);
    faults.on_step({});
    ASSERT_TRUE(renamed);
    ASSERT_EQ(FileLock::Result::locked, result);
    FileLock second;
    EXPECT_EQ(FileLock::Result::in_use, second.lock(data.string(), &faults));
}

}  // namespace
}  // namespace torvela::platform
