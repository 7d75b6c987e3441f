// Reading for the search across files: the next files of a listing read on helper threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace torvela::platform {

// Small files of one directory read ahead on helper threads, each looked at right after it is
// read by the thread that read it. The caller asks for the verdicts strictly in the listing's
// order and waits for one that is not in yet. A file that cannot be read whole (missing, too
// big, not a regular file, a read error) has no verdict: the caller reads it itself, as it
// would without the readers. The threads touch only their own buffers and the verdicts.
//
// The hand-over costs the caller an atomic load per file; a thread sleeps only when it has
// nothing to do (a reader whose next file is too far ahead, the caller whose file is not in).
class FilesReadAhead {
public:
    // Looks at the bytes of a file, which stand at bytes[1] to bytes[size] (bytes[0] and the
    // bytes after the end are there to be read too): true when the caller must see the file.
    using Look = std::function<bool(const std::uint8_t* bytes, std::uint32_t size)>;
    enum class Verdict { unknown, look_at_it, pass_it_over };

    // The files are the host names in the host directory, in the listing's order.
    FilesReadAhead(const std::string& host_directory, std::vector<std::string> host_names,
                   Look look, unsigned readers, std::uint32_t largest = std::uint32_t{1} << 20);
    ~FilesReadAhead();
    FilesReadAhead(const FilesReadAhead&) = delete;
    FilesReadAhead& operator=(const FilesReadAhead&) = delete;

    // The verdict on file k (in the listing's order), waited for; unknown for a file that could
    // not be read whole.
    [[nodiscard]] Verdict verdict(std::size_t k);

private:
    void serve();
    // The next file a reader is to read; none when the readers are to end.
    [[nodiscard]] std::size_t take_next();
    void wake_idle_readers();
    [[nodiscard]] Verdict read_and_look(const std::string& name, std::vector<std::uint8_t>& buffer);

    static constexpr std::size_t none = ~std::size_t{0};
    // A verdict not yet in; the others are a Verdict's value plus one.
    static constexpr int not_in = 0;

    int directory_ = -1;
    std::vector<std::string> names_;
    Look look_;
    std::uint32_t largest_;
    // The readers stay at most this many files before the caller, and those that waited are
    // woken each time the caller has gone a quarter of it further.
    std::size_t ahead_;

    std::unique_ptr<std::atomic<int>[]> verdicts_;
    std::atomic<std::size_t> next_{0};        // the next file a reader takes
    std::atomic<std::size_t> wanted_{0};      // the file the caller asks for next
    std::atomic<std::size_t> awaited_{none};  // the file the caller waits for
    std::atomic<unsigned> idle_{0};           // readers waiting for the caller
    std::atomic<bool> stop_{false};
    std::vector<std::thread> readers_;
};

}  // namespace torvela::platform
