// Feeds arbitrary bytes to the DOS name rules and to the text-line reader, and checks what must
// always hold: canonical names are stable, a name matches itself as a mask, aliases are valid
// 8.3 names, a directory's short names are unique and stay with their files, code page 437
// round-trips, and text lines come out as a plain reference splitter cuts them.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/dos_drives.h"
#include "platform/dos_names.h"

namespace {

using namespace torvela::platform;

// Unlike assert, this also works in builds with NDEBUG; the fuzzer reports the abort as a crash.
void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

void check_name(std::string_view name)
{
    const auto canonical = canonical_name(name);
    if (!canonical.empty()) {
        check(canonical_name(canonical) == canonical);
        check(wildcard_match(canonical, canonical));
        check(wildcard_match("*.*", canonical));
    }
    if (const auto plain = plain_short_name(name)) {
        check(is_valid_dos_name(*plain));
        check(dos_upper(*plain) == *plain);
    }
    const auto stem = alias_stem(name);
    // The numbers vary the digit count: a longer number leaves less of the eight characters to the
    // stem.
    for (unsigned n : {1u, 9u, 10u, 99999u}) {
        check(is_valid_dos_name(alias_text(stem, n)));
    }
    // This must hold for every byte value, control characters included, since name is the raw fuzz
    // input.
    check(cp437_from_utf8(utf8_from_cp437(name)) == std::string(name));
}

// Cuts the input into names that a directory could hold: a/b/.. gives a and b. Duplicates stay in
// the list.
std::vector<std::string> host_names(std::string_view data)
{
    std::vector<std::string> names;
    std::string name;
    for (char c : data) {
        if (c == '/' || c == '\0' || c == '\n') {
            if (!name.empty() && name != "." && name != "..") {
                names.push_back(name);
            }
            name.clear();
        } else {
            name += c;
        }
    }
    if (!name.empty() && name != "." && name != "..") {
        names.push_back(name);
    }
    return names;
}

void check_table(std::string_view data)
{
    const auto names = host_names(data);
    ShortNameTable table;
    table.update(names);
    std::set<std::string> seen;
    for (const auto& name : names) {
        const auto* short_name = table.short_name_of(name);
        check(short_name != nullptr);
        check(is_valid_dos_name(*short_name));
        check(*table.host_name_of(*short_name) == name);
        seen.insert(*short_name);
    }
    // The list may hold a name twice, so distinct short names are compared with distinct host
    // names, not with the length of the list.
    check(seen.size() == std::set<std::string>(names.begin(), names.end()).size());

    // Half of the names go and come back: every one keeps its short name.
    std::vector<std::string> kept(names.begin(), names.begin() + names.size() / 2);
    // Copies rather than pointers, as the updates below may change what the table holds.
    std::vector<std::string> before;
    for (const auto& name : names) {
        before.push_back(*table.short_name_of(name));
    }
    // Of five names the first two stay; of a single name none does, which also tries an empty
    // directory.
    table.update(kept);
    table.update(names);
    for (std::size_t k = 0; k < names.size(); ++k) {
        check(*table.short_name_of(names[k]) == before[k]);
    }
}

// Takes the data by value because it strips the trailing bytes 26, the DOS end-of-file mark; one
// followed by other bytes stays in its line.
std::vector<std::string> reference_lines(std::string data)
{
    while (!data.empty() && data.back() == 26) {
        data.pop_back();
    }
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '\n' || data[i] == '\r') {
            // CR LF is one line end, but CR or LF alone ends a line too: a CR LF LF b gives a, an
            // empty line and b.
            if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') {
                ++i;
            }
            lines.push_back(line);
            line.clear();
        } else if (line.size() < TextInput::max_line_length) {
            line += data[i];
        }
    }
    // Text after the last line end is still a line, while data that stops at a line end adds no
    // empty one.
    if (!data.empty() && data.back() != '\n' && data.back() != '\r') {
        lines.push_back(line);
    }
    return lines;
}

void check_lines(const std::string& data)
{
    // One directory for the whole run, removed when the fuzzer ends.
    static const std::filesystem::path directory = [] {
        // mkdtemp writes the chosen name over the X characters, so pattern holds the real path
        // afterwards.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "torvela-fuzz-XXXXXX").string();
        check(mkdtemp(pattern.data()) != nullptr);
        return std::filesystem::path(pattern);
    }();
    // Registered after directory was built, so it runs before that path is destroyed. The error
    // code keeps a failed removal from throwing at exit.
    static const int cleanup = std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    });
    (void)cleanup;
    {
        // The inner scope closes the file, so that all bytes are written before TextInput opens
        // it; trunc drops the previous input.
        std::ofstream out(directory / "LINES.TXT", std::ios::binary | std::ios::trunc);
        out << data;
    }
    DosDrives drives({{'C', directory.string()}}, 'C', false);
    TextInput input;
    check(input.open(drives, "C:\\LINES.TXT") == dos_error::none);
    std::vector<std::string> lines;
    std::string line;
    // Any error ends the loop, so a read that fails early shows up as missing lines in the
    // comparison.
    while (input.read_line(line) == dos_error::none) {
        lines.push_back(line);
    }
    check(lines == reference_lines(data));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::string data(reinterpret_cast<const char*>(bytes), size);
    check_name(data);
    (void)wildcard_match(data.substr(0, data.size() / 2), data.substr(data.size() / 2));
    check_table(data);
    check_lines(data);
    return 0;
}
