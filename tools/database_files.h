// Reading and writing a database set on the host file system for torvela-db and the tests:
// the four files next to each other, found whatever the case of their names.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_files.h"
#include "store/database_image.h"

namespace torvela::database_files {

// Reads NAME.MDF and the files beside it; nullopt (with the reason in error) when the menu
// file cannot be read.
[[nodiscard]] std::optional<database_text::DatabaseImage> read_set(
    const std::filesystem::path& menu_file, std::string& error);

// Writes the set into a directory (each file through a temporary file renamed over the old
// one); a keyword file that the set no longer has is removed. The whole is one change under
// the set's rollback journal: a crash part-way is undone by the next writer. false with the
// reason in error, the set as it was.
// With the set's lock (on its .DTA, empty when there was none), the new .DTA is locked before
// it takes the name and the lock moves to it: a program that opens the set meanwhile finds it
// in use until the lock is released, never a set half written.
// Each of these changes files through the fault seam faults (nullptr in the tool).
[[nodiscard]] bool write_set(const std::filesystem::path& directory,
                             const database_text::DatabaseImage& image, std::string& error,
                             platform::FileFaults* faults, platform::FileLock* set_lock = nullptr);

// Rolls back the journal of a change to the set that did not end (the caller holds the set's
// lock) and says so on standard error; true when there was none or it is rolled back. A set that
// cannot be written and holds one is refused, with the reason in error.
[[nodiscard]] bool roll_back_unfinished_change(const std::filesystem::path& menu_file,
                                               std::string& error, platform::FileFaults* faults);

// The existing file in a directory whose name is this one but for case, else the name itself.
[[nodiscard]] std::filesystem::path sibling(const std::filesystem::path& directory,
                                            const std::string& name);

// A whole plain file; nullopt when it cannot be read, with "PATH: reason" in reason.
[[nodiscard]] std::optional<std::string> read_file(const std::filesystem::path& path,
                                                   std::string* reason = nullptr);

// The bytes of NAME.MDF and of the files beside it (nullopt for those missing), and the base
// name in upper case; nullopt with "PATH: reason" in error when one that is there cannot be read.
[[nodiscard]] std::optional<database_text::FileContents> read_contents(
    const std::filesystem::path& menu_file, std::string& base, std::string& error);

// A whole file in memory for reading only. A large one is read into memory mapped for it alone
// (in huge pages where the system gives them), so that 20 MB cost a few page faults instead of
// one every 4 KiB; a small one is held as a string.
class WholeFile {
public:
    // nullopt when it cannot be read, with "PATH: reason" in reason.
    [[nodiscard]] static std::optional<WholeFile> read(const std::filesystem::path& path,
                                                       std::string* reason);
    WholeFile(WholeFile&& other) noexcept;
    WholeFile& operator=(WholeFile&& other) noexcept;
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;
    ~WholeFile();

    [[nodiscard]] std::string_view bytes() const;

private:
    WholeFile() = default;
    void release();

    void* memory_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    std::string held_;
};

// The four files of a set, as one kind of holder of bytes.
template <typename Bytes>
struct SetFiles {
    Bytes menu;
    std::optional<Bytes> data;
    std::optional<Bytes> lines;
    std::optional<Bytes> keywords;
};

// As read_contents, each file a WholeFile.
[[nodiscard]] std::optional<SetFiles<WholeFile>> read_whole_files(
    const std::filesystem::path& menu_file, std::string& base, std::string& error);

// Locks the set of NAME.MDF (its .DTA, as the program does while it has it open) for the time a
// command writes it. nullopt, after one line on standard error, when another program has it.
// A set without a .DTA yet needs no lock: an empty lock is returned.
[[nodiscard]] std::optional<std::unique_ptr<platform::FileLock>> lock_set(
    const std::filesystem::path& menu_file, platform::FileFaults* faults);

}  // namespace torvela::database_files
