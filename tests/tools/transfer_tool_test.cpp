// torvela-db import and export as a user runs them: the summary on standard output, the
// refusals on standard error with nothing written, the same result in every locale, and every
// command of the tool on a set of 65,535 records, the most a set can number.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "database_files.h"
#include "support/contact_set.h"
#include "support/database_builder.h"
#include "support/temporary_directory.h"

namespace torvela {
namespace {

namespace dt = database_text;
namespace fs = std::filesystem;

// AddressSanitizer reserves terabytes of address space for its shadow memory at start, so under
// it the tool cannot run inside an address-space limit; there the time limit alone bounds it.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* memory_bound = "";
#else
constexpr const char* memory_bound = "ulimit -v 2000000 && ";
#endif

class ToolRun : public ::testing::Test {
protected:
    testing::TemporaryDirectory dir;

    // Runs torvela-db in the directory, bounded in time; its exit status.
    int run(const std::string& arguments, const std::string& environment = "")
    {
        // Bounded in memory too: a loop that never ends must not take the machine with it.
        const std::string command =
            "cd '" + dir.path().string() + "' && " + memory_bound + environment +
            " timeout 120 '" TORVELA_BINARY_DIR "/torvela-db' " + arguments + " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string file(const std::string& name) { return testing::read_host_file(dir.path() / name); }
    void write(const std::string& name, const std::string& bytes)
    {
        testing::write_host_file(dir.path() / name, bytes);
    }
    void build(const dt::DatabaseImage& image)
    {
        std::string error;
        ASSERT_TRUE(database_files::write_set(dir.path(), image, error, nullptr)) << error;
    }
};

TEST_F(ToolRun, ImportEndsWithItsSummaryAndRefusalsWriteNothing)
{
    build(testing::database_image(testing::contact_set("BOOK", 50)));
    write("phone.csv",
          "Name,Mobile,Notes,Fax\r\n"
          "O\xe2\x80\x99"
          "Brien,+33 6 12 34 56 78,Paid \xe2\x82\xac"
          "40 \xe2\x80\x93 thanks,1\r\n"
          "Hart,0113,,\r\n");
    const std::string data = file("BOOK.DTA");
    EXPECT_EQ(1, run("import BOOK.MDF phone.csv"));
    EXPECT_NE(std::string::npos, file("err.txt").find("\"Mobile\" is not a column"))
        << file("err.txt");
    EXPECT_NE(std::string::npos, file("err.txt").find("nothing written"));
    EXPECT_EQ(data, file("BOOK.DTA"));

    ASSERT_EQ(0, run("import --map 'Mobile=Phone' --skip Fax BOOK.MDF phone.csv"))
        << file("err.txt");
    EXPECT_EQ(
        "phone.csv: row 2, column 1 (Name): mapped \"O\xe2\x80\x99"
        "Brien\" to \"O'Brien\"\n"
        "phone.csv: row 2, column 3 (Notes): mapped \"Paid \xe2\x82\xac"
        "40 \xe2\x80\x93 thanks\" to "
        "\"Paid EUR40 - thanks\"\n"
        "phone.csv: added 2, changed 0, unchanged 0, mapped 2, cut 0\n",
        file("out.txt"));
    EXPECT_EQ("", file("err.txt"));

    // --strict refuses what the code page lacks, as the import did before it transliterated.
    EXPECT_EQ(1, run("import --strict --map 'Mobile=Phone' --skip Fax BOOK.MDF phone.csv"));
    EXPECT_NE(std::string::npos,
              file("err.txt").find("phone.csv: row 2, column 1: character 2 is one that code "
                                   "page 437 lacks"))
        << file("err.txt");
}

// utf8proc and the stand-ins decide, never the locale: the same file gives the same bytes.
TEST_F(ToolRun, TransliterationIsTheSameInEveryLocale)
{
    const dt::DatabaseImage empty = testing::database_image(testing::contact_set("BOOK", 50));
    write("world.csv",
          "Name,Town,Notes\r\n"
          "\xc3\x98ster \xc5\x81\xc3\xb3"
          "d\xc5\xba,Z\xc3\xbcrich \xe2\x80\x94 Nord,"
          "\xe2\x80\x9cHi\xe2\x80\x9d \xf0\x9f\x8e\x89\xe2\x80\xa6\r\n");
    std::string first;
    for (const char* locale : {"C", "C.UTF-8", "POSIX", "en_US.UTF-8", "de_DE.ISO-8859-1"}) {
        build(empty);
        ASSERT_EQ(0, run("import BOOK.MDF world.csv", std::string("LC_ALL=") + locale))
            << locale << file("err.txt");
        const std::string data = file("BOOK.DTA");
        if (first.empty()) {
            first = data;
        }
        EXPECT_EQ(first, data) << locale;
    }
    const dt::DatabaseImage image = testing::read_database(dir.path(), "BOOK");
    EXPECT_EQ(
        "Oster L\xa2"
        "dz",
        image.data[1].field(1));
    EXPECT_EQ("Z\x81rich - Nord", image.data[1].field(5));
    EXPECT_EQ("\"Hi\" ?...", image.data[1].field(9));
}

// The most records a set can number: every tool command ends (import, export of both kinds,
// edit, sync, check, dump, build and repair), and the record limit is the highest number a
// record may reach.
TEST_F(ToolRun, EveryCommandAtTheLastRecordNumber)
{
    constexpr int last = 65535;
    dt::DatabaseImage image = testing::database_image(testing::contact_set("BIG", last) + R"(
[record]
field1 = First
line = a line
)");
    image.data.resize(last);  // 65,534 records
    for (std::size_t n = 2; n < image.data.size(); ++n) {
        image.data[n] = image.data[1];
        image.data[n].set_link_word(0);
        image.data[n].set_field(1, "Person " + std::to_string(n));
    }
    image.data[0].set_link_word(last - 1);
    build(image);
    write("one.csv", "Name,Town\r\nLast One,Leeds\r\n");
    ASSERT_EQ(0, run("import BIG.MDF one.csv")) << file("err.txt");
    EXPECT_EQ("one.csv: added 1, changed 0, unchanged 0, mapped 0, cut 0\n", file("out.txt"));
    EXPECT_EQ(1, run("import BIG.MDF one.csv")) << "record 65,535 is the last";
    EXPECT_NE(std::string::npos, file("err.txt").find("holds no more records")) << file("err.txt");

    ASSERT_EQ(0, run("export BIG.MDF")) << file("err.txt");
    const std::string csv = file("out.txt");
    EXPECT_EQ(static_cast<std::size_t>(last + 1),
              static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')));
    EXPECT_NE(std::string::npos, csv.find("\r\n65535,Last One,,,,Leeds,"))
        << csv.substr(csv.size() - 200);
    ASSERT_EQ(0, run("export --vcard BIG.MDF")) << file("err.txt");
    const std::string cards = file("out.txt");
    std::size_t count = 0;
    for (std::size_t at = cards.find("BEGIN:VCARD"); at != std::string::npos;
         at = cards.find("BEGIN:VCARD", at + 1)) {
        ++count;
    }
    EXPECT_EQ(static_cast<std::size_t>(last), count);

    write("change.csv", "Record,Town\r\n65535,York\r\n1,Hull\r\n");
    ASSERT_EQ(0, run("import --update BIG.MDF change.csv")) << file("err.txt");
    EXPECT_EQ("change.csv: added 0, changed 2, unchanged 0, mapped 0, cut 0\n", file("out.txt"));
    write("cards.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:One More\r\nEND:VCARD\r\n");
    EXPECT_EQ(1, run("import --vcard BIG.MDF cards.vcf"));

    // edit, with an editor that changes the last record's town.
    write("editor.sh", "#!/bin/sh\nsed -i 's/^field5 = York$/field5 = Selby/' \"$1\"\n");
    fs::permissions(dir.path() / "editor.sh", fs::perms::owner_all);
    ASSERT_EQ(0, run("edit BIG.MDF", "VISUAL=./editor.sh")) << file("err.txt");
    ASSERT_EQ(0, run("export BIG.MDF")) << file("err.txt");
    EXPECT_NE(std::string::npos, file("out.txt").find("\r\n65535,Last One,,,,Selby,"));
    // sync into an empty folder: a card for every record; a second run finds nothing to do.
    ASSERT_EQ(0, run("sync BIG.MDF cards")) << file("out.txt") << file("err.txt");
    EXPECT_EQ(
        static_cast<std::ptrdiff_t>(last),
        std::distance(fs::directory_iterator(dir.path() / "cards"), fs::directory_iterator{}));
    ASSERT_EQ(0, run("sync BIG.MDF cards")) << file("out.txt") << file("err.txt");
    EXPECT_NE(std::string::npos, file("out.txt").find("nothing to do")) << file("out.txt");

    EXPECT_EQ(0, run("check BIG.MDF")) << file("out.txt") << file("err.txt");
    EXPECT_EQ(0, run("dump BIG.MDF")) << file("err.txt");
    fs::rename(dir.path() / "out.txt", dir.path() / "big.txt");
    fs::create_directories(dir.path() / "again");
    ASSERT_EQ(0, run("build big.txt again")) << file("err.txt");
    EXPECT_TRUE(dt::significant_files(testing::read_database(dir.path(), "BIG")) ==
                dt::significant_files(testing::read_database(dir.path() / "again", "BIG")))
        << "dump then build gives the same set";
    EXPECT_EQ(0, run("check --repair BIG.MDF")) << file("err.txt");
}

}  // namespace
}  // namespace torvela
