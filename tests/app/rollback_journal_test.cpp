// A change to a database is whole or not at all: each change is made in a child process that
// ends right after its Nth change to a file (every write, flush, rename, truncation and
// removal, as kill -9 would end it there), for every N the change makes. Then the database is
// opened as the program opens it (which undoes a change that did not end) and what the program
// shows of it, every field and extra line of every record, the count and the keyword list, is
// exactly what it was before the change or exactly what the change made. The same holds when
// that Nth change fails instead, as on a full disk.
#include "platform/rollback_journal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "check_command.h"
#include "csv_transfer.h"
#include "database_files.h"
#include "db/database_fixture.h"
#include "platform/host_files.h"
#include "support/database_builder.h"
#include "transfer_commands.h"

namespace torvela {
namespace {

namespace fs = std::filesystem;
using platform::FileFaults;
namespace key = platform::key;
using testing::TestApp;

using Files = testing::HostFiles;

struct Change {
    const char* name;
    std::function<void(TestApp&)> prepare;
    std::function<void(TestApp&)> act;
    // Whether a failed write leaves the database as before or after: not for the add, whose
    // series ends when its first write is refused, so that the keys typed for the new record
    // reach the record screen as commands of their own.
    bool failures_compared = true;
};

void run_quietly(const std::function<void()>& act)
{
    try {
        act();
    } catch (...) {
        // A run that ends on its used-up key script or on an exit is a run that ended.
    }
}

// The database as the program shows it once it has opened it: the count, then each record's
// fields and extra lines, its mark and dates; then the keyword list and the menu file.
std::string content_seen(const Files& files)
{
    TestApp t;
    for (const auto& [name, bytes] : files) {
        testing::write_host_file(t.host.root() / name, bytes);
    }
    const std::string data = (t.host.root() / "TEST.DTA").string();
    if (platform::journal_present(data)) {
        t.host.press(key::enter);  // the one line that says the change was undone
    }
    RecordStore& store = t.app->store;
    store.database_name = "C:\\TEST.MDF";
    store.open_database();
    EXPECT_FALSE(platform::journal_present(data)) << "the open left the journal";
    store.open_data_files();
    const std::uint16_t count = store.record_count();
    std::string seen = "count " + std::to_string(count) + "\n";
    for (std::uint32_t n = 1; n <= count; ++n) {
        t.app->store.set_current_record(static_cast<std::uint16_t>(n));
        store.read_data_record();
        store.load_lines();
        seen += std::to_string(n) + ":";
        for (std::size_t slot = 1; slot <= 19; ++slot) {
            seen += std::string(store.work.slot[slot].view()) + "|";
        }
        seen += " type " + std::to_string(store.work.type) + " added " +
                std::to_string(store.work.added) + " modified " +
                std::to_string(store.work.modified) + "\n";
    }
    store.close_data_files();
    const auto file = [&](const char* name) {
        const fs::path path = t.host.root() / name;
        return fs::exists(path) ? testing::read_host_file(path) : std::string("(none)");
    };
    return seen + "keywords " + file("TEST.KEY") + "\nmenu " + file("TEST.MDF");
}

Files prepared_files(const Change& change)
{
    TestApp t;
    change.prepare(t);
    return testing::host_files_in(t.host.root());
}

Files changed_files(const Change& change)
{
    TestApp t;
    change.prepare(t);
    t.host.faults().arm(FileFaults::Fault::none, 0);
    run_quietly([&] { change.act(t); });
    t.host.faults().disarm();
    return testing::host_files_in(t.host.root());
}

std::uint64_t changes_made(const Change& change)
{
    TestApp t;
    change.prepare(t);
    t.host.faults().arm(FileFaults::Fault::none, 0);
    run_quietly([&] { change.act(t); });
    const std::uint64_t changes = t.host.faults().changes_seen();
    t.host.faults().disarm();
    return changes;
}

// The change made with file change n failing as on a full disk; the files it left.
Files failed_at(const Change& change, std::uint64_t n)
{
    TestApp t;
    change.prepare(t);
    t.host.faults().arm(FileFaults::Fault::disk_full, n);
    run_quietly([&] { change.act(t); });
    t.host.faults().disarm();
    return testing::host_files_in(t.host.root());
}

// The change made in a child process that ends right after file change n; the files it left.
Files ended_after(const Change& change, std::uint64_t n)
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
        change.prepare(*t);
        t->host.faults().arm(FileFaults::Fault::end_process, n);
        run_quietly([&] { change.act(*t); });
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string root;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
        root.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe_ends[0]);
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == FileFaults::ended_exit_code)
        << change.name << ": the process was not ended after change " << n;
    Files files = root.empty() ? Files{} : testing::host_files_in(root);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return files;
}

struct Proof {
    std::uint64_t points = 0;
    std::uint64_t old_states = 0;
    std::uint64_t new_states = 0;
    std::uint64_t failed_undone = 0;  // of the runs with change n failing
};

Proof prove(const Change& change)
{
    const std::string before = content_seen(prepared_files(change));
    const std::string after = content_seen(changed_files(change));
    EXPECT_NE(before, after) << change.name << ": the change changes nothing";
    Proof proof;
    proof.points = changes_made(change);
    EXPECT_GT(proof.points, 0u) << change.name;
    for (std::uint64_t n = 1; n <= proof.points; ++n) {
        const std::string failed = content_seen(failed_at(change, n));
        EXPECT_TRUE(failed == before || failed == after || !change.failures_compared)
            << change.name << ", change " << n
            << " failing: neither the old nor the new database:\n"
            << failed;
        if (failed == before) {
            ++proof.failed_undone;
        }
        const std::string seen = content_seen(ended_after(change, n));
        if (seen == before) {
            ++proof.old_states;
        } else if (seen == after) {
            ++proof.new_states;
        } else {
            ADD_FAILURE() << change.name << ", ended after change " << n
                          << ": neither the old nor the new database:\n"
                          << seen << "\n--- old:\n"
                          << before << "\n--- new:\n"
                          << after;
        }
    }
    // The change is undone up to some write and whole from there on.
    EXPECT_GT(proof.old_states, 0u) << change.name;
    EXPECT_GT(proof.new_states, 0u) << change.name;
    return proof;
}

testing::DatabaseSpec small_set()
{
    testing::DatabaseSpec spec;
    for (int n = 1; n <= 4; ++n) {
        spec.records.push_back(testing::record_with("Name " + std::to_string(n), "First"));
    }
    spec.records[1].lines = {"old line one", "old line two"};
    spec.records[3].lines = {"source line"};
    spec.records[3].fields[3] = "Source Company";
    spec.keyword_lines = {"Friend", "Work"};
    return spec;
}

testing::DatabaseSpec hundred_records()
{
    testing::DatabaseSpec spec;
    for (int n = 1; n <= 100; ++n) {
        spec.records.push_back(testing::record_with("Name " + std::to_string(n), "First"));
        if (n % 3 == 0) {
            spec.records.back().lines = {"line of " + std::to_string(n), "second line"};
        }
    }
    spec.keyword_lines = {"Friend"};
    return spec;
}

void open_small_set(TestApp& t) { testing::write_database_files(t, small_set()); }

void record_screen(TestApp& t, std::uint16_t mode, std::uint16_t record,
                   const std::function<void(platform::VirtualHost&)>& script)
{
    t.app->store.database_name = "C:\\TEST.MDF";
    t.app->store.open_database();
    script(t.host);
    (void)testing::run_record_screen(t, mode, record);
}

std::string menu_path(TestApp& t) { return (t.host.root() / "TEST.MDF").string(); }

// The tool's way to write a set: its lock, then the whole set as one change.
void write_with_lock(TestApp& t, const database_text::DatabaseImage& image)
{
    const auto lock = database_files::lock_set(menu_path(t), &t.host.faults());
    std::string error;
    if (lock) {
        (void)database_files::write_set(t.host.root(), image, error, &t.host.faults(), lock->get());
    }
}

void import_csv(TestApp& t, const std::string& csv, bool update)
{
    testing::write_host_file(t.host.root() / "ROWS.CSV", csv);
    const auto lock = database_files::lock_set(menu_path(t), &t.host.faults());
    transfer_commands::TransferOptions options;
    options.update = update;
    options.append = !update;  // the rows carry the Record numbers they were exported with
    if (lock) {
        (void)transfer_commands::import_records(menu_path(t), (t.host.root() / "ROWS.CSV").string(),
                                                &t.host.faults(), options, lock->get());
    }
}

void replace_all(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
}

// The CSV of the hundred records with every Name and every first extra line changed (each row
// keeps its Record number).
std::string hundred_rows(TestApp& t, const std::string& changed)
{
    std::string csv = csv_transfer::export_csv(testing::read_database(t.host.root(), "TEST"));
    replace_all(csv, "Name ", changed + " ");
    replace_all(csv, "line of ", changed + " line of ");
    return csv;
}

TEST(RollbackJournal, EveryChangeIsWholeOrUndoneWhereverTheProcessEnds)
{
    const std::vector<Change> changes = {
        {"modify with 10 extra lines", open_small_set,
         [](TestApp& t) {
             record_screen(t, 3, 2, [](platform::VirtualHost& host) {
                 host.press(key::character('e')).press(key::end).type(" changed");
                 host.press(key::page_down);
                 for (int line = 3; line <= 10; ++line) {
                     host.type("new line " + std::to_string(line));
                     if (line < 10) {
                         host.press(key::enter);
                     }
                 }
                 host.press(key::f(2)).press(key::escape);
             });
         }},
        {"add", open_small_set,
         [](TestApp& t) {
             record_screen(t, 7, 0, [](platform::VirtualHost& host) {
                 host.type("New Name").press(key::page_down).type("a line of the new record");
                 host.press(key::f(2)).press(key::character('n')).press(key::escape);
             });
         },
         false},
        {"delete", open_small_set,
         [](TestApp& t) {
             record_screen(t, 3, 2, [](platform::VirtualHost& host) {
                 host.press(key::character('d')).press(key::character('y')).press(key::escape);
             });
         }},
        {"copy", open_small_set,
         [](TestApp& t) {
             record_screen(t, 3, 1, [](platform::VirtualHost& host) {
                 host.press(key::character('c')).type("4").press(key::enter).press(key::escape);
             });
         }},
        {"mark", open_small_set,
         [](TestApp& t) {
             record_screen(t, 3, 2, [](platform::VirtualHost& host) {
                 host.press(key::character('m')).press(key::character('y')).press(key::escape);
             });
         }},
        {"keyword file write", open_small_set,
         [](TestApp& t) {
             auto image = testing::read_database(t.host.root(), "TEST");
             image.keywords = "Family\r\nFriend\r\nNeighbour\r\nWork\r\n";
             write_with_lock(t, image);
         }},
        {"import of 100 rows",
         [](TestApp& t) { testing::write_database_files(t, hundred_records()); },
         [](TestApp& t) { import_csv(t, hundred_rows(t, "Imported"), false); }},
        {"import --update of 100 rows",
         [](TestApp& t) { testing::write_database_files(t, hundred_records()); },
         [](TestApp& t) { import_csv(t, hundred_rows(t, "Updated"), true); }},
    };
    std::uint64_t points = 0;
    for (const Change& change : changes) {
        const Proof proof = prove(change);
        std::printf(
            "%s: %llu points (ended there: %llu undone, %llu whole; failing there: %llu "
            "undone)\n",
            change.name, static_cast<unsigned long long>(proof.points),
            static_cast<unsigned long long>(proof.old_states),
            static_cast<unsigned long long>(proof.new_states),
            static_cast<unsigned long long>(proof.failed_undone));
        points += proof.points;
    }
    std::printf(
        "points covered: %llu, each with the process ended there and with the write "
        "failing there\n",
        static_cast<unsigned long long>(points));
}

}  // namespace
}  // namespace torvela

namespace torvela {
namespace {

// A journal planted beside a database can only ever put back the set's own files: an entry
// that names another file of the folder is not followed.
TEST(RollbackJournal, AJournalNeverWritesAFileOutsideItsSet)
{
    TestApp t;
    open_small_set(t);
    const fs::path notes = t.host.root() / "NOTES.TXT";
    testing::write_host_file(notes, "the old notes");
    const std::string data = (t.host.root() / "TEST.DTA").string();
    const std::string journal = platform::journal_path_for(data);
    {
        platform::RollbackJournal planted;
        planted.place_beside(data, nullptr);
        ASSERT_EQ(0, planted.begin());
        ASSERT_EQ(0, planted.save_file(notes.string()));
        ASSERT_EQ(0, planted.make_durable());
        fs::copy_file(journal, t.host.root() / "planted");
        ASSERT_EQ(0, planted.roll_back());
    }
    testing::write_host_file(notes, "the notes as they are now");
    fs::rename(t.host.root() / "planted", journal);
    t.host.press(key::enter);
    t.app->store.database_name = "C:\\TEST.MDF";
    t.app->store.open_database();
    EXPECT_FALSE(platform::journal_present(data));
    EXPECT_EQ("the notes as they are now", testing::read_host_file(notes));
}

}  // namespace
}  // namespace torvela
