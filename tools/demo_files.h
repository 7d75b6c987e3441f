// The demo database's files, built into the database tool for `torvela-db demo DIR`.
#pragma once

#include <string_view>
#include <vector>

namespace torvela::demo_files {

struct File {
    std::string_view name;
    std::string_view bytes;
    bool description = false;  // a database description to build, else a file to copy
};

[[nodiscard]] const std::vector<File>& files();

}  // namespace torvela::demo_files
