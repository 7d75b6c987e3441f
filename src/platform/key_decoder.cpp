// Terminal input bytes to PC keys: the byte-level state machine that finds sequences in the
// input (what a complete sequence means is in key_sequences.cpp, the key tables in
// key_tables.cpp).
#include "platform/key_decoder.h"

#include <array>
#include <charconv>
#include <optional>

#include "platform/cp437.h"
#include "platform/key_sequences.h"
#include "platform/key_tables.h"
#include "platform/pc_keys.h"

namespace torvela::platform {

namespace {

constexpr char esc = 0x1B;
constexpr std::size_t max_sequence_bytes = 64;
constexpr std::size_t max_string_bytes = 4096;
constexpr std::string_view paste_end = "\x1b[201~";

using keys::letter_key;
using keys::Modifiers;
using keys::modifiers_of;
using keys::Named;
using keys::pc_character_key;
using keys::pc_named_key;

using key_sequences::interpret_csi;
using key_sequences::Parameters;
using key_sequences::parse_parameters;
using key_sequences::push_key;
using key_sequences::push_mouse;
using key_sequences::push_typed_character;

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<DecodedInput>& out)
{
    buffer_.append(bytes);
    decode(out);
}

bool KeyDecoder::pending() const { return !buffer_.empty() || skip_ != Skip::none; }

void KeyDecoder::decode(std::vector<DecodedInput>& out)
{
    std::size_t pos = 0;
    while (pos < buffer_.size()) {
        if (decode_one(pos, out) == Step::need_more) {
            break;
        }
    }
    buffer_.erase(0, pos);
}

KeyDecoder::Step KeyDecoder::decode_one(std::size_t& pos, std::vector<DecodedInput>& out)
{
    if (in_paste_) {
        const std::size_t first_new = out.size();
        const Step step = decode_paste(pos, out);
        mark_pasted(out, first_new);
        return step;
    }
    const auto byte = static_cast<unsigned char>(buffer_[pos]);
    if (skip_ == Skip::csi) {
        if (byte >= 0x20 && byte < 0x40) {
            ++pos;
            return Step::done;
        }
        skip_ = Skip::none;
        if (byte >= 0x40 && byte < 0x7F) {
            ++pos;
            return Step::done;
        }
    } else if (skip_ == Skip::string) {
        if (byte == 7) {
            skip_ = Skip::none;
            ++pos;
            return Step::done;
        }
        if (byte != esc) {
            ++pos;
            return Step::done;
        }
        if (pos + 1 == buffer_.size()) {
            return Step::need_more;
        }
        skip_ = Skip::none;
        if (buffer_[pos + 1] == '\\') {
            pos += 2;
            return Step::done;
        }
    }
    if (byte == esc) {
        return decode_escape(pos, out);
    }
    if (byte == 0) {
        push_key(out, key::extended(3));  // Ctrl-@
        ++pos;
        return Step::done;
    }
    if (byte == 127 || byte == 8) {
        push_key(out, key::backspace);
        ++pos;
        return Step::done;
    }
    if (byte < 0x80) {
        push_key(out, key::character(byte));
        ++pos;
        return Step::done;
    }
    return decode_utf8(pos, false, out);
}

KeyDecoder::Step KeyDecoder::decode_utf8(std::size_t& pos, bool alt, std::vector<DecodedInput>& out)
{
    // Even where the locale is not UTF-8 a well-formed sequence is taken as one character, since
    // terminals often send UTF-8 whatever the program's locale says, and such pairs of Latin-1
    // characters are rarely typed.
    const Utf8Read read = read_utf8(std::string_view(buffer_).substr(pos));
    if (read.state == Utf8Read::State::cut) {
        return Step::need_more;
    }
    if (read.state == Utf8Read::State::character) {
        pos += read.length;
        push_typed_character(out, read.character, alt);
        return Step::done;
    }
    if (!utf8_) {
        // Latin-1 bytes are their own Unicode numbers. Only the lead is taken: the bytes after it
        // are read anew.
        push_typed_character(out, static_cast<unsigned char>(buffer_[pos]), alt);
        ++pos;
        return Step::done;
    }
    pos += read.length;  // drop the broken part, decode the byte after it anew
    return Step::done;
}

KeyDecoder::Step KeyDecoder::decode_escape(std::size_t& pos, std::vector<DecodedInput>& out)
{
    if (pos + 1 >= buffer_.size()) {
        return Step::need_more;
    }
    const auto next = static_cast<unsigned char>(buffer_[pos + 1]);
    switch (next) {
    case '[': return decode_csi(pos, pos, false, out);
    case 'O': return decode_ss3(pos, pos, false, out);
    case ']': {
        std::size_t after = pos + 2;
        const Step step = decode_string(after);
        if (step == Step::done) {
            pos = after;
        }
        return step;
    }
    case esc: {
        if (pos + 2 >= buffer_.size()) {
            return Step::need_more;
        }
        const char third = buffer_[pos + 2];
        if (third == '[') {
            return decode_csi(pos + 1, pos, true, out);
        }
        if (third == 'O') {
            return decode_ss3(pos + 1, pos, true, out);
        }
        push_key(out, key::escape);  // Esc, then whatever the second ESC starts
        ++pos;
        return Step::done;
    }
    default: break;
    }
    if ((next >= 0x20 && next < 0x7F) || next == 8 || next == 127 || next == 9 || next == 13) {
        // Alt as an ESC prefix: Alt with a letter, digit, Backspace, Tab or Enter.
        push_key(out, pc_character_key(next, Modifiers{false, true, false}));
        pos += 2;
        return Step::done;
    }
    // Esc, and then a control key or a typed character of its own (only letters have Alt
    // codes).
    push_key(out, key::escape);
    ++pos;
    return Step::done;
}

// Skips an OSC string to its BEL or ST; pos starts after "ESC ]".
KeyDecoder::Step KeyDecoder::decode_string(std::size_t& pos)
{
    for (std::size_t i = pos; i < buffer_.size(); ++i) {
        if (buffer_[i] == 7) {
            pos = i + 1;
            return Step::done;
        }
        if (buffer_[i] == esc) {
            if (i + 1 >= buffer_.size()) {
                return Step::need_more;
            }
            pos = buffer_[i + 1] == '\\' ? i + 2 : i;
            return Step::done;
        }
        if (i - pos > max_string_bytes) {
            skip_ = Skip::string;
            pos = i;
            return Step::done;
        }
    }
    return Step::need_more;
}

// start: the ESC of "ESC [" (after the Alt ESC when alt); pos: where this input began.
KeyDecoder::Step KeyDecoder::decode_csi(std::size_t start, std::size_t& pos, bool alt,
                                        std::vector<DecodedInput>& out)
{
    std::size_t i = start + 2;
    if (i >= buffer_.size()) {
        return Step::need_more;
    }
    const auto first = static_cast<unsigned char>(buffer_[i]);
    if (first == '[') {
        // Linux console: CSI [ A .. CSI [ E are F1 .. F5.
        if (i + 1 >= buffer_.size()) {
            return Step::need_more;
        }
        const char f = buffer_[i + 1];
        pos = i + 2;
        if (f >= 'A' && f <= 'E') {
            const auto key = static_cast<Named>(static_cast<int>(Named::f1) + (f - 'A'));
            push_key(out, pc_named_key(key, Modifiers{false, alt, false}));
        }
        return Step::done;
    }
    if (first == 'M') {
        // X10 mouse report: three bytes of 32 + value.
        if (i + 3 >= buffer_.size()) {
            return Step::need_more;
        }
        const int code = static_cast<unsigned char>(buffer_[i + 1]) - 32;
        const int column = static_cast<unsigned char>(buffer_[i + 2]) - 32;
        const int row = static_cast<unsigned char>(buffer_[i + 3]) - 32;
        pos = i + 4;
        push_mouse(out, code, column, row, false);
        return Step::done;
    }
    const bool private_marker = first >= 0x3C && first <= 0x3F;
    const std::size_t parameters_start = private_marker ? i + 1 : i;
    if (private_marker) {
        ++i;
    }
    while (i < buffer_.size()) {
        const auto b = static_cast<unsigned char>(buffer_[i]);
        if (b == '$' && !private_marker) {
            break;  // rxvt's Shift final
        }
        if (b < 0x20 || b >= 0x7F) {
            // Cut by a control byte: the sequence so far is dropped and the byte decoded.
            pos = i;
            return Step::done;
        }
        if (b >= 0x40) {
            break;
        }
        ++i;
        if (i - start > max_sequence_bytes) {
            skip_ = Skip::csi;
            pos = i;
            return Step::done;
        }
    }
    if (i >= buffer_.size()) {
        return Step::need_more;
    }
    std::size_t parameters_end = i;
    while (parameters_end > parameters_start &&
           static_cast<unsigned char>(buffer_[parameters_end - 1]) < 0x30) {
        --parameters_end;  // intermediate bytes
    }
    const Parameters p = parse_parameters(
        std::string_view(buffer_.data() + parameters_start, parameters_end - parameters_start));
    pos = i + 1;
    const char final_byte = buffer_[i];
    if (private_marker) {
        if (first == '<' && (final_byte == 'M' || final_byte == 'm') && p.count == 3) {
            push_mouse(out, p.value[0], p.value[1], p.value[2], final_byte == 'm');
        }
    } else if (parameters_end == i && interpret_csi(final_byte, p, alt, out)) {
        in_paste_ = true;  // (sequences with intermediate bytes are no keys)
        paste_after_cr_ = false;
        ++paste_count_;
    }
    return Step::done;
}

KeyDecoder::Step KeyDecoder::decode_ss3(std::size_t start, std::size_t& pos, bool alt,
                                        std::vector<DecodedInput>& out)
{
    std::size_t i = start + 2;
    while (i < buffer_.size() && ((buffer_[i] >= '0' && buffer_[i] <= '9') || buffer_[i] == ';')) {
        ++i;
        if (i - start > max_sequence_bytes) {
            pos = i;
            skip_ = Skip::csi;
            return Step::done;
        }
    }
    if (i >= buffer_.size()) {
        return Step::need_more;
    }
    const auto final_byte = static_cast<unsigned char>(buffer_[i]);
    const Parameters p =
        parse_parameters(std::string_view(buffer_.data() + start + 2, i - (start + 2)));
    Modifiers m = modifiers_of(p.count > 0 ? p.value[static_cast<std::size_t>(p.count - 1)] : 1);
    m.alt = m.alt || alt;
    if (final_byte < 0x40 || final_byte >= 0x7F) {
        // Not a sequence after all: ESC O was Alt-O, typed before this byte.
        if (i == start + 2) {
            push_key(out, key::alt('O'));
        }
        pos = i;
        return Step::done;
    }
    pos = i + 1;
    if (auto key = letter_key(static_cast<char>(final_byte)); key && final_byte != 'Z') {
        push_key(out, pc_named_key(*key, m));
        return Step::done;
    }
    if (final_byte >= 'a' && final_byte <= 'd') {
        // rxvt: Ctrl with the cursor keys.
        constexpr Named arrows[] = {Named::up, Named::down, Named::right, Named::left};
        m.ctrl = true;
        push_key(out, pc_named_key(arrows[final_byte - 'a'], m));
        return Step::done;
    }
    if (final_byte == 'M') {
        push_key(out, pc_named_key(Named::enter, m));
        return Step::done;
    }
    if (final_byte >= 'j' && final_byte <= 'y') {
        // The keypad in application mode: * + , - . / 0-9
        constexpr char keypad[] = "*+,-./0123456789";
        push_key(out, pc_character_key(static_cast<char32_t>(keypad[final_byte - 'j']), m));
    }
    return Step::done;
}

KeyDecoder::Step KeyDecoder::decode_paste(std::size_t& pos, std::vector<DecodedInput>& out)
{
    const auto byte = static_cast<unsigned char>(buffer_[pos]);
    if (byte == esc) {
        const std::string_view rest = std::string_view(buffer_).substr(pos);
        if (rest.substr(0, paste_end.size()) == paste_end) {
            in_paste_ = false;
            pos += paste_end.size();
            return Step::done;
        }
        if (paste_end.substr(0, rest.size()) == rest) {
            return Step::need_more;
        }
        ++pos;  // an ESC inside pasted text is not a command
        return Step::done;
    }
    const bool after_cr = paste_after_cr_;
    paste_after_cr_ = byte == 13;
    if (byte == 13 || (byte == 10 && !after_cr)) {
        push_key(out, key::enter);
        ++pos;
        return Step::done;
    }
    if (byte == 9) {
        push_key(out, key::tab);
        ++pos;
        return Step::done;
    }
    if (byte < 32 || byte == 127) {
        ++pos;  // other control characters of pasted text would be commands
        return Step::done;
    }
    if (byte < 0x80) {
        push_key(out, key::character(byte));
        ++pos;
        return Step::done;
    }
    return decode_utf8(pos, false, out);
}

void KeyDecoder::mark_pasted(std::vector<DecodedInput>& out, std::size_t first) const
{
    for (std::size_t i = first; i < out.size(); ++i) {
        out[i].paste = paste_count_;
    }
}

void KeyDecoder::flush(std::vector<DecodedInput>& out)
{
    skip_ = Skip::none;
    if (in_paste_) {
        // The end of the paste never came: what is left is typed as pasted text.
        in_paste_ = false;
        const std::size_t first_new = out.size();
        for (char c : buffer_) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 32 && b < 127) {
                push_key(out, key::character(b));
            } else if (b >= 0x80 && !utf8_) {
                push_typed_character(out, b, false);
            }
        }
        mark_pasted(out, first_new);
        buffer_.clear();
        return;
    }
    if (buffer_ == "\x1b") {
        push_key(out, key::escape);
    } else if (buffer_ == "\x1b\x1b") {
        push_key(out, key::escape);
        push_key(out, key::escape);
    } else if (buffer_ == "\x1bO") {
        push_key(out, key::alt('O'));
    } else if (!utf8_ && !buffer_.empty() && static_cast<unsigned char>(buffer_[0]) >= 0x80) {
        // The start of a UTF-8 sequence that never ended: Latin-1 characters after all.
        for (char c : buffer_) {
            push_typed_character(out, static_cast<unsigned char>(c), false);
        }
    }
    buffer_.clear();
}

std::vector<DecodedInput> decode_all(std::string_view bytes, bool utf8)
{
    KeyDecoder decoder(utf8);
    std::vector<DecodedInput> out;
    decoder.feed(bytes, out);
    decoder.flush(out);
    return out;
}

int escape_delay_ms(const char* escdelay)
{
    if (escdelay == nullptr || *escdelay == '\0') {
        return 25;
    }
    int value = 0;
    const std::string_view text(escdelay);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return 25;
    }
    return std::min(value, 10'000);
}

}  // namespace torvela::platform
