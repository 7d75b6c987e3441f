// Files survive a full disk and a crash at every one of their writes: for each change a save
// makes to a file (every write, flush, rename and truncation), the save is run again with that
// change failing as on a full disk, and again in a child process that ends right after it, as
// kill -9 would. Afterwards each file written whole is wholly old or wholly new, and the
// database check finds the set sound.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "csv_transfer.h"
#include "database_check.h"
#include "database_files.h"
#include "db/database_fixture.h"
#include "editor/editor_probe.h"
#include "platform/host_files.h"
#include "platform/rollback_journal.h"
#include "support/database_builder.h"
#include "support/temporary_directory.h"
#include "transfer_commands.h"
#include "util/utilities.h"

namespace torvela {
namespace {

namespace fs = std::filesystem;
using platform::FileFaults;
namespace key = platform::key;
using testing::TestApp;

using Files = testing::HostFiles;

// A save to run under faults, each run on a fresh application: prepare writes the files it
// starts from into its drive C:, act makes the save. whole_files are the files written whole
// (wholly old or wholly new after any fault); database names a set that must stay sound.
struct FaultScenario {
    const char* name;
    std::function<void(TestApp&)> prepare;
    std::function<void(TestApp&)> act;
    std::vector<std::string> whole_files;
    std::string database;
    // Whether the run told the user that the save failed (unset: not looked at).
    std::function<bool(TestApp&)> reported;
};

void run_quietly(const std::function<void()>& act)
{
    try {
        act();
    } catch (...) {
        // A run that ends on its used-up key script or on an exit is a run that ended.
    }
}

struct Outcome {
    Files before;
    Files after;
    std::uint64_t changes = 0;
    bool reported = false;
};

// One run of the scenario in this process, with a fault armed (or none).
Outcome run_here(const FaultScenario& scenario, FileFaults::Fault fault, std::uint64_t n)
{
    TestApp t;
    scenario.prepare(t);
    Outcome outcome;
    outcome.before = testing::host_files_in(t.host.root());
    t.host.faults().arm(fault, n);
    run_quietly([&] { scenario.act(t); });
    outcome.changes = t.host.faults().changes_seen();
    t.host.faults().disarm();
    outcome.reported = scenario.reported && scenario.reported(t);
    outcome.after = testing::host_files_in(t.host.root());
    return outcome;
}

// One run in a child process that ends right after change n. The child's drive stays behind
// (it ends without cleaning up); it tells its place through a pipe.
Files run_and_end(const FaultScenario& scenario, std::uint64_t n, int& status)
{
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        auto* t = new TestApp;  // never destroyed: its files are looked at afterwards
        const std::string root = t->host.root().string();
        (void)!::write(pipe_ends[1], root.data(), root.size());
        ::close(pipe_ends[1]);
        scenario.prepare(*t);
        t->host.faults().arm(FileFaults::Fault::end_process, n);
        run_quietly([&] { scenario.act(*t); });
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string root;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
        root.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe_ends[0]);
    status = -1;
    ::waitpid(child, &status, 0);
    Files files = root.empty() ? Files{} : testing::host_files_in(root);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return files;
}

void expect_whole_and_sound(const FaultScenario& scenario, const Files& old_files,
                            const Files& new_files, const Files& now, const std::string& run)
{
    for (const std::string& name : scenario.whole_files) {
        const auto found = now.find(name);
        const auto old_one = old_files.find(name);
        const auto new_one = new_files.find(name);
        const bool was_missing = old_one == old_files.end();
        if (found == now.end()) {
            EXPECT_TRUE(was_missing) << run << ": " << name << " is gone";
            continue;
        }
        const bool is_old = !was_missing && found->second == old_one->second;
        const bool is_new = new_one != new_files.end() && found->second == new_one->second;
        EXPECT_TRUE(is_old || is_new) << run << ": " << name << " is neither old nor new ("
                                      << found->second.size() << " bytes)";
    }
    if (scenario.database.empty()) {
        return;
    }
    database_text::FileContents contents;
    const auto file = [&](const char* extension) -> std::optional<std::string> {
        const auto found = now.find(scenario.database + extension);
        return found == now.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    contents.menu = file(".MDF").value_or("");
    contents.data = file(".DTA");
    contents.lines = file(".LIN");
    contents.keywords = file(".KEY");
    const auto report = database_check::check(scenario.database, contents);
    for (const std::string& problem : report.problems) {
        ADD_FAILURE() << run << ": " << problem;
    }
}

// Runs the scenario once without faults, then with each of its changes failing and with the
// process ending after each; returns the number of changes.
std::uint64_t prove(const FaultScenario& scenario)
{
    const Outcome clean = run_here(scenario, FileFaults::Fault::none, 0);
    const Files& old_files = clean.before;
    EXPECT_GT(clean.changes, 0u) << scenario.name;
    EXPECT_NE(old_files, clean.after) << scenario.name << ": the save changes nothing";
    EXPECT_FALSE(clean.reported) << scenario.name << ": a failure shown without one";
    expect_whole_and_sound(scenario, old_files, clean.after, clean.after,
                           std::string(scenario.name) + " without faults");
    for (std::uint64_t n = 1; n <= clean.changes; ++n) {
        const Outcome full = run_here(scenario, FileFaults::Fault::disk_full, n);
        const std::string run = std::string(scenario.name) + ", change " + std::to_string(n);
        expect_whole_and_sound(scenario, old_files, clean.after, full.after, run + " disk full");
        if (scenario.reported) {
            EXPECT_TRUE(full.reported) << run << ": the failure was not shown";
        }
        for (const auto& [name, bytes] : full.after) {
            EXPECT_EQ(std::string::npos, name.find(".new-")) << run << ": left " << name;
        }
        int status = 0;
        const Files ended = run_and_end(scenario, n, status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == FileFaults::ended_exit_code)
            << run << ": the process was not ended there";
        expect_whole_and_sound(scenario, old_files, clean.after, ended, run + " ended");
    }
    return clean.changes;
}

std::string thirty_kilobytes(const std::string& word)
{
    std::string text;
    for (int n = 1; text.size() < 30 * 1024; ++n) {
        text += word + " line " + std::to_string(n) + " of a text long enough to fill a disk\r";
    }
    return text;
}

testing::DatabaseSpec contacts()
{
    testing::DatabaseSpec spec;
    for (int n = 1; n <= 4; ++n) {
        spec.records.push_back(testing::record_with("Name " + std::to_string(n), "First"));
    }
    spec.records[1].lines = {"old line one", "old line two"};
    return spec;
}

bool shows_record_error(TestApp& t)
{
    for (const std::string& screen : t.host.waited_screens) {
        if (screen.find("(I/O Error)") != std::string::npos ||
            screen.find("Error writing record") != std::string::npos) {
            return true;
        }
    }
    return false;
}

void open_contacts(TestApp& t) { testing::write_database_files(t, contacts()); }

void record_screen(TestApp& t, std::uint16_t mode, std::uint16_t record,
                   const std::function<void(platform::VirtualHost&)>& script)
{
    // A change that a crash cut short is undone at the open, and the user is told.
    if (platform::journal_present((t.host.root() / "TEST.DTA").string())) {
        t.host.press(key::enter);
    }
    t.app->store.database_name = "C:\\TEST.MDF";
    t.app->store.open_database();
    script(t.host);
    (void)testing::run_record_screen(t, mode, record);
}

TEST(FileFaults, EverySaveSurvivesAFullDiskAndACrashAtEachOfItsChanges)
{
    const std::vector<FaultScenario> scenarios = {
        {"editor replace of a 30 KB text",
         [](TestApp& t) {
             std::string old_text = thirty_kilobytes("old");
             for (char& c : old_text) {
                 c = c == '\r' ? '\n' : c;
             }
             testing::write_host_file(t.host.root() / "NOTES.TXT", old_text);
         },
         [](TestApp& t) {
             t.app->store.read_current_directory();
             testing::insert_text(t.app->editor, thirty_kilobytes("new"));
             testing::set_document_name(t.app->editor, "NOTES.TXT");
             t.app->input.command_code = 19000;
             testing::save_text(t.app->editor);
         },
         {"NOTES.TXT"},
         "",
         [](TestApp& t) { return t.screen_contains("NOTES.TXT (I/O Error)"); }},
        {"record modify with extra lines",
         open_contacts,
         [](TestApp& t) {
             record_screen(t, 3, 2, [](platform::VirtualHost& host) {
                 host.press(key::character('e')).press(key::end).type(" changed");
                 host.press(key::page_down).type("a third line, and").press(key::enter);
                 host.type("a fourth").press(key::f(2));
             });
         },
         {},
         "TEST",
         shows_record_error},
        {"record add",
         open_contacts,
         [](TestApp& t) {
             record_screen(t, 7, 0, [](platform::VirtualHost& host) {
                 host.type("New Name").press(key::enter).type("New First").press(key::page_down);
                 host.type("a line of the new record").press(key::f(2));
             });
         },
         {},
         "TEST",
         shows_record_error},
        {"Ctrl-F text rewrite",
         open_contacts,
         [](TestApp& t) {
             t.app->store.database_name = "C:\\TEST.MDF";
             t.app->store.open_database();
             t.app->input.command_code = 31094 + 2;  // Ctrl-F3
             t.host.type("Best wishes").press(key::enter);
             t.app->utilities.run_utility_command();
         },
         {"TEST.MDF"},
         "TEST",
         [](TestApp& t) { return t.screen_contains("TEST.MDF (I/O Error)"); }},
        {"torvela-db import",
         [](TestApp& t) {
             for (const auto& entry : fs::directory_iterator(TORVELA_FIXTURES_DIR "/contacts")) {
                 fs::copy(entry.path(), t.host.root() / entry.path().filename());
             }
             testing::write_host_file(
                 t.host.root() / "NEW.CSV",
                 csv_transfer::export_csv(testing::read_database(t.host.root(), "CONTACTS")));
         },
         [](TestApp& t) {
             // The tool's exit code is shown where the test can see it.
             transfer_commands::TransferOptions append;
             append.append = true;  // the export numbers its rows: they are added again
             if (transfer_commands::import_records((t.host.root() / "CONTACTS.MDF").string(),
                                                   (t.host.root() / "NEW.CSV").string(),
                                                   &t.host.faults(), append) != 0) {
                 t.app->screen.put_text(1, 1, 7, "import failed");
             }
         },
         {"CONTACTS.MDF", "CONTACTS.DTA", "CONTACTS.LIN", "CONTACTS.KEY"},
         "CONTACTS",
         [](TestApp& t) { return t.screen_contains("import failed"); }},
    };
    std::uint64_t points = 0;
    for (const FaultScenario& scenario : scenarios) {
        const auto n = prove(scenario);
        std::printf("%s: %llu changes\n", scenario.name, static_cast<unsigned long long>(n));
        points += n;
    }
    std::printf("injection points: %llu, each as a full disk and as a crash\n",
                static_cast<unsigned long long>(points));
}

}  // namespace
}  // namespace torvela

namespace torvela {
namespace {

void add_with_lines(TestApp& t, const std::string& name)
{
    record_screen(t, 7, 0, [&](platform::VirtualHost& host) {
        host.type(name).press(key::page_down).type("first line of " + name).press(key::enter);
        host.type("second line of " + name).press(key::f(2));
        host.press(key::character('n')).press(key::escape);
    });
}

// A crash between a save's LineRecords and the line header leaves LineRecords that the header
// does not count; the next save must not hand them out again.
TEST(FileFaults, ASaveAfterACrashedOneNeverHandsOutALineRecordThatAChainHolds)
{
    const FaultScenario crashed = {
        "add", open_contacts, [](TestApp& t) { add_with_lines(t, "Crashed"); },
        {},    "TEST",        nullptr};
    for (std::uint64_t n = 1; n <= 6; ++n) {
        int status = 0;
        const Files left = run_and_end(crashed, n, status);
        TestApp t;
        for (const auto& [name, bytes] : left) {
            testing::write_host_file(t.host.root() / name, bytes);
        }
        run_quietly([&] { add_with_lines(t, "Later"); });
        database_text::FileContents contents;
        contents.menu = testing::read_host_file(t.host.root() / "TEST.MDF");
        contents.data = testing::read_host_file(t.host.root() / "TEST.DTA");
        contents.lines = testing::read_host_file(t.host.root() / "TEST.LIN");
        for (const std::string& problem : database_check::check("TEST", contents).problems) {
            ADD_FAILURE() << "crashed after change " << n << ": " << problem;
        }
        const auto image = testing::read_database(t.host.root(), "TEST");
        const std::uint16_t count = image.data[0].link_word();
        ASSERT_GE(count, 5) << n;
        EXPECT_EQ("Later", image.data[count].field(1)) << n;
    }
}

}  // namespace
}  // namespace torvela

namespace torvela {
namespace {

// A line header left behind by a write that failed (it counts none of the LineRecords that
// record 2's chain holds): a save hands out numbers after the last LineRecord in the file.
TEST(FileFaults, ALineHeaderLeftBehindNeverHandsOutALineRecordAgain)
{
    TestApp t;
    open_contacts(t);
    std::string lines = testing::read_host_file(t.host.root() / "TEST.LIN");
    lines[2] = 0;
    lines[3] = 0;
    testing::write_host_file(t.host.root() / "TEST.LIN", lines);
    run_quietly([&] { add_with_lines(t, "Later"); });
    database_text::FileContents contents;
    contents.menu = testing::read_host_file(t.host.root() / "TEST.MDF");
    contents.data = testing::read_host_file(t.host.root() / "TEST.DTA");
    contents.lines = testing::read_host_file(t.host.root() / "TEST.LIN");
    for (const std::string& problem : database_check::check("TEST", contents).problems) {
        ADD_FAILURE() << problem;
    }
    EXPECT_EQ((std::vector<std::string>{"old line one", "old line two"}),
              testing::line_chain_on_disk(t, "TEST", 1));
}

// A record save that the disk refuses keeps what was typed on the screen: once there is room,
// F2 saves it. Each case fails one change of the first save. A change begins with three changes
// to its journal (the write, its flush, the directory's flush); an add's first write is the empty
// record it starts from, then come the journal's next write and flush, the LineRecords, the line
// header and the data record; a modify writes its LineRecords, then the data record.
TEST(FileFaults, ARecordSaveTheDiskRefusedIsSavedByTheNextF2)
{
    struct Saved {
        std::uint16_t record;
        std::string field;
        std::vector<std::string> lines;
    };
    struct Case {
        const char* name;
        std::uint64_t failing_change;
        bool add;
        std::string after_failure;  // typed before the F2 that succeeds
        Saved saved;
    };
    const std::string typed = "typed before the disk filled";
    const Case cases[] = {
        {"add, its LineRecord", 7, true, "", {5, "Full Disk", {typed}}},
        {"add, its LineRecord, then a line more",
         7,
         true,
         "one line more",
         {5, "Full Disk", {typed, "one line more"}}},
        {"add, its data record", 9, true, "", {5, "Full Disk", {typed}}},
        {"add, its journal", 5, true, "", {5, "Full Disk", {typed}}},
        {"modify, its journal", 1, false, "", {3, "Name 3 changed", {}}},
        {"modify, a LineRecord",
         4,
         false,
         "",
         {2, "Name 2 changed", {"old line one", "old line two"}}},
        {"modify, the data record", 4, false, "", {3, "Name 3 changed", {}}},
    };
    for (const Case& c : cases) {
        TestApp t;
        open_contacts(t);
        t.host.faults().arm(FileFaults::Fault::disk_full, c.failing_change);
        run_quietly([&] {
            record_screen(t, c.add ? 7 : 3, c.add ? 0 : c.saved.record,
                          [&](platform::VirtualHost& host) {
                              if (c.add) {
                                  host.type("Full Disk").press(key::page_down).type(typed);
                              } else {
                                  host.press(key::character('e')).press(key::end).type(" changed");
                              }
                              host.press(key::f(2)).press(key::enter);
                              if (!c.after_failure.empty()) {
                                  host.press(key::enter).type(c.after_failure);
                              }
                              host.press(key::f(2));
                              if (c.add) {
                                  host.press(key::character('n'));
                              }
                              host.press(key::escape);
                          });
        });
        t.host.faults().disarm();
        EXPECT_TRUE(shows_record_error(t)) << c.name;
        const auto image = testing::read_database(t.host.root(), "TEST");
        ASSERT_GT(image.data.size(), c.saved.record) << c.name;
        const StoredRecord& record = image.data[c.saved.record];
        EXPECT_EQ(c.saved.field, record.field(1)) << c.name;
        EXPECT_EQ(t.app->run.today, record.modified_word()) << c.name;
        EXPECT_EQ(c.saved.lines, testing::line_chain_on_disk(t, "TEST", record.link_word()))
            << c.name;
        // Nothing is left past the counts either: the line header counts the saved chain.
        database_text::FileContents contents;
        contents.menu = testing::read_host_file(t.host.root() / "TEST.MDF");
        contents.data = testing::read_host_file(t.host.root() / "TEST.DTA");
        contents.lines = testing::read_host_file(t.host.root() / "TEST.LIN");
        const auto report = database_check::check("TEST", contents);
        for (const std::string& problem : report.problems) {
            ADD_FAILURE() << c.name << ": " << problem;
        }
        for (const std::string& note : report.notes) {
            ADD_FAILURE() << c.name << ": " << note;
        }
    }
}

// F7 and then a name typed at once: the disk refuses the new record's first write. The letters
// typed after the error came up are no answer to it and no commands of the record screen: each
// beeps, and only Enter (or Esc) closes the error.
TEST(FileFaults, WhatIsTypedAfterARefusedAddNeverBecomesCommands)
{
    const std::string typed = "Dora Pratt";
    TestApp t;
    open_contacts(t);
    t.host.faults().arm(FileFaults::Fault::disk_full, 1);
    run_quietly([&] {
        record_screen(t, 0, 1, [&](platform::VirtualHost& host) {
            host.press(key::f(7)).type(typed).press(key::enter).press(key::escape);
        });
    });
    t.host.faults().disarm();
    const auto& screens = t.host.waited_screens;
    const auto error = std::find_if(screens.begin(), screens.end(), [](const std::string& s) {
        return s.find("Error writing record 5") != std::string::npos;
    });
    ASSERT_NE(screens.end(), error);
    // The error waits for each typed letter and for the Enter.
    const auto shown = std::find_if(error, screens.end(), [](const std::string& s) {
        return s.find("Error writing record 5") == std::string::npos;
    });
    EXPECT_EQ(static_cast<long>(typed.size()) + 1, shown - error);
    EXPECT_EQ(static_cast<int>(typed.size()), t.host.beeps);
    for (auto screen = shown; screen != screens.end(); ++screen) {
        EXPECT_EQ(std::string::npos, screen->find("READ A FILE")) << *screen;
    }
    const auto image = testing::read_database(t.host.root(), "TEST");
    EXPECT_EQ(4, image.data[0].link_word());
}

}  // namespace
}  // namespace torvela
