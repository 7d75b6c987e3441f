// The editor's files: the lines written (CR LF, no trailing blanks, long lines cut at 80),
// append and replace, EDITOR.TMP, loading, save and replace, the journal and the quick letter.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/title.h"
#include "editor/editor_fixture.h"
#include "platform/host_files.h"
#include "support/database_builder.h"
#include "support/unprivileged.h"

namespace torvela {
namespace {

using platform::KeyPress;
using testing::TestApp;
namespace key = platform::key;

using testing::read_host_file;
using testing::text_of;
using testing::write_host_file;

struct EditorFiles : testing::EditorTest {
    void write_whole_text_to(const std::string& name, bool replace)
    {
        t.app->run.current_file = name;
        editor.start_walk_at(1);
        editor.write_text(platform::TextOutput::Owner::user,
                          replace ? Editor::Write::replace : Editor::Write::append);
    }
};

TEST_F(EditorFiles, WrittenLinesEndInCrLfWithoutTrailingBlanks)
{
    editor.insert_text("first line   \r\rtab at end\t  \r");
    editor.insert_text(std::string(80, 'a') + std::string(20, 'b') + "\r");
    write_whole_text_to("OUT.TXT", false);
    EXPECT_EQ("first line\r\n\r\ntab at end\t\r\n" + std::string(80, 'a') + "\r\n" +
                  std::string(20, 'b') + "\r\n",
              file("OUT.TXT"));
    EXPECT_FALSE(editor.write_failed());
}

TEST_F(EditorFiles, WriteAppendsToAnExistingFileUnlessReplacing)
{
    write_host_file(t.host.root() / "OUT.TXT", "old\r\n");
    editor.insert_text("new\r");
    write_whole_text_to("OUT.TXT", false);
    EXPECT_EQ("old\r\nnew\r\n", file("OUT.TXT"));
    // The file holds both lines by now, so a result of "new" alone shows that the whole file was
    // replaced.
    write_whole_text_to("OUT.TXT", true);
    EXPECT_EQ("new\r\n", file("OUT.TXT"));
}

// The quit dialog answered with the keys; the exit code, or -1 when it returned.
int quit_with(TestApp& t, std::initializer_list<KeyPress> keys)
{
    for (KeyPress k : keys) {
        t.host.press(k);
    }
    try {
        t.app->title.quit_dialog();
    } catch (const platform::ProgramExit& exit) {
        return exit.code();
    }
    return -1;
}

// Makes the next change to a file fail as on a full disk, for the length of a test.
class FullDisk {
public:
    explicit FullDisk(platform::VirtualHost& host) : faults_(host.faults())
    {
        faults_.arm(platform::FileFaults::Fault::disk_full, 1);
    }
    ~FullDisk() { faults_.disarm(); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    platform::FileFaults& faults_;
};

// Two characters without a carriage return are enough to be saved, and the file still ends its
// line in CR LF. The older text is gone, so quitting replaces the file and does not append to it.
TEST_F(EditorFiles, QuitWritesEditorTmpOverAnEarlierOne)
{
    write_host_file(t.host.root() / "EDITOR.TMP", "an older text\r\n");
    editor.insert_text("ab");
    EXPECT_EQ(0, quit_with(t, {key::character('y')}));
    EXPECT_EQ("ab\r\n", file("EDITOR.TMP"));
    EXPECT_TRUE(t.screen_contains("Saving editor to EDITOR.TMP"));
}

TEST_F(EditorFiles, QuitNeverWritesThroughALinkPlantedAsEditorTmp)
{
    write_host_file(t.host.root() / "VICTIM.TXT", "the victim's text\r\n");
    std::filesystem::create_symlink(t.host.root() / "VICTIM.TXT", t.host.root() / "EDITOR.TMP");
    editor.insert_text("ab");
    EXPECT_EQ(0, quit_with(t, {key::character('y')}));
    EXPECT_EQ("the victim's text\r\n", file("VICTIM.TXT"));
    EXPECT_FALSE(std::filesystem::is_symlink(t.host.root() / "EDITOR.TMP"));
    EXPECT_EQ("ab\r\n", file("EDITOR.TMP"));
}

// One character is not enough for a save, while the two in the test above are; the program ends
// with code 0 either way.
TEST_F(EditorFiles, QuitWithOneCharacterWritesNoEditorTmp)
{
    editor.insert_text("a");
    EXPECT_EQ(0, quit_with(t, {key::character('y')}));
    EXPECT_FALSE(has_file("EDITOR.TMP"));
}

TEST_F(EditorFiles, QuitShowsTheErrorWhenEditorTmpCannotBeWrittenWhole)
{
    editor.insert_text("typed text\r");
    {
        FullDisk full(t.host);
        try {
            static_cast<void>(quit_with(t, {key::character('y')}));
            FAIL() << "the error waits for a key";
        } catch (const platform::ScriptExhausted&) {
        }
    }
    EXPECT_TRUE(t.screen_contains("EDITOR.TMP (I/O Error)")) << t.screen_dump();
    EXPECT_FALSE(has_file("EDITOR.TMP"));
}

TEST_F(EditorFiles, QuitThatCannotWriteEditorTmpGoesBackToTheProgramWithTheText)
{
    write_host_file(t.host.root() / "EDITOR.TMP", "an older text\r\n");
    editor.insert_text("typed text\r");
    {
        FullDisk full(t.host);
        EXPECT_EQ(-1, quit_with(t, {key::character('y'), key::enter}));
    }
    EXPECT_EQ("typed text\r", text_of(editor));
    EXPECT_EQ("an older text\r\n", file("EDITOR.TMP")) << "the earlier one is kept whole";
    // With room again, quitting saves the text and ends.
    EXPECT_EQ(0, quit_with(t, {key::character('y')}));
    EXPECT_EQ("typed text\r\n", file("EDITOR.TMP"));
}

TEST_F(EditorFiles, TypingGoesOnInTheLineAfterAQuitThatCouldNotSave)
{
    // Ctrl-C and yes while a fresh line is typed; EDITOR.TMP cannot be written; Enter at the
    // error; the line is typed on and the next quit saves it once.
    t.host.faults().arm(platform::FileFaults::Fault::disk_full, 1);
    t.host.type("Hello there").press(key::ctrl('c')).press(key::character('y'));
    t.host.press(key::enter).type(" more").press(key::ctrl('c')).press(key::character('y'));
    bool saved = false;
    try {
        editor.run_editor();
    } catch (const platform::ProgramExit& exit) {
        saved = exit.code() == 0;
    }
    t.host.faults().disarm();
    EXPECT_TRUE(saved);
    EXPECT_EQ("Hello there more\r\n", file("EDITOR.TMP"));
}

TEST_F(EditorFiles, HangUpSavesEditorTmpAndGoesOn)
{
    editor.insert_text("kept\rtext\r");
    editor.choose_block_operation(5);  // a block write left pending must not cut the copy short
    editor.mark_block(editor.block_begin(), 2);
    EXPECT_EQ("", editor.save_on_hangup());
    EXPECT_EQ("kept\r\ntext\r\n", file("EDITOR.TMP"));
}

TEST_F(EditorFiles, HangUpThatCannotWriteEditorTmpNamesTheFailure)
{
    editor.insert_text("kept\r");
    FullDisk full(t.host);
    EXPECT_EQ(
        "the editor's text is not saved: EDITOR.TMP could not be written (disk full or "
        "write error)",
        editor.save_on_hangup());
    EXPECT_FALSE(has_file("EDITOR.TMP"));
}

TEST_F(EditorFiles, ASaveUnderANewNameThatFailsKeepsTheNameOfTheFileThatHoldsTheText)
{
    editor.name_document("NOTES.TXT");
    type("typed text").keys({key::f(2)}).type("new.txt").keys({key::enter, key::enter});
    {
        FullDisk full(t.host);
        run();
    }
    EXPECT_FALSE(has_file("NEW.TXT")) << "the second Enter answered the I/O error";
    EXPECT_EQ("NOTES.TXT", editor.document_name().str());
    EXPECT_EQ("NOTES.TXT ", t.row_text(1, 1, 10)) << "row 1 names no file that was not written";
}

// A typed name that breaks the 8.3 rule is cut by the drives; the editor names the file that
// was written, not the name as typed, on row 1 and in the next save.
struct CutName {
    const char* typed;
    const char* host_file;
    const char* shown;  // on row 1, and the name the next save uses
};

// Joins the editor fixture with a test parameter, so each cut name runs as a test of its own on a
// fresh host.
struct EditorCutNames : testing::EditorTest, ::testing::WithParamInterface<CutName> {};

TEST_P(EditorCutNames, ASaveUnderANameTooLongFor83NamesTheFileWritten)
{
    const CutName c = GetParam();
    std::filesystem::create_directory(t.host.root() / "WORK");
    type("first").keys({key::f(2)}).type(c.typed).keys({key::enter});
    type(" and more").keys({key::alt_f(10)}).run();
    const std::string shown = c.shown;
    EXPECT_EQ("first and more\r\n", file(c.host_file)) << "Alt-F10 replaced the file F2 wrote";
    EXPECT_EQ(shown, editor.document_name().str());
    EXPECT_EQ(shown + " ", t.row_text(1, 1, static_cast<int>(shown.size()) + 1));
}

// The part before the first full stop is cut to eight characters and the one after it to three:
// "longfilename.text" gives LONGFILE.TEX, and in "a.b.c" what follows the second stop is dropped.
// A typed slash is shown as a backslash, while the host path keeps the slash.
INSTANTIATE_TEST_SUITE_P(
    Names, EditorCutNames,
    ::testing::Values(CutName{"a.b.c", "A.B", "A.B"},
                      CutName{"longfilename.text", "LONGFILE.TEX", "LONGFILE.TEX"},
                      CutName{"work/verylongname.md", "WORK/VERYLONG.MD", "WORK\\VERYLONG.MD"}));

TEST_F(EditorFiles, ALoadUnderANameTooLongFor83NamesTheFileRead)
{
    write_host_file(t.host.root() / "LONGFILE.TEX", "the long one\r\n");
    t.app->run.current_file = "longfilename.text";
    editor.load_file();
    EXPECT_EQ("the long one\r", text_of(editor));
    EXPECT_EQ("LONGFILE.TEX", editor.document_name().str());
}

// A name typed as a host file's own long name (any case) names that file, through the short
// name the drives give it, not the file its 8.3 cut would name.
TEST_F(EditorFiles, ANameTypedAsAHostFilesLongNameLoadsThatFile)
{
    std::filesystem::create_directories(t.host.root() / "notes");
    write_host_file(t.host.root() / "notes" / "board-minutes.txt", "minutes\r\n");
    write_host_file(t.host.root() / "notes" / "BOARD-MI.TXT", "not this one\r\n");
    t.app->run.current_file = "Notes\\Board-Minutes.TXT";
    editor.load_file();
    EXPECT_EQ("minutes\r", text_of(editor));
    EXPECT_NE(std::string::npos, editor.document_name().str().find('~'))
        << editor.document_name().str();
}

TEST_F(EditorFiles, ASaveUnderAHostFilesLongNameFindsThatFileAndMayReplaceIt)
{
    std::filesystem::create_directories(t.host.root() / "notes" / "projects");
    write_host_file(t.host.root() / "notes" / "projects" / "questions.txt", "old\r\n");
    // The file exists: its popup comes, and Replace file (the second item) writes over it.
    type("new text").keys({key::f(2)}).type("notes/projects/questions.txt");
    keys({key::enter, key::down, key::enter}).run();
    EXPECT_EQ("new text\r\n", file("notes/projects/questions.txt")) << t.screen_dump();
    EXPECT_FALSE(has_file("notes/projects/QUESTION.TXT"));
}

TEST_F(EditorFiles, LoadingIntoAnEmptyEditorNamesTheDocumentAndCutsLongLines)
{
    write_host_file(t.host.root() / "LOADME.TXT",
                    "one  \r\n" + std::string(100, 'x') + "\r\nlast\r\n");
    t.app->run.current_file = "LOADME.TXT";
    editor.load_file();
    EXPECT_EQ("one  \r" + std::string(80, 'x') + "\rlast\r", text_of(editor));
    EXPECT_EQ("LOADME.TXT", editor.document_name().str());
    EXPECT_TRUE(t.app->screen.full_redraw_needed());
}

TEST_F(EditorFiles, LoadingIntoAShortTextInsertsAfterTheCursorsLine)
{
    write_host_file(t.host.root() / "PART.TXT", "inserted\r\n");
    editor.insert_text("first\rsecond\r");
    editor.name_document("MINE.TXT");
    editor.place_insertion(7);  // after the cursor's line "first", as the command loop leaves it
    t.app->run.current_file = "PART.TXT";
    editor.load_file();
    EXPECT_EQ("first\rinserted\rsecond\r", text_of(editor));
    EXPECT_EQ("MINE.TXT", editor.document_name().str());
}

// A name without a file leaves the text as it was and does not wait for a key, as none is
// scripted.
TEST_F(EditorFiles, MissingFileLoadsNothing)
{
    editor.insert_text("kept\r");
    t.app->run.current_file = "NOSUCH.TXT";
    editor.load_file();
    EXPECT_EQ("kept\r", text_of(editor));
}

TEST_F(EditorFiles, LoadingStopsAtTheFirstLineThatDoesNotFit)
{
    std::string big;
    for (int i = 0; i < 500; ++i) {
        big +=
            std::string(79, 'a' + static_cast<char>(i % 26)) + "\r\n";  // 80 per line in the buffer
    }
    write_host_file(t.host.root() / "BIG.TXT", big);
    t.app->run.current_file = "BIG.TXT";
    editor.load_file();
    EXPECT_EQ(1 + 80 * 399, editor.text_end()) << "line 400 would reach the limit";
    EXPECT_EQ(1, t.host.beeps);
}

// In a folder that may not be written no new file can stand beside the document: the save is
// refused with the file's I/O error (never written in place), and the text stays to be saved
// elsewhere.
TEST_F(EditorFiles, ASaveWhereNoNewFileCanBeMadeIsRefusedAndTheTextStays)
{
    namespace fs = std::filesystem;
    const std::string old_text(21300, 'o');
    write_host_file(t.host.root() / "NOTES.TXT", old_text);
    fs::permissions(t.host.root() / "NOTES.TXT",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                        fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    fs::permissions(t.host.root(), fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    const auto entries = [&] {
        return std::distance(fs::directory_iterator(t.host.root()), fs::directory_iterator{});
    };
    const auto entries_before = entries();
    const bool refused = testing::holds_without_privileges([&] {
        editor.insert_text("SHORT NEW TEXT");
        t.host.press(key::enter);  // answers the I/O error
        editor.name_document("NOTES.TXT");
        t.app->input.command_code = 19000;
        editor.save_text();
        return editor.write_failed() && text_of(editor) == "SHORT NEW TEXT" &&
               t.screen_contains("NOTES.TXT (I/O Error)");
    });
    fs::permissions(t.host.root(), fs::perms::owner_all);
    EXPECT_TRUE(refused);
    EXPECT_EQ(old_text, file("NOTES.TXT"));
    EXPECT_EQ(entries_before, entries()) << "no new file left beside it";
}

TEST_F(EditorFiles, SaveAndReplaceWritesTheDocumentWithoutTrailingEmptyLines)
{
    write_host_file(t.host.root() / "NOTES.TXT", "an old text\r\nof two lines\r\n");
    editor.insert_text("Remember this!\r \r\r   ");
    editor.name_document("NOTES.TXT");
    t.app->input.command_code = 19000;
    editor.save_text();
    EXPECT_EQ("Remember this!\r\n", file("NOTES.TXT"));
    EXPECT_EQ("Remember this!\r \r\r   ", text_of(editor)) << "the text itself keeps its end";
}

// A file the editor could not load whole (a line longer than 80, or more text than fits) is
// named at once on row 23; a save over it first asks whether to cut it to what was loaded, and
// N or Esc writes nothing. Saved once with Y, it holds the text and is not asked about again.
struct CutLoad {
    const char* what;
    std::string content;
};

struct EditorCutLoads : testing::EditorTest, ::testing::WithParamInterface<CutLoad> {};

std::string lines_to_fill_the_editor()
{
    std::string big;
    for (int i = 0; i < 500; ++i) {
        big += "entry " + std::to_string(i) + std::string(60, '.') + "\r\n";
    }
    return big;
}

TEST_P(EditorCutLoads, AFileNotLoadedWholeIsNamedAndASaveOverItAsksFirst)
{
    const CutLoad& c = GetParam();
    write_host_file(t.host.root() / "LOG.TXT", c.content);
    t.app->run.current_file = "LOG.TXT";
    editor.load_file();
    // Alt-F10 answered N, then Esc; F2 onto the same name, Replace, answered N.
    keys({key::alt_f(10), key::character('n'), key::alt_f(10), key::escape, key::f(2)})
        .type("log.txt")
        .keys({key::enter, key::down, key::enter, key::character('n')})
        .run();
    const auto& shown = t.host.waited_screens;
    const auto seen = [&](const std::string& text) {
        return std::count_if(shown.begin(), shown.end(), [&](const std::string& screen) {
            return screen.find(text) != std::string::npos;
        });
    };
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(std::string::npos, shown.front().find(" Not loaded whole: LOG.TXT "))
        << "shown at once\n"
        << shown.front();
    const std::string question = "Cut LOG.TXT to what was loaded? (Y/N)";
    EXPECT_EQ(3, seen(question));
    EXPECT_EQ(c.content, file("LOG.TXT")) << "nothing written";

    keys({key::alt_f(10), key::character('y'), key::alt_f(10)}).run();
    EXPECT_EQ(4, seen(question)) << "asked again once, then no more";
    EXPECT_GT(c.content.size(), file("LOG.TXT").size()) << "cut on Y";
}

INSTANTIATE_TEST_SUITE_P(
    Loads, EditorCutLoads,
    ::testing::Values(CutLoad{"aLineOf163", "first\r\n" + std::string(163, 'x') + "\r\nlast\r\n"},
                      CutLoad{"moreThanFits", lines_to_fill_the_editor()}),
    [](const ::testing::TestParamInfo<CutLoad>& param_info) {
        return std::string(param_info.param.what);
    });

TEST_F(EditorFiles, AFileLoadedWholeIsSavedOverWithoutAQuestion)
{
    write_host_file(t.host.root() / "LOG.TXT", "first\r\n" + std::string(80, 'x') + "   \r\n");
    t.app->run.current_file = "LOG.TXT";
    editor.load_file();
    keys({key::alt_f(10)}).type("more").run();
    EXPECT_EQ("first\r\n" + std::string(80, 'x') + "\r\n", file("LOG.TXT"));
    EXPECT_FALSE(t.screen_contains("Not loaded whole"));
}

// The name is made of three letters of the month, the day without a leading zero, and ".!" with
// the last two digits of the year: January 5, 1991 gives JAN5.!91. The heading spells the month
// and the year out.
struct JournalCase {
    platform::Date date;
    const char* name;
    const char* heading;
};

TEST_F(EditorFiles, JournalIsNamedFromTheSystemDateAndStartsWithItsHeading)
{
    const JournalCase cases[] = {
        {{1991, 1, 5}, "JAN5.!91", "Journal January 5, 1991 :   "},
        {{1991, 12, 31}, "DEC31.!91", "Journal December 31, 1991 :   "},
        {{2026, 12, 23}, "DEC23.!26", "Journal December 23, 2026 :   "},
    };
    for (const JournalCase& c : cases) {
        TestApp u;
        u.app->store.read_current_directory();
        u.host.date = c.date;
        Editor& e = u.app->editor;
        e.open_journal();
        EXPECT_EQ(std::string("C:\\") + c.name, e.document_name().str()) << c.name;
        EXPECT_EQ(c.heading, text_of(e)) << c.name;
        EXPECT_EQ(static_cast<int>(std::string(c.heading).size()), e.cursor_column()) << c.name;
        EXPECT_EQ(5, e.load_choice()) << c.name;
    }
}

TEST_F(EditorFiles, ExistingJournalIsLoadedWithoutASecondHeading)
{
    t.host.date = {1991, 12, 31};
    write_host_file(t.host.root() / "DEC31.!91", "Journal December 31, 1991 :   morning\r\n");
    editor.open_journal();
    EXPECT_EQ("Journal December 31, 1991 :   morning\r", text_of(editor));
    EXPECT_EQ(1, editor.cursor_column());
}

using WithContacts = testing::EditorWithContactsTest;

TEST_F(WithContacts, QuickLetterHasLetterheadDateAndAddressOfTheRecord)
{
    auto& run = t.app->run;
    t.app->store.set_current_record(1);
    t.host.press(key::character('n'));  // no form letter
    editor.build_quick_letter(Editor::LetterTo::current_record);

    auto& store = t.app->store;
    const std::string indent(33, ' ');
    std::string expected;
    for (std::size_t n = 1; n <= 5; ++n) {
        if (!store.settings[n].slot[5].empty()) {
            expected += indent + store.settings[n].slot[5].str() + "\r";
        }
    }
    expected += indent + day_text(run.today) + "\r \r";
    ASSERT_TRUE(store.work.slot[1].size() > 0) << "the fixture's record 1 has a first field";
    for (std::size_t n = 1; n <= 5; ++n) {
        if (is_filled(store.work.slot[n].view())) {
            expected += store.work.slot[n].str() + "\r";
        }
    }
    expected += " \r";
    EXPECT_EQ(expected, text_of(editor));
    EXPECT_NE(std::string::npos, text_of(editor).find(indent + "Letterhead line 1\r"));
    EXPECT_EQ(5, editor.load_choice());
    EXPECT_TRUE(editor.keeps_text());
}

TEST_F(WithContacts, QuickLetterIsAddressedToTheRecordTypedInTheChooser)
{
    // Given the chooser offering the last record, when another number is typed and Enter
    // pressed, then the letter is addressed to the record typed, not to the one offered, and
    // the record screen's record stays the one it was.
    auto& store = t.app->store;
    store.open_data_files();
    ASSERT_GE(store.record_count(), 2);
    t.app->store.set_current_record(1);
    store.read_data_record();
    const std::string first = store.work.slot[1].str();
    t.app->store.set_current_record(store.record_count());
    store.read_data_record();
    const std::string offered = store.work.slot[1].str();
    ASSERT_NE(first, offered);
    t.host.type("1").press(key::enter).press(key::character('n'));  // record 1, no form letter
    editor.build_quick_letter();

    EXPECT_EQ(store.record_count(), t.app->store.current_record());
    EXPECT_NE(std::string::npos, text_of(editor).find(" \r" + first + "\r")) << text_of(editor);
    EXPECT_EQ(std::string::npos, text_of(editor).find(offered)) << text_of(editor);
}

TEST_F(WithContacts, LoadAnyRecordOpensTheDataFilesBeforeAskingForTheRecord)
{
    // Given a session in which no database screen has opened the data files, when F4, F5
    // (Load any record), record 2 and Enter are chosen, then record 2 is imported and the record
    // screen's record stays the one it was.
    ASSERT_FALSE(t.app->store.data_files_open());
    const std::uint16_t shown = t.app->store.current_record();
    ASSERT_NE(2, shown);
    t.host.press(key::f(4)).press(key::f(5)).type("2").press(key::enter).press(key::escape);
    editor.run_editor();
    EXPECT_EQ(shown, t.app->store.current_record());
    const std::string imported = text_of(editor);
    t.app->store.set_current_record(2);
    t.app->store.read_data_record();
    const std::string name = t.app->store.work.slot[1].str();
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(0u, imported.rfind(name + "\r", 0)) << imported;
}

}  // namespace
}  // namespace torvela
