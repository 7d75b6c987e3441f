// torvela-db: builds a database set from its text description, dumps a set as that text, and
// edits a set through the description in the user's editor.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/version.h"
#include "build_command.h"
#include "check_command.h"
#include "database_files.h"
#include "description_text.h"
#include "platform/host_files.h"
#include "store/database_image.h"
#include "sync_command.h"
#include "transfer_commands.h"

namespace {

namespace fs = std::filesystem;
namespace text = torvela::database_text;
namespace files = torvela::database_files;

// Runs one torvela-db command for each call of the program. main drops the program's name and
// hands the rest to run, which picks the command by its first word and, for most commands, by the
// number of arguments. dump, edit, demo and the option reading for export and import are done
// here; the other commands go straight to their own modules. Results go to stdout and complaints
// to stderr, so a dump can be redirected to a file. The exit status is 0 for success, 1 for a
// command that failed and 2 for a command line that was not understood.
constexpr int exit_invalid = 1;
constexpr int exit_usage = 2;

// The stream is the caller's choice: stdout when help was asked for, stderr when the command line
// was wrong. The text is kept by hand, so a new option in transfer or a new command in run has to
// be added here too.
void usage(std::FILE* to)
{
    std::fputs(
        "usage: torvela-db build SOURCE DIR   write the database described in SOURCE into DIR\n"
        "       torvela-db dump NAME.MDF      write the description of a database\n"
        "       torvela-db edit NAME.MDF      edit a database's description in $VISUAL or $EDITOR\n"
        "       torvela-db export [--all] [--vcard [--map MAP]] NAME.MDF\n"
        "                                     write the data records as CSV (or vCards);\n"
        "                                     --all: empty records too\n"
        "       torvela-db import [--update|--append] [--map MAP] [--skip COLUMNS]\n"
        "                         [IMPORT OPTIONS] NAME.MDF FILE.csv\n"
        "                                     add the records of a CSV file (--update: a row\n"
        "                                     with a Record number changes that record;\n"
        "                                     --append: every row is a new record); MAP is\n"
        "                                     Column=Label,...\n"
        "       torvela-db import --vcard [--map MAP] [IMPORT OPTIONS] NAME.MDF FILE.vcf\n"
        "                                     add a record for each vCard; MAP is\n"
        "                                     PROPERTY=Label,... (FN=Name,TEL;TYPE=CELL=Phone)\n"
        "                                     IMPORT OPTIONS: --cut (cut long values to their\n"
        "                                     field), --strict (refuse characters that code\n"
        "                                     page 437 lacks), --allow-links (let program\n"
        "                                     links in)\n"
        "       torvela-db demo [--force] DIR write the demo database into DIR (--force: over\n"
        "                                     files that are there)\n"
        "       torvela-db check [--repair] NAME.MDF\n"
        "                                     report every inconsistency of a database\n"
        "                                     (--repair: write a mended copy beside it)\n"
        "       torvela-db sync [--map MAP] [--merge] [--dry-run] [--allow-links]\n"
        "                       [--wait SECONDS] NAME.MDF DIR\n"
        "                                     sync the data records both ways with a vdir\n"
        "                                     folder of vCards (vdirsyncer, khard)\n",
        to);
}

// Tells the user what failed, in the tool's one-line form, and gives the failing exit status.
int fail(const std::string& message)
{
    // The message is an argument and not the format, so a % in a file name is printed as it
    // stands.
    std::fprintf(stderr, "torvela-db: %s\n", message.c_str());
    return exit_invalid;
}

int dump(const std::string& menu_file)
{
    std::string error;
    const auto image = files::read_set(menu_file, error);
    if (!image) {
        return fail(error);
    }
    std::cout << torvela::description_text::to_utf8(text::describe(*image));
    // Output is buffered, so a full disk may show only at the flush. Testing the stream after it
    // also catches an earlier failed write, and a cut-off dump does not end with status 0.
    return std::cout.flush() ? 0 : exit_invalid;
}

// Makes one shell word of the text. Inside single quotes the shell takes each character literally
// except the quote itself, so a quote closes the string, adds an escaped quote and opens it again:
// a'b becomes 'a'\''b'.
std::string shell_quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string editor_command()
{
    for (const char* name : {"VISUAL", "EDITOR"}) {
        // A variable that is set but empty is passed over like one that is not set. The value goes
        // into the command unquoted, so it may hold arguments as well as the editor's name.
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "vi";
}

bool ask_again()
{
    std::fputs("Edit the description again? [Y/n] ", stderr);
    std::string answer;
    // End of input counts as no; otherwise edit would start the editor again and again with nobody
    // there to answer. Just the first character of an answer is looked at, and an empty line means
    // yes.
    if (!std::getline(std::cin, answer)) {
        return false;
    }
    return answer.empty() || answer[0] == 'y' || answer[0] == 'Y';
}

int edit(const std::string& menu_file)
{
    // Taken before the set is read and held until edit returns, so the write at the end is based
    // on the same set the user saw, as far as other programs take this lock too.
    const auto lock = torvela::database_files::lock_set(menu_file, nullptr);
    if (!lock) {
        return exit_invalid;
    }
    std::string error;
    const auto image = files::read_set(menu_file, error);
    if (!image) {
        return fail(error);
    }
    const std::string original = torvela::description_text::to_utf8(text::describe(*image));
    std::string path = (fs::temp_directory_path() / "torvela-db-XXXXXX.txt").string();
    // mkstemps fills in the XXXXXX inside path itself, and 4 is the length of the ".txt" that
    // follows it. The file is created here, so the name is reserved before the text is written to
    // it.
    const int fd = mkstemps(path.data(), 4);
    if (fd < 0) {
        std::fprintf(stderr, "torvela-db: cannot make a temporary file\n");
        return exit_invalid;
    }
    // Just the name is needed from here on: the text is written, edited and read back through
    // path.
    close(fd);
    if (!torvela::platform::host_file::replace_whole(nullptr, path, original, error)) {
        std::fprintf(stderr, "torvela-db: %s; nothing written\n", error.c_str());
        std::remove(path.c_str());
        return exit_invalid;
    }
    // Stays a failure unless the text came back unchanged or the set was written, so the other
    // ways out of the loop need not set it.
    int status = exit_invalid;
    for (;;) {
        const std::string command = editor_command() + " " + shell_quoted(path);
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "torvela-db: the editor (%s) failed; nothing written\n",
                         editor_command().c_str());
            break;
        }
        const auto edited = files::read_file(path);
        if (!edited) {
            std::fprintf(stderr, "torvela-db: cannot read %s back; nothing written\n",
                         path.c_str());
            break;
        }
        // Compared with the first text on each round, so a user who takes back a faulty edit on
        // the second try also ends here with status 0 and the set is not rewritten.
        if (*edited == original) {
            std::fputs("torvela-db: no changes\n", stderr);
            status = 0;
            break;
        }
        text::ParseResult result = torvela::description_text::parse(*edited);
        if (result.errors.empty()) {
            result.image.name = image->name;  // the set keeps the name it was opened under
            if (files::write_set(fs::path(menu_file).parent_path(), result.image, error, nullptr,
                                 lock->get())) {
                status = 0;
            } else {
                std::fprintf(stderr, "torvela-db: %s\n", error.c_str());
            }
            break;
        }
        torvela::build_command::report(path, result.errors);
        // On yes the loop opens the same file again, so the user goes on from the faulty text and
        // not from the original.
        if (!ask_again()) {
            std::fputs("torvela-db: nothing written\n", stderr);
            break;
        }
    }
    std::remove(path.c_str());
    return status;
}

int demo(const std::vector<std::string>& arguments)
{
    // run lets three arguments through only when the second is --force, so the count alone tells,
    // and the directory is last in both forms.
    const bool force = arguments.size() == 3;
    const std::string& directory = arguments.back();
    if (!force) {
        const auto present = torvela::check_command::demo_files_present(directory);
        if (!present.empty()) {
            std::fprintf(stderr,
                         "torvela-db: %s is there already; nothing written (--force writes over "
                         "it)\n",
                         present.front().string().c_str());
            return exit_invalid;
        }
    }
    return torvela::transfer_commands::write_demo(directory);
}

// Declared ahead because main calls it and its definition comes after main.
int run(const std::vector<std::string>& arguments);

// export and import with their options before the file names.
int transfer(const std::vector<std::string>& arguments)
{
    namespace transfer = torvela::transfer_commands;
    transfer::TransferOptions options;
    std::vector<std::string> names;
    const bool import = arguments[0] == "import";
    bool map_given = false;
    bool skip_given = false;
    // The options that take no value, and the commands they belong to.
    const std::pair<const char*, bool*> switches[] = {
        {"--vcard", &options.vcard},
        {"--update", import ? &options.update : nullptr},
        {"--append", import ? &options.append : nullptr},
        {"--cut", import ? &options.import.cut : nullptr},
        {"--strict", import ? &options.import.strict : nullptr},
        {"--allow-links", import ? &options.import.allow_links : nullptr},
        {"--all", import ? nullptr : &options.all},
    };
    // Starts after the command word. Names are collected wherever they stand, so options may also
    // follow them.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const auto flag = std::find_if(std::begin(switches), std::end(switches),
                                       [&](const auto& s) { return argument == s.first; });
        // A null pointer marks a switch of the other command. It falls through to the "--" branch
        // below, so "export --cut" is reported as an unknown option, as is a --map with no value
        // after it.
        if (flag != std::end(switches) && flag->second != nullptr) {
            *flag->second = true;
        } else if ((argument == "--map" || argument == "--skip") && i + 1 < arguments.size()) {
            (argument == "--map" ? options.map : options.skip) = arguments[++i];
            (argument == "--map" ? map_given : skip_given) = true;
        } else if (argument.starts_with("--map=")) {
            options.map = argument.substr(6);
            // Noted apart from the value, because "--map=" gives an empty text that options.map
            // alone could not tell from no option at all.
            map_given = true;
        } else if (argument.starts_with("--skip=")) {
            options.skip = argument.substr(7);
            skip_given = true;
        } else if (argument.starts_with("--")) {
            std::fprintf(stderr, "torvela-db: %s %s: unknown option\n", arguments[0].c_str(),
                         argument.c_str());
            return exit_usage;
        } else {
            names.push_back(argument);
        }
    }
    const std::size_t wanted = import ? 2 : 1;
    // CSV: --map and --skip rename and leave out columns on import; vCard: the mapping both
    // ways. Rows are numbered in a CSV only.
    const bool misplaced =
        (map_given && !options.vcard && !import) || (skip_given && (options.vcard || !import)) ||
        ((options.update || options.append) && options.vcard) || (options.update && options.append);
    // Tested after the whole line is read, since --vcard may come after --map. For example, export
    // with --map passes with --vcard and is refused without it.
    if (names.size() != wanted || misplaced) {
        usage(stderr);
        return exit_usage;
    }
    // Export only reads the set, so it goes ahead without the lock that import takes below.
    if (!import) {
        return transfer::export_records(names[0], options);
    }
    // Importing writes the set: it takes the lock the program holds while it has the set open.
    const auto lock = torvela::database_files::lock_set(names[0], nullptr);
    if (!lock) {
        return exit_invalid;
    }
    return transfer::import_records(names[0], names[1], nullptr, options, lock->get());
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Whatever goes wrong is told in one line, never by an abort.
    try {
        return run(arguments);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "torvela-db: %s\n", failure.what());
    } catch (...) {
        std::fputs("torvela-db: an unexpected failure\n", stderr);
    }
    return exit_invalid;
}

namespace {

// The size is tested before arguments[0] is read, so an empty command line falls through to the
// usage text. export, import and sync take a varying number of arguments and are passed on by name
// alone.
int run(const std::vector<std::string>& arguments)
{
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        usage(stdout);
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::puts(("torvela-db " + std::string(torvela::program_version)).c_str());
        return 0;
    }
    if (arguments.size() == 3 && arguments[0] == "build") {
        return torvela::build_command::build(arguments[1], arguments[2]);
    }
    if (arguments.size() == 2 && arguments[0] == "dump") {
        return dump(arguments[1]);
    }
    if (arguments.size() == 2 && arguments[0] == "edit") {
        return edit(arguments[1]);
    }
    if (!arguments.empty() && (arguments[0] == "export" || arguments[0] == "import")) {
        return transfer(arguments);
    }
    if ((arguments.size() == 2 || (arguments.size() == 3 && arguments[1] == "--force")) &&
        arguments[0] == "demo") {
        return demo(arguments);
    }
    if (!arguments.empty() && arguments[0] == "sync") {
        // The command word is left off, so the sync's list begins with its first option or name.
        return torvela::sync_command::run({arguments.begin() + 1, arguments.end()});
    }
    if (arguments.size() == 2 && arguments[0] == "check") {
        return torvela::check_command::check_set(arguments[1], false, nullptr);
    }
    if (arguments.size() == 3 && arguments[0] == "check" && arguments[1] == "--repair") {
        return torvela::check_command::check_set(arguments[2], true, nullptr);
    }
    // Reached by an unknown word and also by a known one with the wrong number of arguments, such
    // as "dump" without a file.
    usage(stderr);
    return exit_usage;
}

}  // namespace
