// Benchmark of the file reader: files of 1 MiB and 1 GiB of text lines are written into the
// virtual host's temporary drive C: (removed afterwards) and shown through the reader's own
// operations. Timed: End (the last screen), PgUp from there, and a search (S) from the first
// page for a word that only the last line holds, beside `grep -F -c` for the same word on the
// same file. Targets: End on 1 GiB within twice its time on 1 MiB; the search within three
// times grep's time.
//
//   torvela_bench_reader [repeats]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench_data.h"
#include "platform/virtual_host.h"
#include "reader/reader.h"

namespace {

using namespace torvela;
using bench::Clock;
using bench::seconds_since;

constexpr const char* last_word = "ZYGOMATIC";

// Lines of 40 to 79 characters of ordinary words, CR LF ended; the last one holds the word.
void write_text_file(const std::filesystem::path& path, std::uint64_t size)
{
    const std::string chunk = bench::word_lines(1u << 20);
    std::ofstream out(path, std::ios::binary);
    std::uint64_t written = 0;
    const std::string last = std::string("the last line holds ") + last_word + "\r\n";
    while (written + chunk.size() + last.size() <= size) {
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        written += chunk.size();
    }
    const std::string rest = chunk.substr(0, size - written - last.size());
    const std::size_t cut = rest.rfind('\n');
    const std::string tail = cut == std::string::npos ? std::string() : rest.substr(0, cut + 1);
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    out.write(last.data(), static_cast<std::streamsize>(last.size()));
}

template <typename F>
double best_of(int repeats, F&& run)
{
    double best = 1e9;
    for (int i = 0; i < repeats; ++i) {
        best = std::min(best, run());
    }
    return best;
}

struct Times {
    double end = 0;
    double page_up = 0;
    double search = 0;
    double grep = 0;
    double read = 0;  // reading the whole file in windows' worth of blocks, nothing more
    bool found = false;
};

Times measure(platform::VirtualHost& host, App& app, const std::string& name, int repeats)
{
    Times times;
    Reader& reader = app.reader;
    app.run.current_file = name;
    // End and PgUp take microseconds: each sample is the mean of a run of them.
    constexpr int run_length = 50;
    times.end = best_of(repeats, [&] {
        reader.open_window();
        reader.layout_page(true);
        const auto start = Clock::now();
        for (int i = 0; i < run_length; ++i) {
            reader.last_screen();
            reader.layout_page(true);
        }
        return seconds_since(start) / run_length;
    });
    times.page_up = best_of(repeats, [&] {
        double total = 0;
        for (int i = 0; i < run_length; ++i) {
            reader.last_screen();
            reader.layout_page(true);
            const auto start = Clock::now();
            reader.back();
            reader.layout_page(true);
            total += seconds_since(start);
        }
        return total / run_length;
    });
    times.search = best_of(repeats, [&] {
        reader.open_window();
        reader.layout_page(true);
        app.run.search_text = last_word;
        app.input.command_code = 999;
        const auto start = Clock::now();
        reader.find_text();
        reader.layout_page(true);
        const double t = seconds_since(start);
        times.found = app.screen.search_repeatable() || reader.last_search_found() ||
                      reader.window().more_after() == false;
        return t;
    });
    times.read = best_of(repeats, [&] {
        platform::BlockFile file;
        file.open(host.drives(), name);
        std::vector<std::uint8_t> buffer(40960);
        const auto start = Clock::now();
        for (std::uint64_t offset = 0; offset < file.size(); offset += buffer.size()) {
            if (file.read(offset, buffer.data(), buffer.size()) == 0) {
                break;
            }
        }
        return seconds_since(start);
    });
    const std::string path = (host.root() / name).string();
    const std::string command =
        "grep -F -c " + std::string(last_word) + " '" + path + "' >/dev/null";
    times.grep = best_of(repeats, [&] {
        const auto start = Clock::now();
        if (std::system(command.c_str()) < 0) {
            return 1e9;
        }
        return seconds_since(start);
    });
    return times;
}

}  // namespace

int main(int argc, char** argv)
{
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    platform::VirtualHost host;
    App app(host);
    const std::vector<std::pair<std::string, std::uint64_t>> files = {{"SMALL.TXT", 1ull << 20},
                                                                      {"LARGE.TXT", 1ull << 30}};
    std::vector<Times> results;
    for (const auto& [name, size] : files) {
        write_text_file(host.root() / name, size);
        results.push_back(measure(host, app, name, repeats));
        // The hit must be on the screen: the last line holds the word.
        bool shown = false;
        for (int row = 4; row <= 22; ++row) {
            std::string text;
            for (int c = 1; c <= 80; ++c) {
                text.push_back(static_cast<char>(app.video.character_at(c, row)));
            }
            shown = shown || text.find(last_word) != std::string::npos;
        }
        results.back().found = shown;
        std::filesystem::remove(host.root() / name);
    }
    std::printf("%-10s %10s %10s %11s %11s %9s %7s %5s\n", "file", "End ms", "PgUp ms", "search ms",
                "grep -F ms", "read ms", "ratio", "hit");
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Times& t = results[i];
        std::printf("%-10s %10.3f %10.3f %11.1f %11.1f %9.1f %7.2f %5s\n", files[i].first.c_str(),
                    t.end * 1e3, t.page_up * 1e3, t.search * 1e3, t.grep * 1e3, t.read * 1e3,
                    t.search / t.grep, t.found ? "yes" : "NO");
    }
    const double end_ratio = results[1].end / results[0].end;
    const double search_ratio = results[1].search / results[1].grep;
    std::printf("End 1 GiB / End 1 MiB: %.2f (target at most 2)\n", end_ratio);
    std::printf("search / grep -F on 1 GiB: %.2f (target at most 3)\n", search_ratio);
    const bool met =
        end_ratio <= 2.0 && search_ratio <= 3.0 && results[0].found && results[1].found;
    std::printf("%s\n", met ? "targets met" : "TARGETS MISSED");
    return met ? 0 : 1;
}
