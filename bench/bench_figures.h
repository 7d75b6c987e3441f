// How the benchmarks summarise their rounds and find the tools they compare with: the median,
// a figure with a fixed number of decimals, a median with its range, and whether a program is
// on the PATH. Header only, so that each benchmark stays one source file.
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

}  // namespace torvela::bench
