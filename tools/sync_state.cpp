// The sync's own file: hashes of both sides and its text form.
#include "sync_state.h"

#include <charconv>

#include "record_transfer.h"

namespace torvela::sync_state {

namespace {

// Turns the sync's state into text and back, and computes the hashes kept in it. to_text and parse
// mirror each other: a fixed first line, a directory line and a line for each pair, with texts
// passing through encoded and decoded and hashes through hex and from_hex. Both digest functions
// end in the same field-by-field hashing, so their results can be compared. The hashes outlive a
// run in the file, so a change to the hashing or to the order of words makes files already written
// disagree with new digests.
constexpr std::string_view first_line = "torvela-db sync state 1";
constexpr std::string_view directory_key = "directory ";
constexpr std::string_view pair_key = "pair ";

// Strips blanks only: a tab or a CR still counts as text. The result is a view into the caller's
// bytes and must not outlive them.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// Names and UIDs come from the folder and from cards: any byte may be in them, so the few that
// would break a line of the file are written as %XX.
std::string encoded(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // The cast keeps bytes from 128 up out of the <= ' ' test where char is signed. A blank is
        // escaped because words splits on it: "A B" becomes A%20B.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || c == '%' || byte == 127) {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    return out.empty() ? "%" : out;  // a lone % stands for the empty text
}

std::optional<std::string> decoded(std::string_view text)
{
    if (text == "%") {
        return std::string();
    }
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned value = 0;
        // An escape needs two more characters: in "%41" i + 2 is the last index and passes, while
        // "%4" is refused.
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const auto [end, error] =
            std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        // from_chars also succeeds on one digit, as in "%4G", so the end position has to be
        // checked too.
        if (error != std::errc() || end != text.data() + i + 3) {
            return std::nullopt;
        }
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

std::string hex(std::uint64_t value)
{
    char text[17];
    const auto result = std::to_chars(text, text + sizeof text, value, 16);
    return std::string(text, result.ptr);
}

// Takes the whole text or nothing: a trailing character, a "0x" prefix or a value over 64 bits
// gives nullopt.
std::optional<std::uint64_t> from_hex(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= line.size()) {
        // After the last blank find gives npos, which min turns into the line's end; start then
        // passes size and ends the loop. Runs of blanks give no empty words.
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (end > start) {
            out.push_back(line.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

std::optional<Pair> parse_pair(std::string_view line)
{
    const auto parts = words(line);
    constexpr std::size_t pair_words = 6;  // record, file, uid, card hash, digest, empty
    if (parts.size() != pair_words) {
        return std::nullopt;
    }
    Pair pair;
    unsigned record = 0;
    const auto [end, error] =
        std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), record);
    const auto file = decoded(parts[1]);
    const auto uid = decoded(parts[2]);
    const auto card = from_hex(parts[3]);
    // The range check comes before the cast to 16 bits, which would otherwise turn 65537 into 1.
    // An empty UID is allowed, an empty file name is not.
    if (error != std::errc() || end != parts[0].data() + parts[0].size() || record == 0 ||
        record > 65535 || !file || file->empty() || !uid || !card ||
        (parts[5] != "empty" && parts[5] != "filled")) {
        return std::nullopt;
    }
    pair.record = static_cast<std::uint16_t>(record);
    pair.file = *file;
    pair.uid = *uid;
    pair.card_hash = *card;
    pair.record_digest.empty = parts[5] == "empty";
    std::size_t index = 0;
    std::size_t start = 0;
    const std::string_view hashes = parts[4];
    while (start <= hashes.size() && index < pair.record_digest.parts.size()) {
        const std::size_t stop = std::min(hashes.find(',', start), hashes.size());
        const auto value = from_hex(hashes.substr(start, stop - start));
        if (!value) {
            return std::nullopt;
        }
        pair.record_digest.parts[index++] = *value;
        start = stop + 1;
    }
    // Exactly ten hashes pass. After the tenth and last, start is size + 1; if an eleventh
    // follows, start still lies inside the word. With nine, index stops at 9.
    if (index != pair.record_digest.parts.size() || start <= hashes.size()) {
        return std::nullopt;
    }
    return pair;
}

}  // namespace

std::uint64_t hash_bytes(std::string_view bytes)
{
    // FNV-1a: the hashes tell a change from no change, they guard nothing.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        // Without the cast a signed char would be sign-extended and flip the upper bits too, so
        // the hash would depend on the platform's char.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

RecordDigest digest(const StoredRecord& record, const std::vector<std::string>& lines)
{
    RecordDigest result;
    for (int field = 1; field <= 9; ++field) {
        const std::string_view text = trimmed(record.field(field));
        result.parts[static_cast<std::size_t>(field)] = hash_bytes(text);
        result.empty = result.empty && text.empty();
    }
    std::string joined;
    for (const std::string& line : lines) {
        // Blank lines are dropped, but the others are hashed untrimmed. The line end after each
        // keeps "ab", "c" apart from "a", "bc".
        if (!trimmed(line).empty()) {
            joined += line;
            joined += '\n';
            result.empty = false;
        }
    }
    result.parts[lines_part] = hash_bytes(joined);
    return result;
}

RecordDigest digest(const database_text::DatabaseImage& image, std::uint16_t number)
{
    // The number is not checked here, so the caller must pass a record that the image has.
    const StoredRecord& record = image.data[number];
    return digest(record, record_transfer::chain_texts(image, record.link_word()));
}

std::filesystem::path state_file(const std::filesystem::path& menu_file)
{
    // Cuts at the first dot, so ADDRESS.MDF gives ADDRESS.SYN; without a dot npos keeps the whole
    // name.
    const std::string name = menu_file.filename().string();
    return menu_file.parent_path() / (name.substr(0, name.find('.')) + ".SYN");
}

std::string to_text(const State& state)
{
    std::string out(first_line);
    out += "\n# The state of the last torvela-db sync of the database beside it; written by it.\n";
    out += std::string(directory_key) + encoded(state.directory) + "\n";
    for (const Pair& pair : state.pairs) {
        std::string hashes;
        for (const std::uint64_t part : pair.record_digest.parts) {
            hashes += (hashes.empty() ? "" : ",") + hex(part);
        }
        out += std::string(pair_key) + std::to_string(pair.record) + " " + encoded(pair.file) +
               " " + encoded(pair.uid) + " " + hex(pair.card_hash) + " " + hashes + " " +
               (pair.record_digest.empty ? "empty" : "filled") + "\n";
    }
    return out;
}

std::optional<State> parse(std::string_view text, std::string& error)
{
    State state;
    int number = 0;
    bool directory_seen = false;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        const auto fail = [&](const std::string& why) -> std::optional<State> {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        if (number == 1) {
            // Must match to the byte: a comment above it or a CR at its end makes parse refuse the
            // text.
            if (line != first_line) {
                return fail("is not \"" + std::string(first_line) + "\"");
            }
            continue;
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.starts_with(directory_key)) {
            const auto directory = decoded(line.substr(directory_key.size()));
            if (!directory || directory->empty()) {
                return fail("names no folder");
            }
            // The directory may stand before or after the pairs; if it is given twice, the later
            // line wins.
            state.directory = *directory;
            directory_seen = true;
        } else if (line.starts_with(pair_key)) {
            auto pair = parse_pair(line.substr(pair_key.size()));
            if (!pair) {
                return fail("is not a pair (record, file, UID and hashes)");
            }
            state.pairs.push_back(std::move(*pair));
        } else {
            return fail("is neither a directory nor a pair");
        }
    }
    // An empty text never enters the loop, so number is still 0 here. These reasons carry no line
    // number, as what is wrong is a line that is absent.
    if (!directory_seen) {
        error = number == 0 ? "is empty" : "names no folder";
        return std::nullopt;
    }
    return state;
}

}  // namespace torvela::sync_state
