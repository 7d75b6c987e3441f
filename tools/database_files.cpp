// The database set on the host file system.
#include "database_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/host_files.h"
#include "platform/rollback_journal.h"

namespace torvela::database_files {

namespace fs = std::filesystem;

namespace {

std::string upper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
    return text;
}

}  // namespace

std::optional<std::string> read_file(const fs::path& path, std::string* reason)
{
    const auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (reason != nullptr) {
            *reason = path.string() + ": " + why;
        }
        return std::nullopt;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return fail(std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool directory = S_ISDIR(info.st_mode);
        ::close(fd);
        return fail(directory ? "is a directory" : "is not a plain file");
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return fail(std::strerror(error));
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

std::optional<database_text::FileContents> read_contents(const fs::path& given, std::string& base,
                                                         std::string& error)
{
    // A name typed in another case than the file's, as DOS names are, still finds it.
    const fs::path menu_file = sibling(given.parent_path(), given.filename().string());
    const auto menu = read_file(menu_file, &error);
    if (!menu) {
        return std::nullopt;
    }
    const std::string file_name = menu_file.filename().string();
    base = upper(file_name.substr(0, file_name.find('.')));
    const fs::path directory = menu_file.parent_path();
    database_text::FileContents contents;
    contents.menu = *menu;
    // A file beside it that is missing is a set without it; one that is there but cannot be
    // read is an error.
    const auto optional_file = [&](const char* extension, std::optional<std::string>& into) {
        const fs::path path = sibling(directory, base + extension);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(path, ec))) {
            return true;
        }
        into = read_file(path, &error);
        return into.has_value();
    };
    if (!optional_file(".DTA", contents.data) || !optional_file(".LIN", contents.lines) ||
        !optional_file(".KEY", contents.keywords)) {
        return std::nullopt;
    }
    return contents;
}

fs::path sibling(const fs::path& directory, const std::string& name)
{
    std::error_code ec;
    const fs::path exact = directory / name;
    if (fs::exists(exact, ec)) {
        return exact;
    }
    for (fs::directory_iterator it(directory.empty() ? "." : directory, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (upper(it->path().filename().string()) == upper(name) && it->is_regular_file(ec)) {
            return it->path();
        }
    }
    return exact;
}

std::optional<database_text::DatabaseImage> read_set(const fs::path& given, std::string& error)
{
    std::string base;
    const auto contents = read_contents(given, base, error);
    if (!contents) {
        return std::nullopt;
    }
    return database_text::image_from_bytes(base, *contents);
}

namespace {

// The order in which a set's files are replaced: each file only ever refers to what the files
// before it already hold (records name their LineRecords, keywords name records, the menu file
// describes the rest), so that a set stopped between two files is still whole.
constexpr int data_file_order = 1;

int write_order(const std::string& name)
{
    const auto dot = name.rfind('.');
    const std::string extension = upper(dot == std::string::npos ? "" : name.substr(dot + 1));
    if (extension == "LIN") {
        return 0;
    }
    if (extension == "DTA") {
        return data_file_order;
    }
    return extension == "KEY" ? 2 : 3;
}

}  // namespace

namespace {

// The files the set's change replaces or removes, each with its new bytes (none: removed).
struct PlannedFile {
    fs::path target;
    std::optional<std::string> bytes;
    platform::FileLock* lock = nullptr;
};

bool fail_with(std::string& error, const std::string& what, int host_error)
{
    error = what + ": " + std::strerror(host_error);
    return false;
}

}  // namespace

bool write_set(const fs::path& directory, const database_text::DatabaseImage& image,
               std::string& error, platform::FileLock* set_lock)
{
    std::error_code ec;
    fs::create_directories(directory, ec);
    const auto all = database_text::file_bytes(image);
    std::vector<std::pair<std::string, std::string>> files(all.begin(), all.end());
    std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return write_order(a.first) < write_order(b.first);
    });
    std::vector<PlannedFile> planned;
    for (const auto& [name, bytes] : files) {
        const fs::path target = sibling(directory, name);
        // A file that already holds these bytes is left alone, but not what a killed writer
        // of it left behind.
        if (const auto old = read_file(target); old && *old == bytes) {
            platform::host_file::remove_abandoned_new_files(target.string());
            continue;
        }
        planned.push_back(
            {target, bytes, write_order(name) == data_file_order ? set_lock : nullptr});
    }
    if (!image.keywords) {
        const fs::path stale = sibling(directory, image.name + ".KEY");
        if (fs::exists(fs::symlink_status(stale, ec))) {
            planned.push_back({stale, std::nullopt, nullptr});
        }
    }
    if (planned.empty()) {
        return true;
    }
    // The files are replaced one after another; the journal puts them all back as they were
    // when the change does not end.
    platform::RollbackJournal journal;
    journal.place_beside(sibling(directory, image.name + ".DTA").string());
    if (const int result = journal.begin(); result != 0) {
        return fail_with(error, "cannot begin a change of " + image.name, result);
    }
    for (const PlannedFile& file : planned) {
        if (const int result = journal.save_file(file.target.string()); result != 0) {
            return fail_with(error, "cannot read " + file.target.string(), result);
        }
    }
    if (const int result = journal.make_durable(); result != 0) {
        (void)journal.roll_back();
        return fail_with(
            error, "cannot write the journal " + platform::journal_path_for(journal.data_path()),
            result);
    }
    for (const PlannedFile& file : planned) {
        const bool done = file.bytes
                              ? platform::host_file::replace_whole(file.target.string(),
                                                                   *file.bytes, error, file.lock)
                              : (platform::host_file::remove(file.target.string()) == 0 ||
                                 !fail_with(error, "cannot remove " + file.target.string(), errno));
        if (!done) {
            (void)journal.roll_back();
            return false;
        }
    }
    if (const int result = journal.commit(); result != 0) {
        return fail_with(error, "cannot end the change of " + image.name, result);
    }
    return true;
}

bool roll_back_unfinished_change(const fs::path& menu_file, std::string& error)
{
    const fs::path directory =
        menu_file.parent_path().empty() ? fs::path(".") : menu_file.parent_path();
    const std::string name = menu_file.filename().string();
    const fs::path data = sibling(directory, upper(name.substr(0, name.find('.'))) + ".DTA");
    if (!platform::journal_present(data.string())) {
        return true;
    }
    const std::string journal = platform::journal_path_for(data.string());
    if (!platform::host_file::can_write(directory.string())) {
        error = menu_file.string() + " cannot be written and holds the journal " + journal +
                " of a change that did not end";
        return false;
    }
    if (const int result = platform::roll_back_journal(data.string()); result != 0) {
        return fail_with(error, "cannot roll back the journal " + journal, result);
    }
    std::fprintf(stderr, "torvela-db: an unfinished change to %s was undone\n",
                 menu_file.string().c_str());
    return true;
}

std::optional<std::unique_ptr<platform::FileLock>> lock_set(const fs::path& menu_file)
{
    const fs::path directory = menu_file.parent_path();
    const std::string name = menu_file.filename().string();
    std::string base = name.substr(0, name.find('.'));
    for (char& c : base) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
    }
    const fs::path data = sibling(directory.empty() ? fs::path(".") : directory, base + ".DTA");
    auto lock = std::make_unique<platform::FileLock>();
    std::error_code ec;
    if (!fs::exists(data, ec)) {
        // A change that made the set and did not end can leave a journal and no .DTA yet.
        if (std::string error; !roll_back_unfinished_change(menu_file, error)) {
            std::fprintf(stderr, "torvela-db: %s\n", error.c_str());
            return std::nullopt;
        }
        return lock;
    }
    // Started from the program, which holds the set: the program hands its lock down.
    if (lock->lock_or_inherit(data.string()) == platform::FileLock::Result::in_use) {
        std::fprintf(stderr, "torvela-db: %s is in use by another program\n",
                     data.string().c_str());
        return std::nullopt;
    }
    // Whoever holds the lock to write undoes a change that a crash cut short, first.
    if (std::string error; !roll_back_unfinished_change(menu_file, error)) {
        std::fprintf(stderr, "torvela-db: %s\n", error.c_str());
        return std::nullopt;
    }
    return lock;
}

}  // namespace torvela::database_files
