// Any bytes through the key decoder: the first byte chooses where the input is cut into reads.
// Cutting must never change what the bytes mean, a flush leaves nothing pending, and every
// extended key has code 0 with a scan code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"

namespace {

using torvela::platform::DecodedInput;
using torvela::platform::KeyDecoder;

bool same(const std::vector<DecodedInput>& a, const std::vector<DecodedInput>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].key.code != b[i].key.code ||
            a[i].key.scan != b[i].key.scan || a[i].mouse.kind != b[i].mouse.kind ||
            a[i].mouse.button != b[i].mouse.button || a[i].mouse.row != b[i].mouse.row ||
            a[i].mouse.column != b[i].mouse.column) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::size_t step = 1 + data[0] % 7;
    const bool utf8 = (data[0] & 0x80) == 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    KeyDecoder whole(utf8);
    std::vector<DecodedInput> at_once;
    whole.feed(bytes, at_once);
    whole.flush(at_once);
    if (whole.pending()) {
        std::abort();
    }

    KeyDecoder pieces(utf8);
    std::vector<DecodedInput> in_pieces;
    for (std::size_t i = 0; i < bytes.size(); i += step) {
        pieces.feed(bytes.substr(i, step), in_pieces);
    }
    pieces.flush(in_pieces);
    if (!same(at_once, in_pieces)) {
        std::abort();
    }
    for (const DecodedInput& in : at_once) {
        if (in.kind == DecodedInput::Kind::key && in.key.scan != 0 && in.key.code != 0) {
            std::abort();
        }
    }
    return 0;
}
