// Print jobs and escape codes as the printer receives them.
#include <gtest/gtest.h>

#include <string>

#include "print/printing.h"
#include "support/app_fixture.h"
#include "support/database_builder.h"

namespace torvela {
namespace {

using testing::TestApp;
namespace key = platform::key;

// Builds a string from byte values, so that the expected output can hold a 0 byte, which would end
// an ordinary literal passed to std::string.
std::string bytes(std::initializer_list<int> values)
{
    std::string text;
    for (int v : values) {
        text += static_cast<char>(v);
    }
    return text;
}

struct JobCase {
    std::int16_t code;
    const char* parameter;
    std::string printed;
};

// Jobs that need no file and no question: what each code range sends.
TEST(PrintJob, EveryCodeRangeSendsItsBytes)
{
    const std::string esc_e = bytes({27, 69});
    const std::string reset = bytes({27, 26, 63});
    // The code is read in parts. Adding 10000 ends the job with the reset codes: 10169 is 169 and
    // then the reset. 1000 prints the parameter as a line, and values above 2000 treat it as a
    // file. What remains chooses the codes: 1 to 89 sends the parameter's codes that many times,
    // 90 sends them once, and 101 to 198 sends ESC and the value less 100, so 169 gives 27 69.
    // Thus 1169 sends ESC E and then the line.
    const JobCase cases[] = {
        {169, "", esc_e},
        {10169, "", esc_e + reset},
        {101, "", bytes({27, 1})},
        {198, "", bytes({27, 98})},
        {199, "27 69", ""},
        {3, "13 10", "\r\n\r\n\r\n"},
        {1, "27 69", esc_e},
        {89, "65", std::string(89, 'A')},
        {0, "27 69", ""},
        {-5, "27 69", ""},
        {90, "27 69", esc_e},
        {90, "27 69;Hello", esc_e + "Hello\r\n"},
        {100, "27 69", reset},
        {1000, "Dear Sir", "Dear Sir\r\n"},
        {1169, "Dear Sir", esc_e + "Dear Sir\r\n"},
        {1001, "65", "A65\r\n"},  // the codes once, then the same text as a line
        {1999, "Dear Sir", ""},
        {2000, "27 69", ""},
        {2999, "27 69", "\f\r\n"},  // a code of its own above 2000: a form feed
        {3000, "", "\f\r\n"},
        {12999, "", "\f\r\n" + reset},
        {11000, "Dear Sir", "Dear Sir\r\n" + reset},
        {10000, "27 69", reset},
        {93, "27 69", ""},
        {500, "27 69", ""},
    };
    for (const JobCase& c : cases) {
        TestApp t;
        t.app->print.print_job(c.code, c.parameter);
        EXPECT_EQ(c.printed, t.host.printer_bytes) << "job " << c.code;
        EXPECT_EQ(0, t.app->run.print_mode) << "job " << c.code;
        EXPECT_EQ(1, t.host.printer_jobs_ended) << "job " << c.code << " ends as one job";
    }
}

TEST(PrintJob, ResetCodesAtTheEndClearTheJobLine)
{
    TestApp t;
    t.app->print.print_job(11000, "Dear Sir");
    EXPECT_TRUE(t.app->print.job_line().empty());

    TestApp kept;
    kept.app->print.print_job(1000, "Dear Sir");
    EXPECT_EQ("Dear Sir", kept.app->print.job_line());
}

TEST(PrintJob, TheJobLineHasTheLeftMarginAndDoubleSpacing)
{
    TestApp t;
    t.app->print.set_left_margin(3);
    t.app->print.set_double_spacing(true);
    t.app->print.print_job(1000, "Dear Sir");
    // The empty line of double spacing comes first and has no margin; the three blanks stand
    // before the text alone.
    EXPECT_EQ("\r\n   Dear Sir\r\n", t.host.printer_bytes);
}

TEST(PrintJob, FileJobWithAMissingFileStillEndsWithAFormFeed)
{
    // 2169 sends ESC E first; 2001 sends the file name itself as codes, which is the byte 0.
    TestApp t;
    // The file does not exist, so the empty line that otherwise comes before a file's text is left
    // out, and no notice waits for a key. The closing form feed is still sent.
    t.app->print.print_job(2169, "NOFILE.TXT");
    EXPECT_EQ(bytes({27, 69}) + "\f\r\n", t.host.printer_bytes);

    TestApp named;
    named.app->print.print_job(2001, "NOFILE.TXT");
    EXPECT_EQ(bytes({0}) + "\f\r\n", named.host.printer_bytes);
}

TEST(PrintJob, AFileJobSendsAUtf8FileInCodePage437AndACodePage437FileAsItIs)
{
    TestApp t;
    // Letters that code page 437 has are sent as its bytes, ü as 0x81 and é as 0x82; the dash and
    // the euro sign are not in it and become question marks. The second file's 0x81 0xE1 is not
    // valid UTF-8 and passes unchanged.
    testing::write_host_file(t.host.root() / "UTF8.TXT",
                             "Gr\u00fc\u00dfe \u2014 caf\u00e9 \u20ac 5\n");
    // The literal is split after \xe1 because a hex escape takes every hex digit that follows it,
    // and the letter e is one.
    testing::write_host_file(t.host.root() / "DOS.TXT",
                             "Gr\x81\xe1"
                             "e\r\n");
    t.app->store.read_current_directory();
    t.host.press(key::enter).press(key::enter);  // the two notices that the jobs completed
    t.app->print.print_job(2169, "UTF8.TXT");
    EXPECT_NE(std::string::npos, t.host.printer_bytes.find("Gr\x81\xe1"
                                                           "e ? caf\x82 ? 5\r\n"))
        << t.host.printer_bytes;
    t.host.printer_bytes.clear();
    t.app->print.print_job(2169, "DOS.TXT");
    EXPECT_NE(std::string::npos, t.host.printer_bytes.find("Gr\x81\xe1"
                                                           "e\r\n"))
        << t.host.printer_bytes;
}

TEST(PrintJob, MarginJobSetsTheLeftMarginFromItsNumber)
{
    struct Case {
        const char* parameter;
        std::size_t blanks;
    };
    // Blanks around the number are ignored and the result is held between 0 and 50: 60 gives 50
    // and -4 gives 0. The margin dialog has a lower top of 40.
    const Case cases[] = {{"8", 8}, {" 12 ", 12}, {"60", 50}, {"-4", 0}};
    for (const Case& c : cases) {
        TestApp t;
        t.app->print.print_job(92, c.parameter);
        EXPECT_EQ(std::string(c.blanks, ' '), t.app->print.left_margin_text().str()) << c.parameter;
        EXPECT_EQ(c.blanks, t.app->print.left_margin()) << c.parameter;
    }
    TestApp unchanged;
    unchanged.app->print.set_left_margin(4);
    unchanged.app->print.print_job(92, "wide");
    EXPECT_EQ(4u, unchanged.app->print.left_margin_text().size()) << "not a number: no change";
}

TEST(PrintJob, PrinterNotReadyLeftWithEscAbandonsTheJob)
{
    TestApp t;
    t.host.printer_fails = true;
    t.host.press(key::character('x')).press(key::escape);
    // 10090 is job 90 with a reset at the end. The x tries the printer again and Esc gives up,
    // after which neither the codes nor the reset codes are sent.
    t.app->print.print_job(10090, "27 69");
    EXPECT_EQ("", t.host.printer_bytes);
    EXPECT_EQ(2, t.host.beeps) << "each try beeps";
    EXPECT_EQ(0u, t.host.script_left());
    EXPECT_FALSE(t.app->input.cancelled()) << "print_job ends with reset_command";
}

TEST(SendCodes, EscWaitingStopsTheCodesBeforeTheNextOne)
{
    TestApp t;
    // The waiting key is looked for before the first code too, so not even the 27 goes out.
    t.host.press_while_busy(key::escape);
    t.app->print.send_codes("27 69 27 70");
    EXPECT_EQ("", t.host.printer_bytes);
    EXPECT_TRUE(t.app->input.cancelled());
}

TEST(SendCodes, CodesGoToThePrinterAlsoWhilePrintingToAFile)
{
    TestApp t;
    t.app->print.set_print_to_file(true);
    t.app->print.send_codes("27 69");
    EXPECT_EQ(bytes({27, 69}), t.host.printer_bytes);
}

TEST(SendCodes, AFailingPrinterClearsIoOk)
{
    TestApp t;
    t.host.printer_fails = true;
    t.host.press(key::escape);  // at "Printer not ready."
    t.app->print.send_codes("27 69");
    EXPECT_FALSE(t.app->files.io_ok());
    // reset_command clears the Esc given at the question, so that it does not stop the second
    // call. The successful send then sets io_ok back to true.
    t.app->input.reset_command();
    t.host.printer_fails = false;
    t.app->print.send_codes("27 69");
    EXPECT_TRUE(t.app->files.io_ok());
}

TEST(SendCodes, TheCodesTextIsEmptiedAsTheCodesAreSent)
{
    TestApp t;
    t.app->print.send_codes("27 69;Hello");
    EXPECT_TRUE(t.app->print.codes_text().empty());
    EXPECT_EQ(0, t.app->run.print_mode) << "the rest line is printed as a one-line print";
}

TEST(SendResetCodes, SendsEscCtrlZQuestionMarkAndClearsTheJob)
{
    TestApp t;
    t.app->print.print_job(1000, "left over");
    t.host.printer_bytes.clear();
    t.app->print.send_reset_codes();
    EXPECT_EQ(bytes({27, 26, 63}), t.host.printer_bytes);
    EXPECT_TRUE(t.app->print.job_line().empty());
}

TEST(RepeatCodes, RangesOfN)
{
    struct Case {
        int n;
        std::string printed;
    };
    // repeat_codes acts on 1 to 89 and 101 to 198 and does nothing for the other values here. In
    // the upper range the codes text is not used: 101 gives 27 and 1, not 65. 90, 100 and 1000
    // mean something to print_job but nothing to this method.
    const Case cases[] = {
        {1, "A"},
        {2, "AA"},
        {89, std::string(89, 'A')},
        {0, ""},
        {90, ""},
        {100, ""},
        {101, bytes({27, 1})},
        {169, bytes({27, 69})},
        {198, bytes({27, 98})},
        {199, ""},
        {-1, ""},
        {1000, ""},
    };
    for (const Case& c : cases) {
        TestApp t;
        t.app->print.repeat_codes(c.n, "65");
        EXPECT_EQ(c.printed, t.host.printer_bytes) << "n = " << c.n;
    }
}

}  // namespace
}  // namespace torvela

namespace torvela {
namespace {

// Without a printer, printing goes to a file: the first print of the run says where, the later
// ones do not ask again.
TEST(PrintJob, FirstPrintToTheFallbackFileSaysWhereItWent)
{
    testing::TestApp t;
    t.host.printer_fallback = "/home/ann/work/LPT1.PRN";
    // No key is scripted, so the wait at the message throws ScriptExhausted and the screen can be
    // read at that point. Reaching FAIL means that nothing waited. The message splits the fallback
    // path into file name and directory.
    try {
        t.app->print.print_job(1000, "Dear Sir");
        FAIL() << "the print did not wait for the message";
    } catch (const platform::ScriptExhausted&) {
        EXPECT_NE(std::string::npos, t.screen_dump().find("Printed to LPT1.PRN in /home/ann/work"))
            << t.screen_dump();
    }

    testing::TestApp twice;  // Enter answers the message; the second print goes on without a word
    twice.host.printer_fallback = "/home/ann/work/LPT1.PRN";
    twice.host.press(platform::key::enter);
    twice.app->print.print_job(1000, "Dear Sir");
    twice.app->print.print_job(1000, "Dear Sir");
    EXPECT_EQ(0u, twice.host.script_left());
    EXPECT_EQ("Dear Sir\r\nDear Sir\r\n", twice.host.printer_bytes);

    testing::TestApp chosen;  // a printer that was chosen or found: nothing to say
    chosen.app->print.print_job(1000, "Dear Sir");
    EXPECT_EQ("Dear Sir\r\n", chosen.host.printer_bytes);
}

}  // namespace
}  // namespace torvela
