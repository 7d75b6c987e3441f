// The file reader: windows over a text file, pages with dot lines, commands, search and hypertext.
#pragma once

#include <cstdint>
#include <string_view>

namespace torvela {

class App;

class Reader {
public:
    explicit Reader(App& app);

    void read_file(std::string_view name);
    void search_all_files(int choice);

private:
    App& app_;
};

}  // namespace torvela
