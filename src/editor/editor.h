// The text editor: buffer and line index, command loop, files, journal, letters, blocks.
#pragma once

#include <cstdint>
#include <string_view>

namespace torvela {

class App;

class Editor {
public:
    explicit Editor(App& app);

    void clear_editor();
    void ask_clear_editor();
    void insert_text(std::string_view text);
    void refresh_editor();
    void write_text();
    void save_editor_on_exit();
    void run_editor();
    void block_prompt(int cursor);
    [[nodiscard]] bool empty() const;

private:
    App& app_;
};

}  // namespace torvela
