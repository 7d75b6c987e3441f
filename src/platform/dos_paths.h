// DOS paths as text, for the DOS drives: plain functions over strings, no host access.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torvela::platform::dos_paths {

// A host directory and a name in it.
[[nodiscard]] std::string host_join(const std::string& directory, const std::string& name);
// The text without blanks and tabs at either end.
[[nodiscard]] std::string_view trim(std::string_view text);
[[nodiscard]] bool is_letter(char c);
[[nodiscard]] char upper_letter(char c);
// A drive root as the table keeps it: absolute (relative roots are taken from base), lexically
// normal, no trailing "/" but for "/".
[[nodiscard]] std::string normal_root(const std::string& root, const std::string& base);
// The parts of a DOS path between its "\" or "/" separators, empty parts included.
[[nodiscard]] std::vector<std::string> split_dos(std::string_view text);
// Applies the components of a relative or absolute DOS path to a directory, as DOS does:
// "." stays, ".." goes up but never above the root, names become their 8.3 form. A name
// with nothing left of it (".profile") is kept upper-cased, so that it matches nothing.
void apply_components(std::vector<std::string>& directory, std::string_view text);
// A path as the drives read it, still written as it was given: the drive, "." and ".." stay
// where they are (a relative path stays relative), every separator is a "\", every name becomes
// the 8.3 form it is cut to, and a name with nothing left of it is upper-cased. "a.b.c" is
// "A.B"; "c:work/longfilename.text" is "C:WORK\LONGFILE.TEX". The drives find the same file
// by either text.
[[nodiscard]] std::string short_names_path(std::string_view dos_path);
// "C:\A\B" from the drive and its components; "C:\" for none.
[[nodiscard]] std::string join_dos(char drive, const std::vector<std::string>& components);
// Whether root is the host path itself or a directory above it; the rest below it is
// returned in rest.
[[nodiscard]] bool root_contains(const std::string& root, const std::string& path,
                                 std::string& rest);
// A search pattern cut into its directory and its mask. A pattern naming only a drive or
// ending in "\" has the mask "*.*".
[[nodiscard]] std::pair<std::string, std::string> split_pattern(std::string_view dos_pattern);
// A mask in the form of a short name, without wildcards: it matches that name only.
[[nodiscard]] bool names_one_file(const std::string& mask);

}  // namespace torvela::platform::dos_paths
