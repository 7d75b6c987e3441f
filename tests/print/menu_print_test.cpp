// Print items of the main menu: a PRINT.CHN item runs its print job with the item's codes.
#include <gtest/gtest.h>

#include <string>

#include "print/printing.h"
#include "support/app_fixture.h"
#include "support/database_builder.h"

namespace torvela {
namespace {

using testing::TestApp;
namespace key = platform::key;

const std::string print_items = R"(
[database]
name = TORVELA

[settings 0]
menu_start = 11

)" + testing::identity_settings() +
                                R"(

[menu 11]
field1 = Bold on
field3 = PRINT.CHN
field5 = 27 69
field6 = 90
type = 6

[menu 12]
field1 = Print the letter
field3 = PRINT.CHN
field5 = LETTER.TXT
field6 = 12169
type = 6

[menu 13]
field1 = Read and print the notes
field3 = NOTES.TXT
field6 = 2500
type = 1
)";

// Given the database open at its main menu, when the keys choose an item, then the pass runs it.
void choose(TestApp& t, char letter, std::initializer_list<platform::KeyPress> job_keys = {})
{
    testing::build_database(t.host.root(), print_items);
    t.host.press(key::enter);  // the start-up's press-Enter notice
    t.app->start_up({});
    t.host.press(key::character(static_cast<std::uint8_t>(letter)));
    for (const platform::KeyPress k : job_keys) {
        t.host.press(k);
    }
    try {
        t.app->main_loop_pass();
    } catch (const platform::ScriptExhausted&) {
        // The menu waits for the next key after the item has run.
    }
}

TEST(MenuPrint, APrintChainItemSendsItsCodes)
{
    TestApp t;
    choose(t, 'A');
    EXPECT_EQ(std::string("\x1b"
                          "E"),
              t.host.printer_bytes)
        << t.screen_dump();
}

TEST(MenuPrint, AFileJobItemPrintsTheFileThenResets)
{
    TestApp t;
    testing::write_host_file(t.host.root() / "LETTER.TXT", "Dear Ann,\r\n");
    choose(t, 'B', {key::enter});  // " Print job completed"
    EXPECT_EQ(std::string("\x1b"
                          "E\r\nDear Ann,\r\n\f\r\n\x1b\x1a?"),
              t.host.printer_bytes)
        << t.screen_dump();
}

// Code 2000 and above prints to a file: with no file named in slot 5 it is the print file
// (PRINTOUT.TXT unless the setup named another), with no margin or align-paper question.
TEST(MenuPrint, AReaderItemWithCode2500AndNoPrintFilePrintsToThePrintFile)
{
    TestApp t;
    testing::write_host_file(t.host.root() / "NOTES.TXT", "First note\r\nSecond note\r\n");
    choose(t, 'C');
    EXPECT_EQ(std::string::npos, t.host.printer_bytes.find("Second note")) << t.screen_dump();
    EXPECT_TRUE(t.app->print.print_to_file());
    for (const std::string& shown : t.host.waited_screens) {
        EXPECT_EQ(std::string::npos, shown.find("Left margin")) << shown;
        EXPECT_EQ(std::string::npos, shown.find("Align paper")) << shown;
    }
    const std::string printed = testing::read_host_file(t.host.root() / "PRINTOUT.TXT");
    EXPECT_NE(std::string::npos, printed.find("First note\r\nSecond note\r\n")) << printed;
}

}  // namespace
}  // namespace torvela
