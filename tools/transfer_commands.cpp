// The commands that move data records in and out of a set, and the one that writes the demo.
#include "transfer_commands.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "check_command.h"
#include "csv_transfer.h"
#include "database_files.h"
#include "demo_files.h"
#include "description_text.h"
#include "platform/host_files.h"
#include "store/text.h"
#include "vcard_transfer.h"

namespace torvela::transfer_commands {

namespace {

namespace fs = std::filesystem;
namespace files = database_files;
// Moves records between a database set and CSV or vCard text, and writes the demo files. Export
// reads the set and prints to stdout. Import changes an image in memory and writes the set once,
// after the whole input has been taken without errors. The demo is made in two passes, the first
// to parse and lock its sets, the second to write. Callers of import_records take the set's lock
// themselves and pass it in, while write_demo takes its own.
constexpr int exit_invalid = 1;

DayCode local_today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0, so tm_year 99 and tm_mon 0 become 1999 and 1.
    return day_code(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

bool vcard_mapping(const database_text::DatabaseImage& image, const TransferOptions& options,
                   vcard_transfer::Mapping& mapping)
{
    std::string error;
    if (options.map.empty()) {
        mapping = vcard_transfer::default_mapping(image);
    } else if (!vcard_transfer::parse_mapping(image, options.map, mapping, error)) {
        std::fprintf(stderr, "torvela-db: %s\n", error.c_str());
        return false;
    }
    // A set keeps names as "Family, Given"; a card shows them given name first, with N.
    mapping.name_parts = true;
    return true;
}

// Row 0 marks an error of the file as a whole, and a column above 0 adds the place within the row:
// "list.csv: row 3, column 2: ...". The caller names the unit, a row for CSV and a line for
// vCards.
void report(const std::string& file, const std::vector<record_transfer::ImportError>& errors,
            const char* row_name)
{
    for (const auto& e : errors) {
        if (e.row == 0) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), e.message.c_str());
        } else if (e.column > 0) {
            std::fprintf(stderr, "%s: %s %d, column %d: %s\n", file.c_str(), row_name, e.row,
                         e.column, e.message.c_str());
        } else {
            std::fprintf(stderr, "%s: %s %d: %s\n", file.c_str(), row_name, e.row,
                         e.message.c_str());
        }
    }
}

}  // namespace

int export_records(const std::string& menu_file, const TransferOptions& options)
{
    std::string error;
    const auto image = files::read_set(menu_file, error);
    if (!image) {
        std::fprintf(stderr, "torvela-db: %s\n", error.c_str());
        return exit_invalid;
    }
    if (options.vcard) {
        vcard_transfer::Mapping mapping;
        // Checked before anything is printed, so a bad mapping leaves stdout empty.
        if (!vcard_mapping(*image, options, mapping)) {
            return exit_invalid;
        }
        std::cout << vcard_transfer::export_vcards(*image, mapping, options.all);
    } else {
        std::cout << csv_transfer::export_csv(*image, options.all);
    }
    return std::cout.flush() ? 0 : exit_invalid;
}

// csv_file holds vCards when options.vcard is set. The set is read first, then the input, and the
// image is changed only in memory until write_set.
int import_records(const std::string& menu_file, const std::string& csv_file,
                   platform::FileFaults* faults, const TransferOptions& options,
                   platform::FileLock* set_lock)
{
    std::string error;
    auto image = files::read_set(menu_file, error);
    if (!image) {
        std::fprintf(stderr, "torvela-db: %s\n", error.c_str());
        return exit_invalid;
    }
    const auto csv = files::WholeFile::read(csv_file, &error);
    if (!csv) {
        std::fprintf(stderr, "torvela-db: %s\n", error.c_str());
        return exit_invalid;
    }
    record_transfer::ImportResult result;
    if (options.vcard) {
        vcard_transfer::Mapping mapping;
        if (!vcard_mapping(*image, options, mapping)) {
            return exit_invalid;
        }
        result = vcard_transfer::import_vcards(*image, csv->bytes(), mapping, local_today(),
                                               options.import);
        // Notes do not stop the import. They are printed before the errors, and also when the
        // errors then keep the set from being written.
        for (const std::string& note : result.notes) {
            std::fprintf(stderr, "%s: %s\n", csv_file.c_str(), note.c_str());
        }
        report(csv_file, result.errors, "line");
    } else {
        csv_transfer::Options csv_options;
        // Update would win if both were set; transfer refuses that pair, so the order matters just
        // for other callers.
        csv_options.rows = options.update   ? csv_transfer::Rows::update
                           : options.append ? csv_transfer::Rows::append
                                            : csv_transfer::Rows::plain;
        csv_options.map = options.map;
        csv_options.skip = options.skip;
        csv_options.import = options.import;
        result = csv_transfer::import_csv(*image, csv->bytes(), local_today(), csv_options);
        report(csv_file, result.errors, "row");
    }
    // All or nothing: one bad row among 500 leaves the set on disk as it was, so the file can be
    // corrected and imported again without doubling the other 499.
    if (!result.errors.empty()) {
        std::fputs("torvela-db: nothing written\n", stderr);
        return exit_invalid;
    }
    // A bare ADDRESS.MDF has an empty parent path, which is turned into "." for the current
    // folder.
    if (!files::write_set(fs::path(menu_file).parent_path().empty()
                              ? fs::path(".")
                              : fs::path(menu_file).parent_path(),
                          *image, error, faults, set_lock)) {
        std::fprintf(stderr, "torvela-db: %s\n", error.c_str());
        return exit_invalid;
    }
    // The summary: what was stored otherwise than the file gave it, and the counts.
    for (const record_transfer::Change& change : result.changes) {
        std::printf("%s: %s\n", csv_file.c_str(), record_transfer::summary_line(change).c_str());
    }
    std::printf("%s: %s\n", csv_file.c_str(), record_transfer::summary_total(result.tally).c_str());
    // By now the set is written, so status 1 from here means that the summary could not be
    // printed, not that the import was undone.
    return std::fflush(stdout) == 0 ? 0 : exit_invalid;
}

int write_demo(const std::string& directory)
{
    std::error_code made;
    fs::create_directories(directory, made);
    // Every set of the demo is locked before any file is written, as each command that writes
    // one locks it: a set in use leaves the directory as it was.
    std::vector<database_text::DatabaseImage> sets;
    // Runs parallel to sets: both get one entry for each description, in file order. The locks are
    // released when the function returns, after the last write.
    std::vector<std::unique_ptr<platform::FileLock>> locks;
    platform::FileFaults* const faults = nullptr;  // the demo is written as the tool writes it
    for (const auto& file : demo_files::files()) {
        if (!file.description) {
            continue;
        }
        auto result = description_text::parse(file.bytes);
        // Found in the first pass, before a set or text file is written.
        if (!result.errors.empty()) {
            std::fprintf(stderr, "torvela-db: the demo description %s is invalid\n",
                         std::string(file.name).c_str());
            return exit_invalid;
        }
        auto lock =
            database_files::lock_set(fs::path(directory) / (result.image.name + ".MDF"), faults);
        if (!lock) {
            return exit_invalid;
        }
        locks.push_back(std::move(*lock));
        sets.push_back(std::move(result.image));
    }
    // Counts descriptions and not files: with a description, a text and a description, the sets
    // used are 0 and 1. Both loops must go through the files in the same order and skip by the
    // same test.
    std::size_t next_set = 0;
    for (const auto& file : demo_files::files()) {
        if (file.description) {
            std::string error;
            if (!files::write_set(directory, sets[next_set], error, faults,
                                  locks[next_set].get())) {
                std::fprintf(stderr, "torvela-db: %s\n", error.c_str());
                return exit_invalid;
            }
            ++next_set;
            continue;
        }
        // The demo's text files get CR LF line ends, as DOS text files have them (the build
        // copies them the same way).
        std::string text;
        for (const char c : file.bytes) {
            // A line end that already has its CR is left alone, so "a\r\n" does not get a second
            // one. The empty test guards back() when the file begins with a line end.
            if (c == '\n' && (text.empty() || text.back() != '\r')) {
                text += '\r';
            }
            text += c;
        }
        std::string error;
        if (!platform::host_file::replace_whole(
                faults, (fs::path(directory) / std::string(file.name)).string(), text, error)) {
            std::fprintf(stderr, "torvela-db: %s\n", error.c_str());
            return exit_invalid;
        }
    }
    return 0;
}

}  // namespace torvela::transfer_commands
