// Text helpers shared by every subsystem.
#include "store/text.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace torvela {

namespace {
// Normalises and tests texts, converts numbers to and from text, and packs dates into codes that
// it can spell out again. Nothing is kept between calls: the helpers return their results, and
// trim_right alone edits its argument. upper_case and trim_left first pass their text through
// cut80, so they handle at most 80 characters. day_text undoes by repeated subtraction what
// day_code adds up, and takes the name from month_name.
constexpr std::size_t line_width = 80;
std::string_view cut80(std::string_view text)
{
    return text.substr(0, std::min(text.size(), line_width));
}
}  // namespace

bool is_filled(std::string_view text)
{
    // Compared with 80 blanks byte by byte: the first byte that differs decides, and a text
    // that runs longer than the blanks compares greater.
    const std::size_t n = std::min(text.size(), line_width);
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] != ' ') {
            // A control code such as a tab in front makes the text unfilled, even with letters
            // after it.
            return static_cast<unsigned char>(text[i]) > 32;
        }
    }
    return text.size() > line_width;
}

std::string upper_case(std::string_view text)
{
    std::string result(cut80(text));
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
    return result;
}

std::string trim_left(std::string_view text)
{
    // The cut comes first, so leading blanks use up part of the 80: ten blanks and 80 letters
    // leave 70.
    text = cut80(text);
    const auto it = std::find_if(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) > 32; });
    return std::string(it, text.end());
}

void trim_right(std::string& text, char c)
{
    while (!text.empty() && text.back() == c) {
        text.pop_back();
    }
}

std::string int_text(std::uint16_t number) { return std::to_string(number); }

std::string bracket_number(std::uint16_t number)
{
    std::string text = "[" + int_text(number) + "]";
    if (text.size() < 6) {
        text.append(6 - text.size(), ' ');
    }
    return text.substr(0, 6);
}

std::optional<long> number_in(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    // from_chars accepts a minus but no plus; a lone "+" becomes empty here and fails below.
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use: "12a" parses as 12, and only the end
    // check rejects it.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

DayCode day_code(int year, int month, int day)
{
    const long years = std::max(year - 1989, 0);
    const long code = years * 1000 + 50L * (month - 1) + day;
    // Codes are 16-bit words on disk: a date past the last code gives the last code.
    return static_cast<DayCode>(std::clamp(code, 0L, 65535L));
}

std::string_view month_name(int month)
{
    static constexpr std::array<std::string_view, 12> names = {
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    if (month < 1 || month > 12) {
        return {};
    }
    return names[static_cast<std::size_t>(month - 1)];
}

std::string day_text(DayCode code)
{
    unsigned remainder = code;
    unsigned year = 1989;
    // 2101 loses 1000 twice, giving 1991 and 101, then 50 twice, giving March and day 1. Both
    // tests are strict, so a nonzero code leaves at least 1 for the day.
    while (remainder > 1000) {
        remainder -= 1000;
        ++year;
    }
    int month = 1;
    while (remainder > 50 && month <= 12) {
        remainder -= 50;
        ++month;
    }
    std::string text(month_name(month));
    text += " " + std::to_string(remainder) + ", " + std::to_string(year) + " ";
    return text.substr(0, 30);
}

}  // namespace torvela
