// End to end on a real terminal (tmux): the program prints through the printer sink named by
// TORVELA_PRINTER, and the print setup's "Print to file" sends printed lines to PRINTOUT.TXT.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/database_builder.h"

namespace torvela {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

std::string file_text(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One tmux server on a private socket running the program in a directory of its own.
class Terminal {
public:
    Terminal() : socket_("torvela-print-" + std::to_string(getpid()))
    {
        std::string pattern = (fs::temp_directory_path() / "torvela-print-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            dir = pattern;
        }
    }
    ~Terminal()
    {
        (void)std::system(("tmux -L " + socket_ + " kill-server >/dev/null 2>&1").c_str());
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    [[nodiscard]] bool start(const std::string& command)
    {
        const std::string line = "env -u TMUX LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -u -L " + socket_ +
                                 " -f /dev/null new-session -d -x 80 -y 25 " +
                                 quoted("cd " + quoted(dir.string()) +
                                        " && env TERM=tmux-256color " + command);
        return std::system(line.c_str()) == 0;
    }
    void send(const std::string& keys)
    {
        (void)std::system(("tmux -L " + socket_ + " send-keys -t 0 " + keys).c_str());
    }
    [[nodiscard]] std::string screen()
    {
        std::string out;
        const std::string command = "tmux -u -L " + socket_ + " capture-pane -p -t 0";
        if (std::FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            std::size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
                out.append(buffer, n);
            }
            pclose(pipe);
        }
        return out;
    }
    [[nodiscard]] bool wait_for_screen(const std::string& text)
    {
        for (auto until = std::chrono::steady_clock::now() + 5s;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms)) {
            if (screen().find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    [[nodiscard]] bool wait_for_file(const fs::path& file, const std::string& text)
    {
        for (auto until = std::chrono::steady_clock::now() + 5s;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms)) {
            if (file_text(file).find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    fs::path dir;

private:
    std::string socket_;
};

constexpr const char* print_database = R"(
[database]
name = PRINTS

[settings 0]
field1 = PRINT CHECK
menu_start = 11

[settings 1]
field_map = 1
[settings 2]
field_map = 2
[settings 3]
field_map = 3
[settings 4]
field_map = 4
[settings 5]
field_map = 5
[settings 6]
field_map = 6
[settings 7]
field_map = 7
[settings 8]
field_map = 8
[settings 9]
field_map = 9

[menu 11]
field1 = Bold on and a line
field3 = PRINT.CHN
field5 = 27 69;Bold line
field6 = 90
type = 6

[menu 12]
field1 = Print a line
field3 = PRINT.CHN
field5 = Hello from a print job
field6 = 1000
type = 6
)";

TEST(PrintEndToEnd, CodesGoToThePrinterSinkAndPrintToFileWritesPrintoutTxt)
{
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "tmux is not installed";
    }
    Terminal t;
    ASSERT_FALSE(t.dir.empty());
    testing::build_database(t.dir, print_database);
    const fs::path printer = t.dir / "printer.out";
    ASSERT_TRUE(t.start("TORVELA_PRINTER=" + quoted(printer.string()) + " " +
                        quoted(TORVELA_PROGRAM) + " PRINTS.MDF"));

    // Given the main menu, when the codes item is chosen, then its codes and line are printed.
    ASSERT_TRUE(t.wait_for_screen("<A> Bold on and a line")) << t.screen();
    t.send("A");
    EXPECT_TRUE(t.wait_for_file(printer, "\x1b" "EBold line\r\n")) << file_text(printer);

    // When the print setup switches printing to a file, then a job's line goes to PRINTOUT.TXT.
    t.send("M-F2");
    ASSERT_TRUE(t.wait_for_screen("Print Setup")) << t.screen();
    t.send("F6");
    ASSERT_TRUE(t.wait_for_screen("Print to file? (Y/N)")) << t.screen();
    t.send("y");
    ASSERT_TRUE(t.wait_for_screen("Filename: PRINTOUT.TXT")) << t.screen();
    t.send("Enter");
    std::this_thread::sleep_for(200ms);
    t.send("Escape");
    ASSERT_TRUE(t.wait_for_screen("<B> Print a line")) << t.screen();
    t.send("B");
    EXPECT_TRUE(t.wait_for_file(t.dir / "PRINTOUT.TXT", "Hello from a print job\r\n"))
        << file_text(t.dir / "PRINTOUT.TXT");
    EXPECT_EQ(std::string::npos, file_text(printer).find("Hello")) << "not on the printer";
}

}  // namespace
}  // namespace torvela
