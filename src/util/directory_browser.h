// The directory browser: the user names a file by typing it, or by typing a directory or a
// wildcard mask and picking from a numbered list of that directory, walking into
// subdirectories and ".." on the way.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace torvela {

struct UiLayer;

// Where the cursor goes in a list of count entries for a key of the number dialog; pure.
enum class BrowseKey { up, down, page_down, page_up, tab, shift_tab, first, last };
[[nodiscard]] int browse_step(BrowseKey key, int current, int count);

class DirectoryBrowser {
public:
    explicit DirectoryBrowser(UiLayer& app);

    void browse_directory(std::string_view title, std::string_view verb);

    static constexpr int max_names = 700;

private:
    // One pass of the inner loop's listing and choice; returns false on Esc.
    bool list_and_choose(std::string_view verb, std::string& entry);
    void list_directory(const std::string& entry);
    void take_mask(std::string& entry);
    void take_file(const std::string& entry);
    [[nodiscard]] std::string entry_text(int n) const;
    void draw_page(int first);
    void show_entry(int n, bool current);
    [[nodiscard]] int slot_of(int n) const;
    // The entry under the left click that gave this Enter, 0 when it landed on none.
    [[nodiscard]] int clicked_entry() const;
    [[nodiscard]] bool marked(int n) const;

    UiLayer& app_;
    std::vector<std::string> names_;  // entries 1..count; entry 0 is "NO FILES"
    std::string mask_ = "*.*";
    std::string listed_directory_;
    int marked_entry_ = 0;
    int first_shown_ = 0;
    int last_shown_ = 0;
};

}  // namespace torvela
