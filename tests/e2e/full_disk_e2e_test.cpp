// A save that the disk cannot take, in the real program: under a file size limit smaller than
// the text, "Replace file" reports the failure and the old file stays exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/demo_session.h"
#include "support/database_builder.h"

namespace torvela {
namespace {

namespace fs = std::filesystem;
using testing::DemoSession;

TEST(FullDiskEndToEnd, AReplaceThatCannotBeWrittenKeepsTheOldFileAndSaysSo)
{
    if (!testing::tmux_available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    std::string old_text;
    for (int n = 1; n <= 100; ++n) {
        old_text += "line " + std::to_string(n) + " of the notes that must not be lost\r\n";
    }
    DemoSession s;
    // sh counts the limit in blocks of 512 bytes: 2 KB, well below the 4 KB text.
    ASSERT_TRUE(s.start_demo_with(
        [&](const fs::path& demo) {
            testing::write_host_file(demo / "NOTES.TXT", old_text);
            return true;
        },
        "", "sh -c 'ulimit -f 4; exec \"$0\" \"$@\"'"));
    ASSERT_TRUE(s.to_editor()) << s.screen();
    s.keys("F4");
    ASSERT_TRUE(s.wait_for("Load Text")) << s.screen();
    s.keys("F1");
    ASSERT_TRUE(s.wait_for("line 1 of the notes")) << s.screen();
    s.keys("End");
    s.type(" and a change");
    ASSERT_TRUE(s.wait_for("and a change")) << s.screen();

    s.keys("F2");
    ASSERT_TRUE(s.wait_for("Filename: NOTES.TXT")) << s.screen();
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("File exists")) << s.screen();
    s.keys("F2");
    EXPECT_TRUE(s.wait_for("NOTES.TXT (I/O Error)")) << s.screen();
    EXPECT_EQ(old_text, s.file("NOTES.TXT"));
    for (const auto& entry : fs::directory_iterator(s.demo_directory())) {
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".new-"))
            << "left behind: " << entry.path();
    }
}

}  // namespace
}  // namespace torvela
