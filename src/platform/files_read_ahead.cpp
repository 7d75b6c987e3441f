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

FilesReadAhead::FilesReadAhead(const std::string& host_directory,
                               std::vector<std::string> host_names, Look look, unsigned readers,
                               std::uint32_t largest)
    : directory_(::open(host_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      names_(std::move(host_names)),
      look_(std::move(look)),
      largest_(largest),
      ahead_(256),
      verdicts_(std::make_unique<std::atomic<int>[]>(names_.size()))
{
    // Without its directory no file can be read ahead: every verdict is then unknown.
    if (directory_ < 0) {
        return;
    }
    for (unsigned k = 0; k < readers; ++k) {
        readers_.emplace_back([this] { serve(); });
    }
}

FilesReadAhead::~FilesReadAhead()
{
    stop_ = true;
    wanted_ = none;
    wanted_.notify_all();
    for (std::thread& reader : readers_) {
        reader.join();
    }
    if (directory_ >= 0) {
        ::close(directory_);
    }
}

FilesReadAhead::Verdict FilesReadAhead::verdict(std::size_t k)
{
    if (k >= names_.size() || readers_.empty()) {
        return Verdict::unknown;
    }
    if (k > wanted_.load(std::memory_order_relaxed)) {
        wanted_ = k;
        if (k % (ahead_ / 4) == 0) {
            wake_idle_readers();
        }
    }
    int v = verdicts_[k].load(std::memory_order_acquire);
    if (v == not_in) {
        // Told before the last look, so that a reader that puts the verdict in after it sees
        // that it is awaited and wakes the caller.
        awaited_ = k;
        wake_idle_readers();
        while ((v = verdicts_[k].load()) == not_in) {
            verdicts_[k].wait(not_in);
        }
        awaited_ = none;
    }
    return static_cast<Verdict>(v - 1);
}

void FilesReadAhead::wake_idle_readers()
{
    if (idle_.load() > 0) {
        wanted_.notify_all();
    }
}

std::size_t FilesReadAhead::take_next()
{
    for (;;) {
        if (stop_.load()) {
            return none;
        }
        std::size_t k = next_.load();
        if (k >= names_.size()) {
            return none;
        }
        const std::size_t wanted = wanted_.load();
        if (k < wanted || k - wanted < ahead_) {
            if (next_.compare_exchange_weak(k, k + 1)) {
                return k;
            }
            continue;
        }
        // Too far ahead: wait until the caller moves on. Counted idle before the wait looks at
        // the caller's place again, so that a caller that moves after it wakes this reader.
        ++idle_;
        wanted_.wait(wanted);
        --idle_;
    }
}

void FilesReadAhead::serve()
{
    std::vector<std::uint8_t> buffer(std::size_t{largest_} + 1 + padding);
    for (std::size_t k = take_next(); k != none; k = take_next()) {
        const Verdict v = read_and_look(names_[k], buffer);
        verdicts_[k] = static_cast<int>(v) + 1;
        if (awaited_.load() == k) {
            verdicts_[k].notify_one();
        }
    }
}

FilesReadAhead::Verdict FilesReadAhead::read_and_look(const std::string& name,
                                                      std::vector<std::uint8_t>& buffer)
{
    const int fd = ::openat(directory_, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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
