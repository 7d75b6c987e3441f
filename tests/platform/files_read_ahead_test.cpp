// The files of a listing read ahead on helper threads: each verdict is the look's on that very
// file, given in the listing's order; a file that cannot be read whole has none.
#include "platform/files_read_ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temporary_directory.h"

namespace torvela::platform {
namespace {

using testing::TemporaryDirectory;
using Verdict = FilesReadAhead::Verdict;

TEST(FilesReadAhead, EachVerdictIsTheLooksOnThatFileInTheListingsOrder)
{
    for (unsigned readers : {1u, 3u}) {
        SCOPED_TRACE("readers " + std::to_string(readers));
        TemporaryDirectory dir;
        std::vector<std::string> paths;
        std::vector<Verdict> expected;
        for (int k = 0; k < 200; ++k) {
            const std::string name = "f" + std::to_string(k) + ".txt";
            // Every seventh file holds the mark; every 50th is empty.
            const bool empty = k % 50 == 0;
            const bool marked = k % 7 == 3 && !empty;
            dir.write(name, empty ? ""
                                  : std::string(static_cast<std::size_t>(k) * 13, 'a') +
                                        (marked ? "MARK" : ""));
            paths.push_back((dir.path() / name).string());
            expected.push_back(marked ? Verdict::look_at_it : Verdict::pass_it_over);
        }
        dir.write("big.txt", std::string(5000, 'b'));
        paths.push_back((dir.path() / "big.txt").string());
        expected.push_back(Verdict::unknown);  // larger than the largest read
        paths.push_back((dir.path() / "gone.txt").string());
        expected.push_back(Verdict::unknown);
        dir.make_directory("sub");
        paths.push_back((dir.path() / "sub").string());
        expected.push_back(Verdict::unknown);

        auto look = [](const std::uint8_t* bytes, std::uint32_t size) {
            const std::string text(reinterpret_cast<const char*>(bytes) + 1, size);
            return text.find("MARK") != std::string::npos;
        };
        FilesReadAhead ahead(paths, look, readers, 4096);
        for (std::size_t k = 0; k < paths.size(); ++k) {
            EXPECT_EQ(expected[k], ahead.verdict(k)) << paths[k];
        }
    }
}

TEST(FilesReadAhead, ASearchThatStopsEarlyEndsItsReaders)
{
    TemporaryDirectory dir;
    std::vector<std::string> paths;
    for (int k = 0; k < 500; ++k) {
        const std::string name = "f" + std::to_string(k);
        dir.write(name, "text");
        paths.push_back((dir.path() / name).string());
    }
    FilesReadAhead ahead(
        paths, [](const std::uint8_t*, std::uint32_t) { return false; }, 3);
    EXPECT_EQ(Verdict::pass_it_over, ahead.verdict(0));
    EXPECT_EQ(Verdict::pass_it_over, ahead.verdict(10));
}

}  // namespace
}  // namespace torvela::platform
