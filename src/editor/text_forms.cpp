// The editor's text in the form of its file: reading a file whole and judging its encoding and
// line ends, holding a UTF-8 text one byte a character, writing lines back in the file's form,
// and finding search words in either encoding.
#include <algorithm>
#include <string>

#include "editor/editor.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "ui/ui_layer.h"

namespace torvela {

namespace {

// More bytes than this hold more characters than the text can take: reading stops there.
constexpr std::size_t most_bytes_read = 4 * text_limit;
// The characters of a line the editor takes.
constexpr std::size_t line_characters = 80;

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

platform::TextPage* Editor::text_page() { return holds_any_character() ? &page_ : nullptr; }

std::string Editor::utf8_of(std::string_view codes) const
{
    if (holds_any_character()) {
        return page_.decode(codes);
    }
    return platform::utf8_from_cp437(codes);
}

std::vector<std::string> Editor::read_file_lines(bool& whole)
{
    auto& run = app_.run;
    std::vector<std::string> lines;
    std::size_t bytes = 0;
    for (;;) {
        std::string line;
        run.last_io_result = app_.files.input_file.read_line(line);
        run.io_ok = run.last_io_result == platform::dos_error::none;
        if (!run.io_ok) {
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
    const bool fresh = text_end < 3;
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
        page_.clear();
        text_form_.encoding = encoding;
        text_form_.line_end = app_.files.input_file.first_end_is_lf() ? platform::LineEnd::lf
                                                                      : platform::LineEnd::crlf;
    } else if (encoding == platform::TextEncoding::utf8 && !holds_any_character()) {
        hold_any_character();
    }
    const std::optional<std::vector<std::string>> held = lines_for_text(lines, encoding);
    if (!held) {
        if (fresh) {
            page_.clear();
        }
        show_too_many_characters();
        return false;
    }
    for (const std::string& line : *held) {
        // Lines are taken up to 80 characters, as the editor shows and writes them.
        whole = whole && (line.size() <= line_characters ||
                          line.find_first_not_of(' ', line_characters) == std::string::npos);
        insert_text(line.substr(0, std::min(line.size(), line_characters)) + carriage_return);
        if (buffer_full) {
            return false;  // the line that did not fit, and any after it
        }
    }
    return whole;
}

std::optional<std::vector<std::string>> Editor::lines_for_text(
    const std::vector<std::string>& lines, platform::TextEncoding encoding)
{
    std::vector<std::string> held;
    held.reserve(lines.size());
    const bool any_character = holds_any_character();
    for (const std::string& line : lines) {
        if (!any_character) {
            held.push_back(line);  // code page 437 and ASCII: byte for byte
            continue;
        }
        const std::optional<std::string> codes = encoding == platform::TextEncoding::cp437
                                                     ? page_.encode_cp437(line)
                                                     : page_.encode(line);
        if (!codes) {
            return std::nullopt;
        }
        held.push_back(*codes);
    }
    return held;
}

void Editor::hold_any_character()
{
    page_.clear();
    for (std::uint16_t p = 1; p < text_end; ++p) {
        if (byte_at(p) >= 128) {
            // An empty page gives every code page 437 character its own byte: the text stays
            // as it is.
            (void)page_.code_for(platform::cp437_glyph(byte_at(p)));
        }
    }
    text_form_.encoding = platform::TextEncoding::utf8;
}

std::optional<std::string> Editor::from_cp437(std::string_view text)
{
    if (!holds_any_character()) {
        return std::string(text);
    }
    return page_.encode_cp437(text);
}

void Editor::write_file_line(std::string_view codes)
{
    auto& files = app_.files;
    const bool any_character = holds_any_character();
    if (!any_character && text_form_.line_end == platform::LineEnd::crlf) {
        files.write_output_line(codes);
        return;
    }
    std::string bytes = any_character ? page_.decode(codes) : std::string(codes);
    bytes += text_form_.line_end == platform::LineEnd::lf ? "\n" : "\r\n";
    if (!files.output_open) {
        files.open_output();
    }
    app_.run.last_io_result = files.output_file.write(bytes);
    app_.store.check_io();
}

std::optional<std::size_t> Editor::find_search_words(std::string_view codes) const
{
    const std::string_view wanted_cp437 = app_.run.search_text.view();
    if (!holds_any_character()) {
        const std::size_t at = upper_case(codes).find(wanted_cp437);
        return at == std::string::npos ? std::nullopt : std::optional<std::size_t>(at);
    }
    // Both sides composed and in capitals, so an accented letter typed in the prompt finds
    // itself spelled either way.
    const std::string wanted = platform::search_form(platform::utf8_from_cp437(wanted_cp437));
    if (platform::search_form(page_.decode(codes)).find(wanted) == std::string::npos) {
        return std::nullopt;
    }
    for (std::size_t at = 0; at < codes.size(); ++at) {
        if (platform::search_form(page_.decode(codes.substr(at))).starts_with(wanted)) {
            return at;
        }
    }
    return std::nullopt;
}

void Editor::show_too_many_characters()
{
    app_.files.beep();
    app_.prompt.ask("Too many different characters in this text.", 21, prompt_kind::notice);
}

}  // namespace torvela
