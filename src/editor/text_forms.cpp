// The editor's text in the form of its file: reading a file whole and judging its encoding and
// line ends, holding a UTF-8 text one code a character, handing lines to the line input as bytes
// of a page, writing lines back in the file's form, and finding search words in either encoding.
#include <algorithm>
#include <string>

#include "editor/editor.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "ui/ui_layer.h"

namespace torvela {

namespace {

// Reading stops after this many bytes, more than any text the editor can take spells (four bytes
// a character, a line end, combining marks); a file cut there is not loaded whole.
constexpr std::size_t most_bytes_read = 16 * text_limit;
// The characters of a line the editor takes.
constexpr std::size_t line_characters = 80;

TextCodes bytes_as_codes(std::string_view bytes)
{
    TextCodes codes(bytes.size(), 0);
    std::transform(bytes.begin(), bytes.end(), codes.begin(),
                   [](char byte) { return static_cast<std::uint8_t>(byte); });
    return codes;
}

}  // namespace

bool Editor::holds_any_character() const
{
    switch (text_form_.encoding) {
    case platform::TextEncoding::utf8: return true;
    case platform::TextEncoding::ascii: return in_utf8_locale();  // saved as a new file would be
    case platform::TextEncoding::cp437: return false;
    }
    return false;
}

bool Editor::in_utf8_locale() const
{
    return platform::utf8_locale(app_.host.environment("LC_ALL"), app_.host.environment("LC_CTYPE"),
                                 app_.host.environment("LANG"));
}

bool is_filled_line(TextCodesView line)
{
    const std::size_t at = line.find_first_not_of(U' ');
    return at != TextCodesView::npos && line[at] > 32;
}

std::string Editor::utf8_of(TextCodesView codes) const
{
    if (holds_any_character()) {
        return characters_.decode(codes);
    }
    std::string bytes(codes.begin(), codes.end());
    return platform::utf8_from_cp437(bytes);
}

std::string Editor::line_bytes(TextCodesView line, platform::TextPage& page) const
{
    std::string bytes;
    bytes.reserve(line.size());
    if (!holds_any_character()) {
        for (const TextCode code : line) {
            bytes.push_back(static_cast<char>(code));
        }
        return bytes;
    }
    page.clear();
    std::string spelled;
    for (const TextCode code : line) {
        if (code < 128) {
            bytes.push_back(static_cast<char>(code));
            continue;
        }
        spelled.clear();
        characters_.append_spelling(spelled, code);
        // A line holds at most 80 characters: the page always has a byte for each.
        bytes.push_back(static_cast<char>(page.code_for(std::string_view(spelled)).value_or('?')));
    }
    return bytes;
}

std::string Editor::start_line_edit()
{
    old_line_ = screen_line_;
    edit_in_page_ = holds_any_character();
    std::string line = line_bytes(screen_line_, edit_page_);
    app_.line_input.line_buffer = line;
    return line;
}

platform::TextPage* Editor::edit_page() { return edit_in_page_ ? &edit_page_ : nullptr; }

TextCodes Editor::edited_codes(std::string_view bytes)
{
    if (!edit_in_page_) {
        return from_cp437(
            bytes);  // a code page 437 edit, of a text that may hold any character now
    }
    TextCodes codes;
    codes.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = static_cast<std::uint8_t>(byte);
        codes.push_back(b < 128 ? TextCode{b} : characters_.code_for(edit_page_.spelling(b)));
    }
    return codes;
}

bool Editor::line_changed() const
{
    const std::string_view bytes = app_.line_input.line_buffer.view();
    const std::string edited =
        edit_in_page_ ? edit_page_.decode(bytes) : platform::utf8_from_cp437(bytes);
    return edited != utf8_of(old_line_);
}

std::vector<std::string> Editor::read_file_lines(bool& whole)
{
    std::vector<std::string> lines;
    std::size_t bytes = 0;
    for (;;) {
        std::string line;
        app_.files.record_io_result(app_.files.input_file.read_line(line));
        app_.files.set_io_ok(app_.files.last_io_result() == platform::dos_error::none);
        if (!app_.files.io_ok()) {
            break;
        }
        bytes += line.size() + 1;
        lines.push_back(std::move(line));
        if (bytes > most_bytes_read) {
            whole = app_.files.input_file.at_end();
            break;
        }
    }
    return lines;
}

bool Editor::take_file_lines()
{
    const bool fresh = text_end_ < 3;
    bool whole = true;
    const std::vector<std::string> lines = read_file_lines(whole);
    platform::TextEncoding encoding = platform::TextEncoding::ascii;
    for (const std::string& line : lines) {
        const platform::TextEncoding of_line = platform::detect_encoding(line);
        if (of_line == platform::TextEncoding::cp437) {
            encoding = of_line;  // one invalid sequence: the whole text is code page 437
            break;
        }
        if (of_line == platform::TextEncoding::utf8) {
            encoding = of_line;
        }
    }
    if (fresh) {
        characters_.clear();
        text_form_.encoding = encoding;
        text_form_.line_end = app_.files.input_file.first_end_is_lf() ? platform::LineEnd::lf
                                                                      : platform::LineEnd::crlf;
    } else if (encoding == platform::TextEncoding::utf8 && !holds_any_character()) {
        hold_any_character();
    }
    for (const std::string& line : lines) {
        const TextCodes codes = codes_of_line(line, encoding);
        // Lines are taken up to 80 characters, as the editor shows and writes them.
        whole = whole && (codes.size() <= line_characters ||
                          codes.find_first_not_of(U' ', line_characters) == TextCodes::npos);
        TextCodes held = codes.substr(0, std::min(codes.size(), line_characters));
        held += carriage_return;
        insert_codes(held);
        if (buffer_full_) {
            return false;  // the line that did not fit, and any after it
        }
    }
    return whole;
}

TextCodes Editor::codes_of_line(std::string_view line, platform::TextEncoding encoding)
{
    if (!holds_any_character()) {
        return bytes_as_codes(line);  // code page 437 and ASCII: byte for byte
    }
    return encoding == platform::TextEncoding::cp437 ? platform::TextCharacters::encode_cp437(line)
                                                     : characters_.encode(line);
}

void Editor::hold_any_character()
{
    // Each code page 437 byte becomes the code of its character, in the text and in the line
    // whose edit began before.
    auto hold = [](TextCode& code) {
        if (code >= 128) {
            code = platform::cp437_glyph(static_cast<std::uint8_t>(code));
        }
    };
    for (std::uint16_t p = 1; p < text_end_; ++p) {
        hold(text_buffer_[p]);
    }
    for (TextCode& code : old_line_) {
        hold(code);
    }
    characters_.clear();
    text_form_.encoding = platform::TextEncoding::utf8;
}

TextCodes Editor::from_cp437(std::string_view text) const
{
    if (!holds_any_character()) {
        return bytes_as_codes(text);
    }
    return platform::TextCharacters::encode_cp437(text);
}

std::string Editor::printed_line(TextCodesView codes) const
{
    if (!holds_any_character()) {
        return std::string(codes.begin(), codes.end());
    }
    return platform::cp437_for_printer(characters_.decode(codes));  // the printer's code page
}

void Editor::write_file_line(TextCodesView codes)
{
    auto& files = app_.files;
    const bool any_character = holds_any_character();
    std::string bytes =
        any_character ? characters_.decode(codes) : std::string(codes.begin(), codes.end());
    if (!any_character && text_form_.line_end == platform::LineEnd::crlf) {
        files.write_output_line(bytes);
        return;
    }
    bytes += text_form_.line_end == platform::LineEnd::lf ? "\n" : "\r\n";
    if (!files.output_open) {
        files.open_output();
    }
    app_.files.record_io_result(files.output_file.write(bytes));
    app_.store.check_io();
}

std::optional<std::size_t> Editor::find_search_words(TextCodesView codes) const
{
    const std::string_view wanted_cp437 = app_.run.search_text.view();
    if (!holds_any_character()) {
        const std::size_t at =
            upper_case(std::string(codes.begin(), codes.end())).find(wanted_cp437);
        return at == std::string::npos ? std::nullopt : std::optional<std::size_t>(at);
    }
    // Both sides composed and in capitals, so an accented letter typed in the prompt finds
    // itself spelled either way.
    const std::string wanted = platform::search_form(app_.prompt.search_words(wanted_cp437));
    if (platform::search_form(characters_.decode(codes)).find(wanted) == std::string::npos) {
        return std::nullopt;
    }
    for (std::size_t at = 0; at < codes.size(); ++at) {
        if (platform::search_form(characters_.decode(codes.substr(at))).starts_with(wanted)) {
            return at;
        }
    }
    return std::nullopt;
}

}  // namespace torvela
