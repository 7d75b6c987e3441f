// Records of a file read a block at a time, in the walk's direction.
#include "platform/record_blocks.h"

#include <algorithm>

#include "platform/dos_drives.h"

namespace torvela::platform {

// Serves records from one cached block, reading the file only when the record lies outside it; a
// refill overwrites the bytes earlier pointers refer to.
RecordBlocks::RecordBlocks(std::size_t record_size, std::uint32_t block_records)
    : record_size_(record_size), block_records_(block_records)
{
}

const std::uint8_t* RecordBlocks::record(RecordFile& file, std::uint32_t n, int direction)
{
    if (n < first_ || n >= first_ + count_) {
        // Going back from record 300 with 256-record blocks loads 45 to 300; below record 255 the
        // block starts at 0.
        const std::uint32_t back_start = n >= block_records_ ? n - block_records_ + 1 : 0;
        first_ = direction >= 0 ? n : back_start;
        block_.resize(std::size_t{block_records_} * record_size_);
        count_ = file.read_records(first_, block_records_, block_.data());
        if (n >= first_ + count_) {
            // Dropping the short block makes the next call read the file again.
            count_ = 0;
            return nullptr;
        }
    }
    return &block_[std::size_t{n - first_} * record_size_];
}

}  // namespace torvela::platform
