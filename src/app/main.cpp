// torvela [DATABASE.MDF | FILE]: the program's entry point on the terminal host.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/version.h"
#include "platform/terminal_host.h"

namespace {

void print_usage()
{
    std::puts(
        "usage: torvela [DATABASE.MDF | FILE]\n"
        "A full-screen information manager: menus, a record database, a text editor,\n"
        "a file reader with hypertext, printing and shell commands.\n"
        "  DATABASE.MDF  open this database instead of TORVELA.MDF\n"
        "  FILE          show this text file first, then open the database\n"
        "  --help        show this help\n"
        "  --version     show the version\n"
        "Environment: TORVELA_DRIVES, TORVELA_PRINTER, TORVELA_MOUSE, ESCDELAY, NO_COLOR,\n"
        "COMSPEC; see torvela(1).");
}

// A terminal that cannot place the cursor (TERM=dumb, or no TERM at all, as under some editors
// and job runners) would show the full-screen codes as text.
bool terminal_shows_a_screen()
{
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments.front() == "--help") {
        print_usage();
        return 0;
    }
    if (!arguments.empty() && arguments.front() == "--version") {
        std::puts(("torvela " + std::string(torvela::program_version)).c_str());
        return 0;
    }
    if (!terminal_shows_a_screen()) {
        const char* term = std::getenv("TERM");
        const std::string told = term == nullptr ? "not set" : *term == '\0' ? "empty" : term;
        std::fprintf(stderr,
                     "torvela: this terminal cannot show a full screen (TERM is %s); "
                     "start it in an xterm-class terminal, tmux or the Linux console\n",
                     told.c_str());
        return 2;
    }
    auto host = torvela::platform::make_terminal_host();
    if (!host) {
        std::fprintf(stderr, "torvela: not on a terminal (/dev/tty cannot be opened)\n");
        return 2;
    }
    int exit_code = 0;
    std::string exit_message;
    try {
        torvela::App app(*host);
        app.execute(arguments);
    } catch (const torvela::platform::ProgramExit& exit) {
        exit_code = exit.code();
        exit_message = exit.message();
    } catch (const std::exception& failure) {
        // Not a designed way out, but the terminal is given back all the same.
        exit_code = 70;
        exit_message = std::string("internal error: ") + failure.what();
    }
    host.reset();  // the terminal is restored before anything is written to standard error
    if (!exit_message.empty()) {
        std::fprintf(stderr, "torvela: %s\n", exit_message.c_str());
    }
    return exit_code;
}
