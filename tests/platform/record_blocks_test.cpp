// Records read a block at a time for a walk: each record's bytes whichever way the walk goes,
// none past the file's end, and the file as it is now once the blocks are forgotten.
#include "platform/record_blocks.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_drives.h"
#include "support/temporary_directory.h"

namespace torvela::platform {
namespace {

using testing::TemporaryDirectory;

constexpr std::size_t record_size = 5;

std::string record_text(std::uint32_t n, char mark)
{
    std::string text = std::to_string(10000 + n).substr(1);
    text += mark;
    return text;
}

TEST(RecordBlocks, EachRecordComesWhicheverWayTheWalkGoesAndNoneAfterTheEnd)
{
    TemporaryDirectory dir;
    constexpr std::uint32_t count = 1000;
    std::string bytes;
    for (std::uint32_t n = 0; n < count; ++n) {
        bytes += record_text(n, 'a');
    }
    dir.write("walk.dta", bytes + "xy");  // a short record at the end
    DosDrives drives({{'C', dir.str()}}, 'C', false);
    RecordFile file;
    ASSERT_EQ(dos_error::none, file.open(drives, "C:\\WALK.DTA", record_size));
    RecordBlocks blocks(record_size, 64);
    for (int direction : {1, -1}) {
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint32_t n = direction > 0 ? k : count - 1 - k;
            const std::uint8_t* held = blocks.record(file, n, direction);
            ASSERT_NE(nullptr, held) << n;
            EXPECT_EQ(record_text(n, 'a'), std::string(reinterpret_cast<const char*>(held), 5));
        }
    }
    EXPECT_EQ(nullptr, blocks.record(file, count, 1));
    EXPECT_EQ(nullptr, blocks.record(file, count + 500, -1));

    // Held records stay as they were read until the blocks are forgotten.
    ASSERT_NE(nullptr, blocks.record(file, 10, 1));
    ASSERT_EQ(dos_error::none, file.write(11, record_text(11, 'b').data()));
    EXPECT_EQ(record_text(11, 'a'),
              std::string(reinterpret_cast<const char*>(blocks.record(file, 11, 1)), 5));
    blocks.forget();
    EXPECT_EQ(record_text(11, 'b'),
              std::string(reinterpret_cast<const char*>(blocks.record(file, 11, 1)), 5));
}

}  // namespace
}  // namespace torvela::platform
