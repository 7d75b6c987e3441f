// The terminal's input bytes as PC keys and mouse reports. A plain state machine over bytes:
// it never reads, never waits and never looks at the clock. The host feeds it what it read and,
// when bytes have been left pending for the Esc delay, asks it to flush them.
//
// It knows the xterm/VT220 forms (CSI and SS3 with the modifier parameter 1 + Shift 1 + Alt 2 +
// Ctrl 4), the rxvt forms (finals ^ $ @, Alt as a leading ESC), the Linux console's F1-F5
// (CSI [ A .. CSI [ E), tmux's Home and End (CSI 1~, CSI 4~), modifyOtherKeys (CSI 27;m;code~),
// kitty's CSI code;m u, Alt as an ESC prefix, Backspace as 127 or 8, bracketed paste (typed as
// characters, never as commands), SGR and X10 mouse reports and UTF-8 typed characters.
// Anything else that starts like a sequence is read to its final byte and dropped whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace torvela::platform {

struct MouseReport {
    enum class Kind { press, release, motion, wheel_up, wheel_down };
    Kind kind = Kind::motion;
    std::uint16_t button = 0;  // mouse_left, mouse_right or mouse_middle; 0 for none
    int column = 1;            // terminal cell, 1-based
    int row = 1;
};

struct DecodedInput {
    enum class Kind { key, mouse };
    Kind kind = Kind::key;
    KeyPress key{};
    MouseReport mouse{};
    // The number of the bracketed paste the key came in (counted from 1), 0 for a typed key.
    std::uint32_t paste = 0;
};

class KeyDecoder {
public:
    // utf8: the terminal sends UTF-8; otherwise its bytes 128-255 are taken as Latin-1, except
    // that a well-formed UTF-8 sequence is still one character (terminals often send UTF-8
    // under a C locale). Either way typed characters are mapped to code page 437 (characters it
    // lacks are marked for refusal).
    explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

    // Decodes as much of the bytes as is complete, appending what they mean to out. A sequence
    // cut by the end of the bytes waits for the next feed.
    void feed(std::string_view bytes, std::vector<DecodedInput>& out);

    // True when bytes wait that only a flush can settle (a lone ESC, a cut sequence).
    [[nodiscard]] bool pending() const;

    // Nothing more came within the Esc delay: a lone ESC is the Esc key, ESC ESC two of them,
    // ESC O Alt-O; any other cut sequence is dropped whole.
    void flush(std::vector<DecodedInput>& out);

    [[nodiscard]] bool in_paste() const { return in_paste_; }

private:
    enum class Step { done, need_more };
    // Over-long sequences are dropped without being held: the rest of a CSI sequence up to its
    // final byte, or an OSC string up to its terminator.
    enum class Skip { none, csi, string };

    void decode(std::vector<DecodedInput>& out);
    Step decode_one(std::size_t& pos, std::vector<DecodedInput>& out);
    Step decode_escape(std::size_t& pos, std::vector<DecodedInput>& out);
    Step decode_csi(std::size_t start, std::size_t& pos, bool alt, std::vector<DecodedInput>& out);
    Step decode_ss3(std::size_t start, std::size_t& pos, bool alt, std::vector<DecodedInput>& out);
    Step decode_string(std::size_t& pos);
    Step decode_utf8(std::size_t& pos, bool alt, std::vector<DecodedInput>& out);
    Step decode_paste(std::size_t& pos, std::vector<DecodedInput>& out);
    // Marks the inputs from first on as keys of the paste being read.
    void mark_pasted(std::vector<DecodedInput>& out, std::size_t first) const;

    bool utf8_;
    bool in_paste_ = false;
    bool paste_after_cr_ = false;
    std::uint32_t paste_count_ = 0;
    Skip skip_ = Skip::none;
    std::string buffer_;
};

// Convenience for tests and tools: everything the bytes mean, with a flush at the end.
[[nodiscard]] std::vector<DecodedInput> decode_all(std::string_view bytes, bool utf8 = true);

// The Esc delay in milliseconds: ESCDELAY when it holds a number, else 25.
[[nodiscard]] int escape_delay_ms(const char* escdelay);

}  // namespace torvela::platform
