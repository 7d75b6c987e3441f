// The text editor: one text of up to 31,998 characters held in memory for the whole run, its
// line index over the twenty text rows, the command loop, the editor's files, journal and
// letters, and the block functions.
//
// The text is a run of characters in which every line ends with a carriage return (13). It
// occupies positions 1 to text_end - 1 of text_buffer; position text_end holds the end-of-text
// marker 26. line_starts[r] for r = 3 to 22 is the position of the line shown on screen row r,
// entry 23 the position after row 22, and entry 0 a scratch position for walks over the text.
//
// Each position holds one character: in a UTF-8 text its code (TextCharacters), so positions,
// columns and the limit count characters whatever their spelling; in a code page 437 text its
// byte. The text keeps the form of the file it came from (encoding and line ends) and is saved
// in it. The one-line field editor edits the cursor's line as bytes of a TextPage of that line.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_entry.h"
#include "editor/editor_lifetime.h"
#include "platform/dos_drives.h"
#include "platform/text_page.h"
#include "print/row_sink.h"
#include "store/short_string.h"

namespace torvela {

struct UiLayer;
class Printing;
class Utilities;
class DirectoryBrowser;

inline constexpr std::size_t text_buffer_size = 32100;
// text_end plus any insertion must stay below this, so the text never exceeds 31,998 characters.
inline constexpr std::uint16_t text_limit = 32000;
inline constexpr char end_of_text = 26;
inline constexpr char carriage_return = 13;

using platform::TextCode;
using platform::TextCodes;
using platform::TextCodesView;

// Whether a line holds more than blanks: its first character that is not a blank decides.
[[nodiscard]] bool is_filled_line(TextCodesView line);

class Editor final : public RowSink, public EditorEntry, public EditorLifetime {
public:
    Editor(UiLayer& app, Printing& print, Utilities& utilities, DirectoryBrowser& browser);

    // Buffer and line index.
    void clear_editor() override;
    void ask_clear_editor();
    // Inserts a code page 437 text (ASCII, a record's line) at insert_point.
    void insert_text(std::string_view cp437);
    void insert_codes(TextCodesView codes);
    void delete_range(std::uint16_t from, std::uint16_t to);
    void editor_extract_line(int r);
    void store_line(int r);
    void insert_blank_line();
    void refresh_editor();
    // How write_text treats a file that exists: adds the text at its end, or replaces it.
    enum class Write { append, replace };
    void write_text(platform::TextOutput::Owner owner = platform::TextOutput::Owner::user,
                    Write mode = Write::append);
    // The quit dialog's answer yes: EDITOR.TMP when there is text. False when it could not be
    // written whole: the I/O error has been shown and the program goes on with the text.
    [[nodiscard]] bool save_editor_on_exit() override;
    // The quit dialog's last step, after the title: the notice of the save, the end.
    [[noreturn]] void end_after_save() override;
    // The terminal host's hang-up and terminate hook: EDITOR.TMP when there is text, nothing
    // drawn and nothing ended. Returns the line for standard error when it failed.
    [[nodiscard]] std::string save_on_hangup() override;
    // Whether the editor holds no text worth keeping (at most one character).
    [[nodiscard]] bool empty() const;
    [[nodiscard]] const platform::TextForm& text_form() const { return text_form_; }
    // The UTF-8 text of codes of the buffer (a code page 437 text converted).
    [[nodiscard]] std::string utf8_of(TextCodesView codes) const;
    // The character at a position: the end marker from text_end on.
    [[nodiscard]] TextCode code_at(std::uint16_t p) const
    {
        return p < text_end ? text_buffer_[p] : TextCode{end_of_text};
    }
    [[nodiscard]] TextCodesView codes(std::uint16_t from, std::size_t count) const
    {
        return {&text_buffer_[from], count};
    }
    // A screen row copied into the editor (the snapshot): the row's 80 characters and a
    // carriage return appended at the end of the text. Refused with a beep when the text is
    // nearly full; returns whether the row went in.
    bool append_row(std::string_view row,
                    platform::TextEncoding encoding = platform::TextEncoding::cp437) override;
    // Whether the text holds any character (a UTF-8 text, or an ASCII one that a save would
    // write as UTF-8); a code page 437 text is held byte for byte.
    [[nodiscard]] bool holds_any_character() const override;

    // The right margin: the column at which the editor's line wraps. It lasts for the run; a
    // database opened gives its own (its settings), and the margin dialog changes it.
    [[nodiscard]] std::uint16_t right_margin() const { return right_margin_; }
    void adopt_margin(std::uint16_t column) { right_margin_ = column; }

    // Command loop. A menu item's action hands over the item's parameters (its slot 5): "!"
    // opens today's journal, another text names the file to load. They hold for this run of the
    // editor only.
    void run_editor(std::string_view item_parameter = {}) override;
    // F4 in the reader hands over the file it shows: the first Load Text menu of this run of
    // the editor offers it first.
    void run_editor_from_reader(std::string_view file_shown) override;

    // Files, journal and letters.
    void ask_file_name();
    void load_file();
    void save_text();
    void open_journal();
    // The quick letter: addressed to the record the user chooses, or (Alt-F4 on the record
    // screen) to the current record.
    enum class LetterTo { chosen_record, current_record };
    void build_quick_letter(LetterTo address = LetterTo::chosen_record);
    void import_record();
    void print_text();

    // Block functions. block_prompt is called by the line input for Ctrl-K while the editor's
    // line is edited, with the cursor position within that line.
    void block_prompt(int cursor);
    void run_block_operation();

    // The text's line index.
    std::uint16_t text_end = 1;
    std::uint16_t insert_point = 1;
    std::array<std::uint16_t, 24> line_starts{};
    std::uint16_t next_line_start = 1;
    TextCodes screen_line;  // at most 80 characters

    // Cursor and position.
    std::int16_t cursor_row = 3;

    // The name the text is saved under and that the load menu offers first.
    [[nodiscard]] const ShortString<50>& document_name() const { return document_name_; }
    void name_document(std::string_view name) { document_name_ = name; }

    // The block marks: positions in the text; 0 means no mark.
    [[nodiscard]] std::uint16_t block_begin() const { return block_begin_; }
    [[nodiscard]] std::uint16_t block_end() const { return block_end_; }
    void mark_block(std::uint16_t begin, std::uint16_t end)
    {
        block_begin_ = begin;
        block_end_ = end;
    }
    // The block operation chosen at the block prompt that run_block_operation carries out
    // (0: none).
    [[nodiscard]] std::int16_t block_operation() const { return block_operation_; }
    void choose_block_operation(std::int16_t operation) { block_operation_ = operation; }

    // Files and letters.
    // Letters: the margin of the address, the load menu's choice (which letters and the
    // journal change), and whether the next load keeps the text (a letter's record came in).
    [[nodiscard]] std::uint16_t address_indent() const { return address_indent_; }
    [[nodiscard]] int load_choice() const { return load_choice_; }
    [[nodiscard]] bool keeps_text() const { return keep_text_; }

    // Whether the last write_text failed somewhere.
    [[nodiscard]] bool write_failed() const { return write_failed_; }
    // Whether an insertion was refused because the text would have grown past its limit; each
    // pass of the command loop starts by forgetting it.
    [[nodiscard]] bool buffer_full() const { return buffer_full_; }
    void forget_refused_insertion() { buffer_full_ = false; }
    // The next refresh_editor draws every row again, not only those from the cursor's.
    void ask_rows_redrawn() { rows_stale_ = true; }
    // A move of the cursor by lines (negative: up) that the next refresh_editor carries out.
    void ask_line_move(std::int16_t lines) { line_move_ = lines; }
    // The row the cursor comes back to when the editor starts again.
    [[nodiscard]] std::int16_t resume_row() const { return resume_row_; }

    // The start of the program and a quit dialog answered no put the cursor before the line.
    void reset_cursor_column() override { cursor_column_ = 0; }
    // The cursor's column on its row, and the number of its line in the text (from 1).
    [[nodiscard]] std::int16_t cursor_column() const { return cursor_column_; }
    [[nodiscard]] std::int16_t line_number() const { return line_number_; }

private:
    ShortString<50> document_name_ = "NOTES.TXT";
    std::uint16_t block_begin_ = 0;
    std::uint16_t block_end_ = 0;
    std::int16_t block_operation_ = 0;
    std::int16_t cursor_column_ = 1;
    std::int16_t line_number_ = 1;
    bool buffer_full_ = false;
    bool rows_stale_ = true;
    std::int16_t line_move_ = 0;
    bool write_failed_ = false;
    std::int16_t resume_row_ = 3;
    bool keep_text_ = false;
    std::uint16_t address_indent_ = 33;
    int load_choice_ = 0;
    std::int16_t resume_column = 1;  // the cursor's column when the editor was left
    bool paragraph_print = false;    // the print running prints one paragraph
    bool found = false;              // a search matched; the next pass starts on the match
    std::uint16_t write_error = 0;   // the DOS code of the last write_text's first failure

    [[nodiscard]] TextCode at(std::uint16_t p) const { return code_at(p); }
    bool replace_range(std::uint16_t from, std::uint16_t to, TextCodesView text);
    void store_text(int r, TextCodesView text);
    [[nodiscard]] std::uint16_t row_end(int r) const;
    // Where the line from start ends: its carriage return, 80 characters on, or the text's end.
    [[nodiscard]] std::uint16_t line_end_from(std::uint16_t start) const;
    void recount_line_number();
    void draw_frame();
    void move_for_refresh();
    void draw_rows(int first);
    void show_status();
    void write_temporary_file();

    // Command loop.
    void start_editor();
    bool editor_pass();
    void join_with_line_above();
    void act_on_line_end(bool row3_backspace);
    // A left click on a text row ended the line input: true when it did, and then the cursor
    // has been moved there (the edited line kept).
    bool move_to_click();
    void split_line_at_cursor();
    void request_movement();
    void run_command();
    void show_help();
    void print_menu();
    void load_menu();
    void load_chosen_file();
    void search_text_below();
    void format_paragraph(std::uint16_t paragraph_limit);
    void center_line();
    void hypertext_format();
    void set_right_margin();
    void go_to_bottom();
    void go_to_top();

    // Files.
    void save_named();
    void report_write_failure();
    // The host file a save would write, or "" when the name leads nowhere.
    [[nodiscard]] std::string host_path_of(std::string_view dos_name);
    // A save over the file that was loaded cut asks first; false when it must write nothing.
    [[nodiscard]] bool cut_file_may_be_replaced();
    void insert_record_slot(std::string_view text);

    void keep_line_in_edit();

    // Text forms.
    // The bytes of a line for the line input or the screen: through the page, which is cleared
    // first, for a text that holds any character; a code page 437 text's own bytes.
    [[nodiscard]] std::string line_bytes(TextCodesView line, platform::TextPage& page) const;
    // The codes of the line input's text (bytes of the edited line's page).
    [[nodiscard]] TextCodes edited_codes(std::string_view bytes);
    // Starts the edit of the cursor's line: the line input's text and page.
    [[nodiscard]] std::string start_line_edit();
    [[nodiscard]] platform::TextPage* edit_page();
    // Whether the line input's text differs from the line as its edit began.
    [[nodiscard]] bool line_changed() const;
    // Whether the environment names a UTF-8 locale, in which new texts are UTF-8.
    [[nodiscard]] bool in_utf8_locale() const;
    // Reads the open input file whole: its lines without their ends, as they are.
    // whole: set to false when reading stopped before the end (more than the text can hold).
    [[nodiscard]] std::vector<std::string> read_file_lines(bool& whole);
    // Loads the open input file into the text. An empty editor takes the file's form; a text
    // that holds code page 437 bytes takes a UTF-8 file by holding any character from then on.
    // False when the file did not go in whole (a line longer than 80 characters, a text too
    // long).
    [[nodiscard]] bool take_file_lines();
    // A line of a file of the encoding as codes of the text.
    [[nodiscard]] TextCodes codes_of_line(std::string_view line, platform::TextEncoding encoding);
    // A code page 437 text held byte for byte becomes one that holds any character.
    void hold_any_character();
    // A code page 437 text (a record's line, a screen row) as codes of the text.
    [[nodiscard]] TextCodes from_cp437(std::string_view text) const;
    // A line of the text as code page 437, for the printer ("?" for what it lacks).
    [[nodiscard]] std::string printed_line(TextCodesView codes) const;
    void write_file_line(TextCodesView codes);
    // Where the search words are in a line of the text (0-based); nothing when not there.
    [[nodiscard]] std::optional<std::size_t> find_search_words(TextCodesView codes) const;

    UiLayer& app_;
    Printing& print_;
    Utilities& utilities_;
    DirectoryBrowser& browser_;
    // Positions 0 to text_end; allocated without being touched, so that the memory of a text
    // is taken as the text grows.
    std::unique_ptr<TextCode[]> text_buffer_;
    platform::TextCharacters characters_;
    // The cursor's line while the line input edits it, and any row drawn.
    platform::TextPage edit_page_;
    platform::TextPage draw_page_;
    // Whether the line in edit is bytes of edit_page_ (else of code page 437).
    bool edit_in_page_ = false;
    platform::TextForm text_form_;
    ShortString<50> item_parameter_;  // for the run of the editor that a menu item started
    std::uint16_t right_margin_ = 0;
    // The line extracted last lay at or past the end of the text.
    bool at_text_end_ = false;
    std::optional<ShortString<50>> reader_file_;  // for the run of the editor the reader started
    TextCodes old_line_;                          // the cursor's line as the edit began
    // The cursor's line is being edited: its changes are in the line input, not yet in the text.
    bool line_in_edit_ = false;
    // The file whose text was not loaded whole (a line cut to 80, or the text full before its
    // end): its host path, and the notice the next drawing of the frame shows once.
    std::string cut_file_;
    std::string load_notice_;
};

}  // namespace torvela
