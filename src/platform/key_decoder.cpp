// Terminal input bytes to PC keys: the key tables of the terminal forms and the byte-level
// state machine that finds sequences in the input.
#include "platform/key_decoder.h"

#include <array>
#include <charconv>
#include <optional>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace torvela::platform {

namespace {

constexpr char esc = 0x1B;
constexpr std::size_t max_sequence_bytes = 64;
constexpr std::size_t max_string_bytes = 4096;
constexpr std::string_view paste_end = "\x1b[201~";

struct Modifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

// The xterm modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8, taken as Alt).
Modifiers modifiers_of(int parameter)
{
    const int bits = parameter > 1 ? parameter - 1 : 0;
    return Modifiers{(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

enum class Named {
    up, down, left, right, home, end, page_up, page_down, insert, del, tab, enter, escape,
    backspace, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12
};

struct ScanSet {
    std::uint8_t plain, shift, ctrl, alt;
};

// PC scan codes of the extended keys, plain and with each modifier.
constexpr ScanSet cursor_scans[] = {
    {72, 72, 141, 152},   // up
    {80, 80, 145, 160},   // down
    {75, 75, 115, 155},   // left
    {77, 77, 116, 157},   // right
    {71, 71, 119, 151},   // home
    {79, 79, 117, 159},   // end
    {73, 73, 132, 153},   // page up
    {81, 81, 118, 161},   // page down
    {82, 82, 146, 162},   // insert
    {83, 83, 147, 163},   // delete
};

std::optional<KeyPress> pc_named_key(Named key, Modifiers m)
{
    const int index = static_cast<int>(key);
    if (key <= Named::del) {
        const ScanSet& s = cursor_scans[index];
        return key::extended(m.ctrl ? s.ctrl : m.alt ? s.alt : s.plain);
    }
    if (key >= Named::f1) {
        const int n = index - static_cast<int>(Named::f1);  // 0-based
        if (n >= 10) {
            const int k = n - 10;
            const int base = m.ctrl ? 137 : m.alt ? 139 : m.shift ? 135 : 133;
            return key::extended(static_cast<std::uint8_t>(base + k));
        }
        const int base = m.ctrl ? 94 : m.alt ? 104 : m.shift ? 84 : 59;
        return key::extended(static_cast<std::uint8_t>(base + n));
    }
    switch (key) {
    case Named::tab:
        if (m.ctrl) {
            return key::extended(148);
        }
        if (m.alt) {
            return key::extended(165);
        }
        return m.shift ? key::shift_tab : key::tab;
    case Named::enter:
        if (m.alt) {
            return key::extended(28);
        }
        return m.ctrl ? key::character(10) : key::enter;
    case Named::escape: return m.alt ? key::extended(1) : key::escape;
    case Named::backspace:
        if (m.alt) {
            return key::extended(14);
        }
        return m.ctrl ? key::character(127) : key::backspace;
    default: return std::nullopt;
    }
}

// Ctrl with a character that is not a letter, as the PC keyboard gives it.
std::optional<KeyPress> ctrl_symbol(char32_t c)
{
    switch (c) {
    case '@':
    case ' ':
    case '2': return key::extended(3);
    case '[':
    case '3': return key::character(27);
    case '\\':
    case '4': return key::character(28);
    case ']':
    case '5': return key::character(29);
    case '^':
    case '6': return key::character(30);
    case '_':
    case '-':
    case '7': return key::character(31);
    default: return std::nullopt;
    }
}

// A character (a Unicode code point) with modifiers.
std::optional<KeyPress> pc_character_key(char32_t c, Modifiers m)
{
    switch (c) {
    case 9: return pc_named_key(Named::tab, m);
    case 13: return pc_named_key(Named::enter, m);
    case 27: return pc_named_key(Named::escape, m);
    case 8:
    case 127: return pc_named_key(Named::backspace, m);
    default: break;
    }
    if (c < 32) {
        return key::character(static_cast<std::uint8_t>(c));
    }
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (m.alt) {
        if (letter) {
            return key::alt(static_cast<char>(c));
        }
        if (c >= '1' && c <= '9') {
            return key::extended(static_cast<std::uint8_t>(scan::alt_1 + (c - '1')));
        }
        switch (c) {
        case '0': return key::extended(129);
        case '-': return key::extended(130);
        case '=': return key::extended(131);
        default: return std::nullopt;  // Alt with a symbol has no PC code
        }
    }
    if (m.ctrl) {
        if (letter) {
            return key::character(static_cast<std::uint8_t>((c | 0x20) - 'a' + 1));
        }
        if (auto symbol = ctrl_symbol(c)) {
            return symbol;
        }
    }
    if (m.shift && c >= 'a' && c <= 'z') {
        c -= 32;
    }
    if (auto byte = cp437_from_unicode(c)) {
        return key::character(*byte);
    }
    return std::nullopt;
}

// The number of a VT220 "CSI n ~" key.
std::optional<Named> tilde_key(int n, Modifiers& m)
{
    switch (n) {
    case 1:
    case 7: return Named::home;
    case 2: return Named::insert;
    case 3: return Named::del;
    case 4:
    case 8: return Named::end;
    case 5: return Named::page_up;
    case 6: return Named::page_down;
    case 11: return Named::f1;
    case 12: return Named::f2;
    case 13: return Named::f3;
    case 14: return Named::f4;
    case 15: return Named::f5;
    case 17: return Named::f6;
    case 18: return Named::f7;
    case 19: return Named::f8;
    case 20: return Named::f9;
    case 21: return Named::f10;
    case 23: return Named::f11;
    case 24: return Named::f12;
    default: break;
    }
    // rxvt sends Shift-F3 to Shift-F10 as the VT220's F13 to F20.
    constexpr std::array<std::pair<int, Named>, 8> shifted = {{{25, Named::f3},
                                                               {26, Named::f4},
                                                               {28, Named::f5},
                                                               {29, Named::f6},
                                                               {31, Named::f7},
                                                               {32, Named::f8},
                                                               {33, Named::f9},
                                                               {34, Named::f10}}};
    for (const auto& [code, key] : shifted) {
        if (code == n) {
            m.shift = true;
            return key;
        }
    }
    return std::nullopt;
}

std::optional<Named> letter_key(char final_byte)
{
    switch (final_byte) {
    case 'A': return Named::up;
    case 'B': return Named::down;
    case 'C': return Named::right;
    case 'D': return Named::left;
    case 'H': return Named::home;
    case 'F': return Named::end;
    case 'P': return Named::f1;
    case 'Q': return Named::f2;
    case 'R': return Named::f3;
    case 'S': return Named::f4;
    case 'Z': return Named::tab;  // Shift-Tab; the caller adds Shift
    default: return std::nullopt;
    }
}

// kitty's private-use codes for the keypad and the editing keys.
std::optional<KeyPress> kitty_functional_key(int code, Modifiers m)
{
    if (code >= 57399 && code <= 57408) {
        return pc_character_key(static_cast<char32_t>('0' + code - 57399), m);
    }
    constexpr std::array<std::pair<int, char32_t>, 7> symbols = {
        {{57409, '.'}, {57410, '/'}, {57411, '*'}, {57412, '-'}, {57413, '+'}, {57414, 13},
         {57415, '='}}};
    for (const auto& [k, c] : symbols) {
        if (k == code) {
            return pc_character_key(c, m);
        }
    }
    constexpr std::array<std::pair<int, Named>, 10> named = {
        {{57417, Named::left}, {57418, Named::right}, {57419, Named::up}, {57420, Named::down},
         {57421, Named::page_up}, {57422, Named::page_down}, {57423, Named::home},
         {57424, Named::end}, {57425, Named::insert}, {57426, Named::del}}};
    for (const auto& [k, key] : named) {
        if (k == code) {
            return pc_named_key(key, m);
        }
    }
    return std::nullopt;
}

struct Parameters {
    // First sub-parameter of each parameter; 0 where it was left out.
    std::array<int, 4> value{};
    std::array<int, 4> second{};  // second sub-parameter (kitty's event type)
    int count = 0;

    [[nodiscard]] int at(int i, int fallback) const
    {
        return (i < count && value[static_cast<std::size_t>(i)] != 0)
                   ? value[static_cast<std::size_t>(i)]
                   : fallback;
    }
};

Parameters parse_parameters(std::string_view text)
{
    Parameters p;
    std::size_t i = 0;
    while (i <= text.size() && p.count < 4) {
        const std::size_t end = std::min(text.find(';', i), text.size());
        const std::string_view field = text.substr(i, end - i);
        const std::size_t colon = field.find(':');
        auto number = [](std::string_view digits) {
            int v = 0;
            for (char c : digits) {
                if (c < '0' || c > '9') {
                    break;
                }
                v = std::min(v * 10 + (c - '0'), 1'000'000);
            }
            return v;
        };
        const auto n = static_cast<std::size_t>(p.count);
        p.value[n] = number(field.substr(0, colon));
        p.second[n] = colon == std::string_view::npos ? 0 : number(field.substr(colon + 1));
        ++p.count;
        if (end == text.size()) {
            break;
        }
        i = end + 1;
    }
    return p;
}

void push_key(std::vector<DecodedInput>& out, std::optional<KeyPress> key)
{
    if (key) {
        out.push_back(DecodedInput{DecodedInput::Kind::key, *key, {}});
    }
}

void push_mouse(std::vector<DecodedInput>& out, int code, int column, int row, bool release)
{
    MouseReport report;
    report.column = column;
    report.row = row;
    if ((code & 128) != 0) {
        return;  // buttons 8 and above
    }
    const int low = code & 3;
    constexpr std::uint16_t buttons[] = {mouse_left, mouse_middle, mouse_right, 0};
    report.button = buttons[low];
    if ((code & 64) != 0) {
        if (low > 1) {
            return;  // sideways wheel
        }
        report.kind = low == 0 ? MouseReport::Kind::wheel_up : MouseReport::Kind::wheel_down;
        report.button = 0;
    } else if ((code & 32) != 0) {
        report.kind = MouseReport::Kind::motion;
    } else if (release || low == 3) {
        report.kind = MouseReport::Kind::release;
    } else {
        report.kind = MouseReport::Kind::press;
    }
    out.push_back(DecodedInput{DecodedInput::Kind::mouse, {}, report});
}

// Decodes one UTF-8 character; 0 bytes taken means cut, -1 invalid.
int utf8_length(unsigned char lead)
{
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return -1;
}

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
        return decode_paste(pos, out);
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

KeyDecoder::Step KeyDecoder::decode_utf8(std::size_t& pos, bool alt,
                                         std::vector<DecodedInput>& out)
{
    const auto lead = static_cast<unsigned char>(buffer_[pos]);
    if (!utf8_) {
        // Without UTF-8 the terminal's bytes are taken as Latin-1, whose bytes are their own
        // Unicode numbers.
        ++pos;
        push_key(out, pc_character_key(lead, Modifiers{false, alt, false}));
        return Step::done;
    }
    const int length = utf8_length(lead);
    if (length < 2) {
        ++pos;  // a stray continuation byte or an invalid lead
        return Step::done;
    }
    char32_t c = lead & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) {
        if (pos + static_cast<std::size_t>(i) >= buffer_.size()) {
            return Step::need_more;
        }
        const auto next = static_cast<unsigned char>(buffer_[pos + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) {
            pos += static_cast<std::size_t>(i);  // drop the broken part, decode the byte anew
            return Step::done;
        }
        c = (c << 6) | (next & 0x3F);
    }
    pos += static_cast<std::size_t>(length);
    push_key(out, pc_character_key(c, Modifiers{false, alt, false}));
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
    const Modifiers alt{false, true, false};
    if (next >= 0x20 && next < 0x7F) {
        push_key(out, pc_character_key(next, alt));
        pos += 2;
        return Step::done;
    }
    if (next == 8 || next == 127 || next == 9 || next == 13) {
        push_key(out, pc_character_key(next, alt));
        pos += 2;
        return Step::done;
    }
    if (next >= 0x80 && utf8_) {
        // Alt with a typed character: only letters have Alt codes, so this is Esc and then
        // the character.
        push_key(out, key::escape);
        ++pos;
        return Step::done;
    }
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
    const char final_byte = buffer_[i];
    std::size_t parameters_end = i;
    while (parameters_end > parameters_start &&
           static_cast<unsigned char>(buffer_[parameters_end - 1]) < 0x30) {
        --parameters_end;  // intermediate bytes
    }
    const bool has_intermediate = parameters_end != i;
    const std::string_view text(buffer_.data() + parameters_start,
                                parameters_end - parameters_start);
    const Parameters p = parse_parameters(text);
    pos = i + 1;

    if (private_marker) {
        if (buffer_[start + 2] == '<' && (final_byte == 'M' || final_byte == 'm') &&
            p.count == 3) {
            push_mouse(out, p.value[0], p.value[1], p.value[2], final_byte == 'm');
        }
        return Step::done;
    }
    if (has_intermediate) {
        return Step::done;
    }
    switch (final_byte) {
    case '~':
    case '^':
    case '$':
    case '@': {
        const int n = p.at(0, 0);
        if (final_byte == '~' && n == 200) {
            in_paste_ = true;
            paste_after_cr_ = false;
            return Step::done;
        }
        if (final_byte == '~' && n == 201) {
            return Step::done;
        }
        Modifiers m = modifiers_of(final_byte == '~' ? p.at(1, 1) : 1);
        if (final_byte == '^' || final_byte == '@') {
            m.ctrl = true;
        }
        if (final_byte == '$' || final_byte == '@') {
            m.shift = true;
        }
        if (final_byte == '~' && n == 27) {
            // modifyOtherKeys: CSI 27 ; modifiers ; code ~
            m = modifiers_of(p.at(1, 1));
            m.alt = m.alt || alt;
            push_key(out, pc_character_key(static_cast<char32_t>(p.at(2, 0)), m));
            return Step::done;
        }
        m.alt = m.alt || alt;
        if (auto key = tilde_key(n, m)) {
            push_key(out, pc_named_key(*key, m));
        }
        return Step::done;
    }
    case 'u': {
        // kitty: CSI code ; modifiers[:event] u; event 3 is a release.
        if (p.count > 1 && p.second[1] == 3) {
            return Step::done;
        }
        Modifiers m = modifiers_of(p.at(1, 1));
        m.alt = m.alt || alt;
        const int code = p.at(0, 0);
        if (code >= 57344) {
            push_key(out, kitty_functional_key(code, m));
        } else if (code > 0) {
            push_key(out, pc_character_key(static_cast<char32_t>(code), m));
        }
        return Step::done;
    }
    case 'a':
    case 'b':
    case 'c':
    case 'd': {
        // rxvt: Shift with the cursor keys.
        constexpr Named arrows[] = {Named::up, Named::down, Named::right, Named::left};
        push_key(out, pc_named_key(arrows[final_byte - 'a'], Modifiers{true, alt, false}));
        return Step::done;
    }
    default: break;
    }
    if (auto key = letter_key(final_byte)) {
        // CSI 1 ; m X, and the older CSI m X.
        const int parameter = p.count >= 2 ? p.at(1, 1) : p.at(0, 1);
        Modifiers m = modifiers_of(parameter);
        m.alt = m.alt || alt;
        if (final_byte == 'Z') {
            m.shift = true;
        }
        push_key(out, pc_named_key(*key, m));
    }
    return Step::done;
}

KeyDecoder::Step KeyDecoder::decode_ss3(std::size_t start, std::size_t& pos, bool alt,
                                        std::vector<DecodedInput>& out)
{
    std::size_t i = start + 2;
    while (i < buffer_.size() &&
           ((buffer_[i] >= '0' && buffer_[i] <= '9') || buffer_[i] == ';')) {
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
    const Parameters p = parse_parameters(
        std::string_view(buffer_.data() + start + 2, i - (start + 2)));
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

void KeyDecoder::flush(std::vector<DecodedInput>& out)
{
    skip_ = Skip::none;
    if (in_paste_) {
        // The end of the paste never came: what is left is typed as pasted text.
        in_paste_ = false;
        for (char c : buffer_) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 32 && b < 127) {
                push_key(out, key::character(b));
            }
        }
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
