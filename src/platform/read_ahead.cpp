// A file read in large pieces at page-aligned offsets into a page-aligned buffer; the bytes
// not yet passed move to the front of the buffer when the next piece comes.
#include "platform/read_ahead.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/dos_drives.h"

namespace torvela::platform {

namespace {

constexpr std::size_t page_size = 4096;

std::uint64_t round_down(std::uint64_t value, std::uint64_t unit) { return value / unit * unit; }

std::size_t round_up(std::size_t value, std::size_t unit)
{
    return (value + unit - 1) / unit * unit;
}

}  // namespace

// ---- PageBuffer ----

void PageBuffer::Free::operator()(std::uint8_t* p) const
{
    ::operator delete (p, std::align_val_t{page_size});
}

PageBuffer::PageBuffer(std::size_t size)
    : bytes_(static_cast<std::uint8_t*>(::operator new (
          round_up(std::max<std::size_t>(size, 1), page_size), std::align_val_t{page_size}))),
      size_(size)
{
}

// ---- FileReadAhead ----

FileReadAhead::FileReadAhead(BlockFile& file) : FileReadAhead(file, Shape{}) {}

FileReadAhead::FileReadAhead(BlockFile& file, Shape shape) : file_(file), shape_(shape)
{
    shape_.step = std::max(round_up(shape_.step, page_size), page_size);
    shape_.overlap = round_up(shape_.overlap, page_size);
    file_size_ = file_.size();
    buffer_ = PageBuffer(shape_.overlap + shape_.step);
}

FileReadAhead::Piece FileReadAhead::piece_at(std::uint64_t offset)
{
    const std::uint64_t piece_end = offset_ + (end_ - begin_);
    const bool held = offset >= offset_ && offset <= piece_end;
    if (!held || (offset + shape_.overlap > piece_end && piece_end < file_size_)) {
        read_from(offset);
    }
    Piece piece;
    if (offset < offset_ || offset > offset_ + (end_ - begin_)) {
        return piece;
    }
    piece.data = buffer_.data() + begin_;
    piece.offset = offset_;
    piece.size = end_ - begin_;
    piece.whole = whole_;
    return piece;
}

void FileReadAhead::read_from(std::uint64_t offset)
{
    const std::uint64_t piece_end = offset_ + (end_ - begin_);
    // The bytes from the offset to the end of the piece are kept, placed so that they end on a
    // page boundary, where the next aligned read goes on. A piece that ends off a page (a
    // short read) is not continued: the read starts afresh at the offset's page.
    std::size_t keep = 0;
    std::uint64_t next = round_down(offset, page_size);
    if (whole_ && offset >= offset_ && offset <= piece_end && piece_end % page_size == 0 &&
        piece_end - offset <= shape_.overlap) {
        keep = static_cast<std::size_t>(piece_end - offset);
        next = piece_end;
    }
    const std::size_t place = round_up(keep, page_size);
    std::memmove(buffer_.data() + place - keep, buffer_.data() + end_ - keep, keep);
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(shape_.step, file_size_ > next ? file_size_ - next : 0));
    const std::size_t got = wanted > 0 ? file_.read(next, buffer_.data() + place, wanted) : 0;
    begin_ = place - keep;
    end_ = place + got;
    offset_ = next - keep;
    whole_ = got == wanted;
}

}  // namespace torvela::platform
