// torvela_demo_builder SOURCE DIR: writes the database described in SOURCE into DIR, exactly as
// `torvela-db build` does. The build writes the demo database with it: it holds only the code of
// that one command, so a fresh build of the program and its demo does not wait for the whole
// tool (imports, exports, sync) to compile.
#include <cstdio>
#include <exception>
#include <string>

#include "build_command.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: torvela_demo_builder SOURCE DIR\n", stderr);
        return 2;
    }
    try {
        return torvela::build_command::build(argv[1], argv[2]);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "torvela-db: %s\n", failure.what());
    } catch (...) {
        std::fputs("torvela-db: an unexpected failure\n", stderr);
    }
    return 1;
}
