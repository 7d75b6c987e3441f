// The program's version: the project version that CMakeLists.txt gives, the one place it is
// written.
#pragma once

#include <string_view>

namespace torvela {

inline constexpr std::string_view program_version = TORVELA_VERSION;

}  // namespace torvela
