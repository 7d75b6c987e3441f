// Fixture databases from text descriptions.
#include "support/database_builder.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace torvela::testing {

database_text::DatabaseImage database_image(std::string_view text)
{
    database_text::ParseResult result = database_text::parse(text);
    if (!result.errors.empty()) {
        std::string message = "bad fixture database description:";
        for (const auto& error : result.errors) {
            message += "\n  line " + std::to_string(error.line) + ": " + error.message;
        }
        throw std::runtime_error(message);
    }
    // A member of a local is not moved implicitly on return; without std::move the image would be
    // copied.
    return std::move(result.image);
}

void build_database(const std::filesystem::path& dir, std::string_view text)
{
    std::filesystem::create_directories(dir);
    // The text is parsed before the first write, so a bad description throws with no file written,
    // though dir may already have been created.
    for (const auto& [name, bytes] : database_text::file_bytes(database_image(text))) {
        write_host_file(dir / name, bytes);
    }
}

database_text::DatabaseImage read_database(const std::filesystem::path& dir,
                                           const std::string& name)
{
    // A missing file gives nullopt, which keeps it distinct from an empty one. The menu file is
    // read directly instead, so its absence throws.
    const auto optional_file = [&](const std::string& extension) -> std::optional<std::string> {
        const auto path = dir / (name + extension);
        if (!std::filesystem::exists(path)) {
            return std::nullopt;
        }
        return read_host_file(path);
    };
    database_text::FileContents contents;
    contents.menu = read_host_file(dir / (name + ".MDF"));
    contents.data = optional_file(".DTA");
    contents.lines = optional_file(".LIN");
    contents.keywords = optional_file(".KEY");
    return database_text::image_from_bytes(name, contents);
}

std::string identity_settings(int first)
{
    std::string text;
    // A first of 8 gives [settings 8] and [settings 9]; above 9 the result is empty. The leading
    // line end lets the text follow a description whose last line is not ended.
    for (int n = first; n <= 9; ++n) {
        text += "\n[settings " + std::to_string(n) + "]\nfield_map = " + std::to_string(n) + "\n";
    }
    return text;
}

std::string read_host_file(const std::filesystem::path& path)
{
    // Binary mode keeps CR LF pairs and other bytes exactly as stored on any host.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

HostFiles host_files_in(const std::filesystem::path& directory)
{
    HostFiles files;
    // Subdirectories are not entered. The map sorts by name, so two snapshots compare equal
    // whatever order the directory is listed in.
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.is_regular_file()) {
            files[entry.path().filename().string()] = read_host_file(entry.path());
        }
    }
    return files;
}

void write_host_file(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out a late write error that the destructor would swallow. A failed open
    // or write leaves the stream failed too, so this one test covers them all.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace torvela::testing
