// Reading for the search across files: the files of a directory read on helper threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace torvela::platform {

// The small files of one host directory read on helper threads, each looked at right after it
// is read by the thread that read it. The first helper reads the directory itself, so that the
// reading begins while the caller is still reading and naming the listing; the files are then
// read in the directory's own order. The caller asks for the verdicts by host name, in its
// listing's order, and waits for one that is not in yet; a reader takes the file it waits for
// next. A file that cannot be read whole (missing, too big, not a regular file, a read error)
// or that the helpers did not list has no verdict: the caller reads it itself, as it would
// without the readers. The threads touch only their own buffers and the verdicts.
//
// The readers stay at most `budget` bytes of files ahead of the files asked for. The hand-over
// costs the caller a lookup and an atomic load per file; a thread sleeps only when it has
// nothing to do.
class FilesReadAhead {
public:
    // Looks at the bytes of a file, which stand at bytes[1] to bytes[size] (bytes[0] and the
    // bytes after the end are there to be read too): true when the caller must see the file.
    using Look = std::function<bool(const std::uint8_t* bytes, std::uint32_t size)>;
    // Whether a host name is one the caller may ask for (the others are not read).
    using Wanted = std::function<bool(std::string_view host_name)>;
    enum class Verdict { unknown, look_at_it, pass_it_over };
    struct Limits {
        std::uint32_t largest = std::uint32_t{1} << 20;  // a larger file is left to the caller
        std::uint64_t budget = std::uint64_t{64} << 20;
    };

    FilesReadAhead(const std::string& host_directory, Look look, Wanted wanted, unsigned readers,
                   Limits limits);
    FilesReadAhead(const std::string& host_directory, Look look, Wanted wanted, unsigned readers);
    ~FilesReadAhead();
    FilesReadAhead(const FilesReadAhead&) = delete;
    FilesReadAhead& operator=(const FilesReadAhead&) = delete;

    // The verdict on the file of this host name, waited for; unknown for a file that could
    // not be read whole or was not listed.
    [[nodiscard]] Verdict verdict(const std::string& host_name);

private:
    void list();
    void serve(bool lister);
    // The next file a reader is to read; none when the readers are to end.
    [[nodiscard]] std::size_t take_next();
    [[nodiscard]] bool may_take() const;
    void wake_readers();
    [[nodiscard]] Verdict read_and_look(const std::string& name, std::vector<std::uint8_t>& buffer,
                                        std::uint32_t& got);

    static constexpr std::size_t none = ~std::size_t{0};
    // A verdict not yet in; the others are a Verdict's value plus one.
    static constexpr int not_in = 0;

    int directory_ = -1;
    Look look_;
    Wanted wanted_;
    Limits limits_;

    // Written by the lister before listed_ is set, then only read.
    std::vector<std::string> names_;
    std::unordered_map<std::string, std::size_t> index_;
    std::unique_ptr<std::atomic<int>[]> verdicts_;
    std::unique_ptr<std::atomic<bool>[]> taken_;
    std::unique_ptr<std::uint32_t[]> sizes_;  // the bytes read of each file, with its verdict
    std::atomic<bool> listed_{false};

    std::atomic<std::size_t> next_{0};          // the next file in the directory's order
    std::atomic<std::size_t> awaited_{none};    // the file the caller waits for
    std::atomic<std::int64_t> ahead_bytes_{0};  // read and not yet asked for
    std::atomic<unsigned> idle_{0};             // readers waiting for the caller
    std::atomic<unsigned> progress_{0};         // changed to wake waiting readers
    std::atomic<bool> stop_{false};
    std::vector<std::thread> readers_;
};

}  // namespace torvela::platform
