// A database on a disk that cannot be written (a read-only mount, a CD) opens for reading: each
// command that would write it says "The database is read-only." and writes nothing. One that
// holds the journal of a change that did not end cannot be put right, and is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "db/database_fixture.h"
#include "editor/editor_probe.h"
#include "platform/host.h"
#include "platform/host_files.h"
#include "platform/rollback_journal.h"
#include "support/database_builder.h"
#include "util/utilities.h"

namespace torvela {
namespace {

namespace fs = std::filesystem;
namespace key = platform::key;
using testing::TestApp;

using Files = testing::HostFiles;

// Records are numbered from 1 but the vector from 0, so spec.records[1] is record 2, the one that
// the modify, delete, copy and mark scripts open. The default name fits the path that open_test
// sets.
testing::DatabaseSpec records(const std::string& name = "TEST")
{
    testing::DatabaseSpec spec;
    spec.name = name;
    for (int n = 1; n <= 3; ++n) {
        spec.records.push_back(testing::record_with("Name " + std::to_string(n), "First"));
    }
    spec.records[1].lines = {"a line"};
    return spec;
}

// Searches the screens the host kept at its waits, not the last one, because a message that a
// later key has cleared is gone from the final screen.
bool waited_on(TestApp& t, const std::string& text)
{
    for (const std::string& screen : t.host.waited_screens) {
        if (screen.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The disk is read-only from the open on, as a read-only mount is.
class ReadOnlyDisk {
public:
    // The fault stays armed for as long as the object lives. The tests write their database files
    // first and make this object afterwards.
    explicit ReadOnlyDisk(TestApp& t) : faults_(t.host.faults())
    {
        faults_.arm(platform::FileFaults::Fault::read_only_disk, 0);
    }
    ~ReadOnlyDisk() { faults_.disarm(); }
    // A copy would disarm the disk at its own end, while the first object still counted on the
    // disk being read-only.
    ReadOnlyDisk(const ReadOnlyDisk&) = delete;
    ReadOnlyDisk& operator=(const ReadOnlyDisk&) = delete;

private:
    platform::FileFaults& faults_;
};

void open_test(TestApp& t)
{
    t.app->store.database_name = "C:\\TEST.MDF";
    t.app->store.open_database();
}

void record_screen(TestApp& t, std::uint16_t mode, std::uint16_t record,
                   std::initializer_list<platform::KeyPress> keys)
{
    // The keys are queued before the screen runs. The Enter and two Escs after them answer the
    // message and lead out of the screen; a script that runs out ends in an exception, which the
    // caller catches.
    for (const platform::KeyPress& k : keys) {
        t.host.press(k);
    }
    t.host.press(key::enter).press(key::escape).press(key::escape);
    (void)testing::run_record_screen(t, mode, record);
}

TEST(ReadOnlyDatabase, OpensForReadingAndEveryWritingCommandIsRefused)
{
    struct Case {
        const char* name;
        std::function<void(TestApp&)> command;
    };
    const Case cases[] = {
        {"modify", [](TestApp& t) { record_screen(t, 3, 2, {key::character('e')}); }},
        {"add", [](TestApp& t) { record_screen(t, 7, 0, {}); }},
        {"delete", [](TestApp& t) { record_screen(t, 3, 2, {key::character('d')}); }},
        {"copy", [](TestApp& t) { record_screen(t, 3, 2, {key::character('c')}); }},
        {"mark", [](TestApp& t) { record_screen(t, 3, 2, {key::character('m')}); }},
        {"function key text",
         [](TestApp& t) {
             // The command code is set by hand and the utility called directly, so no screen has
             // to turn the key into a command first.
             t.app->input.command_code = 31094 + 2;  // Ctrl-F3
             t.host.type("Best wishes").press(key::enter).press(key::enter);
             t.app->utilities.run_utility_command();
         }},
        {"right margin made permanent",
         [](TestApp& t) {
             t.host.press(key::ctrl('r')).type("60").press(key::enter);
             t.host.press(key::character('y')).press(key::enter).press(key::escape);
             testing::run_editor(t.app->editor);
         }},
    };
    for (const Case& c : cases) {
        TestApp t;
        testing::write_database_files(t, records());
        // Taken before the open, so that a write made by opening the database would count as a
        // change too.
        const Files before = testing::host_files_in(t.host.root());
        {
            ReadOnlyDisk disk(t);
            open_test(t);
            EXPECT_TRUE(t.app->store.read_only()) << c.name;
            try {
                c.command(t);
            } catch (const std::exception&) {
                // The key script ran out.
            }
            // An attempt that failed would leave the files as they were, so comparing them could
            // not find it; the count of changes can.
            EXPECT_EQ(0u, t.host.faults().changes_seen()) << c.name << ": a write was tried";
        }
        EXPECT_TRUE(waited_on(t, "The database is read-only.")) << c.name << "\n"
                                                                << t.screen_dump();
        EXPECT_EQ(before, testing::host_files_in(t.host.root())) << c.name;
    }
}

TEST(ReadOnlyDatabase, ItsRecordsAreShown)
{
    TestApp t;
    testing::write_database_files(t, records());
    ReadOnlyDisk disk(t);
    open_test(t);
    t.host.press(key::escape);
    (void)testing::run_record_screen(t, 3, 2);
    EXPECT_NE(std::string::npos, t.row_text(3).find("Name 2")) << t.screen_dump();
    EXPECT_TRUE(t.screen_contains("a line")) << t.screen_dump();
}

// Leaves beside the set what a change cut short leaves: its journal and a changed data file.
void leave_unfinished_change(TestApp& t, const std::string& name)
{
    const fs::path data = t.host.root() / (name + ".DTA");
    const std::string journal = platform::journal_path_for(data.string());
    {
        // The copy has to be taken after make_durable, when the journal holds the saved file, and
        // before roll_back, which ends the change. The block also ends the journal object before
        // the data file is altered.
        platform::RollbackJournal saved;
        saved.place_beside(data.string(), nullptr);
        ASSERT_EQ(0, saved.begin());
        ASSERT_EQ(0, saved.save_file(data.string()));
        ASSERT_EQ(0, saved.make_durable());
        fs::copy_file(journal, t.host.root() / "journal.saved");
        ASSERT_EQ(0, saved.roll_back());
    }
    std::string bytes = testing::read_host_file(data);
    // One byte is overwritten in place: the file keeps its length, and just its content differs
    // from what the journal saved.
    bytes[302 + 1] = 'X';  // record 1's first field, half changed
    testing::write_host_file(data, bytes);
    // Moved last and under the journal's own name, so the folder ends up with the set and its
    // journal and no helper file.
    fs::rename(t.host.root() / "journal.saved", journal);
}

TEST(ReadOnlyDatabase, OneWithTheJournalOfAnUnfinishedChangeIsRefused)
{
    TestApp t;
    testing::write_database_files(t, records());
    leave_unfinished_change(t, "TEST");
    const Files before = testing::host_files_in(t.host.root());
    const std::string journal = platform::journal_path_for((t.host.root() / "TEST.DTA").string());
    ReadOnlyDisk disk(t);
    // With no earlier database to go back to, the refusal ends the program by an exception with
    // exit code 1. Without ADD_FAILURE a database that opened would pass unnoticed.
    try {
        open_test(t);
        ADD_FAILURE() << "opened";
    } catch (const platform::ProgramExit& exit) {
        EXPECT_EQ(1, exit.code());
        EXPECT_NE(std::string::npos, exit.message().find("holds the journal " + journal))
            << exit.message();
    }
    EXPECT_EQ(before, testing::host_files_in(t.host.root()));
}

TEST(ReadOnlyDatabase, AChangeToOneWithAJournalLaterInTheRunKeepsTheDatabaseThereWas)
{
    TestApp t;
    testing::write_database_files(t, records());
    testing::write_database_files(t, records("OTHER"));
    leave_unfinished_change(t, "OTHER");
    // TEST opens while the disk can still be written, and the snapshot follows it, so the
    // comparison at the end judges just the attempt on OTHER.
    open_test(t);
    const Files before = testing::host_files_in(t.host.root());
    const std::string journal = platform::journal_path_for((t.host.root() / "OTHER.DTA").string());
    ReadOnlyDisk disk(t);
    // Queued before the call because the message waits for its key inside open_database, which
    // then returns instead of ending the program.
    t.host.press(key::enter);
    t.app->store.database_name = "C:\\OTHER.MDF";
    t.app->store.open_database();
    EXPECT_TRUE(waited_on(t, "OTHER.MDF cannot be written, journal .OTHER.DTA-journal"))
        << t.screen_dump();
    EXPECT_EQ("C:\\TEST.MDF", t.app->store.menu_file_name().str());
    EXPECT_EQ(before, testing::host_files_in(t.host.root()));
}

}  // namespace
}  // namespace torvela

namespace torvela {
namespace {

// The journal of a set that another program holds is that program's own, of a change it may be
// making at this moment: it is left alone.
TEST(RollbackJournalInUse, TheJournalOfADatabaseAnotherProgramHoldsIsLeftAlone)
{
    TestApp t;
    testing::write_database_files(t, records());
    testing::write_database_files(t, records("OTHER"));
    leave_unfinished_change(t, "OTHER");
    open_test(t);
    const Files before = testing::host_files_in(t.host.root());
    // Stands in for the other program: it holds the lock on OTHER.DTA until the test ends, past
    // the open that has to fail.
    platform::FileLock other;
    ASSERT_EQ(platform::FileLock::Result::locked,
              other.lock((t.host.root() / "OTHER.DTA").string(), nullptr));
    t.host.press(key::enter);
    t.app->store.database_name = "C:\\OTHER.MDF";
    t.app->store.open_database();
    EXPECT_TRUE(waited_on(t, "is in use by another program")) << t.screen_dump();
    // No fault is armed here, so the disk would let the journal be rolled back. Equal files show
    // that the half-changed byte and the journal both stayed.
    EXPECT_EQ(before, testing::host_files_in(t.host.root()));
}

}  // namespace
}  // namespace torvela
