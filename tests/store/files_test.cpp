// File and text helpers: split_path, file_exists, deleting, the input text file, the output
// text file and the beep.
#include <gtest/gtest.h>

#include "support/app_fixture.h"
#include "support/database_builder.h"

namespace torvela {
namespace {

using testing::TestApp;

TEST(SplitPath, JoinsSplitsAndKeepsParameters)
{
    struct Case {
        std::string directory, name, target, split_directory, split_name;
    };
    // A name without a backslash loses its leading blanks, is put in capitals and joined to the
    // directory; a name with one replaces the directory and keeps its spelling. An empty directory
    // adds no backslash, while an empty name after a directory still gets one. The target is then
    // split at its last backslash, which leaves C: for C:\A.B, but one inside a parameter does not
    // count. The split name is cut to 15 characters.
    const std::vector<Case> cases = {
        {"C:\\WORK", "demo.txt", "C:\\WORK\\DEMO.TXT", "C:\\WORK", "DEMO.TXT"},
        {"C:\\", "A.B", "C:\\A.B", "C:", "A.B"},
        {"C:\\WORK", "D:\\T\\F.TXT", "D:\\T\\F.TXT", "D:\\T", "F.TXT"},
        {"c:\\work", "d:\\t\\f.txt", "d:\\t\\f.txt", "d:\\t", "f.txt"},  // as typed
        {"", "PROG.EXE /Q", "PROG.EXE /Q", "", "PROG.EXE /Q"},
        {"C:\\BIN", "  tool -x", "C:\\BIN\\TOOL -X", "C:\\BIN", "TOOL -X"},
        // A "\\" anywhere in the name, parameters too, drops the directory.
        {"C:\\BIN", "  tool -x a\\b", "  tool -x a\\b", "", "  tool -x a\\b"},
        {"C:\\BIN\\", "x", "C:\\BIN\\X", "C:\\BIN", "X"},
        {"", "", "", "", ""},
        {"C:\\WORK", "", "C:\\WORK\\", "C:\\WORK", ""},
        {"C:\\A", "long name of a program here.exe", "C:\\A\\LONG NAME OF A PROGRAM HERE.EXE",
         "C:\\A", "LONG NAME OF A "},
    };
    for (const auto& c : cases) {
        TestApp t;
        t.app->files.split_path(c.directory, c.name);
        EXPECT_EQ(c.target, t.app->run.target_path.str()) << c.directory << " + " << c.name;
        EXPECT_EQ(c.split_directory, t.app->files.split_directory.str())
            << c.directory << " + " << c.name;
        EXPECT_EQ(c.split_name, t.app->files.split_name.str()) << c.directory << " + " << c.name;
    }
}

TEST(SplitPath, CutsBothPartsAndTheResultTo50)
{
    TestApp t;
    t.app->files.split_path(std::string(45, 'D'), std::string(20, 'n'));
    EXPECT_EQ(50u, t.app->run.target_path.size());
    // 45 letters, the backslash and 4 of the 20 name characters make the 50 that target_path
    // holds.
    EXPECT_EQ(std::string(45, 'D') + "\\NNNN", t.app->run.target_path);
}

TEST(Files, FileExistsMatchesFilesAndPatternsNotDirectories)
{
    TestApp t;
    testing::write_host_file(t.host.root() / "NOTES.TXT", "x");
    std::filesystem::create_directory(t.host.root() / "SUB");
    FileHelpers& files = t.app->files;
    EXPECT_TRUE(files.file_exists("NOTES.TXT"));
    EXPECT_TRUE(files.file_exists("notes.txt"));
    EXPECT_TRUE(files.file_exists("C:\\*.TXT"));
    EXPECT_TRUE(files.file_exists("N?TES.*"));
    EXPECT_FALSE(files.file_exists("SUB"));
    EXPECT_FALSE(files.file_exists("MISSING.TXT"));
    EXPECT_FALSE(files.file_exists(""));
    files.delete_file("NOTES.TXT");
    EXPECT_TRUE(t.app->files.io_ok());
    EXPECT_FALSE(files.file_exists("NOTES.TXT"));
    // The second delete finds nothing; the failure is left in io_ok for the caller instead of
    // being thrown.
    files.delete_file("NOTES.TXT");
    EXPECT_FALSE(t.app->files.io_ok());
}

TEST(Files, InputTextFileReadsLinesCutTo80)
{
    TestApp t;
    // CR LF, a lone LF and a lone CR each end a line, and the last line counts without a line end.
    testing::write_host_file(t.host.root() / "IN.TXT",
                             "first\r\n" + std::string(100, 'x') + "\nthird\rlast");
    FileHelpers& files = t.app->files;
    t.app->run.current_file = "IN.TXT";
    files.open_text_input();
    ASSERT_TRUE(t.app->files.io_ok());
    std::vector<std::string> lines;
    // A line is read before the test, because the end of the file shows itself as a failed read,
    // after which text_line must not be kept. The part of a long line beyond 80 is dropped, not
    // returned as a further line.
    for (files.read_text_line(); t.app->files.io_ok(); files.read_text_line()) {
        lines.push_back(files.text_line.str());
    }
    EXPECT_EQ((std::vector<std::string>{"first", std::string(80, 'x'), "third", "last"}), lines);
    // Closing sets a new result, so the failed read that ended the loop does not linger.
    files.close_text_input();
    EXPECT_TRUE(t.app->files.io_ok());
}

TEST(Files, MissingInputFileFailsQuietly)
{
    TestApp t;
    t.app->run.current_file = "NONE.TXT";
    t.app->files.open_text_input();
    EXPECT_FALSE(t.app->files.io_ok());
    EXPECT_EQ(0, t.host.presents) << "nothing is reported";
}

TEST(Files, OutputFileIsCreatedThenAppendedWithCrLf)
{
    TestApp t;
    t.app->store.read_current_directory();
    FileHelpers& files = t.app->files;
    files.output_file_name = "OUT.TXT";
    // The first write opens the file, and it stays open until close_output. A write after that
    // opens it again and appends, so the earlier lines survive.
    files.write_output_line("one");
    EXPECT_TRUE(t.app->files.io_ok());
    EXPECT_TRUE(files.output_open);
    files.write_output_line(std::string(90, 'y'));
    files.close_output();
    EXPECT_FALSE(files.output_open);
    files.write_output_line("again");
    files.close_output();
    EXPECT_EQ("one\r\n" + std::string(80, 'y') + "\r\nagain\r\n",
              testing::read_host_file(t.host.root() / "OUT.TXT"));
}

TEST(Files, OutputIntoAMissingDirectoryFails)
{
    TestApp t;
    FileHelpers& files = t.app->files;
    files.output_file_name = "C:\\NO\\SUCH\\OUT.TXT";
    files.write_output_line("x");
    EXPECT_FALSE(t.app->files.io_ok());
    files.write_output_line("y");
    EXPECT_FALSE(t.app->files.io_ok());
    // A file that could not be opened is never passed over in silence: the end says so.
    t.host.press(platform::key::enter);
    // Enter was queued beforehand because close_output shows the failed file and waits for a key.
    // It then returns the error of the failed open and leaves io_ok true, so the next operation
    // starts without it.
    EXPECT_EQ(platform::dos_error::path_not_found, files.close_output());
    EXPECT_TRUE(t.screen_contains("C:\\NO\\SUCH\\OUT.TXT (I/O Error)")) << t.screen_dump();
    EXPECT_TRUE(t.app->files.io_ok());
}

TEST(Files, BeepPlaysTwoTonesWhenSoundIsOn)
{
    TestApp t;
    t.app->files.set_sound_on(true);
    t.app->files.beep();
    EXPECT_EQ(2u, t.host.tones.size());
    t.app->files.set_sound_on(false);
    // tones gathers what has been played so far, so an unchanged 2 means that this beep added
    // none.
    t.app->files.beep();
    EXPECT_EQ(2u, t.host.tones.size());
}

TEST(Files, CheckIoReadsTheResultOnce)
{
    TestApp t;
    // The recorded result stays pending until check_io takes it and turns it into io_ok; the
    // second call finds none and sets io_ok back to true.
    t.app->files.record_io_result(5);
    t.app->store.check_io();
    EXPECT_FALSE(t.app->files.io_ok());
    t.app->store.check_io();
    EXPECT_TRUE(t.app->files.io_ok()) << "the result was taken by the first check";
}

}  // namespace
}  // namespace torvela
