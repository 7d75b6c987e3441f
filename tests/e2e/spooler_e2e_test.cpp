// Printing through a real spooler: a private CUPS scheduler (its own configuration and spool
// folders, a local socket, file devices allowed) with a queue whose device is a file. The
// program, with no TORVELA_PRINTER, prints through "lp -o raw"; from the reader, the editor and
// the record screen the bytes that reach the queue's file are exactly those that a printer file
// (TORVELA_PRINTER naming a file) gets for the same print.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/demo_session.h"
#include "e2e/screen_rows.h"
#include "support/database_builder.h"
#include "support/temporary_directory.h"

namespace torvela {
namespace {

namespace fs = std::filesystem;
using testing::DemoSession;
using testing::shell_quoted;

constexpr const char* scheduler = "/usr/sbin/cupsd";
constexpr const char* queue = "TORVELA";

bool on_path(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The queue passes the job through unchanged: the one filter is the spooler's own
// pass-through for raw data (a queue without a driver would hand the job to no program at
// all when its device is a file).
constexpr const char* pass_through_ppd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PASS.PPD"
*Manufacturer: "TORVELA"
*Product: "(Pass-through)"
*ModelName: "Pass-through"
*ShortNickName: "Pass-through"
*NickName: "Pass-through"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*OpenUI *PageSize/Page Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)ppd";

// A scheduler of the test's own, stopped (only it) at the end.
class PrivateSpooler {
public:
    PrivateSpooler() = default;
    ~PrivateSpooler()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    PrivateSpooler(const PrivateSpooler&) = delete;
    PrivateSpooler& operator=(const PrivateSpooler&) = delete;

    [[nodiscard]] bool start()
    {
        const fs::path root = dir_.path();
        for (const char* folder : {"conf", "spool", "cache", "state", "tmp", "log"}) {
            fs::create_directory(root / folder);
        }
        // The spooler's own user reads the spool and runs the filter in these folders.
        fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        testing::write_host_file(root / "conf" / "cupsd.conf",
                                 "Listen " + socket().string() +
                                     "\n"
                                     "DefaultAuthType None\nWebInterface No\nBrowsing No\n"
                                     "LogLevel warn\n"
                                     "<Location />\n  Order allow,deny\n  Allow all\n"
                                     "</Location>\n"
                                     "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                     "    Allow all\n  </Limit>\n</Policy>\n");
        const std::string r = root.string();
        testing::write_host_file(root / "conf" / "cups-files.conf",
                                 "FileDevice Yes\nRequestRoot " + r + "/spool\nCacheDir " + r +
                                     "/cache\nStateDir " + r + "/state\nTempDir " + r +
                                     "/tmp\nErrorLog " + r + "/log/error_log\nAccessLog " + r +
                                     "/log/access_log\nPageLog " + r + "/log/page_log\n");
        testing::write_host_file(root / "pass.ppd", pass_through_ppd);

        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            ::execl(scheduler, scheduler, "-f", "-c", (r + "/conf/cupsd.conf").c_str(), "-s",
                    (r + "/conf/cups-files.conf").c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // lpstat -r succeeds either way; what it says tells whether the scheduler answers.
        const auto answers = [&] {
            return testing::command_output(environment() + " lpstat -r 2>&1")
                .starts_with("scheduler is running");
        };
        if (pid_ < 0 || !testing::eventually(answers, std::chrono::seconds(20))) {
            return false;
        }
        return run("lpadmin -p " + std::string(queue) + " -E -v " +
                   shell_quoted("file://" + printed().string()) + " -P " +
                   shell_quoted((root / "pass.ppd").string())) &&
               run("lpadmin -d " + std::string(queue));
    }

    // What lp and the spooler's other clients need to reach this scheduler and its queue.
    [[nodiscard]] std::string environment() const
    {
        return "CUPS_SERVER=" + shell_quoted(socket().string()) + " LPDEST=" + queue;
    }
    // The queue's device: each job replaces what the one before left in it.
    [[nodiscard]] fs::path printed() const { return dir_.path() / "printed.bin"; }
    [[nodiscard]] int completed_jobs() const
    {
        const std::string listing =
            testing::command_output(environment() + " lpstat -W completed -o " + queue);
        return static_cast<int>(std::count(listing.begin(), listing.end(), '\n'));
    }
    [[nodiscard]] std::string error_log() const
    {
        const fs::path log = dir_.path() / "log" / "error_log";
        return fs::exists(log) ? testing::read_host_file(log) : "(the scheduler wrote no log)";
    }

private:
    [[nodiscard]] fs::path socket() const { return dir_.path() / "cups.sock"; }
    [[nodiscard]] bool run(const std::string& command) const
    {
        return std::system((environment() + " " + command + " >/dev/null 2>&1").c_str()) == 0;
    }

    testing::TemporaryDirectory dir_;
    pid_t pid_ = -1;
};

// Each print ends with the screen it was started from shown again.
struct PrintFrom {
    const char* screen;
    std::function<bool(DemoSession&)> reach;
    std::vector<std::string> keys;  // the print's keys, each followed by its prompt
    const char* back;               // what the screen shows when the print has ended
    const char* printed;            // a line the print holds
};

bool answer_margin_and_align(DemoSession& s)
{
    if (!s.wait_for("Left margin")) {
        return false;
    }
    s.keys("Enter");
    if (!s.wait_for("Align paper")) {
        return false;
    }
    s.keys("Enter");
    return true;
}

std::vector<PrintFrom> prints()
{
    return {
        {"reader",
         [](DemoSession& s) {
             if (!s.to_main_menu()) {
                 return false;
             }
             s.keys("a");
             return s.wait_for("Welcome");
         },
         {"F2", "Enter"},
         "Welcome",
         "Harbour Lane Consulting, a made-up office"},
        {"editor",
         [](DemoSession& s) {
             if (!s.to_editor()) {
                 return false;
             }
             s.type("Through the spooler: ");
             s.keys("Enter");
             s.type("caf\xc3\xa9 and a second line");
             return s.wait_for("second line");
         },
         {"F3", "Enter"},
         "Free:",
         "Through the spooler:"},
        {"record screen",
         [](DemoSession& s) { return s.to_first_record(); },
         {"F2", "Enter", "Enter"},
         "View Database",
         "Abernethy, Moira"},
    };
}

// Runs one print in a fresh program; returns false when a screen did not come.
bool print_once(DemoSession& s, const PrintFrom& p)
{
    if (!p.reach(s)) {
        return false;
    }
    for (const std::string& key : p.keys) {
        s.keys(key);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return answer_margin_and_align(s) && s.wait_for(p.back);
}

TEST(SpoolerEndToEnd, PrintsThroughLpArriveAsThePrinterFileGetsThem)
{
    TORVELA_REQUIRE_TMUX();
    if (!fs::exists(scheduler) || !on_path("lp") || !on_path("lpadmin") || !on_path("lpstat")) {
        GTEST_SKIP() << "CUPS is not installed (cupsd, lp, lpadmin; Debian packages cups and "
                        "cups-client)";
    }
    PrivateSpooler spooler;
    ASSERT_TRUE(spooler.start()) << spooler.error_log();

    for (const PrintFrom& p : prints()) {
        // The same print to a printer file, then through lp to the queue.
        DemoSession to_file;
        ASSERT_TRUE(to_file.start_demo()) << p.screen;
        ASSERT_TRUE(print_once(to_file, p)) << p.screen << "\n" << to_file.screen();
        const fs::path printer_file = to_file.directory() / "printer.out";
        ASSERT_TRUE(testing::eventually([&] { return fs::exists(printer_file); })) << p.screen;
        const std::string expected = testing::read_host_file(printer_file);
        ASSERT_NE(std::string::npos, expected.find(p.printed)) << p.screen << "\n" << expected;

        const int jobs_before = spooler.completed_jobs();
        DemoSession through_lp;
        ASSERT_TRUE(through_lp.start_demo("", "TORVELA_PRINTER= " + spooler.environment()))
            << p.screen;
        ASSERT_TRUE(print_once(through_lp, p)) << p.screen << "\n" << through_lp.screen();
        EXPECT_FALSE(fs::exists(through_lp.demo_directory() / "LPT1.PRN")) << p.screen;
        ASSERT_TRUE(testing::eventually([&] { return spooler.completed_jobs() == jobs_before + 1; },
                                        std::chrono::seconds(20)))
            << p.screen << ": the job never completed\n"
            << spooler.error_log();
        EXPECT_EQ(expected, testing::read_host_file(spooler.printed())) << p.screen;
    }
}

// lp takes the job on its input and only then finds it cannot queue it (no printer, a stopped
// scheduler): its exit status is the only sign, and the print must not pass for printed.
TEST(SpoolerEndToEnd, AnLpThatFailsAfterTakingTheJobIsAPrinterError)
{
    TORVELA_REQUIRE_TMUX();
    testing::TemporaryDirectory bin;
    const fs::path lp = bin.path() / "lp";
    testing::write_host_file(lp,
                             "#!/bin/sh\ncat >/dev/null\n"
                             "echo 'lp: Error - no default destination available.' >&2\n"
                             "exit 1\n");
    fs::permissions(lp, fs::perms::owner_all);
    const std::string path = bin.path().string() + ":" + std::getenv("PATH");

    for (const PrintFrom& p : prints()) {
        DemoSession s;
        ASSERT_TRUE(s.start_demo("", "TORVELA_PRINTER= PATH=" + shell_quoted(path))) << p.screen;
        ASSERT_TRUE(print_once(s, p)) << p.screen << "\n" << s.screen();
        ASSERT_TRUE(s.wait_for("Printer error, not printed: lp -o raw ended with status 1"))
            << p.screen << "\n"
            << s.screen();
        EXPECT_EQ(std::string::npos, s.screen().find("Printed to")) << p.screen;
        EXPECT_FALSE(fs::exists(s.demo_directory() / "LPT1.PRN")) << p.screen;
        s.keys("Enter");
        EXPECT_TRUE(s.wait_for(p.back)) << p.screen << "\n" << s.screen();
    }
}

}  // namespace
}  // namespace torvela
