// Reading for the searches: a file read in large aligned pieces, on helper threads if asked.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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
// pages at a page-aligned offset into a page-aligned place of a buffer, where the kernel's
// copy is fastest, and the buffers stay small enough to stay in the processor's cache while
// they are scanned. piece_at gives bytes that hold at least `overlap` bytes from the offset
// asked for (fewer only at the end of the file): the bytes not yet passed are carried to the
// front of the next piece.
//
// With readers, helper threads read the next pieces while the caller scans this one; they
// only read into buffers of their own, and the pieces are handed over strictly in the file's
// order. Without, each piece is read when it is asked for. A look, when given, is run on each
// piece's bytes right after they are read, by the thread that read them (where the bytes are
// still in that processor's cache); what it notes comes with the piece.
class FileReadAhead {
public:
    struct Piece {
        const std::uint8_t* data = nullptr;
        std::uint64_t offset = 0;  // the file offset of data[0]
        std::size_t size = 0;      // fewer than asked at the end of the file or on an error
        bool whole = false;        // every byte asked for came (up to the size the file had)
        // The notes of the look on the bytes read for this piece, and on those of the piece
        // before it when bytes of that one were carried to the front (else empty).
        const std::vector<std::uint64_t>* notes = nullptr;
        const std::vector<std::uint64_t>* notes_before = nullptr;
    };
    // Looks at bytes read at a file offset and notes what it finds.
    using Look = std::function<void(const std::uint8_t* bytes, std::size_t size,
                                    std::uint64_t offset, std::vector<std::uint64_t>& notes)>;
    struct Shape {
        std::size_t step = std::size_t{1} << 18;  // bytes read at a time
        std::size_t overlap = std::size_t{1} << 16;
        unsigned readers = 0;  // helper threads that read ahead
    };

    FileReadAhead(BlockFile& file, Shape shape, Look look = {});
    explicit FileReadAhead(BlockFile& file);
    ~FileReadAhead();
    FileReadAhead(const FileReadAhead&) = delete;
    FileReadAhead& operator=(const FileReadAhead&) = delete;

    // The piece that holds the offset and the `overlap` bytes after it. Offsets go forward:
    // one before the piece of the last call is read into a piece of its own.
    [[nodiscard]] Piece piece_at(std::uint64_t offset);
    [[nodiscard]] std::size_t overlap() const { return shape_.overlap; }

private:
    // One buffer: room for the carried bytes, then a piece read at a page-aligned offset.
    struct Slot {
        PageBuffer buffer;
        std::uint64_t piece = 0;  // the piece it holds or is to hold
        std::size_t got = 0;
        bool ready = false;
        std::vector<std::uint64_t> notes;
    };

    [[nodiscard]] std::uint64_t piece_offset(std::uint64_t piece) const;
    [[nodiscard]] std::size_t piece_length(std::uint64_t piece) const;
    [[nodiscard]] Slot& slot_of(std::uint64_t piece);
    void restart(std::uint64_t offset);
    void advance(std::uint64_t offset);
    void queue_piece(std::uint64_t piece);
    void wait_for(std::uint64_t piece);
    void read_piece(Slot& slot);
    void serve();

    BlockFile& file_;
    Shape shape_;
    Look look_;
    std::vector<std::uint64_t> notes_before_;
    std::uint64_t file_size_ = 0;  // as it was when the reading began
    std::uint64_t base_ = 0;       // the file offset of piece 0
    std::vector<Slot> slots_;
    bool reading_ = false;     // a piece has been read since the last restart
    std::uint64_t piece_ = 0;  // the piece being passed
    std::size_t begin_ = 0;    // its bytes: buffer[begin_] to buffer[end_ - 1] of its slot
    std::size_t end_ = 0;
    std::uint64_t offset_ = 0;  // the file offset of buffer[begin_]
    bool whole_ = false;

    // Shared with the helper threads, under the lock.
    std::mutex lock_;
    std::condition_variable work_;
    std::condition_variable done_;
    std::deque<std::uint64_t> queue_;
    unsigned busy_ = 0;
    bool stop_ = false;
    std::vector<std::thread> readers_;
};

}  // namespace torvela::platform
