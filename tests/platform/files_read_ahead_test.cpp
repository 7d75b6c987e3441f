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

        auto look = [](const std::uint8_t* bytes, std::uint32_t size) {
            const std::string text(reinterpret_cast<const char*>(bytes) + 1, size);
            return text.find("MARK") != std::string::npos;
        };
        FilesReadAhead ahead(dir.path().string(), names, look, readers, 4096);
        for (std::size_t k = 0; k < names.size(); ++k) {
            EXPECT_EQ(expected[k], ahead.verdict(k)) << names[k];
        }
    }
}

TEST(FilesReadAhead, ASearchThatStopsEarlyEndsItsReaders)
{
    TemporaryDirectory dir;
    std::vector<std::string> names;
    for (int k = 0; k < 500; ++k) {
        const std::string name = "f" + std::to_string(k);
        dir.write(name, "text");
        names.push_back(name);
    }
    FilesReadAhead ahead(
        dir.path().string(), names, [](const std::uint8_t*, std::uint32_t) { return false; }, 3);
    EXPECT_EQ(Verdict::pass_it_over, ahead.verdict(0));
    EXPECT_EQ(Verdict::pass_it_over, ahead.verdict(10));
}

}  // namespace
}  // namespace torvela::platform
