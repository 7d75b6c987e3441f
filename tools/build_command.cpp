// torvela-db build.
#include "build_command.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>

#include "database_files.h"
#include "description_text.h"

namespace torvela::build_command {

namespace fs = std::filesystem;
namespace files = database_files;

namespace {

// Turns a text description into a database set on disk. The text is read whole and parsed, and
// only a result without errors goes on to the set's lock and then to the write. A step found to
// have failed returns exit_invalid at once, so the later steps do not run after it.
constexpr int exit_invalid = 1;

}  // namespace

void report(const std::string& source, const std::vector<database_text::TextError>& errors)
{
    for (const database_text::TextError& error : errors) {
        if (error.line > 0) {
            std::fprintf(stderr, "%s:%d: %s\n", source.c_str(), error.line, error.message.c_str());
        } else {
            std::fprintf(stderr, "%s: %s\n", source.c_str(), error.message.c_str());
        }
    }
}

int build(const std::string& source, const std::string& directory)
{
    std::optional<std::string> description;
    if (source == "-") {
        description = std::string(std::istreambuf_iterator<char>(std::cin), {});
    } else {
        std::string reason;
        description = files::read_file(source, &reason);
        if (!description) {
            std::fprintf(stderr, "torvela-db: %s\n", reason.c_str());
            return exit_invalid;
        }
    }
    const database_text::ParseResult result = description_text::parse(*description);
    if (!result.errors.empty()) {
        report(source, result.errors);
        std::fprintf(stderr, "torvela-db: nothing written\n");
        return exit_invalid;
    }
    // The lock can be taken only after parsing, since its path comes from the name inside the
    // description: SALES gives SALES.MDF in directory. It lives until the function returns, so the
    // write below runs under it.
    const auto lock = files::lock_set(fs::path(directory) / (result.image.name + ".MDF"), nullptr);
    if (!lock) {
        return exit_invalid;
    }
    std::string error;
    if (!files::write_set(directory, result.image, error, nullptr, lock->get())) {
        std::fprintf(stderr, "torvela-db: %s\n", error.c_str());
        return exit_invalid;
    }
    return 0;
}

}  // namespace torvela::build_command
