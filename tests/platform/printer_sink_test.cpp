// The printer sink: choice of the sink, files appended to, spooler commands started on the first
// byte and ended with the job, the status after a failure.
#include "platform/printer_sink.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/host_files.h"
#include "support/temporary_directory.h"

namespace torvela::platform {
namespace {

namespace fs = std::filesystem;

// Runs a printer sink against real files and real shell commands in a temporary directory, then
// reads back what arrived. choose turns a setting, a PATH and a start directory into a Target; a
// sink built on a Target opens its job at a write and closes it through end_job, end_idle_job or
// its own destruction. A command's output is compared only after its job has ended. Each test
// builds its own sinks, so a job never passes from one test to the next.
class PrinterSinkTest : public ::testing::Test {
protected:
    // Reads in binary, so that carriage returns and form feeds compare exactly. A file that cannot
    // be opened gives an empty string, just as an empty file does.
    [[nodiscard]] std::string read(const fs::path& file) const
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Stands before dir, because members are initialised in the order of their declaration and dir
    // takes its value from temporary.path().
    testing::TemporaryDirectory temporary;
    const fs::path dir = temporary.path();
};

TEST_F(PrinterSinkTest, ChoosesThePathTheCommandOrTheDefault)
{
    using Kind = PrinterSink::Target::Kind;
    auto t = PrinterSink::choose("/dev/usb/lp0", "/usr/bin", "/start");
    EXPECT_EQ(t.kind, Kind::file);
    EXPECT_EQ(t.where, "/dev/usb/lp0");
    t = PrinterSink::choose("|lpr -P office", "/usr/bin", "/start");
    EXPECT_EQ(t.kind, Kind::command);
    EXPECT_EQ(t.where, "lpr -P office");

    // lp on the PATH: the spooler; else LPT1.PRN in the start directory.
    const fs::path bin = dir / "bin";
    fs::create_directory(bin);
    {
        std::ofstream lp(bin / "lp");
        lp << "#!/bin/sh\n";
    }
    // A file made through a stream has no execute permission; owner_all adds it, so that lp is a
    // program that can be run.
    fs::permissions(bin / "lp", fs::perms::owner_all);
    // The first entry does not exist, so finding lp shows that the search goes on to later
    // entries.
    const std::string path = "/nonexistent:" + bin.string();
    t = PrinterSink::choose(nullptr, path.c_str(), "/start");
    EXPECT_EQ(t.kind, Kind::command);
    EXPECT_EQ(t.where, "lp -o raw");
    t = PrinterSink::choose("", path.c_str(), "/start");
    EXPECT_EQ(t.kind, Kind::command) << "an empty value is the default";
    t = PrinterSink::choose(nullptr, "/nonexistent", "/start");
    EXPECT_EQ(t.kind, Kind::file);
    EXPECT_EQ(t.where, "/start/LPT1.PRN");
    // The start directory's own slash is not doubled, and a null PATH counts as one without lp.
    t = PrinterSink::choose(nullptr, nullptr, "/start/");
    EXPECT_EQ(t.where, "/start/LPT1.PRN");
}

TEST_F(PrinterSinkTest, FileIsAppendedTo)
{
    const fs::path file = dir / "LPT1.PRN";
    {
        std::ofstream out(file, std::ios::binary);
        out << "before\r\n";
    }
    PrinterSink sink({PrinterSink::Target::Kind::file, file.string()});
    EXPECT_EQ(sink.status(), 0x90);
    EXPECT_TRUE(sink.write("line\r\n"));
    EXPECT_TRUE(sink.write("\f"));
    sink.end_job();
    EXPECT_FALSE(sink.job_open());
    // A write after end_job opens a new job on the same file, and its bytes go after those of the
    // first.
    EXPECT_TRUE(sink.write("again"));
    sink.end_job();
    EXPECT_EQ(read(file), "before\r\nline\r\n\fagain");
    EXPECT_EQ(sink.status(), 0x90);
}

// A write that the disk refuses leaves no part of it in the file, so that trying again does
// not print half a line twice; the next write that fits arrives.
TEST_F(PrinterSinkTest, AFailedWriteToAFileIsCutBackAndReported)
{
    const fs::path file = dir / "LPT1.PRN";
    {
        std::ofstream out(file, std::ios::binary);
        out << "before\r\n";
    }
    // Declared before the sink that is given its address, so it is destroyed after the sink.
    FileFaults faults;
    PrinterSink sink({PrinterSink::Target::Kind::file, file.string(), true}, &faults);
    faults.arm(FileFaults::Fault::disk_full, 1);
    EXPECT_FALSE(sink.write("a line of the print\r\n"));
    faults.disarm();
    // Read while the sink is still alive and before end_job: the cut back to the old length is
    // done by the time write returns.
    EXPECT_EQ("before\r\n", read(file));
    EXPECT_TRUE(sink.write("a line of the print\r\n"));
    sink.end_job();
    EXPECT_EQ("before\r\na line of the print\r\n", read(file));
}

// LPT1.PRN, the file printed to when there is no printer, is the program's own: a link planted
// under its name is never appended through. A path the user names is written where it leads.
TEST_F(PrinterSinkTest, TheFallbackFileIsNeverWrittenThroughALink)
{
    for (const bool symbolic : {true, false}) {
        const fs::path victim = dir / "VICTIM.TXT";
        const fs::path file = dir / "LPT1.PRN";
        // The second pass finds the first pass's symbolic link here. remove takes away the link
        // and not its target, and on the first pass finds nothing, which is no error.
        fs::remove(file);
        {
            std::ofstream out(victim, std::ios::binary | std::ios::trunc);
            out << "the victim's text";
        }
        if (symbolic) {
            fs::create_symlink(victim, file);
        } else {
            fs::create_hard_link(victim, file);
        }
        // The third member, true here, makes the sink refuse links; the sink on named.prn below
        // leaves it out and follows its link.
        PrinterSink sink({PrinterSink::Target::Kind::file, file.string(), true});
        EXPECT_EQ(sink.status(), 0x09) << symbolic;
        EXPECT_FALSE(sink.write("printed")) << symbolic;
        sink.end_job();
        EXPECT_EQ("the victim's text", read(victim)) << symbolic;
    }
    const fs::path named = dir / "named.prn";
    fs::create_symlink(dir / "VICTIM.TXT", named);
    PrinterSink sink({PrinterSink::Target::Kind::file, named.string()});
    EXPECT_TRUE(sink.write("+"));
    sink.end_job();
    EXPECT_EQ("the victim's text+", read(dir / "VICTIM.TXT"));
}

TEST_F(PrinterSinkTest, FileThatCannotBeOpenedGivesTheErrorStatus)
{
    PrinterSink sink({PrinterSink::Target::Kind::file, (dir / "missing" / "LPT1.PRN").string()});
    EXPECT_EQ(sink.status(), 0x09) << "not ready before anything is sent";
    EXPECT_FALSE(sink.write("x"));
    EXPECT_EQ(sink.status(), 0x09);
    fs::create_directory(dir / "missing");
    // The error is not held: status looks at the target again, without a write in between.
    EXPECT_EQ(sink.status(), 0x90) << "ready once the folder exists";
    EXPECT_TRUE(sink.write("y")) << "the next write tries again";
    EXPECT_EQ(sink.status(), 0x90);
}

TEST_F(PrinterSinkTest, CommandStartsOnTheFirstByteAndGetsTheJobWhenItEnds)
{
    const fs::path started = dir / "started";
    const fs::path out = dir / "out";
    // touch marks the start of the command, and cat copies the job. Appending with >> lets the
    // later job's "third" land after the first two lines.
    const std::string command = "touch '" + started.string() + "'; cat >> '" + out.string() + "'";
    {
        PrinterSink sink({PrinterSink::Target::Kind::command, command});
        EXPECT_FALSE(fs::exists(started)) << "nothing starts before the first byte";
        EXPECT_TRUE(sink.write("first\r\n"));
        EXPECT_TRUE(sink.write("second\r\n"));
        EXPECT_TRUE(sink.job_open());
        // Has to wait for the command to finish, since the output is read right after it.
        sink.end_job();
        EXPECT_FALSE(sink.job_open());
        EXPECT_TRUE(fs::exists(started));
        EXPECT_EQ(read(out), "first\r\nsecond\r\n");
        // A new job starts the command again.
        EXPECT_TRUE(sink.write("third"));
    }
    EXPECT_EQ(read(out), "first\r\nsecond\r\nthird") << "the job ends with the sink";
}

TEST_F(PrinterSinkTest, JobEndsAfterTenSecondsWithoutAByte)
{
    const fs::path out = dir / "out";
    PrinterSink sink({PrinterSink::Target::Kind::command, "cat > '" + out.string() + "'"});
    const auto start = PrinterSink::Clock::now();
    EXPECT_FALSE(sink.idle_deadline().has_value());
    EXPECT_TRUE(sink.write("page", start));
    ASSERT_TRUE(sink.idle_deadline().has_value());
    // Times are handed in, so nothing sleeps. The limit itself counts as idle: the job is open at
    // 9 seconds and closed at exactly 10.
    EXPECT_EQ(*sink.idle_deadline(), start + std::chrono::seconds(10));
    sink.end_idle_job(start + std::chrono::seconds(9));
    EXPECT_TRUE(sink.job_open());
    sink.end_idle_job(start + std::chrono::seconds(10));
    EXPECT_FALSE(sink.job_open());
    EXPECT_EQ(read(out), "page");
}

TEST_F(PrinterSinkTest, CommandThatEndsEarlyGivesTheErrorStatusNotACrash)
{
    PrinterSink sink({PrinterSink::Target::Kind::command, "exit 3"});
    (void)sink.write("x");  // may still fit the pipe before the shell has ended
    bool failed = false;
    const std::string block(65536, 'x');
    // Writes succeed while the pipe has room and the shell still lives, so the failure may take
    // several rounds. The bound of 200 ends the loop if none comes.
    for (int i = 0; i < 200 && !failed; ++i) {
        failed = !sink.write(block);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(sink.status(), 0x09);
}

TEST_F(PrinterSinkTest, ASpoolerThatTookTheJobAndFailedIsToldOnce)
{
    // Each command reads the whole job first, so only the way it ends can tell of a failure. $$ is
    // the shell's own process number, so kill -9 stops the shell itself.
    struct Case {
        const char* command;
        std::optional<std::string> failure;
    };
    const Case cases[] = {
        {"cat >/dev/null", std::nullopt},
        {"cat >/dev/null; exit 4", "cat >/dev/null; exit 4 ended with status 4"},
        {"cat >/dev/null; kill -9 $$", "cat >/dev/null; kill -9 $$ was stopped by signal 9"},
    };
    for (const Case& c : cases) {
        PrinterSink sink({PrinterSink::Target::Kind::command, c.command});
        (void)sink.write("job");
        sink.end_job();
        EXPECT_EQ(sink.take_job_failure(), c.failure) << c.command;
        EXPECT_EQ(sink.take_job_failure(), std::nullopt) << c.command << ": told once";
    }
}

}  // namespace
}  // namespace torvela::platform
