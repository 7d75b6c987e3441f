// What a new user gets: `torvela-db demo DIR` writes the demo database, `cmake --install`
// puts the programs, the manual pages and the demo source in place, and the pages format cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/database_builder.h"
#include "support/temporary_directory.h"
#include "support/tmux_session.h"

namespace torvela {
namespace {

namespace fs = std::filesystem;

using testing::TemporaryDirectory;

TEST(DemoCommand, WritesTheDemoDatabaseAsTheBuildMakesIt)
{
    TemporaryDirectory dir;
    const std::string command =
        std::string(TORVELA_BINARY_DIR "/torvela-db demo ") + (dir.path() / "demo").string();
    ASSERT_EQ(0, std::system(command.c_str()));
    const fs::path built = TORVELA_TEST_DEMO_DIR;
    for (const char* base : {"TORVELA", "RECIPES"}) {
        EXPECT_EQ(
            database_text::significant_files(testing::read_database(built, base)),
            database_text::significant_files(testing::read_database(dir.path() / "demo", base)))
            << base;
    }
    for (const auto& entry : fs::directory_iterator(built)) {
        EXPECT_TRUE(fs::exists(dir.path() / "demo" / entry.path().filename())) << entry.path();
    }
}

TEST(Install, PutsProgramsManualPagesAndDemoSourceInPlace)
{
    TemporaryDirectory prefix;
    const std::string command =
        "cmake --install " TORVELA_BINARY_DIR " --prefix " + prefix.str() + " >/dev/null";
    ASSERT_EQ(0, std::system(command.c_str()));
    for (const char* file :
         {"bin/torvela", "bin/torvela-db", "share/man/man1/torvela.1",
          "share/man/man1/torvela-db.1", "share/torvela/demo/torvela.txt",
          "share/torvela/demo/files/WELCOME.TXT", "share/doc/torvela/database-format.md",
          "share/doc/torvela/contacts-sync.md"}) {
        EXPECT_TRUE(fs::exists(prefix.path() / file)) << file;
    }
}

// A line of a page that starts with a dot is a request: text such as ".DTA" there is lost. And
// characters beyond ASCII are written as escapes, which every formatter reads.
TEST(ManualPages, FormatWithoutAWarning)
{
    if (std::system("command -v groff >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "groff is not installed";
    }
    for (const char* page : {"torvela.1", "torvela-db.1"}) {
        const std::string path = std::string(TORVELA_SOURCE_DIR) + "/docs/man/" + page;
        EXPECT_EQ("", testing::command_output("groff -man -ww -z -Tutf8 " +
                                              testing::shell_quoted(path) + " 2>&1"))
            << page;
    }
}

}  // namespace
}  // namespace torvela
