// The DOS command's pure rules: splitting a command line and choosing how the batch file runs.
#include "util/dos_command.h"

#include <gtest/gtest.h>

namespace torvela {
namespace {

TEST(SplitCommandLine, ProgramPartAndParameterPart)
{
    struct Case {
        const char* line;
        const char* program;
        const char* parameters;
    };
    // The split is at the first blank, and that blank stays at the head of the parameter part, so
    // the two parts joined give the line again.
    const Case cases[] = {
        {"FORMAT.COM A:", "FORMAT.COM", " A:"},
        {"dir", "dir", ""},
        {"ls -l /tmp", "ls", " -l /tmp"},
    };
    for (const Case& c : cases) {
        const auto [program, parameters] = split_command_line(c.line);
        EXPECT_EQ(c.program, program) << c.line;
        EXPECT_EQ(c.parameters, parameters) << c.line;
    }
    // The parameter part would be 61 characters here, the blank and 60 letters, and is cut to 50.
    const auto [program, parameters] = split_command_line("X " + std::string(60, 'p'));
    EXPECT_EQ("X", program);
    EXPECT_EQ(50u, parameters.size()) << "the parameter part holds at most 50 characters";
}

TEST(SplitArguments, BlanksSeparateArguments)
{
    // Leading, trailing and doubled blanks give no empty arguments.
    EXPECT_EQ((std::vector<std::string>{"A:", "/Q"}), split_arguments(" A:  /Q "));
    EXPECT_TRUE(split_arguments("").empty());
}

TEST(PosixShell, TakesTheBatchFileWithoutSlashC)
{
    // The last part of the path decides, so a bare name counts as much as a full path, and a
    // program in a bin directory is not a shell for that reason alone.
    for (const char* shell : {"/bin/sh", "/usr/bin/bash", "dash", "/bin/zsh"}) {
        EXPECT_TRUE(is_posix_shell(shell)) << shell;
    }
    for (const char* other : {"COMMAND.COM", "/usr/local/bin/dosemu-cmd", "cmd"}) {
        EXPECT_FALSE(is_posix_shell(other)) << other;
    }
}

}  // namespace
}  // namespace torvela
