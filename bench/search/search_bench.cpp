// Benchmark of the database search: a data file of 65,535 records, every eighth with two extra
// lines, searched in all fields for a word that no record holds, through the record screen's
// own search step (next_match), timed beside `grep -c -i -F` for the same word over the same
// data file in the same run. The search should take at most three times as long as grep.
//
//   torvela_bench_search [repeats]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench_data.h"
#include "db/record_search.h"
#include "platform/pc_keys.h"
#include "platform/virtual_host.h"

namespace {

using namespace torvela;
using bench::Clock;
using bench::first_names;
using bench::pick;
using bench::seconds_since;
using bench::surnames;
using bench::towns;

// The largest value a 16-bit number holds, so the count still fits the header's link word. Loops
// over the records need a wider counter: a 16-bit one would wrap to 0 and never pass this limit.
constexpr std::uint16_t record_total = 65535;
constexpr const char* missing_word = "QUIZZICAL";

// Writes the menu file by record number: settings in record 0, one label record for each of the
// ten fields in 1 to 10, and the "Records" item in 11, the number that the settings' link word
// carries.
void write_menu_file(platform::DosDrives& drives)
{
    platform::RecordFile file;
    file.open(drives, "C:\\BENCH.MDF", stored_record_size, true);
    StoredRecord settings;
    settings.set_field(1, "SEARCH BENCHMARK");
    settings.set_link_word(11);
    settings.set_type_word(65535);
    settings.set_added_word(1);
    file.write(0, settings.bytes.data());
    const char* labels[] = {"",      "Name", "First name", "Company", "Phone", "Town",
                            "Group", "Code", "Keywords",   "Remark",  "Notes"};
    // Starts at 1 so that the index serves as label, type word and record number alike; the empty
    // labels[0] only fills the unused place.
    for (int k = 1; k <= 10; ++k) {
        StoredRecord record;
        record.set_field(6, labels[k]);
        record.set_type_word(static_cast<std::uint16_t>(k));
        file.write(static_cast<std::uint32_t>(k), record.bytes.data());
    }
    StoredRecord item;
    item.set_field(1, "Records");
    file.write(11, item.bytes.data());
    file.close();
}

// Fills records from 1 upwards and writes record 0 of both files last, because the line file's
// header needs the final line count. The differing divisors make the columns change at different
// rates, so neighbouring records are not copies of each other.
void write_data_files(platform::DosDrives& drives)
{
    platform::RecordFile data;
    platform::RecordFile lines;
    data.open(drives, "C:\\BENCH.DTA", stored_record_size, true);
    lines.open(drives, "C:\\BENCH.LIN", line_record_size, true);
    std::uint16_t next_line = 0;
    for (unsigned n = 1; n <= record_total; ++n) {
        StoredRecord record;
        record.set_field(1, pick(surnames, n) + " " + std::to_string(n));
        record.set_field(2, pick(first_names, n / 10));
        record.set_field(3, pick(surnames, n / 7) + " Trading Ltd");
        record.set_field(4, "555 " + std::to_string(100000 + n));
        record.set_field(5, pick(towns, n / 3));
        record.set_field(6, std::string(1, static_cast<char>('A' + n % 26)));
        record.set_field(7, "K" + std::to_string(n % 1000));
        record.set_field(8, "customer, supplier, " + pick(towns, n));
        record.set_field(9, "met at the fair of " + std::to_string(1990 + n % 30));
        record.set_added_word(static_cast<std::uint16_t>(35000 + n % 300));
        record.set_modified_word(static_cast<std::uint16_t>(35000 + n % 300));
        // Every eighth record gives 8191 pairs, or 16382 lines, well below the bound, which keeps
        // the line numbers within 16 bits if the total or the interval changes.
        if (n % 8 == 0 && next_line < 60000) {
            LineRecord first{static_cast<std::uint16_t>(n),
                             static_cast<std::uint16_t>(next_line + 2),
                             ShortString<70>("Called about the order of " + pick(towns, n))};
            LineRecord second{static_cast<std::uint16_t>(n), 0,
                              ShortString<70>("Sent the catalogue and the price list")};
            lines.write(next_line + 1u, encode_line_record(first).data());
            lines.write(next_line + 2u, encode_line_record(second).data());
            record.set_link_word(static_cast<std::uint16_t>(next_line + 1));
            next_line = static_cast<std::uint16_t>(next_line + 2);
        }
        data.write(n, record.bytes.data());
    }
    StoredRecord header;
    header.set_link_word(record_total);
    data.write(0, header.bytes.data());
    LineRecord line_header{0, next_line, {}};
    lines.write(0, encode_line_record(line_header).data());
    data.close();
    lines.close();
}

// One all-fields search from the first record to the last, ending in " not found!".
double time_search(platform::VirtualHost& host, App& app)
{
    RunState& run = app.run;
    app.record_search.set_kind(search_kind::all_fields);
    run.search_text = missing_word;
    // Starting from 0 lets the check below tell a finished search, which leaves record 1 current,
    // from one that never moved.
    app.store.set_current_record(0);
    app.store.set_anchor_record(1);
    // Queued before the clock starts, so that the message at the end of the search finds its key
    // waiting.
    host.press(platform::key::enter);  // acknowledges " not found!"
    const auto start = Clock::now();
    app.record_search.next_match(1);
    const double elapsed = seconds_since(start);
    if (app.record_search.active() || app.store.current_record() != 1) {
        std::fprintf(stderr, "the search did not run through to its end\n");
        std::exit(1);
    }
    return elapsed;
}

// The time includes starting the shell and grep. Grep exits with 1 when nothing matches, the
// expected result here, so a nonzero status alone is not taken as a failure.
double time_grep(const std::string& data_path)
{
    const std::string command =
        std::string("grep -c -i -F ") + missing_word + " '" + data_path + "' >/dev/null";
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    const double elapsed = seconds_since(start);
    if (status == -1) {
        std::fprintf(stderr, "grep could not be run\n");
        std::exit(1);
    }
    return elapsed;
}

}  // namespace

// Exits with 0 when the target is met, 1 when the setup or a run fails, and 2 when the ratio is
// above 3. An argument that is not a number counts as one repeat.
int main(int argc, char** argv)
{
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    platform::VirtualHost host;
    write_menu_file(host.drives());
    write_data_files(host.drives());
    // The files are written and closed before the store opens them; the menu file is opened before
    // the data files.
    App app(host);
    app.store.database_name = "C:\\BENCH.MDF";
    app.store.open_database();
    app.store.open_data_files();
    // A partly loaded database would give the search less work than grep and flatter the ratio.
    if (!app.store.data_files_open() || app.store.record_count() != record_total) {
        std::fprintf(stderr, "the benchmark database did not open (%u records)\n",
                     static_cast<unsigned>(app.store.record_count()));
        return 1;
    }
    const std::string data_path = (host.root() / "BENCH.DTA").string();

    double best_search = 1e9;
    double best_grep = 1e9;
    // Both are timed in each round, so a change in the machine's load tends to touch both. The
    // fastest run of each is kept: with bests of 30 ms and 12 ms the ratio is 2.5, within the
    // target.
    for (int i = 0; i < repeats; ++i) {
        best_grep = std::min(best_grep, time_grep(data_path));
        best_search = std::min(best_search, time_search(host, app));
    }
    const double ratio = best_search / best_grep;
    std::printf("records               %u\n", static_cast<unsigned>(record_total));
    std::printf("all-fields search     %8.2f ms (best of %d)\n", best_search * 1000.0, repeats);
    std::printf("grep -c -i -F         %8.2f ms (best of %d)\n", best_grep * 1000.0, repeats);
    std::printf("ratio                 %8.2f (target: at most 3)\n", ratio);
    return ratio <= 3.0 ? 0 : 2;
}
