// The files of a directory read ahead on helper threads: each verdict is the look's on that
// very file, asked for by name in any order; a file that cannot be read whole, that the
// helpers were not to read or that was not there has none.
#include "platform/files_read_ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temporary_directory.h"

namespace torvela::platform {
namespace {

using testing::TemporaryDirectory;
using Verdict = FilesReadAhead::Verdict;

bool holds_mark(const std::uint8_t* bytes, std::uint32_t size)
{
    const std::string text(reinterpret_cast<const char*>(bytes) + 1, size);
    return text.find("MARK") != std::string::npos;
}

TEST(FilesReadAhead, EachVerdictIsTheLooksOnThatFile)
{
    // A small budget makes the readers wait for the caller on the way.
    for (const auto& [readers, budget] :
         {std::pair{1u, std::uint64_t{1} << 20}, std::pair{3u, std::uint64_t{1} << 20},
          std::pair{3u, std::uint64_t{2000}}}) {
        SCOPED_TRACE("readers " + std::to_string(readers) + ", budget " + std::to_string(budget));
        TemporaryDirectory dir;
        std::vector<std::string> names;
        std::vector<Verdict> expected;
        for (int k = 0; k < 200; ++k) {
            const std::string name = "f" + std::to_string(k) + ".txt";
            // Every seventh file holds the mark; every 50th is empty.
            const bool empty = k % 50 == 0;
            const bool marked = k % 7 == 3 && !empty;
            dir.write(name, empty ? ""
                                  : std::string(static_cast<std::size_t>(k) * 13, 'a') +
                                        (marked ? "MARK" : ""));
            names.push_back(name);
            expected.push_back(marked ? Verdict::look_at_it : Verdict::pass_it_over);
        }
        dir.write("big.txt", std::string(5000, 'b'));
        names.push_back("big.txt");
        expected.push_back(Verdict::unknown);  // larger than the largest read
        names.push_back("gone.txt");
        expected.push_back(Verdict::unknown);
        dir.make_directory("sub");
        names.push_back("sub");
        expected.push_back(Verdict::unknown);
        dir.write("skip.zip", "MARK");
        names.push_back("skip.zip");
        expected.push_back(Verdict::unknown);  // not wanted: left to the caller

        auto wanted = [](std::string_view name) { return name.find(".zip") == name.npos; };
        FilesReadAhead ahead(dir.path().string(), holds_mark, wanted, readers,
                             FilesReadAhead::Limits{4096, budget});
        // Asked for in an order of the caller's own, not the directory's.
        for (std::size_t k = names.size(); k-- > 0;) {
            EXPECT_EQ(expected[k], ahead.verdict(names[k])) << names[k];
        }
    }
}

TEST(FilesReadAhead, ASearchThatStopsEarlyEndsItsReaders)
{
    TemporaryDirectory dir;
    for (int k = 0; k < 500; ++k) {
        dir.write("f" + std::to_string(k), "text");
    }
    FilesReadAhead ahead(
        dir.path().string(), [](const std::uint8_t*, std::uint32_t) { return false; },
        [](std::string_view) { return true; }, 3, FilesReadAhead::Limits{4096, 64});
    EXPECT_EQ(Verdict::pass_it_over, ahead.verdict("f0"));
    EXPECT_EQ(Verdict::pass_it_over, ahead.verdict("f10"));
}

TEST(FilesReadAhead, ADirectoryThatCannotBeReadGivesNoVerdicts)
{
    FilesReadAhead ahead(
        "/nonexistent/directory", holds_mark, [](std::string_view) { return true; }, 2);
    EXPECT_EQ(Verdict::unknown, ahead.verdict("any.txt"));
}

}  // namespace
}  // namespace torvela::platform
