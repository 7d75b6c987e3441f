// What complete terminal sequences mean: the parameters of a CSI sequence, the keys of the
// numbered (~ ^ $ @), kitty (u), rxvt and letter forms, mouse reports, and the keys that a
// decoded input becomes.
#include "platform/key_sequences.h"

#include <algorithm>

#include "platform/key_tables.h"
#include "platform/pc_keys.h"

namespace torvela::platform::key_sequences {

namespace {

using keys::kitty_functional_key;
using keys::letter_key;
using keys::Modifiers;
using keys::modifiers_of;
using keys::Named;
using keys::pc_character_key;
using keys::pc_named_key;
using keys::tilde_key;

// CSI n ; m ~ (and rxvt's finals ^ $ @ for Ctrl, Shift, both), paste marks, modifyOtherKeys.
bool interpret_numbered(char final_byte, const Parameters& p, bool alt,
                        std::vector<DecodedInput>& out)
{
    const int n = p.at(0, 0);
    if (final_byte == '~' && (n == 200 || n == 201)) {
        return n == 200;  // the paste's end outside a paste means nothing
    }
    Modifiers m = modifiers_of(final_byte == '~' ? p.at(1, 1) : 1);
    m.ctrl = m.ctrl || final_byte == '^' || final_byte == '@';
    m.shift = m.shift || final_byte == '$' || final_byte == '@';
    m.alt = m.alt || alt;
    if (final_byte == '~' && n == 27) {
        // modifyOtherKeys: CSI 27 ; modifiers ; code ~
        push_key(out, pc_character_key(static_cast<char32_t>(p.at(2, 0)), m));
        return false;
    }
    if (auto key = tilde_key(n, m)) {
        push_key(out, pc_named_key(*key, m));
    }
    return false;
}

}  // namespace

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

// A typed character beyond ASCII: its code page 437 byte, or, when the code page has no form
// for it (the euro sign, an emoji), a key that says so, to be refused with a beep. Alt with
// such a character has no PC code and is dropped.
void push_typed_character(std::vector<DecodedInput>& out, char32_t c, bool alt)
{
    std::optional<KeyPress> key = pc_character_key(c, Modifiers{false, alt, false});
    if (!key && !alt && c >= 128) {
        KeyPress refused = key::no_code_page_form;
        refused.character = c;  // a text that holds any character takes it all the same
        push_key(out, refused);
        return;
    }
    if (key && !alt && key->code != 0) {
        key->character = c;
    }
    push_key(out, key);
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

// The key of a complete CSI sequence without private marker or intermediate bytes. Returns
// true when it is the start of a bracketed paste.
bool interpret_csi(char final_byte, const Parameters& p, bool alt, std::vector<DecodedInput>& out)
{
    switch (final_byte) {
    case '~':
    case '^':
    case '$':
    case '@': return interpret_numbered(final_byte, p, alt, out);
    case 'u': {
        // kitty: CSI code ; modifiers[:event] u; event 3 is a release.
        if (p.count > 1 && p.second[1] == 3) {
            return false;
        }
        Modifiers m = modifiers_of(p.at(1, 1));
        m.alt = m.alt || alt;
        const int code = p.at(0, 0);
        if (code >= 57344) {
            push_key(out, kitty_functional_key(code, m));
        } else if (code > 0) {
            push_key(out, pc_character_key(static_cast<char32_t>(code), m));
        }
        return false;
    }
    case 'a':
    case 'b':
    case 'c':
    case 'd': {
        // rxvt: Shift with the cursor keys.
        constexpr Named arrows[] = {Named::up, Named::down, Named::right, Named::left};
        push_key(out, pc_named_key(arrows[final_byte - 'a'], Modifiers{true, alt, false}));
        return false;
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
    return false;
}

}  // namespace torvela::platform::key_sequences
