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
          "share/bash-completion/completions/torvela-db", "share/zsh/site-functions/_torvela-db",
          "share/torvela/demo/files/WELCOME.TXT", "share/doc/torvela/database-format.md",
          "share/doc/torvela/contacts-sync.md"}) {
        EXPECT_TRUE(fs::exists(prefix.path() / file)) << file;
    }
}

// The bash completion offers the commands, then each command's own options and no others.
TEST(Completion, BashOffersTheCommandsAndEachCommandsOptions)
{
    const std::string script =
        std::string(TORVELA_SOURCE_DIR) + "/tools/completion/torvela-db.bash";
    auto offered = [&script](const std::string& words) {
        const std::string program = "source " + testing::shell_quoted(script) + "; COMP_WORDS=(" +
                                    words + "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1));" +
                                    " _torvela_db; echo \"${COMPREPLY[*]}\"";
        return testing::command_output("bash -c " + testing::shell_quoted(program));
    };
    EXPECT_EQ("export\n", offered("torvela-db ex"));
    EXPECT_EQ("dump demo\n", offered("torvela-db d"));
    EXPECT_EQ("--update\n", offered("torvela-db import --up"));
    EXPECT_EQ("--repair\n", offered("torvela-db check --"));
    EXPECT_EQ("\n", offered("torvela-db check --up")) << "import's options are not check's";
    if (std::system("command -v zsh >/dev/null 2>&1") == 0) {
        const std::string zsh = std::string(TORVELA_SOURCE_DIR) + "/tools/completion/_torvela-db";
        EXPECT_EQ(0, std::system(("zsh -n " + testing::shell_quoted(zsh)).c_str()));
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
