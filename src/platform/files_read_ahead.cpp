// The files of a directory read ahead on helper threads: the directory listed, then open,
// fstat, read, close each file and the look; the verdicts handed over by name.
#include "platform/files_read_ahead.h"

#include <dirent.h>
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

FilesReadAhead::FilesReadAhead(const std::string& host_directory, Look look, Wanted wanted,
                               unsigned readers)
    : FilesReadAhead(host_directory, std::move(look), std::move(wanted), readers, Limits{})
{
}

FilesReadAhead::FilesReadAhead(const std::string& host_directory, Look look, Wanted wanted,
                               unsigned readers, Limits limits)
    : directory_(::open(host_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      look_(std::move(look)),
      wanted_(std::move(wanted)),
      limits_(limits)
{
    // Without its directory no file can be read ahead: every verdict is then unknown.
    if (directory_ < 0 || readers == 0) {
        listed_ = true;
        return;
    }
    for (unsigned k = 0; k < readers; ++k) {
        readers_.emplace_back([this, k] { serve(k == 0); });
    }
}

FilesReadAhead::~FilesReadAhead()
{
    stop_ = true;
    ++progress_;
    progress_.notify_all();
    for (std::thread& reader : readers_) {
        reader.join();
    }
    if (directory_ >= 0) {
        ::close(directory_);
    }
}

void FilesReadAhead::list()
{
    // The lister reads the directory through a descriptor of its own, as the readers open the
    // files beside the first one.
    const int fd = ::openat(directory_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (dir == nullptr && fd >= 0) {
        ::close(fd);
    }
    while (dir != nullptr && !stop_.load()) {
        const dirent* item = ::readdir(dir);
        if (item == nullptr) {
            break;
        }
        const bool may_be_file =
            item->d_type == DT_REG || item->d_type == DT_UNKNOWN || item->d_type == DT_LNK;
        if (may_be_file && wanted_(item->d_name)) {
            names_.emplace_back(item->d_name);
        }
    }
    if (dir != nullptr) {
        ::closedir(dir);
    }
    index_.reserve(names_.size());
    for (std::size_t k = 0; k < names_.size(); ++k) {
        index_.emplace(names_[k], k);
    }
    verdicts_ = std::make_unique<std::atomic<int>[]>(names_.size());
    taken_ = std::make_unique<std::atomic<bool>[]>(names_.size());
    sizes_ = std::make_unique<std::uint32_t[]>(names_.size());
    listed_ = true;
    listed_.notify_all();
}

FilesReadAhead::Verdict FilesReadAhead::verdict(const std::string& host_name)
{
    while (!listed_.load()) {
        listed_.wait(false);
    }
    const auto found = index_.find(host_name);
    if (found == index_.end()) {
        return Verdict::unknown;
    }
    const std::size_t k = found->second;
    int v = verdicts_[k].load(std::memory_order_acquire);
    if (v == not_in) {
        // Told before the last look, so that a reader that puts the verdict in after it sees
        // that it is awaited and wakes the caller; an idle reader takes this file next.
        awaited_ = k;
        wake_readers();
        while ((v = verdicts_[k].load()) == not_in) {
            verdicts_[k].wait(not_in);
        }
        awaited_ = none;
    }
    const auto budget = static_cast<std::int64_t>(limits_.budget);
    const std::int64_t before = ahead_bytes_.fetch_sub(sizes_[k]);
    if (before >= budget && before - sizes_[k] < budget) {
        wake_readers();
    }
    return static_cast<Verdict>(v - 1);
}

void FilesReadAhead::wake_readers()
{
    if (idle_.load() > 0) {
        ++progress_;
        progress_.notify_all();
    }
}

bool FilesReadAhead::may_take() const
{
    if (stop_.load()) {
        return true;
    }
    const std::size_t awaited = awaited_.load();
    if (awaited != none && !taken_[awaited].load()) {
        return true;
    }
    return next_.load() >= names_.size() ||
           ahead_bytes_.load() < static_cast<std::int64_t>(limits_.budget);
}

std::size_t FilesReadAhead::take_next()
{
    for (;;) {
        if (stop_.load()) {
            return none;
        }
        // The file the caller waits for comes first.
        const std::size_t awaited = awaited_.load();
        if (awaited != none && !taken_[awaited].exchange(true)) {
            return awaited;
        }
        if (ahead_bytes_.load() < static_cast<std::int64_t>(limits_.budget)) {
            for (std::size_t k = next_++; k < names_.size(); k = next_++) {
                if (!taken_[k].exchange(true)) {
                    return k;
                }
            }
            return none;  // every file is taken: one the caller waits for is being read
        }
        if (next_.load() >= names_.size()) {
            return none;
        }
        // Far enough ahead: wait until the caller asks for more. Counted idle before looking
        // again, so that a caller that moves after the look wakes this reader.
        const unsigned seen = progress_.load();
        ++idle_;
        if (!may_take()) {
            progress_.wait(seen);
        }
        --idle_;
    }
}

void FilesReadAhead::serve(bool lister)
{
    if (lister) {
        list();
    } else {
        while (!listed_.load()) {
            listed_.wait(false);
        }
    }
    std::vector<std::uint8_t> buffer(std::size_t{limits_.largest} + 1 + padding);
    for (std::size_t k = take_next(); k != none; k = take_next()) {
        std::uint32_t got = 0;
        const Verdict v = read_and_look(names_[k], buffer, got);
        sizes_[k] = got;
        ahead_bytes_ += got;
        // In the one total order with the caller's note of the file it waits for: either the
        // caller sees the verdict, or this reader sees that it is awaited and wakes it.
        verdicts_[k].store(static_cast<int>(v) + 1);
        if (awaited_.load() == k) {
            verdicts_[k].notify_one();
        }
    }
}

FilesReadAhead::Verdict FilesReadAhead::read_and_look(const std::string& name,
                                                      std::vector<std::uint8_t>& buffer,
                                                      std::uint32_t& got_bytes)
{
    const int fd = ::openat(directory_, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return Verdict::unknown;
    }
    struct stat info {};
    Verdict v = Verdict::unknown;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= limits_.largest) {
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
            got_bytes = static_cast<std::uint32_t>(got);
            v = look_(buffer.data(), got_bytes) ? Verdict::look_at_it : Verdict::pass_it_over;
        }
    }
    close(fd);
    return v;
}

}  // namespace torvela::platform
