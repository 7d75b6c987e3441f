// The rollback journal that makes a change to several places of a database whole or nothing.
// Before the first write of a change, the old bytes of every region it writes and the old length
// of every file it touches go to a hidden journal file beside the data file, flushed to disk with
// its directory; then the change is made and flushed; then the journal is removed. A journal
// found afterwards belongs to a change that never ended: putting its bytes back gives the files
// exactly as they were before that change.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace torvela::platform {

class FileFaults;

// The journal of the database whose data file is data_host_path: ".NAME.DTA-journal" beside it.
[[nodiscard]] std::string journal_path_for(const std::string& data_host_path);
[[nodiscard]] bool journal_present(const std::string& data_host_path);

// Puts back what the journal beside a data file saved, then removes the journal. The caller
// holds the database's lock. Returns 0 (also when there was no journal) or the host errno; on a
// failure the journal stays, to be rolled back by the next writer.
[[nodiscard]] int roll_back_journal(const std::string& data_host_path, FileFaults* faults);

class RollbackJournal {
public:
    RollbackJournal() = default;
    // A change never ended by commit or roll_back is rolled back (an error that ended it).
    ~RollbackJournal();
    RollbackJournal(const RollbackJournal&) = delete;
    RollbackJournal& operator=(const RollbackJournal&) = delete;

    // The data file beside which the journal of every change is kept, and the fault seam its
    // writes consult (none in the program).
    void place_beside(const std::string& data_host_path, FileFaults* faults);
    [[nodiscard]] const std::string& data_path() const;

    // Each returns 0 or the host errno.
    [[nodiscard]] int begin();
    [[nodiscard]] bool active() const;
    // Saves the bytes from offset on of the open file fd (host_path names it) as they are now,
    // with the file's length, unless this change saved them already. Only noted: make_durable
    // writes them.
    [[nodiscard]] int save_region(int fd, const std::string& host_path, std::uint64_t offset,
                                  std::uint64_t length);
    // Saves a whole file that is about to be replaced or removed, or that it is not there.
    [[nodiscard]] int save_file(const std::string& host_path);
    // Writes what was saved to the journal and flushes it (and, the first time, its directory)
    // to disk. Called before each write to the files, so nothing is changed that the journal
    // cannot put back.
    [[nodiscard]] int make_durable();
    // Ends the change as made: flushes the files it wrote, then removes the journal.
    [[nodiscard]] int commit();
    // Ends the change as not made: every saved byte and length is put back.
    [[nodiscard]] int roll_back();

private:
    struct SavedFile {
        std::string host_path;
        std::uint16_t id = 0;
    };
    [[nodiscard]] int note_file(int fd, const std::string& host_path, std::uint16_t& id);
    void end();

    std::string data_path_;
    FileFaults* faults_ = nullptr;
    bool active_ = false;
    bool created_ = false;  // the journal file exists on disk
    int journal_fd_ = -1;
    std::string pending_;  // entries saved but not yet in the journal file
    std::vector<SavedFile> files_;
    std::set<std::tuple<std::uint16_t, std::uint64_t, std::uint64_t>> saved_regions_;
};

}  // namespace torvela::platform
