// Scenarios of the editor's printing (the whole text, a paragraph, a block), the quick exit
// through the quit dialog with EDITOR.TMP, the right margin made permanent in the menu file,
// and the editor's start rules (journal, a file from a menu item, the letter of Alt-F4).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "editor/editor_fixture.h"
#include "platform/host_files.h"
#include "print/printing.h"
#include "store/record.h"
#include "support/database_builder.h"

namespace torvela {
namespace {

using platform::KeyPress;
using testing::TestApp;
namespace key = platform::key;

using testing::read_host_file;
using testing::text_of;
using testing::write_host_file;
using EditorRun = testing::EditorTest;

// F3, then the item's key, the left margin question (Enter keeps the width offered) and the
// "Align paper" notice (Enter).
TEST_F(EditorRun, ParagraphPrintStopsAfterTheFirstBlankLineWithTheLetterMargin)
{
    editor.insert_text("intro\rpara one\rpara two\r\rnext para\r");
    keys({key::down, key::f(3), key::f(2), key::enter, key::enter}).run();
    const std::string margin(33, ' ');
    EXPECT_EQ(margin + "para one\r\n" + margin + "para two\r\n" + margin + "\r\n",
              t.host.printer_bytes);
    EXPECT_EQ(0, t.app->print.left_margin()) << "the print's own margin comes back";
    EXPECT_EQ(33, editor.address_indent());
}

TEST_F(EditorRun, MarginChosenForAParagraphStaysForTheNextOne)
{
    editor.insert_text("para\r");
    keys({key::f(3), key::f(2)}).type("10").keys({key::enter, key::enter}).run();
    EXPECT_EQ(std::string(10, ' ') + "para\r\n", t.host.printer_bytes);
    EXPECT_EQ(10, editor.address_indent());
}

// The print file holds what the printer gets: the left margin and the whole line after it.
// Printing to a file asks no margin: the paragraph's letter margin is used.
TEST_F(EditorRun, APrintFileGetsTheWholeLineAfterAWideMargin)
{
    const std::string line = std::string(60, 'x') + "y";
    t.app->print.set_print_to_file(true);
    t.app->print.set_print_file_name("PRINTOUT.TXT");
    editor.insert_text(line + "\r");
    keys({key::f(3), key::f(2)}).run();
    EXPECT_EQ(std::string(33, ' ') + line + "\r\n", file("PRINTOUT.TXT"));
    EXPECT_EQ(line + "\r", text_of(editor));
}

TEST_F(EditorRun, WholeTextPrintsEveryLine)
{
    editor.insert_text("one\r\rthree\r");
    keys({key::f(3), key::f(1), key::enter, key::enter}).run();
    // Every line carries the margin that the print preparation left.
    const std::string m = t.app->print.left_margin_text().str();
    EXPECT_EQ(m + "one\r\n" + m + "\r\n" + m + "three\r\n", t.host.printer_bytes);
}

// A print to a file that the disk refuses says so when the print ends, not only when the
// editor is left, and the file stays as it was; the next print, with room, reaches the file.
TEST_F(EditorRun, APrintToAFileThatFailsSaysSoWhenItEndsAndTheNextOneIsWritten)
{
    write_host_file(t.host.root() / "PRINTOUT.TXT", "an older print\r\n");
    t.app->print.set_print_to_file(true);
    t.app->print.set_print_file_name("PRINTOUT.TXT");
    editor.insert_text("one\rtwo\r");
    t.host.faults().arm(platform::FileFaults::Fault::disk_full, 1);
    keys({key::f(3), key::f(1), key::enter}).run();
    t.host.faults().disarm();
    const auto& shown = t.host.waited_screens;
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& screen) {
        return screen.find("PRINTOUT.TXT (I/O Error)") != std::string::npos;
    }));
    EXPECT_EQ("an older print\r\n", file("PRINTOUT.TXT"));
    EXPECT_EQ("one\rtwo\r", text_of(editor)) << "no key of the print went into the text";

    keys({key::f(3), key::f(1)}).run();
    const std::string m = t.app->print.left_margin_text().str();
    EXPECT_EQ("an older print\r\n" + m + "one\r\n" + m + "two\r\n", file("PRINTOUT.TXT"));
}

// The default print file is the program's own: a link planted under its name is never
// appended through, and the print says that it could not be written.
TEST_F(EditorRun, APrintNeverGoesThroughALinkPlantedAsTheDefaultPrintFile)
{
    write_host_file(t.host.root() / "VICTIM.TXT", "the victim's text\r\n");
    std::filesystem::create_symlink(t.host.root() / "VICTIM.TXT", t.host.root() / "PRINTOUT.TXT");
    t.app->print.set_print_to_file(true);
    editor.insert_text("one\rtwo\r");
    keys({key::f(3), key::f(1), key::enter}).run();
    const auto& shown = t.host.waited_screens;
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& screen) {
        return screen.find("PRINTOUT.TXT (I/O Error)") != std::string::npos;
    }));
    EXPECT_EQ("the victim's text\r\n", file("VICTIM.TXT"));
}

TEST_F(EditorRun, BlockPrintCoversTheLinesFromTheBeginMarkToTheEndMark)
{
    editor.insert_text("before\rfirst block line\rsecond block line\rafter\r");
    keys({key::down, key::right, key::right, key::ctrl('k'), key::character('b'), key::down,
          key::ctrl('k'), key::character('k'), key::ctrl('k'), key::character('p'), key::enter,
          key::enter})
        .run();
    const std::string m = t.app->print.left_margin_text().str();
    EXPECT_EQ(m + "rst block line\r\n" + m + "second block line\r\n", t.host.printer_bytes);
}

TEST_F(EditorRun, QuickExitSavesTheTextWithTheLineBeingTyped)
{
    editor.insert_text("first line\r");
    // No Enter follows the typed words, so they are still in the line being edited when Ctrl-C
    // opens the dialog.
    keys({key::down}).type("typed but not stored").keys({key::ctrl('c'), key::character('y')});
    // The exit arrives as an exception, which is why the editor is run inside a try block; a
    // normal return is a failure.
    try {
        editor.run_editor();
        FAIL() << "the quit dialog ends the program";
    } catch (const platform::ProgramExit& exit) {
        EXPECT_EQ(0, exit.code());
    }
    // Lines end in a bare CR in the editor's text and in CR LF in the file.
    EXPECT_EQ("first line\r\ntyped but not stored\r\n",
              read_host_file(t.host.root() / "EDITOR.TMP"));
}

TEST_F(EditorRun, QuitDialogAnsweredNoGoesOnEditing)
{
    // The dialog must swallow the "n"; otherwise it would stand in front of the typed words.
    keys({key::ctrl('c'), key::character('n')}).type("still here").run();
    EXPECT_EQ("still here\r", text_of(editor));
    EXPECT_FALSE(std::filesystem::exists(t.host.root() / "EDITOR.TMP"));
}

TEST_F(EditorRun, ItemParameterBangOpensTodaysJournal)
{
    t.host.date = {1991, 12, 31};
    type("busy day").run("!");
    EXPECT_EQ("Journal December 31, 1991 :  busy day\r", text_of(editor));
    EXPECT_EQ("C:\\DEC31.!91", editor.document_name().str());
}

TEST_F(EditorRun, ItemParameterNamesTheFileToLoad)
{
    write_host_file(t.host.root() / "MEMO.TXT", "memo text\r\n");
    run("MEMO.TXT");
    EXPECT_EQ("memo text\r", text_of(editor));
    EXPECT_EQ("MEMO.TXT", editor.document_name().str());
}

TEST_F(EditorRun, AltEFromTheReaderLoadsTheReadersFile)
{
    write_host_file(t.host.root() / "READ.TXT", "read text\r\n");
    t.app->run.current_file = "READ.TXT";
    t.app->input.command_code = 11000;
    run();
    EXPECT_EQ("read text\r", text_of(editor));
    EXPECT_EQ("READ.TXT", editor.document_name().str());
}

TEST_F(EditorRun, LoadMenuOffersTheReadersFileFirst)
{
    write_host_file(t.host.root() / "READ.TXT", "read text\r\n");
    editor.name_document("DOC.TXT");
    keys({key::f(4), key::f(1)});
    t.host.press(key::escape);
    editor.run_editor_from_reader("READ.TXT");
    EXPECT_EQ(0u, t.host.script_left()) << t.screen_dump();
    EXPECT_EQ("read text\r", text_of(editor));
}

TEST_F(EditorRun, LoadMenuLoadsAnyFileThroughItsName)
{
    write_host_file(t.host.root() / "DOC.TXT", "doc\r\n");
    t.app->run.current_file = "DOC.TXT";
    editor.name_document("DOC.TXT");
    keys({key::f(4), key::f(1)}).run();
    EXPECT_EQ("doc\r", text_of(editor));
}

TEST_F(EditorRun, ClearingAsksFirstAndEmptiesTheText)
{
    editor.insert_text("some text\r");
    keys({key::f(6), key::character('y')}).run();
    EXPECT_EQ("", text_of(editor));
    EXPECT_TRUE(editor.empty());
}

TEST_F(EditorRun, ParagraphFormatJoinsAndWrapsAtTheMargin)
{
    t.app->editor.adopt_margin(20);
    editor.insert_text("aaaa bbbb\rcccc dddd\reeee ffff gggg\r\rnext\r");
    keys({key::ctrl('b')}).run();
    EXPECT_EQ("aaaa bbbb cccc dddd\reeee ffff gggg\r\rnext\r", text_of(editor));
}

// A line beginning with "." (a link, a heading, a title, a lone dot) ends the paragraph before
// it and stays a line of its own.
TEST(ParagraphFormat, ADotLineAfterTheParagraphStaysALineOfItsOwn)
{
    for (const char* dot_line : {".!GUIDE2.TXT;Second guide", ". Heading", "..Title", "."}) {
        TestApp t;
        Editor& editor = t.app->editor;
        t.app->editor.adopt_margin(60);
        editor.insert_text(std::string("first line\rsecond line\r") + dot_line + "\rafter\r");
        t.host.press(key::ctrl('b')).press(key::escape);
        editor.run_editor();
        EXPECT_EQ(std::string("first line second line\r") + dot_line + "\rafter\r", text_of(editor))
            << dot_line;
    }
}

using WithContactsRun = testing::EditorWithContactsTest;

TEST_F(WithContactsRun, ADatabaseOpenedGivesTheEditorTheMarginOfItsSettings)
{
    const std::uint16_t stored = t.app->store.settings[9].link;
    t.app->editor.adopt_margin(stored == 70 ? 71 : 70);  // a margin chosen for this run only
    t.app->store.open_database();
    EXPECT_EQ(stored, t.app->editor.right_margin());
}

TEST_F(WithContactsRun, RightMarginMadePermanentIsWrittenToSettingsRecordNine)
{
    keys({key::ctrl('r')}).type("72").keys({key::enter, key::character('y')}).run();
    EXPECT_EQ(72, t.app->editor.right_margin());
    const std::string menu = read_host_file(t.host.root() / "CONTACTS.MDF");
    ASSERT_GE(menu.size(), 302u * 10);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(menu.data()) + 302 * 9 + 294;
    EXPECT_EQ(72, read_word(bytes));
}

TEST_F(WithContactsRun, AltF4BuildsTheLetterForTheRecordOnTheRecordScreen)
{
    t.app->store.set_current_record(1);
    t.app->input.choice_code = 4004;
    t.app->input.command_code = 4004;
    keys({key::character('n')}).run();
    EXPECT_EQ(0, text_of(editor).rfind(std::string(33, ' ') + "Letterhead line 1\r", 0));
}

TEST_F(WithContactsRun, QuickLetterFromTheLoadMenuEndsWithTheFormLetter)
{
    write_host_file(t.host.root() / "LETTER", "Dear friend,\r\n\r\nthank you.\r\n");
    t.app->store.set_current_record(1);
    // F4 and F2 (Quick Letter), Enter at "Address to", yes to the form letter, Enter to take
    // the offered name.
    keys({key::f(4), key::f(2), key::enter, key::character('y'), key::enter}).run();
    const std::string text = text_of(editor);
    const std::string indent(33, ' ');
    EXPECT_EQ(0u, text.rfind(indent + "Letterhead line 1\r", 0)) << text;
    EXPECT_NE(std::string::npos, text.find(indent + day_text(t.app->run.today) + "\r \r"));
    const std::string letter = " \rDear friend,\r\rthank you.\r";
    ASSERT_GE(text.size(), letter.size());
    EXPECT_EQ(letter, text.substr(text.size() - letter.size())) << text;
}

}  // namespace
}  // namespace torvela
