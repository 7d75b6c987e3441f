// The Print Setup menu and the dialogs of printing, driven by keys on the virtual host.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "print/printing.h"
#include "support/app_fixture.h"
#include "support/database_builder.h"

namespace torvela {
namespace {

using testing::TestApp;
namespace key = platform::key;

using testing::read_host_file;
using testing::write_host_file;

// Given the setup shown over a saved screen, the keys run it; Esc on the menu leaves it.
void run_setup(TestApp& t)
{
    t.app->screen.save_screen();
    // This Esc goes behind the keys the test has already scripted, so it is read when their items
    // are done and the menu is waiting again. Keys for a run must therefore be pressed before this
    // call.
    t.host.press(key::escape);
    t.app->print.print_setup();
}

TEST(PrintSetup, ShowsItsItemsUnderItsHeading)
{
    TestApp t;
    t.app->screen.save_screen();
    t.host.press(key::escape);
    t.app->print.print_setup();
    // The menu stays on the screen after Esc; every item is listed.
    for (const char* item :
         {"Print Setup", "Page Length", "Double-spaced", "Left margin", "Page prompts",
          "Page numbering", "Print to file", "Send escape codes"}) {
        EXPECT_TRUE(t.screen_contains(item)) << item << "\n" << t.screen_dump();
    }
    EXPECT_FALSE(t.app->input.cancelled()) << "the setup ends with reset_command";
}

TEST(PrintSetup, PageLengthTakesANumberUpTo9999)
{
    struct Case {
        const char* typed;
        std::uint16_t length;
    };
    // Typed digits take the place of the offered length, so 1 gives 1. The top is 9999: five nines
    // give the same as four.
    const Case cases[] = {{"60", 60}, {"1", 1}, {"9999", 9999}, {"99999", 9999}};
    for (const Case& c : cases) {
        TestApp t;
        t.host.press(key::f(1)).type(c.typed).press(key::enter);
        run_setup(t);
        EXPECT_EQ(c.length, t.app->print.page_length()) << c.typed;
    }
}

TEST(PrintSetup, PageLengthIsNeverZero)
{
    TestApp t;
    // The prompt's lowest number is shared between dialogs and keeps the value another one gave
    // it. The page length needs its own lower limit, so 0 becomes 1 even when the shared limit
    // allows 0.
    t.app->prompt.number_min = 0;  // as the directory browser leaves it
    t.host.press(key::f(1)).type("0").press(key::enter);
    run_setup(t);
    EXPECT_EQ(1, t.app->print.page_length());
}

TEST(PrintSetup, YesNoItemsBecomeTheAnswer)
{
    TestApp t;
    // A yes or no question takes a single key with no Enter, so the next function key follows the
    // answer at once.
    t.host.press(key::f(2)).type("y");  // Double-spaced
    t.host.press(key::f(4)).type("Y");  // Page prompts
    t.host.press(key::f(5)).type("n");  // Page numbering
    run_setup(t);
    EXPECT_TRUE(t.app->print.double_spacing());
    EXPECT_TRUE(t.app->print.page_prompts());
    EXPECT_FALSE(t.app->print.page_numbering());

    TestApp u;
    u.app->print.set_double_spacing(true);
    u.app->print.set_page_numbering(false);
    u.host.press(key::f(2)).press(key::enter);  // anything but Y or U answers no
    u.host.press(key::f(5)).type("y");          // yes turns numbering back on
    run_setup(u);
    EXPECT_FALSE(u.app->print.double_spacing());
    EXPECT_TRUE(u.app->print.page_numbering());
}

TEST(PrintSetup, TheMenuStartsOnTheItemChosenLastTime)
{
    TestApp t;
    t.host.press(key::f(4)).type("y");
    run_setup(t);
    // Enter now chooses the highlighted item, which is Page prompts again.
    t.host.press(key::enter).type("n");
    run_setup(t);
    EXPECT_FALSE(t.app->print.page_prompts());
}

TEST(PrintSetup, LeftMarginSetsThatManyBlanks)
{
    TestApp t;
    t.host.press(key::f(3)).type("7").press(key::enter);
    run_setup(t);
    EXPECT_EQ(std::string(7, ' '), t.app->print.left_margin_text().str());
    EXPECT_EQ(7, t.app->print.left_margin());
}

TEST(LeftMarginDialog, OffersTheWidthAndAllowsNoMargin)
{
    TestApp t;
    t.app->print.set_left_margin(6);
    // Zero is below the usual lowest number of 1, so the dialog has to lower number_min while it
    // asks and put it back afterwards, or later number questions would accept 0 as well.
    t.host.type("0").press(key::enter);
    t.app->print.left_margin_dialog();
    EXPECT_TRUE(t.app->print.left_margin_text().empty());
    EXPECT_EQ(0, t.app->print.left_margin());
    EXPECT_EQ(1, t.app->prompt.number_min) << "the dialog leaves the lowest number as it was";
    EXPECT_TRUE(t.screen_contains("Left margin:")) << t.screen_dump();

    TestApp wide;
    wide.host.type("45").press(key::enter);
    wide.app->print.left_margin_dialog();
    EXPECT_EQ(40u, wide.app->print.left_margin_text().size()) << "at most 40 in the dialog";
}

TEST(LeftMarginDialog, EscKeepsTheMarginButStoresTheWidth)
{
    TestApp t;
    t.app->print.set_left_margin(3);
    // The 9 is typed but not entered. Esc leaves the text that goes before each line at its 3
    // blanks.
    t.host.type("9").press(key::escape);
    t.app->print.left_margin_dialog();
    EXPECT_EQ(3u, t.app->print.left_margin_text().size());
}

TEST(PrintSetup, PrintToFileAsksForTheFileName)
{
    TestApp t;
    // The name is stored in capitals and copied to the output file name as well, which is the name
    // the output is opened under.
    t.host.press(key::f(6)).type("y").type("list.txt").press(key::enter);
    run_setup(t);
    EXPECT_TRUE(t.app->print.print_to_file());
    EXPECT_EQ("LIST.TXT", t.app->print.print_file_name());
    EXPECT_EQ("LIST.TXT", t.app->files.output_file_name);
}

// A typed name that is a host file's own long name (any case) prints into that file; a new name
// is cut to 8.3 and made so.
TEST(PrintSetup, PrintToAFileTypedByItsLongHostName)
{
    struct Case {
        const char* typed;
        const char* print_file;
        const char* host_file;
    };
    // In the first case the typed name finds the host file whatever its case, and the print file
    // gets that file's short name: six letters and ~1. In the second no such file exists, so
    // yearly-summary is cut to its first eight characters, YEARLY-S, and a new file of that name
    // is made in the existing reports directory.
    const Case cases[] = {
        {"Reports/Monthly-Summary.TXT", "REPORTS\\MONTHL~1.TXT", "reports/monthly-summary.txt"},
        {"reports/yearly-summary.txt", "REPORTS\\YEARLY-S.TXT", "reports/YEARLY-S.TXT"},
    };
    for (const Case& c : cases) {
        TestApp t;
        std::filesystem::create_directories(t.host.root() / "reports");
        write_host_file(t.host.root() / "reports" / "monthly-summary.txt", "old\r\n");
        t.host.press(key::f(6)).type("y").type(c.typed).press(key::enter);
        run_setup(t);
        EXPECT_EQ(c.print_file, t.app->print.print_file_name()) << c.typed;
        t.app->print.print_line("New line");
        t.app->files.close_output();
        // Printing adds to a file that is already there, so its old line must still stand before
        // the new one; the other file starts empty.
        const std::string before =
            c.host_file == std::string("reports/monthly-summary.txt") ? "old\r\n" : "";
        EXPECT_EQ(before + "New line\r\n", read_host_file(t.host.root() / c.host_file))
            << c.typed << "\n"
            << t.screen_dump();
    }
}

TEST(PrintSetup, ABlankFileNameKeepsThePrintFile)
{
    TestApp t;
    // Space replaces the offered name with a blank; Enter takes it.
    t.host.press(key::f(6)).type("y").type(" ").press(key::enter);
    run_setup(t);
    // The blank answer refuses the name, not the switch: printing goes to the file, under the name
    // it had before.
    EXPECT_TRUE(t.app->print.print_to_file());
    EXPECT_EQ("PRINTOUT.TXT", t.app->print.print_file_name());
    EXPECT_EQ("PRINTOUT.TXT", t.app->files.output_file_name);
}

TEST(PrintSetup, PrintToFileNoSwitchesBackToThePrinter)
{
    TestApp t;
    t.app->print.set_print_to_file(true);
    t.host.press(key::f(6)).type("n");
    run_setup(t);
    EXPECT_FALSE(t.app->print.print_to_file());
}

TEST(PrintSetup, PrintToFileWritesPrintoutTxtWithCrLf)
{
    TestApp t;
    t.host.press(key::f(6)).type("y").press(key::enter);
    run_setup(t);
    // Outside a print, lines still go to the print file; double spacing does not apply there.
    t.app->print.set_double_spacing(true);
    t.app->print.set_left_margin(2);
    t.app->print.print_line("First line  ");
    t.app->print.print_line("Second");
    // Both lines are counted although no print is on, because they reach the file. The count is 2,
    // not 4, as double spacing adds no lines there.
    EXPECT_EQ(2, t.app->print.lines_on_page());
    t.app->files.close_output();
    EXPECT_EQ("  First line\r\n  Second\r\n", read_host_file(t.host.root() / "PRINTOUT.TXT"));
    EXPECT_EQ("", t.host.printer_bytes);

    // A second print appends to the file.
    t.app->print.print_line("Third");
    t.app->files.close_output();
    EXPECT_EQ("  First line\r\n  Second\r\n  Third\r\n",
              read_host_file(t.host.root() / "PRINTOUT.TXT"));
}

TEST(PrintSetup, SendEscapeCodesSendsTheEntryAndRemembersIt)
{
    TestApp t;
    t.host.press(key::f(7)).type("27 69").press(key::enter);
    run_setup(t);
    EXPECT_EQ(std::string("\x1b"
                          "E"),
              t.host.printer_bytes);
    // send_codes empties the codes text while it sends, so the entry has to be put back afterwards
    // for the dialog to offer it next time.
    EXPECT_EQ("27 69", t.app->print.codes_text());

    // The next dialog offers the codes again: Enter sends them once more.
    t.host.press(key::f(7)).press(key::enter);
    run_setup(t);
    EXPECT_EQ(std::string("\x1b"
                          "E\x1b"
                          "E"),
              t.host.printer_bytes);
}

TEST(PrintJob, EscapeCodesDialogLeftWithEscSendsNothing)
{
    TestApp t;
    // offer_codes sets what the dialog of job 99 starts with. After Esc the offered 27 64 is still
    // held and the typed codes are gone.
    t.app->print.offer_codes("27 64");
    t.host.type("27 69").press(key::escape);
    t.app->print.print_job(99);
    EXPECT_EQ("", t.host.printer_bytes);
    EXPECT_EQ("27 64", t.app->print.codes_text());
}

TEST(PrintJob, PrinterNotReadyIsShownUntilEsc)
{
    TestApp t;
    t.host.printer_fails = true;
    t.host.press(key::escape);
    t.app->print.print_job(169);
    EXPECT_TRUE(t.screen_contains("Printer not ready.")) << t.screen_dump();
    EXPECT_EQ(1, t.host.beeps);
    EXPECT_EQ("", t.host.printer_bytes);
}

TEST(PrintJob, MarginJobWithoutNumberAsksForTheMargin)
{
    TestApp t;
    t.host.type("4").press(key::enter);
    // A parameter of blanks alone opens the margin dialog, whereas a word that is not a number
    // leaves the margin as it was and asks nothing.
    t.app->print.print_job(92, "  ");
    EXPECT_EQ(4u, t.app->print.left_margin_text().size());
}

TEST(PrintJob, FileJobPrintsAnEmptyLineTheFileAndAFormFeed)
{
    TestApp t;
    write_host_file(t.host.root() / "JOB.TXT", "First\r\nSecond  \r\n\r\nLast\r\n");
    t.host.press(key::enter);  // " Print job completed"
    t.app->print.print_job(2100, "JOB.TXT");
    // The file's text stands between an empty line and a form feed line. The blanks after Second
    // are cut, and the empty line inside the file is kept. Code 2100 sends no codes first, while
    // 2169 puts ESC E in front.
    EXPECT_EQ("\r\nFirst\r\nSecond\r\n\r\nLast\r\n\f\r\n", t.host.printer_bytes);
    EXPECT_TRUE(t.screen_contains("Print job completed")) << t.screen_dump();
    EXPECT_EQ(0, t.app->run.print_mode);
    EXPECT_EQ(0u, t.host.script_left());

    TestApp codes;
    write_host_file(codes.host.root() / "JOB.TXT", "Only\r\n");
    codes.host.press(key::enter);
    codes.app->print.print_job(2169, "JOB.TXT");
    EXPECT_EQ(
        "\x1b"
        "E\r\nOnly\r\n\f\r\n",
        codes.host.printer_bytes);

    TestApp name;
    write_host_file(name.host.root() / "JOB.TXT", "Only\r\n");
    name.host.press(key::enter);
    name.app->print.print_job(2001, "JOB.TXT");
    EXPECT_EQ(std::string(1, '\0') + "\r\nOnly\r\n\f\r\n", name.host.printer_bytes);
}

TEST(PrintJob, FileJobStopsOnEsc)
{
    TestApp t;
    std::string lines;
    for (int i = 0; i < 50; ++i) {
        lines += "line " + std::to_string(i) + "\r\n";
    }
    write_host_file(t.host.root() / "LONG.TXT", lines);
    t.host.press_while_busy(key::escape).press(key::enter);
    t.app->print.print_job(2100, "LONG.TXT");
    // How many lines got through before the Esc is left open; the last of the 50 must not be among
    // them.
    EXPECT_EQ(std::string::npos, t.host.printer_bytes.find("line 49"));
    EXPECT_EQ(0, t.app->run.print_mode);
}

TEST(PrintJob, FileJobIntoThePrintFile)
{
    TestApp t;
    write_host_file(t.host.root() / "JOB.TXT", "Hello\r\n");
    t.app->print.set_print_to_file(true);
    // The output name is set directly, without the setup, and the job uses it rather than the
    // default print file. The opening empty line and the form feed go into the file as well.
    t.app->files.output_file_name = "OUT.TXT";
    t.host.press(key::enter);
    t.app->print.print_job(2100, "JOB.TXT");
    EXPECT_FALSE(t.app->files.output_open) << "the job closes its print file";
    EXPECT_EQ("\r\nHello\r\n\f\r\n", read_host_file(t.host.root() / "OUT.TXT"));
    EXPECT_EQ(1, t.host.printer_jobs_ended);
}

TEST(PrintJob, ConfigurationFileSendsEachLineUpToItsComment)
{
    // A line beginning with ";" is no comment: its text is a code that is not a number, the
    // byte 0. An empty line sends nothing.
    TestApp t;
    write_host_file(t.host.root() / "LASER.CFG",
                    "27 64 ;reset\r\n;comment\r\n\r\n27 40 49 48 85\r\n");
    t.host.press(key::enter);
    t.app->print.print_job(91, "LASER.CFG");
    // Text after a semicolon is dropped here, where send_codes would print it as a line. 27 64
    // gives ESC @, the line that begins with a semicolon gives the 0 byte, and 27 40 49 48 85
    // gives ESC ( 1 0 U.
    EXPECT_EQ(std::string("\x1b@") + std::string(1, '\0') + "\x1b(10U", t.host.printer_bytes);
    EXPECT_TRUE(t.screen_contains("Printer configuration complete!")) << t.screen_dump();
}

TEST(PrintJob, AMissingConfigurationFileDoesNothing)
{
    TestApp t;
    // A missing text file still brings a form feed, but a missing configuration file sends nothing
    // and shows no notice, so no key is needed.
    t.app->print.print_job(91, "NONE.CFG");
    EXPECT_EQ("", t.host.printer_bytes);
    EXPECT_FALSE(t.screen_contains("complete")) << t.screen_dump();
}

TEST(PreparePrint, FirstPageAsksForTheMarginThenToAlignThePaper)
{
    TestApp t;
    t.app->print.restart_page_count();
    // The keys follow the order of the questions: 3 and Enter answer the margin, the last Enter
    // the paper question.
    t.host.type("3").press(key::enter).press(key::enter);
    t.app->print.prepare_print();
    EXPECT_EQ(3u, t.app->print.left_margin_text().size());
    EXPECT_TRUE(t.screen_contains("Align paper and press <enter> to print.")) << t.screen_dump();
    EXPECT_EQ(0u, t.host.script_left());
    EXPECT_EQ("PRINTOUT.TXT", t.app->files.output_file_name);
}

TEST(NewPage, WithPagePromptsAsksToAlignWithoutTheMarginQuestion)
{
    TestApp t;
    t.app->run.print_mode = print_mode::editor_text;
    t.app->print.restart_page_count();
    t.app->print.set_page_prompts(true);
    t.app->print.set_left_margin(2);
    // The one Enter is for the paper question. A margin question would take it and leave the paper
    // question without a key.
    t.host.press(key::enter);
    t.app->print.new_page();
    EXPECT_TRUE(t.screen_contains("Align paper and press <enter> to print.")) << t.screen_dump();
    EXPECT_FALSE(t.screen_contains("Left margin")) << t.screen_dump();
    EXPECT_EQ(0u, t.host.script_left());
    EXPECT_EQ("  \r\n  \r\n", t.host.printer_bytes) << "no form feed, no heading";
}

TEST(PrintEnd, ClosingTheOutputEndsThePrintForTheSpooler)
{
    TestApp t;
    t.app->run.print_mode = print_mode::editor_text;
    t.app->print.print_line("page");
    // close_output ends the printer's job when no print is on, so the mode has to go to 0 before
    // the last close. A close in the middle of a print would otherwise split it into two jobs.
    t.app->files.close_output();
    EXPECT_EQ(0, t.host.printer_jobs_ended) << "still printing";
    t.app->run.print_mode = 0;
    t.app->files.close_output();
    EXPECT_EQ(1, t.host.printer_jobs_ended);
}

}  // namespace
}  // namespace torvela
