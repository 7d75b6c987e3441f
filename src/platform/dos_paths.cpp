// DOS paths as text: components applied as DOS applies them, drive roots, search patterns cut
// into directory and mask, and host paths joined and compared.
#include "platform/dos_paths.h"

#include <filesystem>

#include "platform/dos_drives.h"
#include "platform/dos_names.h"

namespace torvela::platform::dos_paths {

std::string host_join(const std::string& directory, const std::string& name)
{
    return directory == "/" ? "/" + name : directory + "/" + name;
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char upper_letter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A drive root as the table keeps it: absolute, lexically normal, no trailing "/" but for "/".
std::string normal_root(const std::string& root, const std::string& base)
{
    std::filesystem::path path(root);
    if (path.is_relative() && !base.empty()) {
        path = std::filesystem::path(base) / path;
    }
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text.empty() ? "/" : text;
}

std::vector<std::string> split_dos(std::string_view text)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == '\\' || c == '/') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// Applies the components of a relative or absolute DOS path to a directory, as DOS does:
// "." stays, ".." goes up but never above the root, names become their 8.3 form. A name
// with nothing left of it (".profile") is kept upper-cased, so that it matches nothing.
void apply_components(std::vector<std::string>& directory, std::string_view text)
{
    for (const auto& raw : split_dos(text)) {
        const auto part = trim(raw);
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (!directory.empty()) {
                directory.pop_back();
            }
            continue;
        }
        auto name = canonical_name(part);
        directory.push_back(name.empty() ? dos_upper(part) : name);
    }
}

std::string short_names_path(std::string_view dos_path)
{
    auto text = trim(dos_path);
    std::string out;
    if (text.size() >= 2 && text[1] == ':' && is_letter(text[0])) {
        out = {upper_letter(text[0]), ':'};
        text.remove_prefix(2);
    }
    bool first = true;
    for (const auto& raw : split_dos(text)) {
        if (!first) {
            out += '\\';
        }
        first = false;
        const auto part = trim(raw);
        if (part.empty() || part == "." || part == "..") {
            out += part;
            continue;
        }
        const auto name = canonical_name(part);
        out += name.empty() ? dos_upper(part) : name;
    }
    return out;
}

std::string join_dos(char drive, const std::vector<std::string>& components)
{
    std::string out{drive, ':'};
    if (components.empty()) {
        return out + "\\";
    }
    for (const auto& c : components) {
        out += "\\" + c;
    }
    return out;
}

// Whether root is the host path itself or a directory above it; the rest below it is
// returned in rest.
bool root_contains(const std::string& root, const std::string& path, std::string& rest)
{
    if (root == "/") {
        rest = path.size() > 1 ? path.substr(1) : "";
        return !path.empty() && path.front() == '/';
    }
    if (path.compare(0, root.size(), root) != 0) {
        return false;
    }
    if (path.size() == root.size()) {
        rest.clear();
        return true;
    }
    if (path[root.size()] != '/') {
        return false;
    }
    rest = path.substr(root.size() + 1);
    return true;
}

// A search pattern cut into its directory and its mask. A pattern naming only a drive or
// ending in "\" has the mask "*.*".
std::pair<std::string, std::string> split_pattern(std::string_view dos_pattern)
{
    std::string pattern(trim(dos_pattern));
    if (pattern.empty() || pattern.back() == '\\' || pattern.back() == '/' ||
        (pattern.size() == 2 && pattern[1] == ':')) {
        pattern += "*.*";
    }
    std::string directory_part;
    std::string mask_part = pattern;
    const auto last_separator = pattern.find_last_of("\\/");
    if (last_separator != std::string::npos) {
        directory_part = pattern.substr(0, last_separator + 1);
        mask_part = pattern.substr(last_separator + 1);
    } else if (pattern.size() >= 2 && pattern[1] == ':' && is_letter(pattern[0])) {
        directory_part = pattern.substr(0, 2);
        mask_part = pattern.substr(2);
    }
    auto mask = canonical_name(mask_part);
    if (mask.empty()) {
        mask = dos_upper(trim(mask_part));
    }
    return {directory_part, mask};
}

// A mask in the form of a short name, without wildcards: it matches that name only.
bool names_one_file(const std::string& mask)
{
    return mask.find_first_of("?*") == std::string::npos && !mask.empty() &&
           canonical_name(mask) == mask;
}

}  // namespace torvela::platform::dos_paths
