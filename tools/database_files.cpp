// The database set on the host file system.
#include "database_files.h"

#include <fstream>
#include <iterator>
#include <system_error>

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

std::optional<std::string> read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
    // A name typed in another case than the file's, as DOS names are, still finds it.
    const fs::path menu_file = sibling(given.parent_path(), given.filename().string());
    const auto menu = read_file(menu_file);
    if (!menu) {
        error = "cannot read " + menu_file.string();
        return std::nullopt;
    }
    const std::string file_name = menu_file.filename().string();
    const std::string base = upper(file_name.substr(0, file_name.find('.')));
    const fs::path directory = menu_file.parent_path();
    database_text::FileContents contents;
    contents.menu = *menu;
    contents.data = read_file(sibling(directory, base + ".DTA"));
    contents.lines = read_file(sibling(directory, base + ".LIN"));
    contents.keywords = read_file(sibling(directory, base + ".KEY"));
    return database_text::image_from_bytes(base, contents);
}

bool write_set(const fs::path& directory, const database_text::DatabaseImage& image,
               std::string& error)
{
    std::error_code ec;
    fs::create_directories(directory, ec);
    for (const auto& [name, bytes] : database_text::file_bytes(image)) {
        const fs::path target = sibling(directory, name);
        fs::path temporary = target;
        temporary += ".new";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!out.flush()) {
                error = "cannot write " + temporary.string();
                fs::remove(temporary, ec);
                return false;
            }
        }
        fs::rename(temporary, target, ec);
        if (ec) {
            error = "cannot write " + target.string() + ": " + ec.message();
            fs::remove(temporary, ec);
            return false;
        }
    }
    if (!image.keywords) {
        const fs::path stale = sibling(directory, image.name + ".KEY");
        fs::remove(stale, ec);
    }
    return true;
}

}  // namespace torvela::database_files
