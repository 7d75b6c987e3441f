// How the benchmarks summarise their rounds and find the tools they compare with: the median,
// a figure with a fixed number of decimals, a median with its range, whether a program is on
// the PATH, and the table of rows they print. Header only, so that each benchmark stays one
// source file.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace torvela::bench {

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline std::string fixed(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Median and range of a set of figures: "12.3 (11.9-13.0)".
inline std::string spread(const std::vector<double>& values, int decimals)
{
    return fixed(median(values), decimals) + " (" +
           fixed(*std::min_element(values.begin(), values.end()), decimals) + "-" +
           fixed(*std::max_element(values.begin(), values.end()), decimals) + ")";
}

// Whether an executable of that name is in one of the PATH's folders.
inline bool on_path(const std::string& tool)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    std::size_t from = 0;
    while (from <= dirs.size()) {
        const std::size_t to = std::min(dirs.find(':', from), dirs.size());
        if (access((dirs.substr(from, to - from) + "/" + tool).c_str(), X_OK) == 0) {
            return true;
        }
        from = to + 1;
    }
    return false;
}

// One row of a benchmark's table: the work, our figure, the anchor's, their ratio and the goal.
struct Row {
    std::string work;
    std::string ours;
    std::string peer;
    std::string ratio;
    std::string goal;
    bool met = true;
};

// Prints the rows as a Markdown table (a row without a goal says nothing in its Met column) and
// tells whether every goal was met.
inline bool print_rows(const std::vector<Row>& rows)
{
    std::printf("| Work | TORVELA | Anchor | Ratio | Goal | Met |\n");
    std::printf("|---|---|---|---|---|---|\n");
    bool all_met = true;
    for (const Row& r : rows) {
        std::printf("| %s | %s | %s | %s | %s | %s |\n", r.work.c_str(), r.ours.c_str(),
                    r.peer.c_str(), r.ratio.c_str(), r.goal.c_str(),
                    r.goal.empty() ? "" : (r.met ? "yes" : "no"));
        all_met = all_met && r.met;
    }
    return all_met;
}

}  // namespace torvela::bench
