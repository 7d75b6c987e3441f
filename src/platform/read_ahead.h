// Reading for the searches: a file read in large aligned pieces.
#pragma once

#include <cstdint>
#include <memory>

namespace torvela::platform {

class BlockFile;

// A buffer that begins on a memory page: the kernel copies into it fastest when the file
// offset is page-aligned too.
class PageBuffer {
public:
    PageBuffer() = default;
    explicit PageBuffer(std::size_t size);
    [[nodiscard]] std::uint8_t* data() const { return bytes_.get(); }
    [[nodiscard]] std::size_t size() const { return size_; }

private:
    struct Free {
        void operator()(std::uint8_t* p) const;
    };
    std::unique_ptr<std::uint8_t, Free> bytes_;
    std::size_t size_ = 0;
};

// A file read in large pieces for a scan through it: each read asks for a whole number of
// pages at a page-aligned offset into a page-aligned place of the buffer, where the kernel's
// copy is fastest, and the buffer stays small enough to stay in the processor's cache while it
// is scanned. piece_at gives bytes that hold at least `overlap` bytes from the offset asked
// for (fewer only at the end of the file): the bytes not yet passed are kept at the front when
// the next piece is read.
class FileReadAhead {
public:
    struct Piece {
        const std::uint8_t* data = nullptr;
        std::uint64_t offset = 0;  // the file offset of data[0]
        std::size_t size = 0;      // fewer than asked at the end of the file or on an error
        bool whole = false;        // every byte asked for came (up to the size the file had)
    };
    struct Shape {
        std::size_t step = std::size_t{1} << 18;  // bytes read at a time
        std::size_t overlap = std::size_t{1} << 16;
    };

    FileReadAhead(BlockFile& file, Shape shape);
    explicit FileReadAhead(BlockFile& file);

    // The piece that holds the offset and the `overlap` bytes after it. Offsets go forward:
    // one before the piece of the last call is read into a piece of its own.
    [[nodiscard]] Piece piece_at(std::uint64_t offset);
    [[nodiscard]] std::size_t overlap() const { return shape_.overlap; }

private:
    void read_from(std::uint64_t offset);

    BlockFile& file_;
    Shape shape_;
    std::uint64_t file_size_ = 0;  // as it was when the reading began
    PageBuffer buffer_;
    std::size_t begin_ = 0;  // the piece: buffer_[begin_] to buffer_[end_ - 1]
    std::size_t end_ = 0;
    std::uint64_t offset_ = 0;  // the file offset of buffer_[begin_]
    bool whole_ = false;
};

}  // namespace torvela::platform
