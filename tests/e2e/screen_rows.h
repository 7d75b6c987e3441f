// Small readers of a captured tmux screen for the end-to-end tests: one row of the text, and
// the colour escape in force where a text starts on a row captured with its escapes; and
// today's date as the program writes it.
#pragma once

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#define TORVELA_REQUIRE_TMUX()                   \
    if (!::torvela::testing::tmux_available()) { \
        GTEST_SKIP() << "tmux is not installed"; \
    }

namespace torvela::testing {

// Row n (from 1) of a capture-pane text.
inline std::string screen_row(const std::string& screen, int n)
{
    std::size_t start = 0;
    for (int i = 1; i < n && start != std::string::npos; ++i) {
        start = screen.find('\n', start);
        if (start != std::string::npos) {
            ++start;
        }
    }
    if (start == std::string::npos) {
        return {};
    }
    return screen.substr(start, screen.find('\n', start) - start);
}

// The row of a capture-pane text (with or without escapes) that holds the text; empty if none.
inline std::string row_with(const std::string& screen, const std::string& text)
{
    const std::size_t at = screen.find(text);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t begin = screen.rfind('\n', at);
    const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
    return screen.substr(from, screen.find('\n', at) - from);
}

// The colours in force where the text starts on a line captured with -e (capture-pane writes
// SGR escapes only where the colours change), as "foreground/background/bold/reverse".
// Empty when the text is missing.
inline std::string colour_at(const std::string& line, const std::string& text)
{
    const std::size_t at = line.find(text);
    if (at == std::string::npos) {
        return {};
    }
    std::string fg = "39";
    std::string bg = "49";
    bool bold = false;
    bool reverse = false;
    for (std::size_t i = line.find("\x1b["); i != std::string::npos && i < at;
         i = line.find("\x1b[", i + 1)) {
        const std::size_t end = line.find('m', i);
        if (end == std::string::npos || end > at) {
            break;
        }
        std::string params = line.substr(i + 2, end - i - 2);
        std::vector<int> codes;
        std::size_t p = 0;
        while (p <= params.size()) {
            const std::size_t semi = std::min(params.find(';', p), params.size());
            codes.push_back(semi == p ? 0 : std::stoi(params.substr(p, semi - p)));
            p = semi + 1;
        }
        for (std::size_t k = 0; k < codes.size(); ++k) {
            const int c = codes[k];
            if (c == 0) {
                fg = "39";
                bg = "49";
                bold = reverse = false;
            } else if (c == 1) {
                bold = true;
            } else if (c == 7) {
                reverse = true;
            } else if ((c == 38 || c == 48) && k + 2 < codes.size() && codes[k + 1] == 5) {
                (c == 38 ? fg : bg) = "5;" + std::to_string(codes[k + 2]);
                k += 2;
            } else if ((c >= 30 && c <= 39) || (c >= 90 && c <= 97)) {
                fg = std::to_string(c);
            } else if ((c >= 40 && c <= 49) || (c >= 100 && c <= 107)) {
                bg = std::to_string(c);
            }
        }
    }
    return fg + "/" + bg + (bold ? "/bold" : "") + (reverse ? "/reverse" : "");
}

// The 16-bit little-endian word at a byte offset of a file's bytes; -1 beyond the end.
inline long word_at(const std::string& bytes, std::size_t offset)
{
    if (offset + 1 >= bytes.size()) {
        return -1;
    }
    return static_cast<unsigned char>(bytes[offset]) |
           (static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

// Polls the condition until it holds; false after the limit (for files the program writes).
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    do {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

// Today's date on this machine, as the program reads it.
inline std::tm local_today()
{
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    return today;
}

inline const char* const month_names[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};

// "December 23, 2026 ", the date as the program writes it.
inline std::string day_text_today()
{
    const std::tm today = local_today();
    return std::string(month_names[today.tm_mon]) + " " + std::to_string(today.tm_mday) + ", " +
           std::to_string(today.tm_year + 1900) + " ";
}

// DEC23.!26: the first three letters of the month, the day, ".!" and the year's last two digits.
inline std::string journal_name_today()
{
    const std::tm today = local_today();
    std::string name = std::string(month_names[today.tm_mon]).substr(0, 3);
    for (char& c : name) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const int year = (today.tm_year + 1900) % 100;
    return name + std::to_string(today.tm_mday) + ".!" + (year < 10 ? "0" : "") +
           std::to_string(year);
}

}  // namespace torvela::testing
