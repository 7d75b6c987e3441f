// torvela-db sync: the lock, the files of both sides, and the order in which they are written.
#include "sync_command.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>
#include <thread>

#include "check_command.h"
#include "database_files.h"
#include "platform/host_files.h"
#include "sync_plan.h"
#include "sync_state.h"

namespace torvela::sync_command {

namespace {

namespace fs = std::filesystem;
namespace files = database_files;

// Matched as is, so a file named A.VCF is not taken for a card.
constexpr std::string_view card_extension = ".vcf";
constexpr auto lock_poll = std::chrono::milliseconds(100);

// Returns the exit code as well as printing, so that a caller can leave with one return statement.
int fail(const std::string& message)
{
    std::fprintf(stderr, "torvela-db: %s\n", message.c_str());
    return exit_error;
}

// The tm structure counts years from 1900 and months from 0, hence the two additions before
// day_code.
DayCode local_today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return day_code(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// Builds the 8-4-4-4-12 form: a hyphen goes before every group but the first, so the hyphens land
// at indexes 8, 13, 18 and 23. The two fixed positions below depend on that layout.
std::string random_uid()
{
    std::random_device random;
    std::uniform_int_distribution<int> digit(0, 15);
    static constexpr char digits[] = "0123456789abcdef";
    std::string uid;
    for (const int group : {8, 4, 4, 4, 12}) {
        uid += uid.empty() ? "" : "-";
        for (int k = 0; k < group; ++k) {
            uid += digits[digit(random)];
        }
    }
    // Index 14 is the first digit of the third group, index 19 the first of the fourth. There, 8
    // plus a remainder of 0 to 3 picks 8, 9, a or b.
    uid[14] = '4';  // a random UUID (version 4, variant 1)
    uid[19] = digits[8 + digit(random) % 4];
    return uid;
}

// Changes ASCII letters only, whatever the locale; other bytes pass through unchanged.
std::string upper(std::string text)
{
    for (char& c : text) {
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
    return text;
}

struct SetPaths {
    fs::path directory;
    std::string base;  // upper case
    [[nodiscard]] fs::path file(const char* extension) const
    {
        return files::sibling(directory, base + extension);
    }
};

// The base ends at the first dot, not the last: data/names.mdf gives the directory data and the
// base NAMES, while a.b.mdf gives A. A name without a dot is taken whole, and a bare file name
// gets the directory ".".
SetPaths set_paths(const std::string& menu_file)
{
    const fs::path menu(menu_file);
    const std::string name = menu.filename().string();
    return {menu.parent_path().empty() ? fs::path(".") : menu.parent_path(),
            upper(name.substr(0, name.find('.')))};
}

// True only when the lock is held elsewhere. Any other failure to lock counts as not in use, so
// the caller goes on to lock_set and gets the result there.
bool in_use(const fs::path& data_file, const platform::FileFaults* faults)
{
    platform::FileLock probe;
    return probe.lock(data_file.string(), faults) == platform::FileLock::Result::in_use;
}

// The set's lock, as every writing command of the tool takes it; waiting for it when asked.
std::optional<std::unique_ptr<platform::FileLock>> take_lock(const std::string& menu_file,
                                                             const SetPaths& paths,
                                                             int wait_seconds,
                                                             platform::FileFaults* faults)
{
    auto lock = database_files::lock_set(menu_file, faults);
    if (lock || wait_seconds <= 0) {
        return lock;
    }
    std::fprintf(stderr, "torvela-db: waiting up to %d seconds for it\n", wait_seconds);
    // The steady clock keeps the wait at its length even if the system time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(lock_poll);
        // The probe and lock_set are separate steps, so another process may take the set in
        // between; lock_set then gives nothing and the loop waits on until the deadline.
        if (!in_use(paths.file(".DTA"), faults)) {
            lock = database_files::lock_set(menu_file, faults);
            if (lock) {
                return lock;
            }
        }
    }
    return std::nullopt;
}

// The cards of the folder: its plain .vcf files, not hidden (a card being written is a hidden
// new file until it takes its name).
bool read_folder(const fs::path& folder, std::map<std::string, std::string>& cards,
                 std::string& error)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // is_regular_file follows links, so a link to a card passes it and needs the is_symlink
        // test to be left out.
        if (name.starts_with(".") || !name.ends_with(card_extension) || !it->is_regular_file(ec) ||
            it->is_symlink(ec)) {
            continue;
        }
        auto bytes = files::read_file(it->path(), &error);
        if (!bytes) {
            return false;
        }
        // The key is the bare file name without the folder, the same key write_plan looks up to
        // tell a new card from a rewritten one.
        cards.emplace(name, std::move(*bytes));
    }
    if (ec) {
        error = folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// Nothing returned has two meanings, told apart by readable: true means there is no state yet,
// false that the file is there but cannot be read or parsed. sync goes on in the first case and
// stops in the second.
std::optional<sync_state::State> read_state(const fs::path& path, bool& readable,
                                            std::string& error)
{
    readable = true;
    std::error_code ec;
    // symlink_status does not follow a link, so a dangling link counts as a present file that
    // fails to read, not as a missing state.
    if (!fs::exists(fs::symlink_status(path, ec))) {
        return std::nullopt;
    }
    const auto text = files::read_file(path, &error);
    if (!text) {
        readable = false;
        return std::nullopt;
    }
    auto state = sync_state::parse(*text, error);
    if (!state) {
        error = path.string() + ": " + error;
        readable = false;
    }
    return state;
}

// Cards first, then the set, then the state: a run that ends between two of them leaves every
// file whole, and the next run finds each contact either as before or the same on both sides
// (which it takes as synced) and goes on from there. New cards come before rewritten ones: a
// conflict's copy of a card is written before that card takes the record's version, so that
// no moment holds neither.
bool write_plan(const fs::path& folder, const SetPaths& paths, const sync_plan::Plan& plan,
                const std::map<std::string, std::string>& cards, platform::FileLock* lock,
                platform::FileFaults* faults, std::string& error)
{
    for (const bool rewrites : {false, true}) {
        std::vector<std::pair<std::string, std::string_view>> group;
        for (const auto& [file, bytes] : plan.card_writes) {
            // With a.vcf in the folder and writes for a.vcf and b.vcf, the first pass (false)
            // takes b.vcf and the second (true) a.vcf.
            if (cards.contains(file) == rewrites) {
                group.emplace_back(file, bytes);
            }
        }
        if (!platform::host_file::replace_files(faults, folder.string(), group, error)) {
            return false;
        }
    }
    for (const std::string& file : plan.card_removals) {
        std::error_code ec;
        // remove also returns false when the file is already gone, but then leaves ec clear; only
        // a set ec is an error.
        if (!fs::remove(folder / file, ec) && ec) {
            error = "cannot remove " + (folder / file).string() + ": " + ec.message();
            return false;
        }
    }
    if (plan.database_changed &&
        !files::write_set(paths.directory, plan.image, error, faults, lock)) {
        return false;
    }
    // Written even when the set itself did not change, since the cards or the state may have.
    return platform::host_file::replace_whole(faults, paths.file(".SYN").string(),
                                              sync_state::to_text(plan.state), error);
}

}  // namespace

int sync(const std::string& menu_file, const std::string& directory, const SyncOptions& options,
         platform::FileFaults* faults, const std::function<std::string()>& new_uid)
{
    const SetPaths paths = set_paths(menu_file);
    // Taken before the set is read and held until sync returns, so the image the plan is made from
    // is still the current one when write_set replaces it.
    const auto lock = take_lock(menu_file, paths, options.wait_seconds, faults);
    if (!lock) {
        return fail("nothing written");
    }
    std::string error;
    const auto image = files::read_set(menu_file, error);
    if (!image) {
        return fail(error);
    }
    sync_plan::Request request;
    // The request only points to the image, so the image must outlive the planning.
    request.image = &*image;
    if (options.map.empty()) {
        request.mapping = vcard_transfer::default_mapping(*image);
    } else if (!vcard_transfer::parse_mapping(*image, options.map, request.mapping, error)) {
        return fail(error);
    }
    bool state_readable = true;
    request.state = read_state(paths.file(".SYN"), state_readable, error);
    if (!state_readable) {
        return fail(error + "; nothing written");
    }
    std::error_code ec;
    // weakly_canonical also accepts a folder that does not exist yet, and brings different
    // spellings of one path, such as cards and ./cards, to the same text for the request.
    const fs::path folder = fs::weakly_canonical(fs::absolute(directory, ec), ec);
    request.directory = folder.string();
    if (!fs::is_directory(folder, ec)) {
        // A state means an earlier sync, so a missing folder is refused here and not made anew as
        // an empty one. A dry run must not create anything either.
        if (request.state || options.dry_run) {
            return fail(directory + ": not a folder; nothing written");
        }
        if (!fs::create_directories(folder, ec)) {
            return fail("cannot make the folder " + directory + ": " + ec.message());
        }
    }
    if (!read_folder(folder, request.cards, error)) {
        return fail(error + "; nothing written");
    }
    request.merge = options.merge;
    request.allow_links = options.allow_links;
    request.today = local_today();
    request.new_uid = new_uid ? new_uid : random_uid;
    const sync_plan::Plan plan = sync_plan::plan(request);
    // Every problem is printed before giving up, so the user sees them all in one run.
    for (const std::string& problem : plan.errors) {
        std::fprintf(stderr, "torvela-db: %s\n", problem.c_str());
    }
    if (!plan.errors.empty()) {
        return fail("nothing written");
    }
    // The report comes out before anything is written, so its lines can appear even when
    // write_plan then fails.
    for (const std::string& line : plan.report) {
        std::printf("%s%s\n", options.dry_run ? "would: " : "", line.c_str());
    }
    if (options.dry_run) {
        std::printf("dry run: %s; nothing written\n", sync_plan::summary(plan.counts).c_str());
        // Output is buffered, so a failed write, to a full disk for example, may only show at the
        // flush.
        return std::fflush(stdout) == 0 ? exit_done : exit_error;
    }
    if (!write_plan(folder, paths, plan, request.cards, lock->get(), faults, error)) {
        return fail(error);
    }
    std::printf("sync: %s\n", sync_plan::summary(plan.counts).c_str());
    if (std::fflush(stdout) != 0) {
        return exit_error;
    }
    // Conflicts do not stop the writing; the separate exit code only tells the caller that some
    // were found.
    return plan.counts.conflicts > 0 ? exit_conflicts : exit_done;
}

int run(const std::vector<std::string>& arguments)
{
    SyncOptions options;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--merge") {
            options.merge = true;
        } else if (argument == "--dry-run") {
            options.dry_run = true;
        } else if (argument == "--allow-links") {
            options.allow_links = true;
        } else if ((argument == "--map" || argument == "--wait") && i + 1 < arguments.size()) {
            // Reached only when another argument follows. A trailing --map or --wait falls through
            // to the unknown option message.
            const std::string& value = arguments[++i];
            if (argument == "--map") {
                options.map = value;
                continue;
            }
            try {
                std::size_t used = 0;
                options.wait_seconds = std::stoi(value, &used);
                // stoi stops at the first character that is no digit: 10s gives 10 with used 2
                // against a size of 3, and is refused. The throw joins stoi's own exceptions for
                // text without a number or out of range in one handler.
                if (used != value.size() || options.wait_seconds < 0) {
                    throw std::invalid_argument(value);
                }
            } catch (const std::exception&) {
                std::fprintf(stderr, "torvela-db: sync --wait %s: not a number of seconds\n",
                             value.c_str());
                return exit_usage;
            }
        } else if (argument.starts_with("--")) {
            std::fprintf(stderr, "torvela-db: sync %s: unknown option\n", argument.c_str());
            return exit_usage;
        } else {
            names.push_back(argument);
        }
    }
    // Options may stand before, between or after the two names, but the names keep their order:
    // the menu file, then the folder.
    if (names.size() != 2) {
        std::fputs(
            "usage: torvela-db sync [--map MAP] [--merge] [--dry-run] [--allow-links] [--wait "
            "SECONDS] "
            "NAME.MDF DIR\n",
            stderr);
        return exit_usage;
    }
    return sync(names[0], names[1], options, nullptr);
}

}  // namespace torvela::sync_command
