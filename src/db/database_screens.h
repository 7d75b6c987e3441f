// The database screens: record screen and commands, record view, keywords and search, record editing.
#pragma once

#include <cstdint>
#include <string_view>

namespace torvela {

class App;

class DatabaseScreens {
public:
    explicit DatabaseScreens(App& app);

    void record_screen(std::uint16_t mode, std::uint16_t record);
    void move_current(std::int16_t step);
    void run_pending();
    void start_search(int mode);
    void show_record();
    void keyword_list(std::string_view message);
    void search_menu();
    void ask_search_words();
    void match_field();
    void next_match();
    void report_not_found();
    void modify_record();
    void add_records();

    std::uint16_t search_field = 0;  // the slot a field search looks in

private:
    App& app_;
};

}  // namespace torvela
