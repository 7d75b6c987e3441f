// torvela-db end to end: the demo database and the documented example build, dump gives back
// the same significant bytes, a bad description writes nothing, and edit writes only what the
// editor left valid.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "store/database_image.h"
#include "support/database_builder.h"

namespace torvela {
namespace {

namespace fs = std::filesystem;
namespace dt = database_text;

// Both macros are set by the build. Demo, docs and fixtures of these tests are read from the
// source tree, but the program from the build tree, so torvela-db has to be built before the tests
// run.
const fs::path source_dir = TORVELA_SOURCE_DIR;
const fs::path tool = fs::path(TORVELA_BINARY_DIR) / "torvela-db";

// The directory carries the test's name, so tests that run at the same time in separate processes
// do not share files. Its initializer runs before the constructor body, and gtest has already set
// the current test info when it creates the fixture.
struct Tool : ::testing::Test {
    fs::path dir =
        fs::temp_directory_path() /
        ("torvela-db-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Tool()
    {
        // A run that was aborted skips the destructor, so its files may still be here.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Tool() override { fs::remove_all(dir); }

    // Runs the tool through the shell and returns its exit code. The arguments go into the command
    // as they stand, so callers quote their paths and can add an input redirection. The
    // environment takes NAME=value words that hold for this command only. Each run overwrites
    // out.txt and err.txt, so out() and err() show the last run.
    int run(const std::string& arguments, const std::string& environment = "")
    {
        const std::string command = environment + " '" + tool.string() + "' " + arguments + " >'" +
                                    (dir / "out.txt").string() + "' 2>'" +
                                    (dir / "err.txt").string() + "'";
        const int status = std::system(command.c_str());
        // system() returns a wait status, from which WEXITSTATUS takes the exit code. The -1 for a
        // command that did not exit normally matches no code that the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string out() { return testing::read_host_file(dir / "out.txt"); }
    std::string err() { return testing::read_host_file(dir / "err.txt"); }
};

TEST_F(Tool, DemoDatabasesBuildAndDumpToTheSameSignificantBytes)
{
    for (const std::string name : {"torvela", "recipes"}) {
        const std::string description =
            testing::read_host_file(source_dir / "demo" / (name + ".txt"));
        const dt::ParseResult first = dt::parse(description);
        // gtest evaluates the streamed message only when the check fails, so front() is not called
        // on an empty list.
        ASSERT_TRUE(first.errors.empty())
            << name << ": " << first.errors.front().line << ": " << first.errors.front().message;
        const dt::DatabaseImage rebuilt = testing::database_image(dt::describe(first.image));
        EXPECT_EQ(dt::significant_files(first.image), dt::significant_files(rebuilt)) << name;
        // Whole files can be compared too, because both images are built from descriptions and so
        // get the same layout.
        EXPECT_EQ(dt::file_bytes(first.image), dt::file_bytes(rebuilt)) << name;
    }
}

TEST_F(Tool, DemoHoldsWhatANewUserShouldFind)
{
    const dt::DatabaseImage demo =
        testing::database_image(testing::read_host_file(source_dir / "demo" / "torvela.txt"));
    std::set<int> types;
    bool hyperlinked = false;
    // Menu items start at record 11. Those with an empty field 1 are passed over, so their types
    // do not count as shown to the user.
    for (std::size_t n = 11; n < demo.menu.size(); ++n) {
        if (!demo.menu[n].field(1).empty()) {
            types.insert(demo.menu[n].type_word());
            hyperlinked = hyperlinked || demo.menu[n].modified_word() > 10;
        }
    }
    for (const int type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 62}) {
        EXPECT_EQ(1u, types.count(type)) << "menu type " << type;
    }
    EXPECT_TRUE(hyperlinked);
    int marked = 0;
    int with_links = 0;
    for (std::size_t n = 1; n < demo.data.size(); ++n) {
        marked += demo.data[n].type_word() != 0 ? 1 : 0;
        // Follows the record's chain until 0 and stops at the first text that starts with ! or @,
        // so a record with several links counts once. The loop relies on a chain that ends and
        // stays within lines.
        for (std::uint16_t l = demo.data[n].link_word(); l != 0;) {
            const LineRecord line = decode_line_record(demo.lines[l]);
            if (!line.text.empty() && (line.text[0] == '!' || line.text[0] == '@')) {
                ++with_links;
                break;
            }
            l = line.next;
        }
    }
    // Record 0 is the header, so a size of 41 means at least 40 data records.
    EXPECT_GE(demo.data.size(), 41u);
    EXPECT_GT(marked, 3);
    EXPECT_GT(with_links, 3);
    ASSERT_TRUE(demo.keywords);
    // Every file that the menus, the help menu and the links name is shipped with the demo.
    std::vector<std::string> names;
    for (std::size_t n = 11; n < demo.menu.size(); ++n) {
        if (demo.menu[n].type_word() == 1) {
            names.emplace_back(demo.menu[n].field(3));
        }
    }
    // Records 1 to 10 are the settings after the header, and a name in field 7 is optional there,
    // so empty ones are left out.
    for (std::size_t k = 1; k <= 10; ++k) {
        if (!demo.menu[k].field(7).empty()) {
            names.emplace_back(demo.menu[k].field(7));
        }
    }
    names.emplace_back(demo.menu[0].field(5));
    for (std::size_t n = 1; n < demo.lines.size(); ++n) {
        const LineRecord line = decode_line_record(demo.lines[n]);
        if (!line.text.empty() && line.text[0] == '!') {
            // The file name stands between the ! and the first semicolon: in "!NOTES.TXT;5" the
            // semicolon is at 10, so 9 characters are taken from position 1. Without a semicolon
            // the count is huge and substr takes the rest of the text.
            names.push_back(line.text.str().substr(1, line.text.view().find(';') - 1));
        }
    }
    // Added outright, so this file is required whatever the scans above have collected.
    names.emplace_back("LETTER");
    for (const auto& name : names) {
        EXPECT_TRUE(fs::exists(source_dir / "demo" / "files" / name)) << name;
    }
}

TEST_F(Tool, TheDocumentedExampleBuilds)
{
    const std::string doc = testing::read_host_file(source_dir / "docs" / "database-format.md");
    const std::size_t start = doc.find("## An example");
    ASSERT_NE(std::string::npos, start);
    std::string example;
    std::size_t at = doc.find('\n', start) + 1;
    // Collects the lines indented by four spaces after the heading, without their indent, until a
    // line that starts with "The demo". Other lines, blank ones included, are dropped, so the line
    // numbers of parse errors count only the collected lines. Rewording the heading or that
    // closing sentence in the document affects this test.
    while (at < doc.size()) {
        const std::size_t end = doc.find('\n', at);
        const std::string line = doc.substr(at, end - at);
        if (line.rfind("The demo", 0) == 0) {
            break;
        }
        if (line.rfind("    ", 0) == 0) {
            example += line.substr(4) + "\n";
        }
        at = end + 1;
    }
    const dt::ParseResult result = dt::parse(example);
    EXPECT_TRUE(result.errors.empty()) << example;
    // The name shows that the example's own [database] section was found and read, which a lack of
    // errors alone would not.
    EXPECT_EQ("BOOKS", result.image.name);
}

TEST_F(Tool, BuildWritesTheFilesAndDumpReadsThemBack)
{
    testing::write_host_file(dir / "in.txt",
                             "[database]\nname = small\n[menu]\nfield1 = Item\n"
                             "type = 7\n[record]\nfield1 = A\nline = x\n");
    ASSERT_EQ(0, run("build '" + (dir / "in.txt").string() + "' '" + (dir / "db").string() + "'"))
        << err();
    EXPECT_TRUE(fs::exists(dir / "db" / "SMALL.MDF"));
    // The path is given in lower case while the file is SMALL.MDF, so the tool has to find it
    // regardless of case.
    ASSERT_EQ(0, run("dump '" + (dir / "db" / "small.mdf").string() + "'")) << err();
    const dt::DatabaseImage dumped = testing::database_image(out());
    EXPECT_EQ(dt::significant_files(testing::read_database(dir / "db", "SMALL")),
              dt::significant_files(dumped));
}

// Descriptions are UTF-8 on disk, while the database holds one byte a character in code page 437:
// é is 0x82, ü is 0x81, and the two box characters are 0xC9 and 0xCD.
TEST_F(Tool, DumpWritesAccentedTextAsUtf8AndBuildsItBack)
{
    testing::write_host_file(dir / "in.txt",
                             "[database]\nname = small\n[menu]\nfield1 = Caf\xc3\xa9 "
                             "M\xc3\xbcller \xe2\x95\x94\xe2\x95\x90\nfield2 = tab\\x09 "
                             "and\\xFF\ntype = 7\n[record]\nfield1 = Se\xc3\xb1or\n");
    ASSERT_EQ(0, run("build '" + (dir / "in.txt").string() + "' '" + (dir / "db").string() + "'"))
        << err();
    const auto built = testing::read_database(dir / "db", "SMALL");
    EXPECT_EQ("Caf\x82 M\x81ller \xC9\xCD", built.menu[11].field(1));
    ASSERT_EQ(0, run("dump '" + (dir / "db" / "small.mdf").string() + "'")) << err();
    const std::string dumped = out();
    EXPECT_NE(std::string::npos,
              dumped.find("field1 = Caf\xc3\xa9 M\xc3\xbcller \xe2\x95\x94\xe2\x95\x90\n"))
        << dumped;
    EXPECT_NE(std::string::npos, dumped.find("field1 = Se\xc3\xb1or\n")) << dumped;
    // The tab and the byte 0xFF come back as escapes, not as characters.
    EXPECT_NE(std::string::npos, dumped.find("field2 = tab\\x09 and\\xFF\n")) << dumped;

    testing::write_host_file(dir / "again.txt", dumped);
    ASSERT_EQ(0,
              run("build '" + (dir / "again.txt").string() + "' '" + (dir / "db2").string() + "'"))
        << err();
    // The dump is fed back unchanged, so this fails if the conversion to UTF-8 and back alters a
    // byte.
    EXPECT_EQ(dt::significant_files(built),
              dt::significant_files(testing::read_database(dir / "db2", "SMALL")));
}

TEST_F(Tool, BadDescriptionIsReportedByLineAndWritesNothing)
{
    testing::write_host_file(dir / "in.txt", "[menu]\nfield1 = ok\n[record]\nmark = perhaps\n");
    // Exit code 1 stands for a bad description or a file that is not there, and 2 for an unknown
    // command. The target directory must not even be created, so the description has to be checked
    // before any output.
    EXPECT_EQ(1, run("build '" + (dir / "in.txt").string() + "' '" + (dir / "db").string() + "'"));
    EXPECT_NE(std::string::npos, err().find("in.txt:4: mark")) << err();
    EXPECT_FALSE(fs::exists(dir / "db"));
    EXPECT_EQ(2, run("frobnicate"));
    EXPECT_EQ(1, run("dump '" + (dir / "none.mdf").string() + "'"));
}

TEST_F(Tool, EditWritesTheDescriptionTheEditorLeaves)
{
    // The database is built with the raw byte 0x82, but the sed pattern below holds é in UTF-8. If
    // the editor were given the raw byte, sed would change nothing and the final check would fail.
    testing::build_database(dir, "[database]\nname = BOOKS\n[menu]\nfield1 = Old text caf\x82\n");
    // The "editor" changes the item's text in place; it sees the accented letter as UTF-8.
    testing::write_host_file(
        dir / "editor.sh",
        "#!/bin/sh\nsed -i 's/Old text caf\xc3\xa9/New text caf\xc3\xa9/' \"$1\"\n");
    // The tool has to be able to execute the script, and a newly written file has no execute
    // permission.
    fs::permissions(dir / "editor.sh", fs::perms::owner_all);
    // With /dev/null as input, a question from the tool meets the end of the file at once and does
    // not leave the test waiting.
    ASSERT_EQ(0, run("edit '" + (dir / "BOOKS.MDF").string() + "' </dev/null",
                     "VISUAL='" + (dir / "editor.sh").string() + "'"))
        << err();
    EXPECT_EQ("New text caf\x82", testing::read_database(dir, "BOOKS").menu[11].field(1));
}

TEST_F(Tool, EditOfAnInvalidDescriptionWritesNothing)
{
    testing::build_database(dir, "[database]\nname = BOOKS\n[menu]\nfield1 = Old text\n");
    const std::string before = testing::read_host_file(dir / "BOOKS.MDF");
    // The line is appended, so it falls into the last section of the description. There type is an
    // unknown name, which is why the error expected below is about the name and not about the
    // value many.
    testing::write_host_file(dir / "editor.sh", "#!/bin/sh\necho 'type = many' >> \"$1\"\n");
    fs::permissions(dir / "editor.sh", fs::perms::owner_all);
    // The answer to "edit again?" is no.
    testing::write_host_file(dir / "answer.txt", "n\n");
    // VISUAL is set to empty so that a value inherited from the user's environment cannot take the
    // place of EDITOR. Together with the test above, this covers both variables.
    EXPECT_EQ(1, run("edit '" + (dir / "BOOKS.MDF").string() + "' <'" +
                         (dir / "answer.txt").string() + "'",
                     "EDITOR='" + (dir / "editor.sh").string() + "' VISUAL="))
        << err();
    EXPECT_NE(std::string::npos, err().find("unknown name \"type\"")) << err();
    // The whole file is compared, so even a rewrite that changed only insignificant bytes would be
    // noticed.
    EXPECT_EQ(before, testing::read_host_file(dir / "BOOKS.MDF"));
}

}  // namespace
}  // namespace torvela
