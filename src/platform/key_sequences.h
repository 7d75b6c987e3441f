// What complete terminal sequences mean, for the key decoder: plain functions from the bytes of
// one sequence (already found in the input) to PC keys and mouse reports.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"

namespace torvela::platform::key_sequences {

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

// The parameters of a CSI sequence: up to four, each with an optional ":" sub-parameter.
[[nodiscard]] Parameters parse_parameters(std::string_view text);

void push_key(std::vector<DecodedInput>& out, std::optional<KeyPress> key);
// A typed character beyond ASCII: its code page 437 byte, or, when the code page has no form
// for it (the euro sign, an emoji), a key that says so, to be refused with a beep. Alt with
// such a character has no PC code and is dropped.
void push_typed_character(std::vector<DecodedInput>& out, char32_t c, bool alt);
// An SGR mouse report: button code, column, row, and whether it ended in "m".
void push_mouse(std::vector<DecodedInput>& out, int code, int column, int row, bool release);
// The key of a complete CSI sequence without private marker or intermediate bytes. Returns
// true when it is the start of a bracketed paste.
bool interpret_csi(char final_byte, const Parameters& p, bool alt, std::vector<DecodedInput>& out);

}  // namespace torvela::platform::key_sequences
