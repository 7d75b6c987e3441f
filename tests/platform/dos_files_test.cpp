// Files opened by DOS name over a real temporary directory: record files, text input with its
// line ends, text output with CR LF, block reads at any offset.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_drives.h"
#include "support/temporary_directory.h"

namespace torvela::platform {
namespace {

using testing::TemporaryDirectory;

// Drives RecordFile, TextInput, TextOutput and BlockFile through a DosDrives whose drive C is a
// temporary directory, new for each test. A test usually plants raw bytes through dir_, opens them
// by DOS name through drives_, and compares the error code, the data and then the bytes left on
// the host. Host names are often given in another case than the DOS name, so name lookup is tested
// along the way. Tests that change directory entries directly on the host, as the create_new one
// does, call directory_changed before they use drives_ again.
class DosFilesTest : public ::testing::Test {
protected:
    DosFilesTest() : drives_({{'C', dir_.str()}}, 'C', false) { dir_.make_directory("work"); }

    // Reads until at_end(), then checks that one more read fails and empties the line, so every
    // case built on this helper also covers reading past the end.
    std::vector<std::string> lines_of(const std::string& bytes)
    {
        dir_.write("lines.txt", bytes);
        TextInput input;
        EXPECT_EQ(dos_error::none, input.open(drives_, "C:\\LINES.TXT"));
        std::vector<std::string> lines;
        std::string line;
        while (!input.at_end()) {
            EXPECT_EQ(dos_error::none, input.read_line(line));
            lines.push_back(line);
            // Bounds the loop, so that an at_end() that never turns true cannot hang the test.
            if (lines.size() > 10000) {
                break;
            }
        }
        EXPECT_EQ(dos_error::disk_read_error, input.read_line(line));
        EXPECT_EQ("", line);
        return lines;
    }

    // Must stay declared above drives_: members are initialised in declaration order, and the
    // initialiser of drives_ calls dir_.str().
    TemporaryDirectory dir_;
    DosDrives drives_;
};

TEST_F(DosFilesTest, RecordFilesReportMissingFilesShortReadsAndExtendOnWrite)
{
    RecordFile file;
    EXPECT_EQ(dos_error::file_not_found, file.open(drives_, "C:\\DEMO.DTA", 4));
    EXPECT_EQ(dos_error::path_not_found, file.open(drives_, "C:\\NOPE\\DEMO.DTA", 4));
    // Asking for a new file does not make the missing directory.
    EXPECT_EQ(dos_error::path_not_found, file.open(drives_, "C:\\NOPE\\DEMO.DTA", 4, true));
    EXPECT_EQ(dos_error::access_denied, file.open(drives_, "C:\\WORK", 4));
    EXPECT_FALSE(file.is_open());
    std::array<char, 4> buffer{};
    EXPECT_EQ(dos_error::file_not_open, file.read(0, buffer.data()));
    EXPECT_EQ(dos_error::file_not_open, file.write(0, "abcd"));

    // With no drive or directory given, the name resolves to the root of C here.
    ASSERT_EQ(dos_error::none, file.open(drives_, "demo.dta", 4, true));
    EXPECT_TRUE(dir_.exists("DEMO.DTA")) << "created under its DOS name";
    EXPECT_EQ(0u, file.record_count());
    EXPECT_EQ(dos_error::disk_read_error, file.read(0, buffer.data()));
    EXPECT_EQ(dos_error::none, file.write(0, "abcd"));
    // Record 2 starts at byte 2 * 4 = 8 while the file holds 4 bytes, so bytes 4 to 7 become a gap
    // that reads back as zeros, and the count is 12 / 4 = 3.
    EXPECT_EQ(dos_error::none, file.write(2, "ijkl"));
    EXPECT_EQ(3u, file.record_count());
    EXPECT_EQ(dos_error::none, file.read(1, buffer.data()));
    EXPECT_EQ((std::array<char, 4>{0, 0, 0, 0}), buffer);
    EXPECT_EQ(dos_error::none, file.read(2, buffer.data()));
    EXPECT_EQ("ijkl", std::string(buffer.data(), 4));
    EXPECT_EQ(dos_error::disk_read_error, file.read(3, buffer.data()));
    file.close();
    // The length is spelled out because the literal holds zero bytes; without it the string would
    // end after "abcd".
    EXPECT_EQ(std::string("abcd\0\0\0\0ijkl", 12), dir_.read("DEMO.DTA"));

    // A last record cut short is a read error, and leaves no stale bytes in the buffer.
    dir_.write("DEMO.DTA", "abcdxy");
    ASSERT_EQ(dos_error::none, file.open(drives_, "C:\\demo.dta", 4));
    // Six bytes hold one whole record of 4; the two left over are not counted, though a read of
    // record 1 still delivers them.
    EXPECT_EQ(1u, file.record_count());
    buffer = {'q', 'q', 'q', 'q'};
    EXPECT_EQ(dos_error::disk_read_error, file.read(1, buffer.data()));
    EXPECT_EQ(std::string("xy\0\0", 4), std::string(buffer.data(), 4));
    // Reopening an existing file keeps its contents; create_new empties it.
    ASSERT_EQ(dos_error::none, file.open(drives_, "C:\\DEMO.DTA", 4));
    EXPECT_EQ(1u, file.record_count());
    ASSERT_EQ(dos_error::none, file.open(drives_, "C:\\DEMO.DTA", 4, true));
    EXPECT_EQ(0u, file.record_count());
}

TEST_F(DosFilesTest, RecordFilesThatCannotBeWrittenAreReadButNeverWritten)
{
    // Root ignores permission bits, so the file below would open as writable.
    if (geteuid() == 0) {
        GTEST_SKIP() << "every file can be written by root";
    }
    dir_.write("locked.mdf", "x");
    std::filesystem::permissions(dir_.path() / "locked.mdf", std::filesystem::perms::owner_read);
    RecordFile file;
    // Opening succeeds with read access alone; the refusal comes only when something is written.
    ASSERT_EQ(dos_error::none, file.open(drives_, "LOCKED.MDF", 1));
    EXPECT_FALSE(file.writable());
    char byte = 0;
    EXPECT_EQ(dos_error::none, file.read(0, &byte));
    EXPECT_EQ('x', byte);
    byte = 'y';
    EXPECT_EQ(dos_error::access_denied, file.write(0, &byte));
    // Replacing goes by way of a new file, for which rights on the directory could be enough, so
    // the refusal has to come from the file itself.
    EXPECT_EQ(dos_error::access_denied, file.replace_record(0, &byte));
    EXPECT_EQ("x", dir_.read("locked.mdf"));
}

struct LinesCase {
    std::string name;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST_F(DosFilesTest, TextLinesEndInCrLfLfOrCr)
{
    // Only CR followed by LF counts as one end: in "one\n\rtwo" the LF ends "one" and the CR ends
    // an empty line. Ctrl-Z is dropped only as a run at the very end of the file. Inside a line it
    // is written \032, because in "\x1ab" the b would be read as a hex digit.
    const std::vector<LinesCase> cases = {
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        {"LF", "one\ntwo\n", {"one", "two"}},
        {"CR", "one\rtwo\r", {"one", "two"}},
        {"LF CR is two ends", "one\n\rtwo", {"one", "", "two"}},
        {"last line without an end", "one\r\ntwo", {"one", "two"}},
        {"empty file", "", {}},
        {"one empty line", "\r\n", {""}},
        {"empty lines kept", "one\r\n\r\n\ntwo\r\n", {"one", "", "", "two"}},
        {"closing Ctrl-Z", "one\r\n\x1a", {"one"}},
        {"closing Ctrl-Z bytes after a last line", "one\x1a\x1a\x1a", {"one"}},
        {"Ctrl-Z inside a line", "a\032b\r\n", {"a\032b"}},
        {"Ctrl-Z alone", "\x1a", {}},
        {"many closing Ctrl-Z bytes", "one\r\n" + std::string(700, '\x1a'), {"one"}},
        {"other control bytes kept", std::string("a\0b\tc\r\n", 7), {std::string("a\0b\tc", 5)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.lines, lines_of(c.bytes)) << c.name;
    }
}

TEST_F(DosFilesTest, LinesCrossTheReadBuffer)
{
    // A CR LF split by the end of the 4,096-byte buffer is one line end.
    const std::string first(TextInput::buffer_size - 1, 'a');
    // The 4,095 letters put the CR in the last byte of the buffer and the LF in the first byte of
    // the next fill, so the reader has to look past the refill before it starts the next line.
    EXPECT_EQ((std::vector<std::string>{first, "b"}), lines_of(first + "\r\nb"));
    // A CR as the last byte of the buffer with the next line after it.
    EXPECT_EQ((std::vector<std::string>{first, "b"}), lines_of(first + "\rb"));
    // 3 * 4,096 + 17 = 12,305 bytes starting at offset 2 cross three buffer ends, so the line is
    // joined from four fills.
    const std::string long_line(3 * TextInput::buffer_size + 17, 'x');
    EXPECT_EQ((std::vector<std::string>{"1", long_line, "2"}),
              lines_of("1\n" + long_line + "\r\n2\n"));
}

TEST_F(DosFilesTest, AnOverlongLineIsCutAndTheRestSkipped)
{
    const std::string huge(TextInput::max_line_length + 5000, 'y');
    // The cut is silent: lines_of expects no error from either read.
    const auto lines = lines_of(huge + "\nnext\n");
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(std::string(TextInput::max_line_length, 'y'), lines[0]);
    EXPECT_EQ("next", lines[1]);
}

TEST_F(DosFilesTest, TextInputReportsMissingFilesAndDirectories)
{
    TextInput input;
    EXPECT_EQ(dos_error::file_not_found, input.open(drives_, "C:\\NONE.TXT"));
    EXPECT_EQ(dos_error::path_not_found, input.open(drives_, "C:\\NONE\\X.TXT"));
    EXPECT_EQ(dos_error::access_denied, input.open(drives_, "C:\\WORK"));
    EXPECT_FALSE(input.is_open());
    // A file that is not open counts as at its end, so a loop on at_end() stops at once.
    EXPECT_TRUE(input.at_end());
    std::string line = "stale";
    EXPECT_EQ(dos_error::file_not_open, input.read_line(line));
    EXPECT_EQ("", line);
}

TEST_F(DosFilesTest, TextOutputWritesCrLfAndAppendsOrEmpties)
{
    TextOutput output;
    ASSERT_EQ(dos_error::none, output.open(drives_, "C:\\WORK\\out.txt", false));
    EXPECT_TRUE(output.is_open());
    EXPECT_EQ(dos_error::none, output.write_line("first"));
    EXPECT_EQ(dos_error::none, output.write_line(""));
    // No line end is added here, which is why the line appended below joins it as "rawmore".
    EXPECT_EQ(dos_error::none, output.write("raw"));
    output.close();
    EXPECT_FALSE(output.is_open());
    EXPECT_EQ("first\r\n\r\nraw", dir_.read("work/OUT.TXT"));

    ASSERT_EQ(dos_error::none, output.open(drives_, "C:\\WORK\\OUT.TXT", true));
    EXPECT_EQ(dos_error::none, output.write_line("more"));
    output.close();
    EXPECT_EQ("first\r\n\r\nrawmore\r\n", dir_.read("work/OUT.TXT"));

    // Opening without append and closing with nothing written still empties the file.
    ASSERT_EQ(dos_error::none, output.open(drives_, "C:\\WORK\\OUT.TXT", false));
    output.close();
    EXPECT_EQ("", dir_.read("work/OUT.TXT"));

    // Appending to a file that does not exist creates it.
    ASSERT_EQ(dos_error::none, output.open(drives_, "C:\\PRINTOUT.TXT", true));
    EXPECT_EQ(dos_error::none, output.write_line("page"));
    output.close();
    EXPECT_EQ("page\r\n", dir_.read("PRINTOUT.TXT"));

    // The new file is found at once by its name.
    EXPECT_EQ(dir_.str() + "/PRINTOUT.TXT", drives_.existing_host_path("printout.txt"));

    EXPECT_EQ(dos_error::path_not_found, output.open(drives_, "C:\\NOPE\\OUT.TXT", true));
    EXPECT_EQ(dos_error::access_denied, output.open(drives_, "C:\\WORK", false));
    // The failed opens above leave the object closed.
    EXPECT_EQ(dos_error::file_not_open, output.write_line("x"));
}

TEST_F(DosFilesTest, AppendingReplacesTheClosingCtrlZ)
{
    // Both closing bytes must go before the append; left in place they would sit inside the text,
    // where TextInput keeps them as data.
    dir_.write("dos.txt", "old\r\n\x1a\x1a");
    TextOutput output;
    ASSERT_EQ(dos_error::none, output.open(drives_, "DOS.TXT", true));
    EXPECT_EQ(dos_error::none, output.write_line("new"));
    output.close();
    EXPECT_EQ("old\r\nnew\r\n", dir_.read("dos.txt"));

    // A Ctrl-Z inside the text stays.
    dir_.write("dos.txt", "a\032b");
    ASSERT_EQ(dos_error::none, output.open(drives_, "DOS.TXT", true));
    EXPECT_EQ(dos_error::none, output.write_line("c"));
    output.close();
    EXPECT_EQ("a\032bc\r\n", dir_.read("dos.txt"));
}

TEST_F(DosFilesTest, TextOutputWritesThroughToAnExistingHostNameOfAnyCase)
{
    dir_.write("notes.txt", "old\r\n");
    TextOutput output;
    ASSERT_EQ(dos_error::none, output.open(drives_, "NOTES.TXT", true));
    EXPECT_EQ(dos_error::none, output.write_line("new"));
    output.close();
    EXPECT_EQ("old\r\nnew\r\n", dir_.read("notes.txt"));
    // A second file differing only in case would leave two host files for one DOS name.
    EXPECT_FALSE(dir_.exists("NOTES.TXT"));
}

TEST_F(DosFilesTest, AFileMadeNewNeverTakesANameThatIsThere)
{
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const std::vector<Case> cases = {
        {"a link to a file",
         [&] { std::filesystem::create_symlink("target.txt", dir_.path() / "TEMP.BAT"); }},
        {"a link that points nowhere",
         [&] { std::filesystem::create_symlink("nowhere.txt", dir_.path() / "TEMP.BAT"); }},
        {"a hard link",
         [&] {
             std::filesystem::create_hard_link(dir_.path() / "target.txt",
                                               dir_.path() / "TEMP.BAT");
         }},
        {"a file of another case", [&] { dir_.write("temp.bat", "precious"); }},
    };
    for (const auto& c : cases) {
        // Removing a link leaves its target alone. It must be gone before target.txt is rewritten,
        // or the last round's hard link would still share that file.
        std::filesystem::remove(dir_.path() / "TEMP.BAT");
        std::filesystem::remove(dir_.path() / "temp.bat");
        dir_.write("target.txt", "precious");
        c.plant();
        // The entries were changed behind the back of drives_, so it has to be told before it
        // looks the name up.
        drives_.directory_changed(dir_.path().string());
        TextOutput output;
        EXPECT_EQ(dos_error::file_exists, output.create_new(drives_, "C:\\TEMP.BAT")) << c.what;
        EXPECT_FALSE(output.is_open()) << c.what;
        EXPECT_EQ("precious", dir_.read("target.txt")) << c.what;
        // Opening through the dangling link would have created its target.
        EXPECT_FALSE(dir_.exists("nowhere.txt")) << c.what;
    }

    // The last case left temp.bat, which blocks TEMP.BAT as the same DOS name.
    std::filesystem::remove(dir_.path() / "temp.bat");
    drives_.directory_changed(dir_.path().string());
    TextOutput output;
    ASSERT_EQ(dos_error::none, output.create_new(drives_, "C:\\TEMP.BAT"));
    EXPECT_EQ((dir_.path() / "TEMP.BAT").string(), output.host_path());
    EXPECT_EQ(dos_error::none, output.write("echo hi"));
    EXPECT_EQ(dos_error::none, output.close());
    EXPECT_EQ("echo hi", dir_.read("TEMP.BAT"));
}

TEST_F(DosFilesTest, BlockReadsAtAnyOffset)
{
    dir_.write("big.txt", "0123456789");
    BlockFile file;
    EXPECT_EQ(dos_error::file_not_found, file.open(drives_, "C:\\NONE.TXT"));
    EXPECT_EQ(0u, file.size());
    ASSERT_EQ(dos_error::none, file.open(drives_, "C:\\BIG.TXT"));
    EXPECT_EQ(10u, file.size());
    std::array<char, 4096> buffer{};
    EXPECT_EQ(4u, file.read(3, buffer.data(), 4));
    EXPECT_EQ("3456", std::string(buffer.data(), 4));
    // Only bytes 8 and 9 remain, so a short count is returned.
    EXPECT_EQ(2u, file.read(8, buffer.data(), buffer.size()));
    EXPECT_EQ(0u, file.read(10, buffer.data(), buffer.size()));
    // Adding the 4,096 bytes asked for to this offset would wrap round to 4,095, so an end
    // computed that way must not pass for a valid one.
    EXPECT_EQ(0u, file.read(~std::uint64_t{0}, buffer.data(), buffer.size()));

    // Beyond 4 GB (a sparse file): offsets are 64-bit.
    const std::uint64_t five_gb = 5ull << 30;
    std::filesystem::resize_file(dir_.path() / "big.txt", five_gb);
    ASSERT_EQ(dos_error::none, file.open(drives_, "C:\\BIG.TXT"));
    EXPECT_EQ(five_gb, file.size());
    EXPECT_EQ(6u, file.read(five_gb - 6, buffer.data(), buffer.size()));
    EXPECT_EQ(std::string(6, '\0'), std::string(buffer.data(), 6));
    const auto listed = drives_.find("BIG.TXT", 0);
    ASSERT_EQ(1u, listed.size());
    // The listed size has 32 bits and stops at its largest value; plain truncation of 5 GB would
    // show 1 GB.
    EXPECT_EQ(0xFFFFFFFFu, listed[0].size);
    file.close();
    EXPECT_FALSE(file.is_open());
    // A closed file reads as empty, since read returns a byte count and has no error code to give.
    EXPECT_EQ(0u, file.read(0, buffer.data(), buffer.size()));
}

}  // namespace
}  // namespace torvela::platform
