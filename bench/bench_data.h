// What the benchmarks share: the names and words their generated data is made of, and the clock
// they time with. Header only, so that each benchmark stays one source file.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace torvela::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Words for generated records: record n takes pick(words, n) and its neighbours other ones.
inline const std::vector<std::string> first_names = {"Anna",  "Bert",  "Carla", "Dieter", "Eva",
                                                     "Frank", "Greta", "Hans",  "Ilse",   "Jonas"};
inline const std::vector<std::string> surnames = {"Smith",  "Jones", "Meyer", "Novak",    "Rossi",
                                                  "Garcia", "Berg",  "Olsen", "Kowalski", "Dubois"};
inline const std::vector<std::string> towns = {"Leeds",  "York",   "Bremen", "Lyon", "Turin",
                                               "Krakow", "Bergen", "Porto",  "Graz", "Ghent"};

inline std::string pick(const std::vector<std::string>& words, unsigned n)
{
    return words[n % words.size()];
}

// Lines of 40 to 79 characters of ordinary words, CR LF ended, until the text holds at least
// `size` bytes; always the same lines in the same order, so files written from it compare.
inline std::string word_lines(std::size_t size)
{
    static const char* words[] = {"the",  "reader", "shows",     "a",        "text",
                                  "file", "page",   "by",        "line",     "window",
                                  "of",   "any",    "size",      "with",     "titles",
                                  "and",  "links",  "searching", "printing", "hypertext"};
    std::string text;
    unsigned n = 0;
    while (text.size() < size) {
        std::string line;
        const std::size_t length = 40 + (n * 7) % 40;
        while (line.size() < length) {
            line += words[(n++ * 13) % 20];
            line += ' ';
        }
        line.resize(length);
        text += line + "\r\n";
    }
    return text;
}

}  // namespace torvela::bench
