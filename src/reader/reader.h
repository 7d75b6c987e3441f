// The file reader: windows over a text file, pages with dot lines, commands, search and hypertext.
//
// read_file shows a file page by page and answers the reader's keys until the user leaves; a
// stack of up to ten files holds the files reached by hypertext and help jumps. search_all_files
// walks every file of the menus or of the working directory and shows each hit in the reader.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dos_drives.h"
#include "platform/files_read_ahead.h"
#include "platform/read_ahead.h"
#include "reader/window.h"
#include "store/short_string.h"

namespace torvela {

class PollTimer;

struct UiLayer;
class EditorEntry;
class Utilities;
class DosCommand;
class Printing;

// One level of the file stack.
struct FileLevel {
    ShortString<50> title;
    ShortString<70> file_name;
    std::uint16_t start_line = 0;  // line at the top of the screen when the level was left
    // The window that line counts in, so that a large file comes back where it was left.
    std::int64_t window_start = 1;
    ShortString<50> title_left;  // the title in effect when the level was left
};

class Reader {
public:
    static constexpr int max_levels = 10;

    Reader(UiLayer& app, EditorEntry& editor, Utilities& utilities, DosCommand& dos,
           Printing& print, WindowLimits limits = {});

    // Shows the file. A show-file menu item hands over its parameters (its slot 5): the program
    // links followed from this showing get them; they end when it ends.
    void read_file(std::string_view name,
                   std::optional<std::string_view> item_parameters = std::nullopt);
    // The search across files of the main menu's search menu: choice 2 searches every file that
    // a menu item of the show-a-file kind names, choice 4 every file of the working directory.
    // Each file with a hit is shown at the hit; S goes on to the next hit and then to the next
    // file, Esc asks whether to abort the search.
    void search_all_files(int choice);

    // Whether a file is shown: from the start of the reader's loop until read_file ends, also
    // while a screen opened from the reader runs.
    [[nodiscard]] bool showing() const { return showing_; }

    // Whether the pages shown wait for a key: a show-file item whose slot 7 is filled has its
    // file shown without waiting; Esc, the main menu and a record's links make the reader wait
    // again.
    void show_without_waiting() { no_wait_ = true; }
    void wait_for_keys() { no_wait_ = false; }
    [[nodiscard]] bool shows_without_waiting() const { return no_wait_; }

    // Window sizes; tests shrink them. Takes effect at the next read_file.
    void set_limits(WindowLimits limits);

    // What a test or a benchmark may look at.
    [[nodiscard]] const ReaderWindow& window() const { return *window_; }
    [[nodiscard]] std::uint16_t current_line() const { return current_line_; }
    [[nodiscard]] int level() const { return level_; }
    [[nodiscard]] const FileLevel& file_level(int n) const
    {
        return stack_[static_cast<std::size_t>(n)];
    }
    [[nodiscard]] int links_on_page() const { return links_on_page_; }
    // The search across files: whether one is going on, and the step it is at (the menu
    // record or the directory entry whose file is shown; 0 when none goes on).
    [[nodiscard]] bool searching_all_files() const { return all_files_search_; }
    [[nodiscard]] std::uint16_t file_search_index() const { return file_search_index_; }
    // Whether the last search in the file shown found its words.
    [[nodiscard]] bool last_search_found() const { return last_search_hit_; }
    // Whether the page shown is the file's last (its "End of File" notice is on row 23).
    [[nodiscard]] bool end_of_file_shown() const { return end_of_file_shown_; }

    // The window operations over the reader's open file, with the notices and flags that go
    // with them. Public for the benchmark, which times them on large files.
    bool open_window();
    void load_window(std::int64_t start, bool drop_first = false, std::int64_t end = 0);
    void next_window();
    void previous_window(std::int64_t start, std::int64_t end = 0);
    void back_one_screen();
    void layout_page(bool show);
    void last_screen();
    void back();
    void forward();
    // find_text: with `command_code` 5 asks for new words first; otherwise searches on after
    // the page shown.
    void find_text();
    void show_loading_notice();  // "Reading" or "Searching" and the file's name
    // Steps over the windows after the one shown that cannot hold the words, looking for Esc
    // as it goes; returns true when Esc stopped it, on the window then loaded.
    bool pass_over_windows(std::string_view wanted, PollTimer& poll);
    // Reads the file's bytes; during a search, from the pieces read ahead when they hold them.
    std::size_t read_bytes(std::uint64_t offset, std::uint8_t* buffer, std::size_t length);

private:
    // Shows the page of a search hit at the current line as paging back from it would, with
    // the window loaded again around the hit when it sits too near one of the window's ends.
    void place_hit();
    void reader_loop();
    void locate_file();
    void restore_start_line();
    void turn();
    bool leave_turn() const;
    void carry_out_command();
    void first_screen();
    void hypertext_popup();
    void print_popup();
    void help_jump();
    void apply_dots(const PageDots& dots);
    void draw_page();
    void put_utf8_heading(std::string_view text, int row);
    void show_hit_in_row(std::string_view text, int row);
    // The forms of the search words a file of the encoding may hold them in; in a UTF-8 file
    // the words as typed, with every character.
    [[nodiscard]] std::vector<std::string> current_search_forms(
        platform::TextEncoding encoding) const;
    void print_page_hook();
    void start_read_ahead(std::string_view wanted);

    // The search across files.
    // Shows one file of the search; returns false when the user chose to abort the search.
    bool search_one_file(std::string_view name, std::string_view title);
    // The files of the current directory read ahead on helper threads, each looked at for the
    // search words; nullptr when they cannot be (then every file is searched).
    [[nodiscard]] std::unique_ptr<platform::FilesReadAhead> read_files_ahead();
    [[nodiscard]] bool stopped_between_files();
    [[nodiscard]] bool ask_abort();

    UiLayer& app_;
    EditorEntry& editor_;
    Utilities& utilities_;
    DosCommand& dos_;
    Printing& print_;
    WindowLimits limits_;
    std::unique_ptr<ReaderWindow> window_;
    platform::BlockFile file_;
    // The file's pieces while a search goes through it; none at other times.
    std::unique_ptr<platform::FileReadAhead> search_ahead_;
    ShortString<50> file_path_;  // the DOS path open in file_

    std::array<FileLevel, max_levels + 1> stack_{};  // levels 1 to 10
    int level_ = 0;

    std::uint16_t current_line_ = 0;
    bool to_editor_ = false;
    bool leave_ = false;
    bool file_found_ = false;
    platform::DirEntry located_;  // the entry of the file that locate_file found
    bool located_now_ = false;    // ... just now: open_window takes it
    bool framed_ = false;         // the screen was cleared once in this call of read_file
    int links_on_page_ = 0;
    bool restore_window_ = false;
    bool search_miss_ = false;
    bool search_stopped_ = false;  // Esc stopped the last search
    bool notice_shown_ = false;    // the window notice is still on the screen  // the search across
                                   // files left a file without a hit
    std::int64_t restore_start_ = 1;
    ShortString<50> title_before_jump_;  // the title in effect when a link or help was chosen
    int shown_level_ = 0;                // the level number the top box shows
    // A link or help page chosen on the page shown: its file comes next on the file stack.
    bool jump_pending_ = false;
    // The search across files: it goes on (until the user reads on from a hit), at this step.
    bool end_of_file_shown_ = false;  // the page shown ends the file
    bool showing_ = false;
    bool no_wait_ = false;  // the page shown takes only a key already waiting
    bool all_files_search_ = false;
    std::uint16_t file_search_index_ = 0;
    bool last_search_hit_ = false;  // the last search in the file found its words
    // The parameters of the show-file item whose showing this is, for its program links.
    std::optional<ShortString<50>> item_parameters_;
};

}  // namespace torvela
