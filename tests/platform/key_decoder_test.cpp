// The key decoder: every key of the PC tables in each terminal form, split reads, mouse
// reports, bracketed paste, and sequences that are unknown or cut.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/pc_keys.h"

namespace torvela::platform {
namespace {

// Renders raw input for failure messages: byte 27 as ESC, other bytes outside 32 to 126 as a
// decimal number in angle brackets. The cut sequence ESC [1;5 followed by a carriage return reads
// as ESC[1;5<13>.
std::string shown(std::string_view bytes)
{
    std::ostringstream s;
    for (const char byte : bytes) {
        // Where char is signed, byte 0xC3 would be -61, pass the test for c < 32 and print as
        // <-61>. Going through unsigned char prints <195>.
        const auto c = static_cast<unsigned char>(byte);
        if (c == 0x1B) {
            s << "ESC";
        } else if (c < 32 || c >= 127) {
            s << "<" << static_cast<int>(c) << ">";
        } else {
            s << c;
        }
    }
    return s.str();
}

// The tests compare these strings, not the structs, so a mismatch prints as readable text. A key
// contributes its code and scan and nothing else; its paste number is left out, so a test that
// cares about it has to read the field itself.
std::string shown(const std::vector<DecodedInput>& inputs)
{
    std::ostringstream s;
    for (const auto& in : inputs) {
        if (in.kind == DecodedInput::Kind::key) {
            // The casts print both values as numbers, whatever integer type the fields have; 'a'
            // shows as 97.
            s << "[" << static_cast<int>(in.key.code) << "," << static_cast<int>(in.key.scan)
              << "]";
        } else {
            s << "[mouse " << static_cast<int>(in.mouse.kind) << " b" << in.mouse.button << " "
              << in.mouse.column << "," << in.mouse.row << "]";
        }
    }
    return s.str();
}

// Wraps expected keys as decoded inputs so that both sides of a comparison go through the same
// formatter. An empty list gives an empty string, which is how a case says that nothing may come
// out.
std::string shown(const std::vector<KeyPress>& keys)
{
    std::vector<DecodedInput> inputs;
    for (const auto& k : keys) {
        inputs.push_back(DecodedInput{DecodedInput::Kind::key, k, {}});
    }
    return shown(inputs);
}

// One row of the key table. The form is just a label for failure messages. The bytes are a
// std::string because one row holds a single zero byte, which a C string could not carry.
struct KeyCase {
    const char* form;
    std::string bytes;
    KeyPress key;
};

// Keeps the ESC byte in a literal of its own: written as one literal, "\x1bc" would be read as a
// single longer hex escape. Calls nest, so esc(esc("[A")) is ESC ESC [A, a sequence with Alt as a
// prefix.
std::string esc(std::string_view rest) { return "\x1b" + std::string(rest); }

// Builds the rows shared by three tests. A new row must decode to exactly one key, and, except for
// ESC O, be complete at its last byte. The rows are also joined into one stream, so a row must not
// merge with the one after it: ESC O for shifted Alt-O works there because the next row starts
// with ESC.
std::vector<KeyCase> key_table()
{
    std::vector<KeyCase> t;
    // F1 to F10 in the xterm, VT220/rxvt, Linux console and tmux forms.
    const char* xterm_f[] = {"OP",   "OQ",   "OR",   "OS",   "[15~",
                             "[17~", "[18~", "[19~", "[20~", "[21~"};
    // Differs from the xterm list in F1 to F4 alone. The numbers skip 16, so F5 is 15 and F6 is
    // 17, and they cannot be computed from n. F5 to F10 therefore enter the table twice with equal
    // bytes, once under each label.
    const char* vt220_f[] = {"[11~", "[12~", "[13~", "[14~", "[15~",
                             "[17~", "[18~", "[19~", "[20~", "[21~"};
    for (int n = 1; n <= 10; ++n) {
        t.push_back({"xterm/tmux", esc(xterm_f[n - 1]), key::f(n)});
        t.push_back({"vt220/rxvt", esc(vt220_f[n - 1]), key::f(n)});
        // The Linux console form covers F1 to F5: 'A' + n - 1 gives ESC [[A for F1 and ESC [[E for
        // F5. The second bracket is part of the sequence, not a final byte.
        if (n <= 5) {
            t.push_back(
                {"linux", esc(std::string("[[") + static_cast<char>('A' + n - 1)), key::f(n)});
        }
        // F1 to F4 with a CSI introducer in place of SS3: 'P' + n - 1 runs from P for F1 to S for
        // F4.
        if (n <= 4) {
            t.push_back(
                {"xterm CSI", esc(std::string("[") + static_cast<char>('P' + n - 1)), key::f(n)});
        }
    }
    // Ctrl-F1 to Ctrl-F10.
    const char* xterm_ctrl_f[] = {"[1;5P",  "[1;5Q",  "[1;5R",  "[1;5S",  "[15;5~",
                                  "[17;5~", "[18;5~", "[19;5~", "[20;5~", "[21;5~"};
    // rxvt marks Ctrl by the final byte, ^ in place of ~, and sends no modifier parameter.
    const char* rxvt_ctrl_f[] = {"[11^", "[12^", "[13^", "[14^", "[15^",
                                 "[17^", "[18^", "[19^", "[20^", "[21^"};
    for (int n = 1; n <= 10; ++n) {
        // xterm puts the modifier in the second parameter as one plus a bit mask: 2 is Shift, 3 is
        // Alt, 5 is Ctrl and 9 is Meta. ESC [1;5P is thus Ctrl-F1 and ESC [15;5~ is Ctrl-F5.
        t.push_back({"xterm/tmux", esc(xterm_ctrl_f[n - 1]), key::ctrl_f(n)});
        t.push_back({"rxvt", esc(rxvt_ctrl_f[n - 1]), key::ctrl_f(n)});
    }
    // Here the modifier digit stands between the O and the final letter, so a digit after ESC O
    // must not end the sequence.
    t.push_back({"old xterm SS3", esc("O5P"), key::ctrl_f(1)});
    // Alt-F2, F4, F5, F8, F9, F10: the modifier form and Alt as an ESC prefix.
    const std::pair<int, const char*> alt_f[] = {{2, "[1;3Q"},  {4, "[1;3S"},  {5, "[15;3~"},
                                                 {8, "[19;3~"}, {9, "[20;3~"}, {10, "[21;3~"}};
    for (const auto& [n, bytes] : alt_f) {
        t.push_back({"xterm/tmux", esc(bytes), key::alt_f(n)});
        // Reuses the plain F key lists behind a second ESC. Alt-F2 is ESC ESC OQ, and the first
        // ESC must join the key rather than come out as Escape.
        t.push_back({"esc prefix xterm", esc(esc(xterm_f[n - 1])), key::alt_f(n)});
        t.push_back({"esc prefix rxvt", esc(esc(vt220_f[n - 1])), key::alt_f(n)});
    }
    t.push_back({"esc prefix linux", esc(esc("[[B")), key::alt_f(2)});
    // Meta, modifier 9, is expected to give the same key as Alt, modifier 3.
    t.push_back({"meta modifier", esc("[1;9Q"), key::alt_f(2)});
    // Every Alt letter.
    for (char c = 'a'; c <= 'z'; ++c) {
        const std::string lower(1, c);
        // Subtracting 32 gives the ASCII capital. Both cases map to the same Alt key, since the
        // expected key is built from the lower-case letter.
        const std::string upper(1, static_cast<char>(c - 32));
        t.push_back({"esc prefix", esc(lower), key::alt(c)});
        t.push_back({"esc prefix shifted", esc(upper), key::alt(c)});
        // The kitty form carries the character code in decimal, then the modifier: Alt-A is ESC
        // [97;3u. The modifyOtherKeys form puts the same two numbers the other way round after a
        // 27: ESC [27;3;97~.
        t.push_back({"kitty", esc("[" + std::to_string(static_cast<int>(c)) + ";3u"), key::alt(c)});
        t.push_back({"modifyOtherKeys", esc("[27;3;" + std::to_string(static_cast<int>(c)) + "~"),
                     key::alt(c)});
    }
    // Every Ctrl letter, Ctrl-C, S, Q and Z among them.
    for (char c = 'a'; c <= 'z'; ++c) {
        if (c == 'h') {
            continue;  // Ctrl-H is Backspace, below
        }
        // Maps 'a' to 1 and 'z' to 26, stopping just short of 27, which is ESC. The bytes for i
        // and m are 9 and 13, which further rows expect as key::tab and key::enter, so each pair
        // must have the same code and scan.
        t.push_back({"raw", std::string(1, static_cast<char>(c - 'a' + 1)), key::ctrl(c)});
        t.push_back(
            {"kitty", esc("[" + std::to_string(static_cast<int>(c)) + ";5u"), key::ctrl(c)});
        t.push_back({"modifyOtherKeys", esc("[27;5;" + std::to_string(static_cast<int>(c)) + "~"),
                     key::ctrl(c)});
    }
    // Cursor keys.
    const std::pair<char, KeyPress> arrows[] = {
        {'A', key::up}, {'B', key::down}, {'C', key::right}, {'D', key::left}};
    for (const auto& [final_byte, k] : arrows) {
        t.push_back({"xterm normal", esc(std::string("[") + final_byte), k});
        t.push_back({"xterm application", esc(std::string("O") + final_byte), k});
        // Shift adds nothing to a cursor key: both shifted forms are expected as the plain arrow.
        t.push_back({"shift xterm", esc(std::string("[1;2") + final_byte), k});
        // Adding 32 turns 'A' into 'a', so rxvt's Shift-Up is ESC [a. Case and introducer both
        // matter, as ESC O with a lower-case letter means Ctrl instead.
        t.push_back({"shift rxvt", esc(std::string("[") + static_cast<char>(final_byte + 32)), k});
    }
    // Ctrl-Left and Ctrl-Right.
    t.push_back({"xterm/tmux", esc("[1;5D"), key::extended(scan::ctrl_left)});
    t.push_back({"xterm/tmux", esc("[1;5C"), key::extended(scan::ctrl_right)});
    t.push_back({"rxvt", esc("Od"), key::extended(scan::ctrl_left)});
    t.push_back({"rxvt", esc("Oc"), key::extended(scan::ctrl_right)});
    // A lone parameter before a letter is the modifier, so ESC [5D is Ctrl-Left. Before a tilde
    // the first parameter names the key, so ESC [5~ is PgUp.
    t.push_back({"old xterm", esc("[5D"), key::extended(scan::ctrl_left)});
    t.push_back({"old xterm SS3", esc("O5C"), key::extended(scan::ctrl_right)});
    // Home, End, PgUp, PgDn, Ins, Del and their Ctrl forms.
    t.push_back({"xterm", esc("[H"), key::home});
    t.push_back({"xterm application", esc("OH"), key::home});
    // Home is numbered 1 or 7 and End 4 or 8, depending on the terminal, so both numbers of a pair
    // must give one key.
    t.push_back({"tmux/linux", esc("[1~"), key::home});
    t.push_back({"rxvt", esc("[7~"), key::home});
    t.push_back({"xterm", esc("[F"), key::end});
    t.push_back({"xterm application", esc("OF"), key::end});
    t.push_back({"tmux/linux", esc("[4~"), key::end});
    t.push_back({"rxvt", esc("[8~"), key::end});
    t.push_back({"vt220", esc("[5~"), key::page_up});
    t.push_back({"vt220", esc("[6~"), key::page_down});
    t.push_back({"vt220", esc("[2~"), key::insert});
    t.push_back({"vt220", esc("[3~"), key::del});
    t.push_back({"xterm/tmux", esc("[1;5H"), key::extended(scan::ctrl_home)});
    t.push_back({"xterm/tmux", esc("[1;5F"), key::extended(scan::ctrl_end)});
    t.push_back({"tilde form", esc("[1;5~"), key::extended(scan::ctrl_home)});
    t.push_back({"tilde form", esc("[4;5~"), key::extended(scan::ctrl_end)});
    t.push_back({"rxvt", esc("[7^"), key::extended(scan::ctrl_home)});
    t.push_back({"rxvt", esc("[8^"), key::extended(scan::ctrl_end)});
    t.push_back({"xterm/tmux", esc("[5;5~"), key::extended(scan::ctrl_page_up)});
    t.push_back({"xterm/tmux", esc("[6;5~"), key::extended(scan::ctrl_page_down)});
    t.push_back({"rxvt", esc("[5^"), key::extended(scan::ctrl_page_up)});
    t.push_back({"rxvt", esc("[6^"), key::extended(scan::ctrl_page_down)});
    // rxvt's final byte holds the modifier: ~ for none, $ for Shift, ^ for Ctrl and @ for both.
    // Shift alone leaves PgUp as it is.
    t.push_back({"rxvt shift", esc("[5$"), key::page_up});
    t.push_back({"rxvt ctrl shift", esc("[2@"), key::extended(146)});
    // Shift-Tab, Enter, Tab, Backspace.
    t.push_back({"xterm/tmux", esc("[Z"), key::shift_tab});
    t.push_back({"kitty", esc("[9;2u"), key::shift_tab});
    t.push_back({"raw", "\r", key::enter});
    // With no second parameter the kitty form means no modifier, so this is plain Enter.
    t.push_back({"kitty", esc("[13u"), key::enter});
    t.push_back({"keypad", esc("OM"), key::enter});
    t.push_back({"raw", "\t", key::tab});
    // Terminals differ in whether Backspace sends 127 or 8, and both must give the same key. That
    // is why byte 8 cannot stand for Ctrl-H.
    t.push_back({"127", "\x7f", key::backspace});
    t.push_back({"8", "\x08", key::backspace});
    t.push_back({"kitty", esc("[127u"), key::backspace});
    t.push_back({"alt", esc("\x7f"), key::extended(14)});
    // Ctrl-@, typed characters, Alt digits.
    t.push_back({"raw", std::string(1, '\0'), key::extended(3)});
    t.push_back({"raw", "q", key::character('q')});
    t.push_back({"raw", "+", key::character('+')});
    // A character key carries its code page byte, not its Unicode number: C3 A9 is U+00E9 and
    // becomes 130, E2 95 90 is U+2550 and becomes 205.
    t.push_back({"utf-8", "\xc3\xa9", key::character(130)});
    t.push_back({"utf-8", "\xe2\x95\x90", key::character(205)});
    t.push_back({"esc prefix", esc("1"), key::extended(scan::alt_1)});
    t.push_back({"esc prefix", esc("0"), key::extended(129)});
    t.push_back({"keypad", esc("Oq"), key::character('1')});
    t.push_back({"alt up", esc(esc("[A")), key::extended(152)});
    return t;
}

// Imitates reads that return at most piece bytes, all to one decoder so that its state carries
// over. The piece must be at least 1, or the loop would not advance; substr shortens the last
// piece by itself.
std::vector<DecodedInput> feed_in_pieces(const std::string& bytes, std::size_t piece,
                                         bool utf8 = true)
{
    KeyDecoder decoder(utf8);
    std::vector<DecodedInput> out;
    for (std::size_t i = 0; i < bytes.size(); i += piece) {
        decoder.feed(std::string_view(bytes).substr(i, piece), out);
    }
    // Stands in for the escape delay running out: what is still held back, such as a final ESC, is
    // settled here.
    decoder.flush(out);
    return out;
}

TEST(KeyDecoder, EveryKeyOfTheTablesInEachTerminalForm)
{
    for (const KeyCase& c : key_table()) {
        const auto out = decode_all(c.bytes);
        // Comparing with a list of one key also catches an extra key typed from leftover bytes.
        EXPECT_EQ(shown(out), shown(std::vector<KeyPress>{c.key}))
            << c.form << " " << shown(c.bytes);
    }
}

TEST(KeyDecoder, SequencesSplitAcrossReadsGiveTheSameKeys)
{
    for (const KeyCase& c : key_table()) {
        // Decoding the bytes in one go gives the reference. The runs below ask only for the same
        // result; whether it is the right key is checked by the test above.
        const std::string whole = shown(decode_all(c.bytes));
        EXPECT_EQ(shown(feed_in_pieces(c.bytes, 1)), whole) << c.form << " " << shown(c.bytes);
        if (c.bytes == "\x1bO") {
            continue;  // Alt-O is ESC O with nothing after it: only the delay tells
        }
        // Tries every cut that leaves both halves non-empty; a row of one byte has none. There is
        // no flush here, so the key must be complete at its last byte. Cut after the first byte,
        // ESC [1;5P leaves a lone ESC, which must wait and not come out as Escape.
        for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
            KeyDecoder decoder;
            std::vector<DecodedInput> out;
            decoder.feed(std::string_view(c.bytes).substr(0, cut), out);
            decoder.feed(std::string_view(c.bytes).substr(cut), out);
            EXPECT_FALSE(decoder.pending()) << shown(c.bytes) << " cut at " << cut;
            EXPECT_EQ(shown(out), whole) << shown(c.bytes) << " cut at " << cut;
        }
    }
}

TEST(KeyDecoder, KeysThatArriveTogetherAreDecodedAtOnce)
{
    std::string all;
    std::vector<KeyPress> expected;
    for (const KeyCase& c : key_table()) {
        all += c.bytes;
        expected.push_back(c.key);
    }
    KeyDecoder decoder;
    std::vector<DecodedInput> out;
    // No flush follows, so the boundaries must come from the bytes themselves, and the table's
    // last row must be complete for nothing to be pending.
    decoder.feed(all, out);
    EXPECT_FALSE(decoder.pending());
    EXPECT_EQ(shown(out), shown(expected));
}

TEST(KeyDecoder, EscAloneWaitsForTheDelayAndNeverBlocks)
{
    KeyDecoder decoder;
    std::vector<DecodedInput> out;
    decoder.feed("\x1b", out);
    // A lone ESC may be the Escape key or the start of a sequence, so it is held and reported as
    // pending. The flush decides for Escape.
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(decoder.pending());
    decoder.flush(out);
    EXPECT_EQ(shown(out), shown(std::vector<KeyPress>{key::escape}));
    EXPECT_FALSE(decoder.pending());

    // A second ESC could still start an Alt sequence such as ESC ESC [A. With nothing after it,
    // both count as Escape.
    EXPECT_EQ(shown(decode_all("\x1b\x1b")),
              shown(std::vector<KeyPress>{key::escape, key::escape}));
    EXPECT_EQ(shown(decode_all("\x1bO")), shown(std::vector<KeyPress>{key::alt('o')}));
    // Esc followed at once by a control key: both keys.
    EXPECT_EQ(shown(decode_all("\x1b\x03")),
              shown(std::vector<KeyPress>{key::escape, key::ctrl('c')}));
}

// Input with the keys that must be left of it. The list may be empty, when everything is dropped,
// or hold several keys.
struct DropCase {
    const char* what;
    std::string bytes;
    std::vector<KeyPress> keys;
};

TEST(KeyDecoder, UnknownAndCutSequencesAreDroppedWholeNeverTyped)
{
    // Most rows end in an ordinary character that must survive, which shows where the dropping
    // stops. A control byte or a new ESC cuts a sequence short but still counts itself: ESC [1;5
    // and a carriage return give Enter. The 300 digits check that an over-long sequence is
    // swallowed up to and including its final A. Literals are split after a hex escape because a
    // following a or b would be read as another hex digit.
    const std::vector<DropCase> cases = {
        {"unknown tilde key", esc("[99~") + "x", {key::character('x')}},
        {"device attributes reply", esc("[?1;2c") + "x", {key::character('x')}},
        {"many parameters", esc("[1;2;3;4;5;6x") + "y", {key::character('y')}},
        {"focus in", esc("[I") + "z", {key::character('z')}},
        {"intermediate byte", esc("[1 q") + "a", {key::character('a')}},
        {"osc reply with bel", esc("]11;rgb:0000/0000/0000\x07") + "a", {key::character('a')}},
        {"osc reply with st", esc("]11;rgb:ff/ff/ff\x1b\\") + "b", {key::character('b')}},
        {"cut by a control byte", esc("[1;5") + "\r", {key::enter}},
        {"cut by another sequence", esc("[1;") + esc("[A"), {key::up}},
        {"cut at the end", esc("[1;5"), {}},
        {"cut ss3 at the end", esc("O5"), {}},
        {"cut utf-8", "\xe2\x95", {}},
        {"over-long utf-8",
         "\xe0\x80\x80"
         "a",
         {key::character('a')}},
        {"utf-8 surrogate",
         "\xed\xa0\x80"
         "b",
         {key::character('b')}},
        {"stray continuation byte",
         "\x95"
         "a",
         {key::character('a')}},
        {"over-long sequence", esc("[" + std::string(300, '1') + "A") + "b", {key::character('b')}},
        {"unknown ss3", esc("Oz") + "c", {key::character('c')}},
        {"character outside the code page is marked for refusal",
         "\xe2\x82\xac"
         "d",
         {key::no_code_page_form, key::character('d')}},
        {"linux console unknown", esc("[[Z") + "e", {key::character('e')}},
        {"paste end outside a paste", esc("[201~") + "f", {key::character('f')}},
    };
    for (const DropCase& c : cases) {
        EXPECT_EQ(shown(decode_all(c.bytes)), shown(c.keys)) << c.what << " " << shown(c.bytes);
        // Byte by byte, the decoder must remember between reads that it is in the middle of
        // something to be dropped.
        EXPECT_EQ(shown(feed_in_pieces(c.bytes, 1)), shown(c.keys))
            << c.what << " byte by byte " << shown(c.bytes);
    }
}

TEST(KeyDecoder, EscBeforeOtherBytes)
{
    // ESC joins the next byte when the pair has a key, as with Tab, Enter and 8. Before a control
    // key, a character above ASCII or another Alt key it is an Escape of its own. A symbol with no
    // Alt key takes the ESC down with it, so neither is typed.
    const std::vector<DropCase> cases = {
        {"alt tab", esc("\t"), {key::extended(165)}},
        {"alt enter", esc("\r"), {key::extended(28)}},
        {"alt backspace as 8", esc("\x08"), {key::extended(14)}},
        {"esc then a typed e acute", esc("\xc3\xa9"), {key::escape, key::character(130)}},
        {"esc then ctrl-z", esc("\x1a"), {key::escape, key::ctrl('z')}},
        {"esc then alt-x", esc(esc("x")), {key::escape, key::alt('x')}},
        {"alt with a symbol has no key", esc(";") + "a", {key::character('a')}},
        {"esc then alt f2 then esc", esc(esc("[12~")) + esc(""), {key::alt_f(2), key::escape}},
    };
    for (const DropCase& c : cases) {
        EXPECT_EQ(shown(decode_all(c.bytes)), shown(c.keys)) << c.what << " " << shown(c.bytes);
        EXPECT_EQ(shown(feed_in_pieces(c.bytes, 1)), shown(c.keys))
            << c.what << " byte by byte " << shown(c.bytes);
    }
}

TEST(KeyDecoder, BracketedPasteIsTypedAsCharactersNeverAsCommands)
{
    // Within the paste ESC, 3 and 26 are dropped, while the [A after the ESC is typed as two
    // characters. The 3 after the end marker is Ctrl-C again, which shows that the paste mode was
    // left.
    const std::string paste =
        esc("[200~") + "ab" + esc("[A") + "\x03\x1a\r\nc\td\xc3\xa9" + esc("[201~") + "\x03";
    const std::vector<KeyPress> expected = {key::character('a'),
                                            key::character('b'),
                                            key::character('['),
                                            key::character('A'),
                                            key::enter,
                                            key::character('c'),
                                            key::tab,
                                            key::character('d'),
                                            key::character(130),
                                            key::ctrl('c')};
    EXPECT_EQ(shown(decode_all(paste)), shown(expected));
    // The sizes move the breaks through both markers. The CR is at offset 13 and the LF at 14, so
    // pieces of 1 and 2 part them, and they must still make one Enter.
    for (std::size_t piece : {1U, 2U, 3U, 5U}) {
        EXPECT_EQ(shown(feed_in_pieces(paste, piece)), shown(expected)) << "pieces of " << piece;
    }
    // Lone line feeds are Enter too; CR LF is one Enter.
    EXPECT_EQ(shown(decode_all(esc("[200~") + "x\ny\r\n\r\n" + esc("[201~"))),
              shown(std::vector<KeyPress>{key::character('x'), key::enter, key::character('y'),
                                          key::enter, key::enter}));
}

// Each key carries the number of the paste it came in (0 when typed), so that a one-line input
// can tell the rest of a paste from keys typed after it.
TEST(KeyDecoder, PastedKeysCarryTheNumberOfTheirPaste)
{
    const std::vector<DecodedInput> out = decode_all("a" + esc("[200~") + "b\nc" + esc("[201~") +
                                                     "d" + esc("[200~") + "e" + esc("[201~"));
    std::string numbers;
    for (const DecodedInput& in : out) {
        // Writes each key as its character and paste number, with a bar for Enter (code 13). The
        // line feed inside the first paste thus reads as |1, and the d typed between the pastes as
        // d0.
        numbers += static_cast<char>(in.key.code == 13 ? '|' : in.key.code);
        numbers += std::to_string(in.paste);
    }
    EXPECT_EQ("a0b1|1c1d0e2", numbers);
    KeyDecoder decoder;
    std::vector<DecodedInput> cut;
    // A new decoder counts from 1 again, though the input above reached 2.
    decoder.feed(esc("[200~") + "xy", cut);
    decoder.flush(cut);
    // Stops the test here if the count is wrong, since the next line reads the second element.
    ASSERT_EQ(2u, cut.size());
    EXPECT_EQ(1u, cut[1].paste) << "a paste whose end never came is still one paste";
}

TEST(KeyDecoder, PasteWhoseEndNeverComesEndsAtTheFlush)
{
    KeyDecoder decoder;
    std::vector<DecodedInput> out;
    // The paste ends in ESC [20, the beginning of an end marker, which has to be held back. At the
    // flush it turns out to be content: its ESC is dropped and [, 2 and 0 are typed.
    decoder.feed(esc("[200~") + "ab" + esc("[20"), out);
    EXPECT_TRUE(decoder.in_paste());
    decoder.flush(out);
    EXPECT_FALSE(decoder.in_paste());
    // Checks that the flush really left the paste: inside one, this byte would be dropped rather
    // than become Ctrl-C.
    decoder.feed("\x03", out);
    EXPECT_EQ(shown(out), shown(std::vector<KeyPress>{key::character('a'), key::character('b'),
                                                      key::character('['), key::character('2'),
                                                      key::character('0'), key::ctrl('c')}));
}

// One report and its expected fields. Column and row count from 1, as the terminal sends them, and
// button 0 means that no button is named.
struct MouseCase {
    std::string bytes;
    MouseReport::Kind kind;
    std::uint16_t button;
    int column;
    int row;
};

TEST(KeyDecoder, MouseReports)
{
    using K = MouseReport::Kind;
    // In the SGR form the first number is the button, 0 to 2, plus flags: 32 for motion, 64 for
    // the wheel, 16 for Ctrl, which is ignored. So 35 is 32 + 3, motion with no button held. A
    // final M is a press and m a release. The X10 form adds 32 to each value: space, ! and " are
    // 0, 1 and 2, and # is 3, a release that does not say which button.
    const std::vector<MouseCase> cases = {
        {esc("[<0;10;5M"), K::press, mouse_left, 10, 5},
        {esc("[<0;10;5m"), K::release, mouse_left, 10, 5},
        {esc("[<1;3;4M"), K::press, mouse_middle, 3, 4},
        {esc("[<2;80;25M"), K::press, mouse_right, 80, 25},
        {esc("[<2;80;25m"), K::release, mouse_right, 80, 25},
        {esc("[<35;11;6M"), K::motion, 0, 11, 6},
        {esc("[<32;12;7M"), K::motion, mouse_left, 12, 7},
        {esc("[<64;1;2M"), K::wheel_up, 0, 1, 2},
        {esc("[<65;1;2M"), K::wheel_down, 0, 1, 2},
        {esc("[<16;5;5M"), K::press, mouse_left, 5, 5},  // with Ctrl
        {esc("[M !\""), K::press, mouse_left, 1, 2},     // X10 form
        {esc("[M#!\""), K::release, 0, 1, 2},
    };
    for (const MouseCase& c : cases) {
        // Once whole and once byte by byte. The braces on std::size_t{1} give both elements one
        // type, which the list needs.
        for (std::size_t piece : {c.bytes.size(), std::size_t{1}}) {
            const auto out = feed_in_pieces(c.bytes, piece);
            ASSERT_EQ(out.size(), 1U) << shown(c.bytes) << " " << shown(out);
            EXPECT_EQ(out[0].kind, DecodedInput::Kind::mouse) << shown(c.bytes);
            EXPECT_EQ(out[0].mouse.kind, c.kind) << shown(c.bytes);
            EXPECT_EQ(out[0].mouse.button, c.button) << shown(c.bytes);
            EXPECT_EQ(out[0].mouse.column, c.column) << shown(c.bytes);
            EXPECT_EQ(out[0].mouse.row, c.row) << shown(c.bytes);
        }
    }
    // A mouse report between keys leaves the keys alone.
    const auto out = decode_all("a" + esc("[<0;1;1M") + "b");
    ASSERT_EQ(out.size(), 3U);
    EXPECT_EQ(out[0].key.code, 'a');
    EXPECT_EQ(out[1].kind, DecodedInput::Kind::mouse);
    EXPECT_EQ(out[2].key.code, 'b');
}

// Under a locale that is not UTF-8 the terminal may still send UTF-8: a well-formed sequence is
// one character, any other high byte a Latin-1 character of its own.
TEST(KeyDecoder, WithoutUtf8HighBytesAreLatin1UnlessWellFormedUtf8)
{
    const KeyPress u_umlaut = key::character(0x81);
    const KeyPress e_acute = key::character(130);
    // Bytes that do not form valid UTF-8 are kept as characters here, where UTF-8 mode drops them.
    // C3 before a letter lacks its continuation byte, so it stands alone. F4 90 would begin
    // U+110000, past the last code point, so its bytes are taken singly. A character without a
    // code page form still yields a key that marks it.
    const std::vector<DropCase> cases = {
        {"latin-1 e acute", "\xe9", {e_acute}},
        {"latin-1 u umlaut", "\xfc", {u_umlaut}},
        {"latin-1 without a code page form", "\xa4", {key::no_code_page_form}},
        {"utf-8 u umlaut", "\xc3\xbc", {u_umlaut}},
        {"utf-8 in a word",
         "Z\xc3\xbcrich",
         {key::character('Z'), u_umlaut, key::character('r'), key::character('i'),
          key::character('c'), key::character('h')}},
        {"utf-8 of three bytes", "\xe2\x95\x90", {key::character(205)}},
        {"utf-8 outside the code page", "\xe2\x82\xac", {key::no_code_page_form}},
        {"a lead before a letter is latin-1",
         "\xfc\xc3"
         "a",
         {u_umlaut, key::no_code_page_form, key::character('a')}},
        {"two latin-1 leads", "\xe9\xe9", {e_acute, e_acute}},
        {"a lead at the end is latin-1", "a\xe9", {key::character('a'), e_acute}},
        {"over-long form is latin-1",
         "\xe0\x80\xbc",
         {key::character(0x85), key::no_code_page_form, key::character(0xAC)}},
        {"past U+10FFFF is latin-1",
         "\xf4\x90\xa4",
         {key::character(0x93), key::no_code_page_form, key::no_code_page_form}},
        {"esc then utf-8", esc("\xc3\xbc"), {key::escape, u_umlaut}},
    };
    for (const DropCase& c : cases) {
        EXPECT_EQ(shown(decode_all(c.bytes, false)), shown(c.keys))
            << c.what << " " << shown(c.bytes);
        // The false must be passed here too, since the helper assumes UTF-8 by default.
        EXPECT_EQ(shown(feed_in_pieces(c.bytes, 1, false)), shown(c.keys))
            << c.what << " byte by byte " << shown(c.bytes);
    }
    // A sequence cut at the end of a read waits for the rest rather than becoming Latin-1.
    KeyDecoder decoder(false);
    std::vector<DecodedInput> out;
    // C3 alone could be Latin-1 or the first half of a two-byte character, so it stays pending. BC
    // completes U+00FC without a flush.
    decoder.feed("Z\xc3", out);
    EXPECT_TRUE(decoder.pending());
    decoder.feed("\xbc", out);
    EXPECT_FALSE(decoder.pending());
    EXPECT_EQ(shown(out), shown(std::vector<KeyPress>{key::character('Z'), u_umlaut}));
}

TEST(KeyDecoder, EscapeDelayComesFromEscdelay)
{
    // An unset or empty variable gives the default of 25 ms, and so do text and a negative number.
    EXPECT_EQ(escape_delay_ms(nullptr), 25);
    EXPECT_EQ(escape_delay_ms(""), 25);
    EXPECT_EQ(escape_delay_ms("100"), 100);
    // Zero is a valid setting and must not be mistaken for an unset one.
    EXPECT_EQ(escape_delay_ms("0"), 0);
    EXPECT_EQ(escape_delay_ms("ten"), 25);
    EXPECT_EQ(escape_delay_ms("-5"), 25);
    EXPECT_EQ(escape_delay_ms("25ms"), 25);
}

}  // namespace
}  // namespace torvela::platform
