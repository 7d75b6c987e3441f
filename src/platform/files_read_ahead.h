// Reading for the search across files: the next files of a listing read on helper threads.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace torvela::platform {

// Small files of a listing read ahead on helper threads, each looked at right after it is read
// by the thread that read it. The caller asks for the verdicts strictly in the listing's order
// and waits for one that is not in yet. A file that cannot be read whole (missing, too big, a
// read error) has no verdict: the caller reads it itself, as it would without the readers.
// The threads touch only their own buffers and the verdicts.
class FilesReadAhead {
public:
    // Looks at the bytes of a file, which stand at bytes[1] to bytes[size] (bytes[0] and the
    // bytes after the end are there to be read too): true when the caller must see the file.
    using Look = std::function<bool(const std::uint8_t* bytes, std::uint32_t size)>;
    enum class Verdict { unknown, look_at_it, pass_it_over };

    FilesReadAhead(std::vector<std::string> host_paths, Look look, unsigned readers,
                   std::uint32_t largest = std::uint32_t{1} << 20);
    ~FilesReadAhead();
    FilesReadAhead(const FilesReadAhead&) = delete;
    FilesReadAhead& operator=(const FilesReadAhead&) = delete;

    // The verdict on file k (in the listing's order), waited for; unknown for a file that could
    // not be read whole.
    [[nodiscard]] Verdict verdict(std::size_t k);

private:
    void serve();
    [[nodiscard]] Verdict read_and_look(const std::string& path, std::vector<std::uint8_t>& buffer);

    std::vector<std::string> paths_;
    Look look_;
    std::uint32_t largest_;
    // The readers take the files in order and stay at most `ahead_` files before the caller.
    std::size_t ahead_;

    std::mutex lock_;
    std::condition_variable work_;
    std::condition_variable done_;
    std::vector<Verdict> verdicts_;
    std::vector<bool> ready_;
    std::size_t next_ = 0;    // the next file a reader takes
    std::size_t wanted_ = 0;  // the file the caller asks for next
    static constexpr std::size_t none = ~std::size_t{0};
    std::size_t awaited_ = none;  // the file the caller waits for
    unsigned idle_ = 0;           // readers waiting for work
    bool stop_ = false;
    std::vector<std::thread> readers_;
};

}  // namespace torvela::platform
