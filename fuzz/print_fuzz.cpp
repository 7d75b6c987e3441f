// Escape-code texts of any bytes: sending them must end, send at most one byte per character
// of the 30 that are kept, and never read or write outside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "print/escape_codes.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace torvela;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const CodeText split = split_code_text(text);
    check(split.codes.size() <= codes_capacity);
    check(split.rest_line.size() < codes_capacity);
    check(split.codes.find(';') == std::string::npos || split.codes.front() == ';');

    // Taking codes one by one ends, and every step makes the codes shorter.
    std::string codes = split.codes;
    std::size_t steps = 0;
    while (has_codes(codes)) {
        const std::size_t before = codes.size();
        (void)next_code(codes);
        check(codes.size() < before);
        check(codes.empty() || codes.back() != ' ');
        ++steps;
    }
    check(steps <= codes_capacity);
    check(code_bytes(text).size() == steps);

    // next_code on the raw text as well, whatever it holds.
    std::string raw(text);
    while (!raw.empty()) {
        const std::size_t before = raw.size();
        (void)next_code(raw);
        check(raw.size() < before);
    }

    if (const auto n = whole_number(text)) {
        check(*n >= -99999 && *n <= 99999);
    }
    (void)code_value(text);
    return 0;
}
