// torvela-db check.
#include "check_command.h"

#include <cstdio>

#include "database_check.h"
#include "database_files.h"
#include "demo_files.h"
#include "platform/rollback_journal.h"

namespace torvela::check_command {

namespace fs = std::filesystem;
namespace files = database_files;

namespace {

// Checks a database set for inconsistencies, can write a repaired copy, and separately lists the
// files the demo would replace. The set is read whole once, and both the check and the repair work
// from those same bytes. Problems decide the exit code, while notes are only printed. The demo
// listing shares no state with the check.
constexpr int exit_unsound = 1;
constexpr const char* repaired_suffix = "-REPAIRED";

// Writes the copy under a name of its own: base SALES gives SALES-REPAIRED.MDF. The menu file is
// written first, then each optional file that contents holds, and the first failure ends the
// chain, so the success message means every write succeeded.
bool write_repaired(const fs::path& directory, const std::string& base,
                    const database_text::FileContents& contents, platform::FileFaults* faults)
{
    const std::string name = base + repaired_suffix;
    const auto write = [&](const char* extension, const std::string& bytes) {
        const fs::path target = directory / (name + extension);
        std::string error;
        if (!platform::host_file::replace_whole(faults, target.string(), bytes, error)) {
            std::fprintf(stderr, "torvela-db: %s\n", error.c_str());
            return false;
        }
        return true;
    };
    if (!write(".MDF", contents.menu) || (contents.data && !write(".DTA", *contents.data)) ||
        (contents.lines && !write(".LIN", *contents.lines)) ||
        (contents.keywords && !write(".KEY", *contents.keywords))) {
        return false;
    }
    std::printf("repaired copy written as %s\n", (directory / (name + ".MDF")).string().c_str());
    return true;
}

}  // namespace

int check_set(const std::string& menu_file, bool repair, platform::FileFaults* faults)
{
    std::string base;
    std::string error;
    const auto held = files::read_whole_files(menu_file, base, error);
    if (!held) {
        std::fprintf(stderr, "torvela-db: %s\n", error.c_str());
        return exit_unsound;
    }
    // An absent file stays nullopt, which keeps it distinct from a file that is there but empty.
    // The views own no bytes, so held has to outlive them, up to the copies made for the repair.
    const auto view = [](const std::optional<files::WholeFile>& file) {
        return file ? std::optional<std::string_view>(file->bytes()) : std::nullopt;
    };
    const database_check::FileViews views{held->menu.bytes(), view(held->data), view(held->lines),
                                          view(held->keywords)};
    auto report = database_check::check(base, views);
    // A change that did not end is left to the next writer, which rolls it back.
    const fs::path directory_of_set = fs::path(menu_file).parent_path().empty()
                                          ? fs::path(".")
                                          : fs::path(menu_file).parent_path();
    // A leftover journal counts as a problem, put first so that it is printed before the others.
    // It alone is enough to make the result 1.
    if (const fs::path data = files::sibling(directory_of_set, base + ".DTA");
        platform::journal_present(data.string())) {
        report.problems.insert(report.problems.begin(),
                               "the journal " + platform::journal_path_for(data.string()) +
                                   " of a change that did not end is there; the next program "
                                   "or torvela-db command that writes the database rolls it "
                                   "back");
    }
    for (const std::string& problem : report.problems) {
        std::printf("%s\n", problem.c_str());
    }
    // Notes leave the verdict alone: a set with two notes and no problems is still reported as
    // sound and returns 0.
    for (const std::string& note : report.notes) {
        std::printf("note: %s\n", note.c_str());
    }
    if (report.problems.empty()) {
        std::printf("%s: sound\n", base.c_str());
        return 0;
    }
    if (repair) {
        const fs::path directory = fs::path(menu_file).parent_path();
        const auto copy = [](const std::optional<std::string_view>& bytes) {
            return bytes ? std::optional<std::string>(*bytes) : std::nullopt;
        };
        const database_text::FileContents contents{std::string(views.menu), copy(views.data),
                                                   copy(views.lines), copy(views.keywords)};
        if (!write_repaired(directory.empty() ? fs::path(".") : directory, base,
                            database_check::repaired(contents), faults)) {
            return exit_unsound;
        }
    }
    // A repair that succeeds still returns 1, because the set that was checked remains as it was.
    return exit_unsound;
}

// A plain demo file counts under its own name. A description is parsed and its set built in
// memory, only to learn the names of the files it would become.
std::vector<fs::path> demo_files_present(const fs::path& directory)
{
    std::vector<std::string> names;
    for (const auto& file : demo_files::files()) {
        if (!file.description) {
            names.emplace_back(file.name);
            continue;
        }
        const auto parsed = database_text::parse(file.bytes);
        for (const auto& [name, bytes] : database_text::file_bytes(parsed.image)) {
            names.push_back(name);
        }
    }
    std::vector<fs::path> present;
    for (const std::string& name : names) {
        const fs::path path = files::sibling(directory, name);
        std::error_code ec;
        // symlink_status does not follow links, so a link whose target is gone still counts as
        // present. Passing ec keeps a failed lookup from throwing.
        if (fs::exists(fs::symlink_status(path, ec))) {
            present.push_back(path);
        }
    }
    return present;
}

}  // namespace torvela::check_command
