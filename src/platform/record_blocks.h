// Records of a file read a block at a time for a walk through them.
#pragma once

#include <cstdint>
#include <vector>

namespace torvela::platform {

class RecordFile;

// A walk through a file of fixed-size records (a search) reads them a block at a time: the
// block runs in the walk's direction from the record asked for. What it holds is as the file
// was when the block was read, so the walk forgets it when the file may have changed.
class RecordBlocks {
public:
    explicit RecordBlocks(std::size_t record_size, std::uint32_t block_records = 256);

    // The bytes of record n, or nullptr when the file does not hold it whole.
    [[nodiscard]] const std::uint8_t* record(RecordFile& file, std::uint32_t n, int direction);
    void forget() { count_ = 0; }

private:
    std::size_t record_size_;
    std::uint32_t block_records_;
    std::vector<std::uint8_t> block_;
    std::uint32_t first_ = 0;  // the first record in the block
    std::uint32_t count_ = 0;  // how many whole records it holds
};

}  // namespace torvela::platform
