// A real temporary directory for tests, removed again (with everything in it) at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace torvela::testing {

// Owns one directory for the life of the object. Copying is disabled because two owners would both
// delete the same tree.
class TemporaryDirectory {
public:
    TemporaryDirectory()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "torvela-test-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs a writable string, and the
        // final name is known just after the call.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        }
        path_ = pattern;
    }
    ~TemporaryDirectory()
    {
        // The error_code overloads report failures without throwing, as a destructor must not let
        // exceptions out. Owner rights are added back first, because a test may have taken them
        // from the directory and its entries could not be removed then. Subdirectories do not get
        // this treatment.
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::string str() const { return path_.string(); }

    // Creates missing parents, so "a/b.txt" works in an empty directory, and replaces earlier
    // content.
    void write(const std::string& relative, const std::string& bytes) const
    {
        const auto target = path_ / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    void make_directory(const std::string& relative) const
    {
        std::filesystem::create_directories(path_ / relative);
    }
    // An absent file reads as an empty string; use exists() to tell the two apart.
    [[nodiscard]] std::string read(const std::string& relative) const
    {
        std::ifstream in(path_ / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    [[nodiscard]] bool exists(const std::string& relative) const
    {
        // symlink_status looks at the link itself, so a dangling link counts as existing.
        return std::filesystem::exists(std::filesystem::symlink_status(path_ / relative));
    }

private:
    std::filesystem::path path_;
};

}  // namespace torvela::testing
