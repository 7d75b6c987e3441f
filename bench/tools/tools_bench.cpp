// Benchmark of torvela-db at the record maximum, run as a user runs it: `import` of a CSV file of
// 65,535 rows into an empty set (and of 6,553), then `export` and `check` of the set it made,
// each beside sqlite3 doing the same with the same rows (`.import --csv` into a new database
// file, a CSV export with `.mode csv`, `PRAGMA integrity_check`). In every round ours and
// sqlite3 run in turn; a row gives the median and the range of each time and the median and
// range of the rounds' own ratios (ours / sqlite3). A goal is met when that median is within it.
//
//   torvela_bench_tools [--tool PATH] [--demo DIR] [--work DIR] [--repeats N] [--quick]
//                       [--instructions]
//
// --instructions also runs each command once under valgrind's callgrind and writes the
// instructions it carried out to standard error.
// The data (a copy of the demo set emptied of its records, with room for 65,535, and the CSV
// files) is written under the work directory (a fresh one in /tmp by default) and removed at
// the end. --quick uses small data and one round: a check that every step still works.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_data.h"
#include "bench_figures.h"
#include "store/record.h"

#ifndef TORVELA_DB_TOOL
#define TORVELA_DB_TOOL "torvela-db"
#endif
#ifndef TORVELA_DEMO
#define TORVELA_DEMO "demo"
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;
using torvela::bench::Clock;
using torvela::bench::first_names;
using torvela::bench::fixed;
using torvela::bench::median;
using torvela::bench::on_path;
using torvela::bench::pick;
using torvela::bench::print_rows;
using torvela::bench::Row;
using torvela::bench::spread;
using torvela::bench::surnames;
using torvela::bench::towns;

constexpr double goal_ratio = 1.0;
constexpr unsigned goal_from_records = 65535;  // the goal stands at the record maximum

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "torvela_bench_tools: %s\n", why.c_str());
    std::exit(1);
}

// Runs the command with its standard output to the file and its standard error to /dev/null;
// the milliseconds from its start to its end. A command that fails ends the benchmark: a time
// of work not done would mean nothing.
double timed_run(const std::vector<std::string>& argv, const fs::path& output,
                 const fs::path& errors = "/dev/null")
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        fail("cannot start " + argv[0]);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            fail("cannot wait for " + argv[0]);
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string line;
        for (const auto& a : argv) {
            line += " " + a;
        }
        fail("failed:" + line);
    }
    return ms;
}

// The instructions the command carries out, counted by valgrind's callgrind: a figure that the
// machine's load does not move, for a machine too busy for times to settle.
double instructions(const std::vector<std::string>& argv, const fs::path& output)
{
    const fs::path errors = output.string() + ".valgrind";
    std::vector<std::string> counted = {"valgrind", "--tool=callgrind",
                                        "--callgrind-out-file=/dev/null"};
    counted.insert(counted.end(), argv.begin(), argv.end());
    (void)timed_run(counted, output, errors);
    std::ifstream in(errors);
    std::string line;
    double count = 0;
    while (std::getline(in, line)) {
        if (const auto at = line.find("Collected :"); at != std::string::npos) {
            count = std::strtod(line.c_str() + at + 11, nullptr);
        }
    }
    fs::remove(errors);
    return count;
}

// ---- The data ----

// The demo set with no data records and no extra lines, and room for the most records a set
// can number.
void write_empty_set(const fs::path& demo, const fs::path& to)
{
    fs::create_directories(to);
    for (const char* extension : {".MDF", ".KEY"}) {
        fs::copy_file(demo / (std::string("TORVELA") + extension),
                      to / (std::string("TORVELA") + extension),
                      fs::copy_options::overwrite_existing);
    }
    std::fstream menu(to / "TORVELA.MDF", std::ios::binary | std::ios::in | std::ios::out);
    torvela::StoredRecord settings;
    menu.read(reinterpret_cast<char*>(settings.bytes.data()), torvela::stored_record_size);
    settings.set_type_word(65535);  // the record limit
    menu.seekp(0);
    menu.write(reinterpret_cast<const char*>(settings.bytes.data()), torvela::stored_record_size);
    const torvela::StoredRecord header;  // counts no records
    std::ofstream(to / "TORVELA.DTA", std::ios::binary)
        .write(reinterpret_cast<const char*>(header.bytes.data()), torvela::stored_record_size);
    const auto no_lines = torvela::encode_line_record(torvela::LineRecord{});
    std::ofstream(to / "TORVELA.LIN", std::ios::binary)
        .write(reinterpret_cast<const char*>(no_lines.data()), torvela::line_record_size);
}

// Rows as an address book exports them, under the demo's column names: every field filled,
// every eighth row with two extra lines, every fifth marked, both dates given.
void write_rows(const fs::path& path, unsigned count)
{
    std::string csv =
        "Name,Company,Street,Town,Postcode,Phone,Group,Email,Notes,Line 1,Line 2,"
        "Marked,Added,Modified\r\n";
    for (unsigned n = 1; n <= count; ++n) {
        const std::string day = std::to_string(10 + n % 18);
        csv += "\"" + pick(surnames, n) + ", " + pick(first_names, n / 10) + " " +
               std::to_string(n) + "\"," + pick(surnames, n / 7) + " Trading," +
               std::to_string(n % 90 + 1) + " Market Street," + pick(towns, n / 3) + ",PC" +
               std::to_string(n % 1000) + ",555 " + std::to_string(100000 + n) + ",\"CUSTOMER, " +
               std::to_string(n % 7) + "\",k" + std::to_string(n) +
               "@example.org,met at the fair of " + std::to_string(1990 + n % 30) + ",";
        if (n % 8 == 0) {
            csv += "Called about the order of " + pick(towns, n) +
                   ",Sent the catalogue and the price list";
        } else {
            csv += ",";
        }
        csv +=
            std::string(n % 5 == 0 ? ",yes" : ",") + ",2024-01-" + day + ",2025-02-" + day + "\r\n";
    }
    std::ofstream(path, std::ios::binary)
        .write(csv.data(), static_cast<std::streamsize>(csv.size()));
}

// ---- The measurements ----

struct Settings {
    std::string tool = TORVELA_DB_TOOL;
    fs::path demo = TORVELA_DEMO;
    fs::path work;
    int repeats = 5;
    bool instructions = false;  // also count each command's instructions once
    std::vector<unsigned> records = {6553, 65535};
};

// The times of one piece of work over the rounds, ours and sqlite3's.
struct Times {
    std::vector<double> ours;
    std::vector<double> sqlite;
};

Row row_of(const std::string& work, const std::string& peer_name, const Times& t, bool with_goal)
{
    Row row;
    row.work = work;
    row.ours = spread(t.ours, 1) + " ms";
    if (t.sqlite.empty()) {
        row.peer = peer_name + ": sqlite3 is not installed";
        return row;
    }
    std::vector<double> ratios;
    for (std::size_t k = 0; k < t.ours.size(); ++k) {
        ratios.push_back(t.ours[k] / t.sqlite[k]);
    }
    row.peer = peer_name + ": " + spread(t.sqlite, 1) + " ms";
    row.ratio = spread(ratios, 2);
    if (with_goal) {
        row.goal = "<= " + fixed(goal_ratio, 2);
        row.met = median(ratios) <= goal_ratio;
    }
    return row;
}

std::vector<Row> measure(const Settings& s, unsigned count, bool sqlite)
{
    const fs::path dir = s.work / ("records" + std::to_string(count));
    const fs::path empty = dir / "empty";
    const fs::path set = dir / "set";
    const fs::path rows = dir / "rows.csv";
    const fs::path database = dir / "rows.sqlite";
    write_empty_set(s.demo, empty);
    write_rows(rows, count);
    const std::string menu = (set / "TORVELA.MDF").string();
    const fs::path output = dir / "out";
    Times import;
    Times exported;
    Times checked;
    for (int round = 0; round < s.repeats; ++round) {
        fs::remove_all(set);
        fs::copy(empty, set);
        import.ours.push_back(timed_run({s.tool, "import", menu, rows.string()}, output));
        exported.ours.push_back(timed_run({s.tool, "export", menu}, output));
        checked.ours.push_back(timed_run({s.tool, "check", menu}, output));
        if (sqlite) {
            fs::remove(database);
            import.sqlite.push_back(timed_run(
                {"sqlite3", database.string(), ".import --csv " + rows.string() + " t"}, output));
            exported.sqlite.push_back(timed_run(
                {"sqlite3", "-csv", "-header", database.string(), "SELECT * FROM t"}, output));
            checked.sqlite.push_back(
                timed_run({"sqlite3", database.string(), "PRAGMA integrity_check"}, output));
        }
    }
    const bool goal = count >= goal_from_records;
    const std::string records = std::to_string(count) + " records";
    if (s.instructions) {
        fs::remove_all(set);
        fs::copy(empty, set);
        fs::remove(database);
        const auto millions = [](double n) { return fixed(n / 1e6, 1) + " M"; };
        const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
            {"import", {s.tool, "import", menu, rows.string()}},
            {"export", {s.tool, "export", menu}},
            {"check", {s.tool, "check", menu}},
            {"sqlite3 .import",
             {"sqlite3", database.string(), ".import --csv " + rows.string() + " t"}},
            {"sqlite3 export",
             {"sqlite3", "-csv", "-header", database.string(), "SELECT * FROM t"}},
            {"sqlite3 integrity_check", {"sqlite3", database.string(), "PRAGMA integrity_check"}},
        };
        std::fprintf(stderr, "instructions at %s:", records.c_str());
        for (const auto& [name, argv] : commands) {
            if (sqlite || argv[0] != "sqlite3") {
                std::fprintf(stderr, " %s %s;", name.c_str(),
                             millions(instructions(argv, output)).c_str());
            }
        }
        std::fprintf(stderr, "\n");
    }
    std::vector<Row> result = {
        row_of("`torvela-db import` of a CSV file, " + records, "`sqlite3 .import --csv`", import,
               goal),
        row_of("`torvela-db export` (CSV), " + records, "`sqlite3 -csv` SELECT *", exported, goal),
        row_of("`torvela-db check`, " + records, "`sqlite3` PRAGMA integrity_check", checked, goal),
    };
    fs::remove_all(dir);
    return result;
}

Settings parse(int argc, char** argv)
{
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                fail(a + " needs a value");
            }
            return argv[++i];
        };
        if (a == "--tool") {
            s.tool = value();
        } else if (a == "--demo") {
            s.demo = value();
        } else if (a == "--work") {
            s.work = value();
        } else if (a == "--repeats") {
            s.repeats = std::max(1, std::atoi(value().c_str()));
        } else if (a == "--instructions") {
            s.instructions = true;
        } else if (a == "--quick") {
            s.repeats = 1;
            s.records = {200};
        } else {
            fail("unknown argument " + a);
        }
    }
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    Settings s = parse(argc, argv);
    s.tool = fs::absolute(s.tool).string();
    s.demo = fs::absolute(s.demo);
    bool own_work = false;
    if (s.work.empty()) {
        char pattern[] = "/tmp/torvela-bench-tools-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            fail("no work directory in /tmp");
        }
        s.work = pattern;
        own_work = true;
    }
    if (!fs::exists(s.demo / "TORVELA.MDF")) {
        fail("no demo database in " + s.demo.string());
    }
    const bool sqlite = on_path("sqlite3");
    if (s.instructions && !on_path("valgrind")) {
        std::fprintf(stderr, "valgrind is not installed: no instruction counts\n");
        s.instructions = false;
    }
    std::vector<Row> rows;
    for (unsigned count : s.records) {
        std::fprintf(stderr, "torvela-db at %u records...\n", count);
        for (const Row& r : measure(s, count, sqlite)) {
            rows.push_back(r);
        }
    }
    if (own_work) {
        fs::remove_all(s.work);
    }
    const bool all_met = print_rows(rows);
    std::printf(
        "\nMedians and ranges over %d rounds; in each round ours and sqlite3 ran in turn, and "
        "the ratio is the median of the rounds' ratios.%s\n",
        s.repeats, sqlite ? "" : " sqlite3 is not installed: install it to see the anchors.");
    return all_met ? 0 : 2;
}
