// A file read in aligned pieces for a scan, on the calling thread or on helper threads: every
// piece holds the bytes asked for and the stretch after them, its reads begin on pages, the
// look's notes come with their piece, and a file that shrinks is told apart.
#include "platform/read_ahead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_drives.h"
#include "support/temporary_directory.h"

namespace torvela::platform {
namespace {

using testing::TemporaryDirectory;

constexpr std::size_t page = 4096;

std::string numbered_bytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

class ReadAheadTest : public ::testing::Test {
protected:
    ReadAheadTest() : drives_({{'C', dir_.str()}}, 'C', false) {}

    TemporaryDirectory dir_;
    DosDrives drives_;
};

TEST_F(ReadAheadTest, PiecesHoldTheOffsetAndTheOverlapAfterItAndReadOnPages)
{
    for (unsigned readers : {0u, 1u, 3u}) {
        SCOPED_TRACE("readers " + std::to_string(readers));
        const std::string bytes = numbered_bytes(5 * page * 8 + 1234);
        dir_.write("big.txt", bytes);
        BlockFile file;
        ASSERT_EQ(dos_error::none, file.open(drives_, "C:\\BIG.TXT"));
        const FileReadAhead::Shape shape{4 * page, 2 * page, readers};
        // The look notes the offset and the first byte of what it was given.
        auto look = [](const std::uint8_t* data, std::size_t size, std::uint64_t offset,
                       std::vector<std::uint64_t>& notes) {
            notes = {offset, size, size > 0 ? data[0] : 0u};
        };
        FileReadAhead ahead(file, shape, look);
        // Forward steps of many sizes: inside a piece, up to its edge, and past it.
        const std::vector<std::uint64_t> steps = {0, 1, 100, 4095, 4096, 8000, 1, 12000, 3, 16384};
        std::uint64_t offset = 7;
        for (std::size_t round = 0; offset < bytes.size(); ++round) {
            const auto piece = ahead.piece_at(offset);
            SCOPED_TRACE("offset " + std::to_string(offset));
            ASSERT_NE(nullptr, piece.data);
            EXPECT_TRUE(piece.whole);
            ASSERT_LE(piece.offset, offset);
            const std::uint64_t wanted =
                std::min<std::uint64_t>(shape.overlap, bytes.size() - offset);
            ASSERT_GE(piece.offset + piece.size, offset + wanted);
            EXPECT_EQ(bytes.substr(static_cast<std::size_t>(piece.offset), piece.size),
                      std::string(reinterpret_cast<const char*>(piece.data), piece.size));
            // The bytes sit in memory as they sit on pages of the file.
            EXPECT_EQ(0u, (reinterpret_cast<std::uintptr_t>(piece.data) - piece.offset) % page);
            // The notes are those of the bytes read for this piece, which end where the piece ends.
            ASSERT_NE(nullptr, piece.notes);
            ASSERT_EQ(3u, piece.notes->size());
            const std::uint64_t own = (*piece.notes)[0];
            EXPECT_EQ(piece.offset + piece.size, own + (*piece.notes)[1]);
            EXPECT_EQ(static_cast<std::uint8_t>(bytes[own]), (*piece.notes)[2]);
            ASSERT_NE(nullptr, piece.notes_before);
            if (own > piece.offset) {
                ASSERT_EQ(3u, piece.notes_before->size());
                EXPECT_EQ(own, (*piece.notes_before)[0] + (*piece.notes_before)[1]);
            }
            offset += steps[round % steps.size()];
        }
        EXPECT_EQ(nullptr, ahead.piece_at(bytes.size() + 1).data);
    }
}

TEST_F(ReadAheadTest, AnOffsetBeforeThePieceIsReadAfreshAndTheEndIsShort)
{
    const std::string bytes = numbered_bytes(3 * page + 10);
    dir_.write("file.txt", bytes);
    BlockFile file;
    ASSERT_EQ(dos_error::none, file.open(drives_, "C:\\FILE.TXT"));
    FileReadAhead ahead(file, {page, page});
    ASSERT_NE(nullptr, ahead.piece_at(2 * page + 5).data);
    const auto back = ahead.piece_at(10);
    ASSERT_NE(nullptr, back.data);
    EXPECT_EQ(0u, back.offset);
    EXPECT_EQ(bytes.substr(0, back.size),
              std::string(reinterpret_cast<const char*>(back.data), back.size));
    const auto last = ahead.piece_at(3 * page + 2);
    ASSERT_NE(nullptr, last.data);
    EXPECT_TRUE(last.whole);
    EXPECT_EQ(bytes.size(), last.offset + last.size);
}

TEST_F(ReadAheadTest, AFileThatShrinksUnderTheReadersGivesAPieceThatIsNotWhole)
{
    // Pieces read before the file shrank hold the bytes it had; the first one read after it
    // is short, and nothing past the new end is given.
    const std::string bytes = numbered_bytes(64 * page);
    dir_.write("shrink.txt", bytes);
    BlockFile file;
    ASSERT_EQ(dos_error::none, file.open(drives_, "C:\\SHRINK.TXT"));
    auto look = [](const std::uint8_t*, std::size_t size, std::uint64_t offset,
                   std::vector<std::uint64_t>& notes) {
        notes = {offset, size};
    };
    FileReadAhead ahead(file, {page, page, 2}, look);
    ASSERT_TRUE(ahead.piece_at(0).whole);
    std::filesystem::resize_file(dir_.path() / "shrink.txt", 2 * page + 100);
    bool cut = false;
    for (std::uint64_t offset = page; offset < bytes.size() && !cut; offset += page) {
        const auto piece = ahead.piece_at(offset);
        if (!piece.whole) {
            cut = true;
            // Its own bytes, read after the shrink, end at the new end (or none came).
            ASSERT_NE(nullptr, piece.notes);
            const std::uint64_t own = (*piece.notes)[0];
            EXPECT_TRUE(own >= 2 * page + 100 || own + (*piece.notes)[1] == 2 * page + 100);
        } else {
            EXPECT_EQ(bytes.substr(static_cast<std::size_t>(piece.offset), piece.size),
                      std::string(reinterpret_cast<const char*>(piece.data), piece.size));
        }
    }
    EXPECT_TRUE(cut);
}

TEST_F(ReadAheadTest, AFileThatShrinksGivesPiecesThatAreNotWhole)
{
    const std::string bytes = numbered_bytes(6 * page);
    dir_.write("shrink.txt", bytes);
    BlockFile file;
    ASSERT_EQ(dos_error::none, file.open(drives_, "C:\\SHRINK.TXT"));
    FileReadAhead ahead(file, {page, page});
    ASSERT_TRUE(ahead.piece_at(0).whole);
    std::filesystem::resize_file(dir_.path() / "shrink.txt", 2 * page + 100);
    const auto cut = ahead.piece_at(2 * page);
    EXPECT_FALSE(cut.whole);
    EXPECT_EQ(2 * page + 100, cut.offset + cut.size);
    EXPECT_EQ(0u, ahead.piece_at(4 * page).size);
}

}  // namespace
}  // namespace torvela::platform
