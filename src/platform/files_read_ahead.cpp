// The files of a listing read ahead on helper threads: open, fstat, read, close each, then the
// look; the verdicts handed over in the listing's order.
#include "platform/files_read_ahead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace torvela::platform {

namespace {

constexpr std::size_t padding = 128;  // room after the bytes for the looks' wide reads

}  // namespace

FilesReadAhead::FilesReadAhead(std::vector<std::string> host_paths, Look look, unsigned readers,
                               std::uint32_t largest)
    : paths_(std::move(host_paths)),
      look_(std::move(look)),
      largest_(largest),
      ahead_(std::size_t{readers} * 8 + 8),
      verdicts_(paths_.size(), Verdict::unknown),
      ready_(paths_.size(), false)
{
    for (unsigned k = 0; k < readers; ++k) {
        readers_.emplace_back([this] { serve(); });
    }
}

FilesReadAhead::~FilesReadAhead()
{
    {
        const std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    work_.notify_all();
    for (std::thread& reader : readers_) {
        reader.join();
    }
}

FilesReadAhead::Verdict FilesReadAhead::verdict(std::size_t k)
{
    if (k >= paths_.size() || readers_.empty()) {
        return Verdict::unknown;
    }
    std::unique_lock<std::mutex> hold(lock_);
    // The readers go on up to a few files past this one; idle ones are woken only when there
    // is work for them, and the caller only when the file it waits for is in.
    wanted_ = std::max(wanted_, k);
    if (idle_ > 0 && next_ < paths_.size() && next_ < wanted_ + ahead_) {
        work_.notify_all();
    }
    if (!ready_[k]) {
        awaited_ = k;
        done_.wait(hold, [this, k] { return ready_[k]; });
        awaited_ = none;
    }
    return verdicts_[k];
}

void FilesReadAhead::serve()
{
    std::vector<std::uint8_t> buffer(std::size_t{largest_} + 1 + padding);
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        ++idle_;
        work_.wait(hold,
                   [this] { return stop_ || (next_ < paths_.size() && next_ < wanted_ + ahead_); });
        --idle_;
        if (stop_) {
            return;
        }
        const std::size_t k = next_++;
        hold.unlock();
        const Verdict v = read_and_look(paths_[k], buffer);
        hold.lock();
        verdicts_[k] = v;
        ready_[k] = true;
        if (awaited_ == k) {
            done_.notify_one();
        }
    }
}

FilesReadAhead::Verdict FilesReadAhead::read_and_look(const std::string& path,
                                                      std::vector<std::uint8_t>& buffer)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return Verdict::unknown;
    }
    struct stat info {};
    Verdict v = Verdict::unknown;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= largest_) {
        // One byte more than the file had is asked for: a file that grew is left to the caller.
        const auto want = static_cast<std::size_t>(info.st_size) + 1;
        std::size_t got = 0;
        for (;;) {
            const ssize_t n =
                pread(fd, buffer.data() + 1 + got, want - got, static_cast<off_t>(got));
            if (n > 0) {
                // A regular file gives fewer bytes than asked only at its end.
                got += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0) {
                got = want;  // an error: no verdict
            }
            break;
        }
        if (got < want) {
            std::fill(buffer.begin() + 1 + static_cast<std::ptrdiff_t>(got),
                      buffer.begin() + 1 + static_cast<std::ptrdiff_t>(got + padding), 13);
            v = look_(buffer.data(), static_cast<std::uint32_t>(got)) ? Verdict::look_at_it
                                                                      : Verdict::pass_it_over;
        }
    }
    close(fd);
    return v;
}

}  // namespace torvela::platform
