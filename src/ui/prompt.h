// The prompt dialog: messages, yes/no questions, numbers, record choosers and text prompts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_page.h"
#include "store/short_string.h"

namespace torvela {

struct UiLayer;

namespace prompt_kind {

// What ask asks for. Kinds from 100 on stand on the bottom rows without a box of their own. A
// negative kind works as its absolute value with the message in colour 6. Unscoped so that the
// sign can be put in front.
enum PromptKind : int {
    yes_no_or_no = 1,      // "? (Y/N) N": every key but Y answers no
    number = 2,            // a number between number_min and number_max
    yes_no = 6,            // "? (Y/N) ": asks again until Y or N
    first_record = 7,      // "Start with which record?", from record 1
    file_name = 8,         // a text, offering current_file
    text_field = 9,        // a text, offering prompt_text
    search_words = 10,     // a text, offering search_text
    last_record = 11,      // "... which record?", from the last record
    number_field = 12,     // "message:" and a number
    message = 13,          // waits for Enter (for a key on rows 23 and below)
    notice = 15,           // a message in a double frame; nothing is asked
    record = 21,           // "... which record?", from current_record
    text = 99,             // a text, offering prompt_text
    file_number = 108,     // "... which file?" on row 24
    keyword_number = 114,  // "... which keyword?" on row 24
    long_text = 131,       // a text of up to 50 in the band of rows 19 to 25
    command = 133,         // a long text keeping its case, the cursor at command_cursor
};

}  // namespace prompt_kind

// One number question: its range, the number offered, and whether Tab and Shift-Tab end the
// input as paging commands (the directory browser's list).
struct NumberQuestion {
    std::int16_t min = 1;
    std::int16_t max = 0;
    std::uint16_t offered = 0;
    bool tab_pages = false;
};

// What a record chooser ended with: the number standing in its field, and whether Esc ended it
// (the chooser then takes that number all the same; a caller abandons its action).
struct RecordChoice {
    std::uint16_t number = 0;
    bool escaped = false;
};

class Prompt {
public:
    explicit Prompt(UiLayer& app);

    // A negative kind works as its absolute value with the message in colour 6.
    void ask(std::string_view message, int row, int kind);
    // ask for a number kind with the question's range and offered number, which hold for this
    // call only. Returns the number chosen (also left in chosen_number).
    std::uint16_t ask_number(std::string_view message, int row, int kind,
                             const NumberQuestion& question);
    // The record chooser of a record kind: it browses the records to show them and gives the
    // number chosen, leaving the store's current record as it found it. The caller makes the
    // record current, or reads it, itself.
    [[nodiscard]] RecordChoice choose_record_number(std::string_view message, int row, int kind);
    // An error the user did not ask for, such as a write the disk refused: it comes up while
    // the user may still be typing, so only Enter or Esc closes it; every other key beeps and
    // is neither its answer nor a command of the screen beneath.
    void show_error(std::string_view message, int row);
    void press_enter();
    void enter_number();
    void show_esc_hint(int row);
    void ask_with_history(std::string_view message, int kind);
    // The words of a search, asked on row 21 into search_text; Esc leaves search_text as it was.
    // With any_character (words for a UTF-8 text) the field takes every character: search_text
    // gets their code page 437 form ("?" for a character without one) and search_words gives
    // them whole.
    void ask_search_words(bool any_character = false);
    // "<words> not found!" on row 18, waiting for a key; a repeated search has nothing to repeat.
    void report_not_found();
    // The search words in UTF-8: as last typed while search_text is still their code page 437
    // form, otherwise search_text's characters.
    [[nodiscard]] std::string search_words(std::string_view search_text) const;

    // The answers of the last question.
    bool answer_yes = false;
    std::uint16_t chosen_number = 0;
    // The range of the number being asked: ask_number sets it for its call, the record choosers
    // set the largest record themselves; between calls it is 1 and the last largest.
    std::int16_t number_min = 1;
    std::int16_t number_max = 0;
    // Kept across calls on purpose: the text a text prompt offers (set by the caller or left by
    // the last prompt), the line above the record chooser, the path the file prompts offer
    // first, and where the command prompt puts its cursor next.
    ShortString<80> prompt_text;
    ShortString<80> info_line;
    ShortString<50> default_path;
    std::int16_t command_cursor = 0;

private:
    // Where ask puts its box, text and answer.
    struct Layout {
        int row = 1;
        int width = 0;  // W: the message and the room the kind adds
        int field = 5;  // E: the width of a number field
        int left = 1;   // L
        std::uint16_t style = 8;
    };

    // How a message is closed: by any key, or by Enter or Esc only.
    enum class Closing { any_key, enter_or_escape };

    void put_question(std::string_view message, int row, int kind, Closing closing);
    [[nodiscard]] Layout lay_out(int kind, std::string& text, int row);
    void draw_box(int kind, const Layout& layout);
    void collect_answer(int kind, const Layout& layout, int text_length, Closing closing);
    void wait_for_enter();
    void ask_yes_no(int kind, std::uint8_t echo_column);
    void ask_text(int kind, int column);
    void ask_words_with_any_character(std::string_view offered_cp437, int column, int width);
    void choose_record(int kind);

    UiLayer& app_;
    // Where ask placed the answer, for enter_number: column, row and field width.
    int answer_column_ = 1;
    int answer_row_ = 1;
    int field_width_ = 5;
    // The search words as last typed with every character, the page their field was edited
    // in, and whether the search words prompt being asked takes every character.
    std::string typed_words_;
    std::string typed_words_cp437_;
    platform::TextPage words_page_;
    bool words_take_any_character_ = false;
};

}  // namespace torvela
