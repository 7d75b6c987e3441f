// A file read in large pieces at page-aligned offsets into page-aligned buffers; the bytes not
// yet passed are carried to the front of the next piece's buffer when it comes. Helper threads,
// when there are any, read the next pieces into buffers of their own.
#include "platform/read_ahead.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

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

FileReadAhead::FileReadAhead(BlockFile& file, Shape shape, Look look)
    : file_(file), shape_(shape), look_(std::move(look))
{
    shape_.step = std::max(round_up(shape_.step, page_size), page_size);
    shape_.overlap = round_up(shape_.overlap, page_size);
    file_size_ = file_.size();
    // Each reader has two buffers, so that it can read on while its last piece waits to be
    // passed; the piece being passed has one of its own.
    const std::size_t slots = shape_.readers == 0 ? 1 : 2 * std::size_t{shape_.readers} + 1;
    slots_.resize(slots);
    for (Slot& slot : slots_) {
        slot.buffer = PageBuffer(shape_.overlap + shape_.step);
    }
    for (unsigned k = 0; k < shape_.readers; ++k) {
        readers_.emplace_back([this] { serve(); });
    }
}

FileReadAhead::~FileReadAhead()
{
    {
        const std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
        queue_.clear();
    }
    work_.notify_all();
    for (std::thread& reader : readers_) {
        reader.join();
    }
}

FileReadAhead::Piece FileReadAhead::piece_at(std::uint64_t offset)
{
    const std::uint64_t piece_end = offset_ + (end_ - begin_);
    const bool held = reading_ && offset >= offset_ && offset <= piece_end;
    if (!held) {
        restart(offset);
    } else if (offset + shape_.overlap > piece_end && piece_end < file_size_) {
        // A whole piece that ends on a page is continued by the next one, which comes with the
        // bytes from the offset on carried in front of it; else the reading starts afresh.
        const bool continued = whole_ && piece_end % page_size == 0 &&
                               piece_end == piece_offset(piece_ + 1) &&
                               piece_end - offset <= shape_.overlap;
        if (continued) {
            advance(offset);
        } else {
            restart(offset);
        }
    }
    Piece piece;
    if (offset < offset_ || offset > offset_ + (end_ - begin_)) {
        return piece;
    }
    piece.data = slot_of(piece_).buffer.data() + begin_;
    piece.offset = offset_;
    piece.size = end_ - begin_;
    piece.whole = whole_;
    piece.notes = &slot_of(piece_).notes;
    piece.notes_before = &notes_before_;
    return piece;
}

std::uint64_t FileReadAhead::piece_offset(std::uint64_t piece) const
{
    return base_ + piece * shape_.step;
}

std::size_t FileReadAhead::piece_length(std::uint64_t piece) const
{
    const std::uint64_t from = piece_offset(piece);
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(shape_.step, file_size_ > from ? file_size_ - from : 0));
}

FileReadAhead::Slot& FileReadAhead::slot_of(std::uint64_t piece)
{
    return slots_[static_cast<std::size_t>(piece % slots_.size())];
}

void FileReadAhead::restart(std::uint64_t offset)
{
    {
        // No reader may still be writing into a buffer that is given a new piece.
        std::unique_lock<std::mutex> hold(lock_);
        queue_.clear();
        done_.wait(hold, [this] { return busy_ == 0; });
    }
    base_ = round_down(offset, page_size);
    reading_ = true;
    notes_before_.clear();
    piece_ = 0;
    for (std::uint64_t k = 0; k < slots_.size(); ++k) {
        if (k == 0 || piece_offset(k) < file_size_) {
            queue_piece(k);
        }
    }
    wait_for(0);
    const Slot& slot = slot_of(0);
    begin_ = shape_.overlap;
    end_ = begin_ + slot.got;
    offset_ = base_;
    whole_ = slot.got == piece_length(0);
}

void FileReadAhead::advance(std::uint64_t offset)
{
    const std::uint64_t next = piece_ + 1;
    const auto keep = static_cast<std::size_t>(offset_ + (end_ - begin_) - offset);
    const std::size_t place = shape_.overlap - keep;
    Slot& current = slot_of(piece_);
    Slot& following = slot_of(next);
    notes_before_ = std::move(current.notes);
    current.notes.clear();
    if (&current == &following) {
        // One buffer: the bytes are carried to its front before the next piece is read in.
        std::memmove(current.buffer.data() + place, current.buffer.data() + end_ - keep, keep);
        queue_piece(next);
        wait_for(next);
    } else {
        wait_for(next);
        std::memcpy(following.buffer.data() + place, current.buffer.data() + end_ - keep, keep);
        // This buffer is free for the piece after the ones already asked for.
        const std::uint64_t later = piece_ + slots_.size();
        if (piece_offset(later) < file_size_) {
            queue_piece(later);
        }
    }
    piece_ = next;
    begin_ = place;
    end_ = shape_.overlap + following.got;
    offset_ = piece_offset(next) - keep;
    whole_ = following.got == piece_length(next);
}

void FileReadAhead::queue_piece(std::uint64_t piece)
{
    Slot& slot = slot_of(piece);
    if (readers_.empty()) {
        slot.piece = piece;
        slot.ready = false;
        return;
    }
    {
        const std::lock_guard<std::mutex> hold(lock_);
        slot.piece = piece;
        slot.ready = false;
        queue_.push_back(piece);
    }
    work_.notify_one();
}

void FileReadAhead::wait_for(std::uint64_t piece)
{
    Slot& slot = slot_of(piece);
    if (readers_.empty()) {
        if (!slot.ready) {
            read_piece(slot);
            slot.ready = true;
        }
        return;
    }
    std::unique_lock<std::mutex> hold(lock_);
    done_.wait(hold, [&slot, piece] { return slot.piece == piece && slot.ready; });
}

void FileReadAhead::read_piece(Slot& slot)
{
    const std::size_t length = piece_length(slot.piece);
    std::uint8_t* into = slot.buffer.data() + shape_.overlap;
    const std::uint64_t from = piece_offset(slot.piece);
    slot.got = length > 0 ? file_.read_held(from, into, length) : 0;
    slot.notes.clear();
    if (look_) {
        look_(into, slot.got, from, slot.notes);
    }
}

void FileReadAhead::serve()
{
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        work_.wait(hold, [this] { return stop_ || !queue_.empty(); });
        if (stop_) {
            return;
        }
        Slot& slot = slot_of(queue_.front());
        queue_.pop_front();
        ++busy_;
        // The piece's place in the file stays as it is while a reader is busy: a restart
        // waits for the readers first.
        const std::uint64_t from = piece_offset(slot.piece);
        const std::size_t length = piece_length(slot.piece);
        std::uint8_t* into = slot.buffer.data() + shape_.overlap;
        hold.unlock();
        const std::size_t got = length > 0 ? file_.read_held(from, into, length) : 0;
        slot.notes.clear();
        if (look_) {
            look_(into, got, from, slot.notes);
        }
        hold.lock();
        --busy_;
        slot.got = got;
        slot.ready = true;
        done_.notify_all();
    }
}

}  // namespace torvela::platform
