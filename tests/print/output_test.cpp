// Printed lines, pages, the printer check and the copy of saved screen rows, as the printer
// receives them.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor_probe.h"
#include "print/printing.h"
#include "support/app_fixture.h"
#include "support/database_builder.h"

namespace torvela {
namespace {

using testing::read_host_file;
using testing::TestApp;
namespace key = platform::key;

struct LineCase {
    const char* name;
    std::string text;
    std::string printed;
};

TEST(PrintLine, CutsTo80AndDropsTrailingBlanksAndControls)
{
    // A text of blanks alone keeps one blank and a lone form feed survives, though both would
    // otherwise fall to the trimming of trailing blanks and controls. An empty text still gives a
    // line end.
    const LineCase cases[] = {
        {"plain", "Hello", "Hello\r\n"},
        {"trailing blanks", "Hello   ", "Hello\r\n"},
        {"trailing controls", "Hello \t\r", "Hello\r\n"},
        {"blanks only keep one", "     ", " \r\n"},
        {"lone form feed stays", "\f", "\f\r\n"},
        {"empty", "", "\r\n"},
        {"long", std::string(100, 'x'), std::string(80, 'x') + "\r\n"},
        {"blanks inside stay", " a  b", " a  b\r\n"},
    };
    for (const LineCase& c : cases) {
        TestApp t;
        t.app->run.print_mode = print_mode::one_record;
        t.app->print.print_line(c.text);
        EXPECT_EQ(c.printed, t.host.printer_bytes) << c.name;
        EXPECT_EQ(1, t.app->print.lines_on_page()) << c.name;
    }
}

TEST(PrintLine, OutsideAPrintNothingGoesToThePrinter)
{
    // No print mode is set and print to file is off, so print_line has nowhere to send the line.
    // It must not count it either, or the line count would run ahead of the paper.
    TestApp t;
    t.app->print.print_line("Hello");
    EXPECT_EQ("", t.host.printer_bytes);
    EXPECT_EQ(0, t.app->print.lines_on_page());
}

TEST(PrintLine, LeftMarginComesBeforeEveryLine)
{
    TestApp t;
    t.app->run.print_mode = print_mode::editor_text;
    t.app->print.set_left_margin(5);
    t.app->print.print_line("Hello");
    EXPECT_EQ("     Hello\r\n", t.host.printer_bytes);
}

TEST(PrintLine, DoubleSpacingCountsTwoLinesOnThePrinter)
{
    // The extra empty line goes out before the text, not after it, so two texts give four line
    // ends and a count of 4.
    TestApp t;
    t.app->run.print_mode = print_mode::one_record;
    t.app->print.set_double_spacing(true);
    t.app->print.print_line("One");
    t.app->print.print_line("Two");
    EXPECT_EQ("\r\nOne\r\n\r\nTwo\r\n", t.host.printer_bytes);
    EXPECT_EQ(4, t.app->print.lines_on_page());
}

// A write the printer refuses is never passed over: "Printer not ready." shows at once; any
// key but Esc tries the same bytes again, Esc ends the print and nothing more is sent.
TEST(PrintLine, AFailingWriteSaysPrinterNotReadyAndAKeyTriesAgain)
{
    TestApp t;
    t.app->run.print_mode = print_mode::one_record;
    // The first two writes fail: Enter answers the first question, x the second, and the third
    // write succeeds. That makes two beeps and leaves no key in the script.
    t.host.printer_fails_next = 2;
    t.host.press(key::enter).press(key::character('x'));
    t.app->print.print_line("One");
    EXPECT_EQ(2, t.host.beeps);
    EXPECT_TRUE(t.screen_contains("Printer not ready."));
    EXPECT_EQ(0u, t.host.script_left());
    EXPECT_EQ("One\r\n", t.host.printer_bytes) << "the line arrives once, whole";
    EXPECT_TRUE(t.app->files.io_ok());
    EXPECT_FALSE(t.app->input.cancelled());
}

TEST(PrintLine, EscAtPrinterNotReadyAfterAFailedWriteEndsThePrint)
{
    TestApp t;
    t.app->run.print_mode = print_mode::one_record;
    t.host.printer_fails = true;
    t.host.press(key::escape);
    t.app->print.print_line("One");
    EXPECT_TRUE(t.app->input.cancelled());
    EXPECT_EQ(print_mode::none, t.app->run.print_mode);
    EXPECT_FALSE(t.app->files.io_ok());
    // With the mode at none this line is dropped without another write, so no second question
    // comes up; the script has no key left to answer one.
    t.app->print.print_line("Two");  // a print loop's last line before it sees the Esc
    EXPECT_EQ(1, t.host.beeps) << "asked once";
    EXPECT_EQ("", t.host.printer_bytes);
}

TEST(PrintLine, TakesAWaitingKeySoThatEscCanStopAPrint)
{
    TestApp t;
    t.app->run.print_mode = print_mode::one_record;
    // The key arrives while the program is busy, not at a question. print_line itself takes it and
    // marks the input as cancelled, so a loop that prints many lines can stop.
    t.host.press_while_busy(key::escape);
    t.app->print.print_line("One");
    EXPECT_TRUE(t.app->input.cancelled());
    EXPECT_EQ(0u, t.host.script_left());
}

TEST(NewPage, WithNumberingSendsAFormFeedAndThePageHeading)
{
    TestApp t;
    t.app->run.print_mode = print_mode::editor_text;
    t.app->print.restart_page_count();
    // Page 1 has 40 lines when new_page runs. The form feed has no line end and is not counted;
    // the heading and two empty lines are, so the count restarts and stands at 3, not 43.
    for (int line = 1; line <= 40; ++line) {
        t.app->print.print_line("");
    }
    ASSERT_EQ(40, t.app->print.lines_on_page());
    t.host.printer_bytes.clear();
    t.app->print.new_page();
    EXPECT_EQ("\fPage 2\r\n\r\n\r\n", t.host.printer_bytes);
    EXPECT_EQ(2, t.app->print.page_number());
    EXPECT_EQ(3, t.app->print.lines_on_page());
}

TEST(NewPage, TheHeadingCarriesTheLeftMarginTwice)
{
    TestApp t;
    t.app->run.print_mode = print_mode::editor_text;
    t.app->print.set_left_margin(5);
    t.app->print.new_page();
    const std::string m(5, ' ');
    // The form feed and the heading each get the margin, hence five blanks on both sides of the
    // \f. The margin is added after trailing blanks are cut, so the two empty lines keep their
    // five blanks too.
    EXPECT_EQ(m + "\f" + m + "Page 2\r\n" + m + "\r\n" + m + "\r\n", t.host.printer_bytes);
}

TEST(NewPage, WithoutNumberingOrPromptsOnlyTwoEmptyLines)
{
    TestApp t;
    t.app->run.print_mode = print_mode::editor_text;
    t.app->print.set_page_numbering(false);
    t.app->print.new_page();
    EXPECT_EQ("\r\n\r\n", t.host.printer_bytes);
    EXPECT_EQ(2, t.app->print.page_number());
}

TEST(NewPage, PageZeroBecomesOneWithoutAHeading)
{
    TestApp t;
    t.app->run.print_mode = print_mode::editor_text;
    // Numbering is still on here; it is the page count of zero that leaves out the form feed and
    // the heading, so the bytes are the same as with numbering off.
    t.app->print.clear_page_count();
    t.app->print.new_page();
    EXPECT_EQ("\r\n\r\n", t.host.printer_bytes);
}

TEST(NewPage, OutsideAPrintDoesNothing)
{
    TestApp t;
    t.app->run.print_mode = print_mode::one_record;
    for (int line = 1; line <= 17; ++line) {
        t.app->print.print_line("");
    }
    t.app->run.print_mode = 0;
    t.host.printer_bytes.clear();
    t.app->print.new_page();
    EXPECT_EQ("", t.host.printer_bytes);
    EXPECT_EQ(1, t.app->print.page_number());
    EXPECT_EQ(17, t.app->print.lines_on_page());
}

TEST(PrinterReady, OnlyStatus90hIsReady)
{
    struct Case {
        std::uint8_t status;
        bool ready;
    };
    // The whole status byte must equal 0x90. 0x10 and 0x80 each lack one of its two bits, and
    // 0x98, 0xB0 and 0x91 have both plus one more, so a test of single bits would let some of
    // these through.
    const Case cases[] = {{0x90, true},  {0x10, false}, {0x80, false}, {0x98, false},
                          {0xB0, false}, {0x91, false}, {0x09, false}, {0x00, false}};
    for (const Case& c : cases) {
        TestApp t;
        t.host.printer_status_report = c.status;
        t.host.press(key::escape);
        EXPECT_EQ(c.ready, t.app->print.printer_ready()) << int(c.status);
        EXPECT_EQ(c.ready ? 0 : 1, t.host.beeps) << int(c.status);
        EXPECT_EQ(c.ready ? 1u : 0u, t.host.script_left()) << int(c.status);
    }
}

TEST(PrinterReady, AnyKeyButEscTriesAgain)
{
    TestApp t;
    t.host.printer_fails = true;
    t.host.press(key::enter).press(key::character('a')).press(key::escape);
    EXPECT_FALSE(t.app->print.printer_ready());
    EXPECT_EQ(3, t.host.beeps);
}

TEST(PrinterReady, AnEscPendingBeforeDoesNotAnswerTheQuestion)
{
    TestApp t;
    t.host.printer_fails = true;
    // An Esc left over from before must not count as the answer. If it did, the check would end at
    // the first beep; two beeps show that Enter was read as a retry and the scripted Esc as the
    // end.
    t.app->input.cancel();
    t.host.press(key::enter).press(key::escape);
    EXPECT_FALSE(t.app->print.printer_ready());
    EXPECT_EQ(2, t.host.beeps);
}

TEST(PreparePrint, PrintingToAFileNeedsNoPrinter)
{
    TestApp t;
    t.app->run.print_mode = print_mode::one_record;
    for (int line = 1; line <= 9; ++line) {
        t.app->print.print_line("");  // lines of an earlier print
    }
    t.app->run.print_mode = 0;
    ASSERT_EQ(9, t.app->print.lines_on_page());
    // The printer would fail if it were asked, and no key is scripted, so a margin or paper
    // question would fail the test. The 9 lines counted earlier must go back to 0 for the new
    // print.
    t.host.printer_fails = true;
    t.app->print.set_print_to_file(true);
    t.app->print.set_print_file_name("LIST.TXT");
    t.app->print.prepare_print();
    EXPECT_EQ(0, t.host.beeps);
    EXPECT_EQ(0, t.app->print.lines_on_page());
    EXPECT_EQ("LIST.TXT", t.app->files.output_file_name);
}

TEST(PreparePrint, APrinterNotReadyLeftWithEscStopsThePreparation)
{
    TestApp t;
    t.host.printer_fails = true;
    t.host.press(key::escape);
    t.app->print.prepare_print();
    EXPECT_EQ(1, t.host.beeps);
    EXPECT_EQ(0u, t.host.script_left());
}

// A saved screen: row r holds its number at column 1, a box corner at column 3, and text.
void fill_screen(TestApp& t)
{
    for (int row = 1; row <= 25; ++row) {
        // Two characters of number, one box corner and 17 dots fill columns 1 to 20, so the bar
        // stands at column 21. The tests that drop columns rely on that.
        std::string text = std::to_string(row);
        text.resize(2, ' ');
        text += static_cast<char>(0xC9);
        text += std::string(17, '.') + "|text of row " + std::to_string(row);
        t.app->screen.put_text(1, row, 7, text);
    }
    t.app->screen.save_screen();
}

TEST(CopyScreenRows, ASnapshotReplacesBoxCharactersByBlanks)
{
    TestApp t;
    fill_screen(t);
    t.app->run.print_mode = print_mode::one_record;
    t.app->print.copy_screen_rows(0, 1, 22);
    std::string expected;
    for (int row = 1; row <= 22; ++row) {
        std::string number = std::to_string(row);
        number.resize(2, ' ');
        expected +=
            number + " " + std::string(17, '.') + "|text of row " + std::to_string(row) + "\r\n";
    }
    EXPECT_EQ(expected, t.host.printer_bytes);
}

// A row of a UTF-8 text: letters of code page 437, characters beyond it, and a frame.
void show_world_row(TestApp& t)
{
    t.app->screen.put_text_of(platform::TextEncoding::utf8, 1, 1, 7,
                              "\u2551Gr\u00fc\u00dfe 12 \u20ac \u0416 \u65e5\u2551");
    t.app->screen.save_screen();
}

TEST(CopyScreenRows, ASnapshotWritesThePagesCharactersInTheFormOfANewFile)
{
    struct Case {
        const char* lang;
        std::string written;
    };
    // Both frame characters become blanks, and the one at the end is then trimmed. Under the UTF-8
    // locale the other characters are written as UTF-8; under C the letters ü and ß also become
    // blanks, and the three characters outside code page 437 become question marks.
    for (const Case& c : {Case{"en_US.UTF-8", " Gr\u00fc\u00dfe 12 \u20ac \u0416 \u65e5\r\n"},
                          Case{"C", " Gr  e 12 ? ? ?\r\n"}}) {
        TestApp t;
        t.host.variables["LANG"] = c.lang;
        show_world_row(t);
        t.app->print.set_print_to_file(true);
        t.app->files.output_file_name = "SNAP.TXT";
        t.app->files.open_output();
        t.app->print.copy_screen_rows(0, 1, 1);
        t.app->files.close_output();
        EXPECT_EQ(c.written, read_host_file(t.host.root() / "SNAP.TXT")) << c.lang;
    }
}

TEST(CopyScreenRows, ASnapshotIntoAUtf8TextKeepsThePagesCharacters)
{
    TestApp t;
    t.host.variables["LANG"] = "en_US.UTF-8";
    testing::clear_editor(t.app->editor);
    show_world_row(t);
    t.app->files.output_file_name = "editor";
    t.app->print.copy_screen_rows(0, 1, 1);
    std::string row = " Gr\u00fc\u00dfe 12 \u20ac \u0416 \u65e5";
    // The 15 counts characters, not bytes, which are more in UTF-8. A row copied into the editor
    // keeps its blanks up to 80 characters and ends in a lone carriage return, unlike a printed
    // line.
    row.append(80 - 15, ' ');
    EXPECT_EQ(row + "\r", testing::utf8_text_of(t.app->editor));
}

TEST(CopyScreenRows, DropRemovesLeadingColumnsAndRowsStopAt22)
{
    TestApp t;
    fill_screen(t);
    t.app->run.print_mode = print_mode::shown_file;
    // The first argument is the first column kept, so 21 removes 20 columns and each row starts at
    // its bar. Row 30 is asked for but the rows end at 22, which gives 22 - 4 + 1 = 19 lines.
    t.app->print.copy_screen_rows(21, 4, 30);
    std::string expected;
    for (int row = 4; row <= 22; ++row) {
        expected += "|text of row " + std::to_string(row) + "\r\n";
    }
    EXPECT_EQ(expected, t.host.printer_bytes);
    EXPECT_EQ(19, t.app->print.lines_on_page());
}

TEST(CopyScreenRows, DropOfOneKeepsEveryColumnAndTheBoxCharacters)
{
    TestApp t;
    fill_screen(t);
    t.app->run.print_mode = print_mode::shown_file;
    // Both 0 and 1 keep every column, but 1 sends the cells as they are, with the corner byte 0xC9
    // in place, where 0 puts a blank.
    t.app->print.copy_screen_rows(1, 2, 2);
    EXPECT_EQ("2 \xC9" + std::string(17, '.') + "|text of row 2\r\n", t.host.printer_bytes);
}

TEST(CopyScreenRows, CopiesTheSavedScreenNotTheShownOne)
{
    TestApp t;
    fill_screen(t);
    t.app->screen.put_text(1, 5, 7, "changed since the save");
    t.app->run.print_mode = print_mode::one_record;
    t.app->print.copy_screen_rows(1, 5, 5);
    EXPECT_EQ(std::string("5 \xC9") + std::string(17, '.') + "|text of row 5\r\n",
              t.host.printer_bytes);
}

TEST(FormFeedKeys, AltPAndAltLSendAFormFeedToThePrinter)
{
    TestApp t;
    t.host.press(key::alt('p')).press(key::alt('l'));
    t.app->input.read_command();
    t.app->input.read_command();
    EXPECT_EQ("\f\f", t.host.printer_bytes);
}

TEST(CopyScreenRows, CellsNeverWrittenAreCopiedAsBlanks)
{
    TestApp t;
    t.app->screen.put_text(1, 1, 7, "left");
    // Nothing was put in columns 5 to 10, so those six cells must come out as blanks to keep this
    // word at column 11.
    t.app->screen.put_text(11, 1, 7, "right");
    t.app->screen.save_screen();
    t.app->run.print_mode = print_mode::one_record;
    t.app->print.copy_screen_rows(1, 1, 1);
    EXPECT_EQ("left      right\r\n", t.host.printer_bytes);
}

}  // namespace
}  // namespace torvela
