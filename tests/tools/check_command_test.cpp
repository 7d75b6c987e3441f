// torvela-db on bad files, demo over an existing database, check with its repaired copy, and
// the set's lock while the tool replaces its files.
#include "check_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "database_files.h"
#include "platform/host_files.h"
#include "platform/rollback_journal.h"
#include "store/text.h"
#include "support/database_builder.h"
#include "support/temporary_directory.h"
#include "support/tmux_session.h"

namespace torvela {
namespace {

namespace fs = std::filesystem;
using testing::shell_quoted;

std::string tool(const std::string& arguments)
{
    return testing::command_output(shell_quoted(std::string(TORVELA_BINARY_DIR) + "/torvela-db") +
                                   " " + arguments + " 2>&1; echo exit $?");
}

TEST(ToolFiles, ADirectoryOrAMissingFileIsOneLineAndExitOne)
{
    testing::TemporaryDirectory dir;
    const std::string d = dir.str();
    ASSERT_EQ("exit 0\n", tool("demo " + shell_quoted(d)));
    fs::remove(dir.path() / "TORVELA.LIN");
    fs::create_directory(dir.path() / "TORVELA.LIN");
    const std::string menu = shell_quoted(d + "/TORVELA.MDF");
    for (const std::string command : {"dump ", "export ", "check "}) {
        EXPECT_EQ("torvela-db: " + d + "/TORVELA.LIN: is a directory\nexit 1\n",
                  tool(command + menu))
            << command;
    }
    EXPECT_EQ("torvela-db: " + d + "/NONE.MDF: No such file or directory\nexit 1\n",
              tool("dump " + shell_quoted(d + "/NONE.MDF")));
}

TEST(ToolFiles, DemoRefusesToWriteOverADatabaseUnlessForced)
{
    testing::TemporaryDirectory dir;
    const std::string d = shell_quoted(dir.str());
    ASSERT_EQ("exit 0\n", tool("demo " + d));
    testing::write_host_file(dir.path() / "TORVELA.KEY", "mine\r\n");
    const std::string refused = tool("demo " + d);
    EXPECT_NE(std::string::npos, refused.find("is there already; nothing written")) << refused;
    EXPECT_NE(std::string::npos, refused.find("exit 1")) << refused;
    EXPECT_EQ("mine\r\n", testing::read_host_file(dir.path() / "TORVELA.KEY"));
    EXPECT_EQ("exit 0\n", tool("demo --force " + d));
    EXPECT_NE("mine\r\n", testing::read_host_file(dir.path() / "TORVELA.KEY"));
}

// A write of the set removes what a killed torvela-db left of each of its files, also of a
// file whose bytes it leaves as they are (an import without extra lines keeps the line file).
TEST(ToolFiles, AWriteOfTheSetRemovesTheNewFilesAKilledOneLeft)
{
    testing::TemporaryDirectory dir;
    const std::string d = dir.str();
    ASSERT_EQ("exit 0\n", tool("demo " + shell_quoted(d)));
    const std::string lines = testing::read_host_file(dir.path() / "TORVELA.LIN");
    const fs::path left = dir.path() / ".TORVELA.LIN.new-Xy12Ab";
    testing::write_host_file(left, "part of a line file");
    fs::last_write_time(left, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    testing::write_host_file(dir.path() / "ONE.CSV", "Name\r\nOne More\r\n");
    EXPECT_EQ(
        d + "/ONE.CSV: added 1, changed 0, unchanged 0, mapped 0, cut 0\nexit 0\n",
        tool("import " + shell_quoted(d + "/TORVELA.MDF") + " " + shell_quoted(d + "/ONE.CSV")));
    EXPECT_EQ(lines, testing::read_host_file(dir.path() / "TORVELA.LIN"));
    EXPECT_FALSE(fs::exists(left));
}

TEST(ToolCheck, EveryInconsistencyIsALineAndRepairWritesAMendedCopyBeside)
{
    testing::TemporaryDirectory dir;
    testing::build_database(dir.path(), R"(
[database]
name = BAD
[record 1]
field1 = one
line = first of one
line = second of one
[record 2]
field1 = two
line = only of two
)");
    // Record 2's chain is pointed at record 1's second LineRecord, the count is raised past
    // the file, and half a record is left at the end of the data file.
    std::string data = testing::read_host_file(dir.path() / "BAD.DTA");
    const std::size_t record = 302;
    data[2 * record + 294] = 2;
    data[294] = 5;
    data += std::string(151, 'x');
    testing::write_host_file(dir.path() / "BAD.DTA", data);
    const std::string before = data;
    const std::string menu = shell_quoted((dir.path() / "BAD.MDF").string());
    EXPECT_EQ(
        "BAD.DTA: 151 bytes after the last whole record of 302 bytes\n"
        "BAD.DTA: the header counts 5 records, the file holds 2\n"
        "BAD.DTA record 2: LineRecord 2 is also in the lines of record 1\n"
        "exit 1\n",
        tool("check " + menu));
    const std::string repaired = tool("check --repair " + menu);
    EXPECT_NE(std::string::npos, repaired.find("repaired copy written as")) << repaired;
    EXPECT_EQ(before, testing::read_host_file(dir.path() / "BAD.DTA")) << "never in place";
    const std::string again =
        tool("check " + shell_quoted((dir.path() / "BAD-REPAIRED.MDF").string()));
    EXPECT_NE(std::string::npos, again.find("sound\nexit 0")) << again;
}

// The repaired copy the tool writes is sound also where a file of the set is missing or empty.
TEST(ToolCheck, TheRepairedCopyOfASetWithoutOneOfItsFilesIsSound)
{
    const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> cases = {
        {"no data file", [](const fs::path& d) { fs::remove(d / "TORVELA.DTA"); }},
        {"no line file", [](const fs::path& d) { fs::remove(d / "TORVELA.LIN"); }},
        {"an empty menu file",
         [](const fs::path& d) { testing::write_host_file(d / "TORVELA.MDF", ""); }},
        {"an empty data file",
         [](const fs::path& d) { testing::write_host_file(d / "TORVELA.DTA", ""); }},
    };
    for (const auto& [name, spoil] : cases) {
        testing::TemporaryDirectory dir;
        ASSERT_EQ("exit 0\n", tool("demo " + shell_quoted(dir.str())));
        spoil(dir.path());
        const std::string checked =
            tool("check --repair " + shell_quoted(dir.str() + "/TORVELA.MDF"));
        EXPECT_NE(std::string::npos, checked.find("repaired copy written as")) << name << checked;
        const std::string again =
            tool("check " + shell_quoted(dir.str() + "/TORVELA-REPAIRED.MDF"));
        EXPECT_NE(std::string::npos, again.find("sound\nexit 0")) << name << ": " << again;
    }
}

// Leaves in a directory what a change cut short leaves: its journal, saved before the files
// were changed, and the files as the change left them.
void leave_unfinished_change(const fs::path& directory, const std::string& name,
                             const std::function<void()>& change)
{
    const fs::path data = directory / (name + ".DTA");
    const std::string journal = platform::journal_path_for(data.string());
    {
        platform::RollbackJournal saved;
        saved.place_beside(data.string(), nullptr);
        ASSERT_EQ(0, saved.begin());
        for (const char* extension : {".MDF", ".DTA", ".LIN"}) {
            ASSERT_EQ(0, saved.save_file((directory / (name + extension)).string()));
        }
        ASSERT_EQ(0, saved.make_durable());
        fs::copy_file(journal, directory / "journal.saved");
        ASSERT_EQ(0, saved.roll_back());
    }
    change();
    fs::rename(directory / "journal.saved", journal);
}

TEST(ToolJournal, CheckReportsAnUnfinishedChangeAndTheNextWriterUndoesIt)
{
    testing::TemporaryDirectory dir;
    const std::string set =
        "[database]\nname = ONE\n[settings 0]\nrecord_limit = 100\n[record 1]\nfield1 = ";
    testing::build_database(dir.path(), set + "old\nline = old line\n");
    leave_unfinished_change(dir.path(), "ONE", [&] {
        testing::build_database(dir.path(), set + "half written\nline = new line\n");
    });
    const fs::path data = dir.path() / "ONE.DTA";
    const std::string journal = platform::journal_path_for(data.string());
    const std::string left = testing::read_host_file(data);
    const std::string menu = (dir.path() / "ONE.MDF").string();
    const std::string checked = tool("check " + shell_quoted(menu));
    EXPECT_NE(std::string::npos,
              checked.find("the journal " + journal + " of a change that did not end is there"))
        << checked;
    EXPECT_NE(std::string::npos, checked.find("exit 1")) << checked;
    EXPECT_TRUE(fs::exists(journal)) << "check leaves it alone";
    EXPECT_EQ(left, testing::read_host_file(data));

    testing::write_host_file(dir.path() / "ROW.CSV", "Line 1\r\nimported\r\n");
    const std::string imported =
        tool("import " + shell_quoted(menu) + " " + shell_quoted(dir.str() + "/ROW.CSV"));
    EXPECT_NE(std::string::npos, imported.find("an unfinished change to " + menu + " was undone"))
        << imported;
    EXPECT_NE(std::string::npos, imported.find("exit 0")) << imported;
    EXPECT_FALSE(fs::exists(journal));
    const std::string described =
        database_text::describe(testing::read_database(dir.path(), "ONE"));
    EXPECT_NE(std::string::npos, described.find("field1 = old\n")) << described;
    EXPECT_NE(std::string::npos, described.find("line = old line\n")) << described;
    EXPECT_NE(std::string::npos, described.find("line = imported\n")) << described;
    EXPECT_EQ(std::string::npos, described.find("half written")) << described;
}

// A change that makes a set and is cut short before its .DTA is there: the next writer undoes
// it too, and the set is made.
TEST(ToolJournal, AnUnfinishedChangeThatMadeNoDataFileYetIsUndone)
{
    testing::TemporaryDirectory dir;
    leave_unfinished_change(dir.path(), "NEW", [&] {
        testing::write_host_file(dir.path() / "NEW.MDF", "part of a menu file");
    });
    const std::string journal = platform::journal_path_for((dir.path() / "NEW.DTA").string());
    testing::write_host_file(dir.path() / "NEW.TXT", "[database]\nname = NEW\n");
    const std::string built =
        tool("build " + shell_quoted(dir.str() + "/NEW.TXT") + " " + shell_quoted(dir.str()));
    EXPECT_NE(std::string::npos, built.find("was undone")) << built;
    EXPECT_NE(std::string::npos, built.find("exit 0")) << built;
    EXPECT_FALSE(fs::exists(journal));
    const std::string checked = tool("check " + shell_quoted(dir.str() + "/NEW.MDF"));
    EXPECT_NE(std::string::npos, checked.find("sound\nexit 0")) << checked;
}

// The set's lock is on its .DTA; when the tool writes a new .DTA and renames it into place, the
// lock goes with it. A program that opens the set at any step of the write, or after it while
// the tool still runs, finds it in use, whether the tool replaces the .DTA or makes the first.
TEST(ToolLock, ASecondLockerIsRefusedAtEveryStepOfTheSetsReplacement)
{
    using platform::FileFaults;
    using platform::FileLock;
    const std::string changed = R"(
[database]
name = HELD
[record 1]
field1 = changed
line = a new line
[keywords]
word = CHANGED
)";
    for (const bool dta_there : {true, false}) {
        SCOPED_TRACE(dta_there ? "replacing the .DTA" : "making the first .DTA");
        testing::TemporaryDirectory dir;
        const fs::path data = dir.path() / "HELD.DTA";
        if (dta_there) {
            testing::build_database(dir.path(),
                                    "[database]\nname = HELD\n[record 1]\nfield1 = old\n");
        }
        struct stat before {};
        (void)::stat(data.c_str(), &before);
        FileFaults faults;
        auto lock = database_files::lock_set(dir.path() / "HELD.MDF", &faults);
        ASSERT_TRUE(lock);
        ASSERT_EQ(dta_there, (*lock)->held());

        std::vector<FileLock::Result> seen;
        faults.on_step([&](FileFaults::Step step) {
            std::error_code ec;
            if (step == FileFaults::Step::change_done && fs::exists(data, ec)) {
                FileLock other;
                seen.push_back(other.lock(data.string(), nullptr));
            }
        });
        std::string error;
        const bool written = database_files::write_set(dir.path(), testing::database_image(changed),
                                                       error, &faults, lock->get());
        faults.on_step({});
        ASSERT_TRUE(written) << error;

        struct stat after {};
        ASSERT_EQ(0, ::stat(data.c_str(), &after));
        if (dta_there) {
            ASSERT_NE(before.st_ino, after.st_ino) << "the .DTA was replaced, not written over";
        }
        // The .DTA comes after the .LIN; what follows it (its rename, the .KEY, the .MDF) is seen.
        ASSERT_GE(seen.size(), 4u);
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(FileLock::Result::in_use, seen[i]) << "step " << i << " of " << seen.size();
        }
        FileLock other;
        EXPECT_EQ(FileLock::Result::in_use, other.lock(data.string(), nullptr))
            << "after the write";
        lock->reset();
        EXPECT_EQ(FileLock::Result::locked, other.lock(data.string(), nullptr))
            << "once the tool is done";
        EXPECT_NE(std::string::npos,
                  database_text::describe(testing::read_database(dir.path(), "HELD"))
                      .find("field1 = changed"));
    }
}

}  // namespace
}  // namespace torvela
