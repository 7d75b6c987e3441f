// The one-line text field editor edit_line and the three input histories.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text_page.h"
#include "store/short_string.h"

namespace torvela {

struct UiLayer;

// The cursor position that a click on column gives in a field of width cells from first_column
// holding text: at most just after the text; 0 for a click outside the field.
[[nodiscard]] int clicked_position(int column, int first_column, int width, std::string_view text);

// How edit_line edits its field. Unscoped so that the numbers stay those of the design.
namespace edit_mode {
enum EditMode : int {
    field = 1,           // a plain field
    number_prompt = 2,   // a number prompt: the first printable key replaces the offered number
    text_prompt = 3,     // a text prompt: the first printable key replaces the offered text
    wrapping_line = 21,  // an extra line of a record, with word wrap at max_length
    editor_line = 31,    // the editor's line: word wrap at max_length (its right margin), up to 80
};
}  // namespace edit_mode

// The input histories remember_input adds to.
namespace history_kind {
enum HistoryKind : int {
    command_line = 1,
    file_name = 2,  // a file name; it also becomes last_file_name
    line_text = 3,
    file_name_only = 20,  // a file name that leaves last_file_name as it is
};
}  // namespace history_kind

class LineInput {
public:
    explicit LineInput(UiLayer& app);

    // Adds a text to the history of a history_kind.
    void remember_input(std::string_view text, int kind);

    // Edits text in a field at (column, row) in an edit_mode; the result is left in
    // line_buffer. With a page, text and line_buffer are bytes of that page (a UTF-8 text of the
    // editor): every typed character goes in, code page 437 texts (names, dates, keywords) are
    // taken into the page.
    void edit_line(int mode, std::string_view text, int column, int row, int max_length,
                   bool upper_case, int start_position, platform::TextPage* page = nullptr);
    // edit_line on a slot of the record being edited, where F7 (which clears the slot) and F8
    // end the input too, as they pull the texts below up and push them down.
    void edit_record_slot(int mode, std::string_view text, int column, int row, int max_length,
                          int start_position);

    bool insert_mode = true;
    bool insert_shown = false;
    ShortString<80> line_buffer;
    ShortString<80> wrap_carry;
    bool line_wrapped = false;
    bool backspace_at_start = false;
    std::int16_t end_position = 0;
    std::int16_t text_length = 0;
    bool editor_active = false;
    // Tab ends the input as a paging command; set by Prompt::ask_number for one question.
    bool tab_pages = false;
    ShortString<15> last_file_name;

    // Histories, entries 1 (oldest) to 10 (newest): command lines, file names, line texts.
    std::array<ShortString<50>, 11> command_history{};
    std::array<ShortString<50>, 11> file_history{};
    // Line texts in UTF-8, so that a line of a UTF-8 text is recalled with every character.
    std::array<std::string, 11> text_history{};

private:
    // The state of one edit_line call.
    struct Field {
        int mode = edit_mode::field;
        int column = 1;
        int row = 1;
        int max_length = 80;
        int wrap_column = 80;
        int cursor = 1;
        int recall_index = 10;
        bool replace_first = false;
        bool record_slot = false;  // F7 and F8 end the input
        platform::TextPage* page = nullptr;
    };

    [[nodiscard]] Field field_for(int mode, int column, int row, int max_length, int start_position,
                                  platform::TextPage* page) const;
    void edit_field(Field field, std::string_view text, bool upper_case);

    void show_insert_state();
    void draw_field(const Field& field, std::uint8_t attribute, char pad);
    void clear_field(Field& field);
    void act_on_command(Field& field);
    void act_on_key(Field& field);
    // A left click on the field moves the cursor there (up to just after the text) instead of
    // ending the input: true when it did.
    [[nodiscard]] bool place_cursor_at_click(Field& field);
    void insert_text(Field& field, std::string_view text);
    // A code page 437 text typed into the field as the field holds characters.
    void insert_cp437(Field& field, std::string_view text);
    void insert_typed_character(Field& field);
    // A code page 437 text as bytes of the field's page, bytes no longer in the line freed
    // when the page has none left.
    [[nodiscard]] std::optional<std::string> encode_cp437_in_page(Field& field,
                                                                  std::string_view text);
    // The field's text in UTF-8, for the line history.
    [[nodiscard]] std::string history_text(const Field& field) const;
    [[nodiscard]] bool wrap_line(Field& field, const std::string& kept, std::string_view text);
    void word_left(Field& field);
    void word_right(Field& field);
    void delete_word(Field& field);
    void delete_at(int position);
    void backspace(Field& field);
    void go_to_end(Field& field);
    void recall_line(Field& field);
    // Adds a line text in UTF-8 to the line history.
    void remember_line_text(std::string_view utf8);
    void drop_rest_of_paste();

    UiLayer& app_;
};

}  // namespace torvela
