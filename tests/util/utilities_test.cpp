// Scenarios of the utilities: the DOS command's two ways of running, the return prompt, the
// directory browser, the exit menu and the change of database.
#include "util/utilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/host_files.h"
#include "support/app_fixture.h"
#include "support/database_builder.h"
#include "support/temporary_directory.h"
#include "util/directory_browser.h"
#include "util/dos_command.h"

namespace torvela {
namespace {

using testing::TestApp;
namespace key = platform::key;

// Makes the source text of a small database: a heading and start menu in settings 0, nine further
// settings, and menu 11 with one item. Settings 1 to 6 each carry a colour; the sixth, 120, is the
// one the browser tests find on the current entry. The heading tells two databases apart after a
// change.
std::string database_text(const std::string& name, const std::string& heading)
{
    std::string text = "[database]\nname = " + name + "\n[settings 0]\nfield1 = " + heading +
                       "\nmenu_start = 11\n";
    const int colours[] = {23, 27, 28, 32, 30, 120};
    for (int k = 1; k <= 9; ++k) {
        text += "[settings " + std::to_string(k) + "]\nfield_map = " + std::to_string(k) + "\n";
        if (k <= 6) {
            text += "colour = " + std::to_string(colours[k - 1]) + "\n";
        }
    }
    text += "[menu 11]\nfield1 = Only item\ntype = 1\n";
    return text;
}

struct UtilitiesTest : ::testing::Test {
    TestApp t;

    void SetUp() override
    {
        testing::build_database(t.host.root(), database_text("FIRST", "First heading"));
        t.app->start_up({"FIRST.MDF"});
    }

    // Runs an action that is still waiting for a key when the script ends, so that a test can look
    // at the screen at that moment. Other exceptions pass through and fail the test.
    template <typename Action>
    void until_script_ends(Action action)
    {
        try {
            action();
        } catch (const platform::ScriptExhausted&) {
        }
    }
};

TEST_F(UtilitiesTest, TypedCommandGoesThroughTheBatchFileWithItsCase)
{
    // The host really runs the command here, so the file written by echo proves that the case
    // survived the way through the batch file. The Enter answers the return prompt after the run,
    // and by then TEMP.BAT has been removed.
    t.host.execute_programs = true;
    t.host.press(key::enter);
    t.app->dos.dos_command("echo Mixed Case > SEEN.TXT");
    EXPECT_EQ("Mixed Case\n", testing::read_host_file(t.host.root() / "SEEN.TXT"));
    ASSERT_EQ(1u, t.host.program_runs.size());
    EXPECT_EQ("/bin/sh", t.host.program_runs[0].program);
    EXPECT_FALSE(std::filesystem::exists(t.host.root() / "TEMP.BAT"));
}

// The database's folder is searched after the PATH, not before. RUN.SH is found there because the
// PATH has none, while the planted ls must lose to the system's own: WRONG.TXT would exist if the
// folder came first.
TEST_F(UtilitiesTest, AProgramOfTheCurrentFolderIsFoundAfterThePath)
{
    const auto script = [&](const char* name, const char* marker) {
        testing::write_host_file(t.host.root() / name,
                                 std::string("#!/bin/sh\necho ran > ") + marker + "\n");
        std::filesystem::permissions(t.host.root() / name, std::filesystem::perms::owner_all);
    };
    script("RUN.SH", "RAN.TXT");
    script("ls", "WRONG.TXT");  // the PATH's ls comes first
    t.host.execute_programs = true;
    t.host.press(key::enter).press(key::enter);
    t.app->dos.dos_command("RUN.SH");
    t.app->dos.dos_command("ls > LISTED.TXT");
    EXPECT_EQ("ran\n", testing::read_host_file(t.host.root() / "RAN.TXT")) << t.screen_dump();
    EXPECT_FALSE(std::filesystem::exists(t.host.root() / "WRONG.TXT"));
    EXPECT_TRUE(std::filesystem::exists(t.host.root() / "LISTED.TXT"));
}

// With COMSPEC set, its program is started with /C and the name of the batch file; the typed line
// itself does not appear among the arguments.
TEST_F(UtilitiesTest, ComspecGetsSlashCAndTheBatchFileHoldsTheLine)
{
    t.host.variables["COMSPEC"] = "COMMAND.COM";
    t.host.press(key::enter);
    t.app->dos.dos_command("dir");
    ASSERT_EQ(1u, t.host.program_runs.size());
    EXPECT_EQ("COMMAND.COM", t.host.program_runs[0].program);
    EXPECT_EQ((std::vector<std::string>{"/C", "TEMP.BAT"}), t.host.program_runs[0].arguments);
}

// The file has to exist for a direct start: FORMAT.COM is run by its full host path, with the rest
// of the line as its argument. UNKNOWN.COM has the same form but no file, so the shell gets it.
TEST_F(UtilitiesTest, ProgramFileWithComOrExeIsStartedDirectly)
{
    testing::write_host_file(t.host.root() / "FORMAT.COM", "");
    t.host.press(key::enter).press(key::enter);
    t.app->dos.dos_command("FORMAT.COM A:");
    t.app->dos.dos_command("UNKNOWN.COM A:");
    ASSERT_EQ(2u, t.host.program_runs.size());
    EXPECT_EQ((t.host.root() / "FORMAT.COM").string(), t.host.program_runs[0].program);
    EXPECT_EQ(std::vector<std::string>{"A:"}, t.host.program_runs[0].arguments);
    EXPECT_EQ("/bin/sh", t.host.program_runs[1].program)
        << "a missing program goes through TEMP.BAT";
}

TEST_F(UtilitiesTest, RAtTheReturnPromptRepeatsTheCommand)
{
    // The r acts without an Enter and runs the command a second time. The Enter then answers the
    // return prompt that follows the second run.
    t.host.type("r").press(key::enter);
    t.app->dos.dos_command("true");
    EXPECT_EQ(2u, t.host.program_runs.size());
    EXPECT_NE(
        std::string::npos,
        t.row_text(25).find("Press <enter> to return to TORVELA or <R> to repeat last action."));
}

// An empty command makes dos_command ask for one, and Esc at that prompt must end the whole action
// without a run.
TEST_F(UtilitiesTest, EscapeAtTheEmptyCommandPromptRunsNothing)
{
    t.host.press(key::escape);
    t.app->dos.dos_command("");
    EXPECT_TRUE(t.host.program_runs.empty());
}

// The old configuration command is replaced by the database tool with "edit" and the host path of
// the database; the trailing 11 is not passed on. The tool may change the files, so a reload is
// requested.
TEST_F(UtilitiesTest, ConfigurationCommandRunsTheDatabaseToolAndReloads)
{
    t.host.press(key::enter);
    t.app->dos.dos_command("CONFIG.EXE C:\\FIRST.MDF 11");
    ASSERT_EQ(1u, t.host.program_runs.size());
    const auto& run = t.host.program_runs[0];
    EXPECT_NE(std::string::npos, run.program.find("torvela-db"));
    ASSERT_EQ(2u, run.arguments.size());
    EXPECT_EQ("edit", run.arguments[0]);
    EXPECT_EQ((t.host.root() / "FIRST.MDF").string(), run.arguments[1]);
    EXPECT_TRUE(t.app->store.take_reload_request());
}

TEST_F(UtilitiesTest, TheDatabaseToolIsHandedTheLockWhichIsNeverLetGo)
{
    const std::string data = (t.host.root() / "FIRST.DTA").string();
    // A second lock object stands for another program: as long as it is told in_use, the
    // application still holds its lock on the .DTA file.
    platform::FileLock probe;
    ASSERT_EQ(platform::FileLock::Result::in_use, probe.lock(data, nullptr)) << "held while open";
    const int locked = t.app->store.database_lock().descriptor();
    struct Case {
        const char* line;
        bool handed;
    };
    // Two spellings reach the database tool, the old configuration command and the tool's own
    // name. The last line is an ordinary program, which must learn nothing of the lock.
    const Case cases[] = {
        {"CONFIG.EXE C:\\FIRST.MDF 11", true},
        {"torvela-db check FIRST.MDF", true},
        {"echo other", false},
    };
    for (const auto& c : cases) {
        // The recorded runs are cleared so that element 0 belongs to the present case.
        t.host.program_runs.clear();
        t.host.press(key::enter);
        t.app->dos.dos_command(c.line);
        EXPECT_EQ(platform::FileLock::Result::in_use, probe.lock(data, nullptr)) << c.line;
        ASSERT_EQ(1u, t.host.program_runs.size()) << c.line;
        const auto& setup = t.host.program_runs[0].setup;
        if (c.handed) {
            // The tool inherits the open descriptor and learns its number from the environment.
            // Handing it over avoids unlocking for the run, a gap in which another program could
            // take the database.
            EXPECT_EQ(std::vector<int>{locked}, setup.inherited_fds) << c.line;
            const std::pair<std::string, std::string> variable{"TORVELA_LOCK_FD",
                                                               std::to_string(locked)};
            EXPECT_EQ(std::vector{variable}, setup.environment) << c.line;
            EXPECT_TRUE(t.app->store.take_reload_request()) << c.line;
        } else {
            EXPECT_TRUE(setup.inherited_fds.empty()) << c.line;
            EXPECT_TRUE(setup.environment.empty()) << c.line;
        }
        // Taking the request also clears it, so after a database tool run the second call gives
        // false. For the ordinary command this is the first call, and no request was made.
        EXPECT_FALSE(t.app->store.take_reload_request()) << c.line;
    }
    // A reload opens the database again while the lock stays in place. The same descriptor shows
    // that it was kept, not released and taken anew.
    t.app->store.open_database();
    EXPECT_EQ(platform::FileLock::Result::in_use, probe.lock(data, nullptr))
        << "held after a reload";
    EXPECT_EQ(locked, t.app->store.database_lock().descriptor()) << "the same lock";
}

TEST_F(UtilitiesTest, TheBatchFileHoldsExactlyTheCommandLineAndThePathGetsTheFolder)
{
    t.host.execute_programs = true;
    t.host.press(key::enter);
    // The command prints its own batch file. The copy equals the typed line to the last character,
    // so neither a further command nor a line end is added to it.
    t.app->dos.dos_command("cat TEMP.BAT > SEEN.TXT");
    EXPECT_EQ("cat TEMP.BAT > SEEN.TXT", testing::read_host_file(t.host.root() / "SEEN.TXT"));
    ASSERT_EQ(1u, t.host.program_runs.size());
    // The folder goes to the end of the path, which gives programs found on the PATH precedence
    // over files beside the database.
    EXPECT_EQ(std::vector<std::string>{t.host.root().string()},
              t.host.program_runs[0].setup.path_appended);
    EXPECT_FALSE(std::filesystem::exists(t.host.root() / "TEMP.BAT"));
}

// Whatever stands under the name TEMP.BAT (the user's own batch file of any case, a link to
// another file, a link to nowhere) is neither followed, written nor removed: the command goes
// through a batch file of the program's own name instead.
TEST_F(UtilitiesTest, WhatIsAlreadyNamedTempBatIsLeftAloneAndTheCommandStillRuns)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> plant;
        const char* name;  // the host name that stays
    };
    // The second row matters because DOS names ignore case: a host file temp.bat already occupies
    // the name TEMP.BAT. The two links lead to VICTIM.TXT, so writing through them would show in
    // that file.
    const std::vector<Case> cases = {
        {"the user's own",
         [](const fs::path& d) { testing::write_host_file(d / "TEMP.BAT", "old"); }, "TEMP.BAT"},
        {"another case", [](const fs::path& d) { testing::write_host_file(d / "temp.bat", "old"); },
         "temp.bat"},
        {"a symbolic link",
         [](const fs::path& d) { fs::create_symlink(d / "VICTIM.TXT", d / "TEMP.BAT"); },
         "TEMP.BAT"},
        {"a hard link",
         [](const fs::path& d) { fs::create_hard_link(d / "VICTIM.TXT", d / "TEMP.BAT"); },
         "TEMP.BAT"},
    };
    for (const auto& c : cases) {
        TestApp app;
        testing::build_database(app.host.root(), database_text("FIRST", "First heading"));
        app.app->start_up({"FIRST.MDF"});
        const fs::path root = app.host.root();
        // The victim must exist before plant runs, since a hard link can be made only to an
        // existing file.
        testing::write_host_file(root / "VICTIM.TXT", "keep");
        c.plant(root);
        // For the links this reads the victim's text through the link. Comparing it afterwards
        // shows both that the name still stands and that its content is the same.
        const std::string before = testing::read_host_file(root / c.name);
        app.host.execute_programs = true;
        app.host.press(key::enter);
        app.app->dos.dos_command("echo ran > RAN.TXT");
        EXPECT_EQ("ran\n", testing::read_host_file(root / "RAN.TXT")) << c.what;
        ASSERT_EQ(1u, app.host.program_runs.size()) << c.what;
        // The command ran under another name, and that batch file is gone again afterwards like
        // the usual one.
        EXPECT_EQ(std::vector<std::string>{"TEMP0001.BAT"}, app.host.program_runs[0].arguments)
            << c.what;
        EXPECT_EQ(before, testing::read_host_file(root / c.name)) << c.what;
        EXPECT_EQ("keep", testing::read_host_file(root / "VICTIM.TXT")) << c.what;
        EXPECT_FALSE(fs::exists(root / "TEMP0001.BAT")) << c.what;
    }
}

TEST_F(UtilitiesTest, ABatchFileTheDiskCannotTakeIsReportedAndLeavesNothingBehind)
{
    // The fault strikes while TEMP.BAT is being written. The command must then not run at all,
    // because an incomplete batch file could do something other than what was typed.
    t.host.faults().arm(platform::FileFaults::Fault::disk_full, 1);
    t.host.press(key::enter).press(key::enter).press(key::enter);
    until_script_ends([&] { t.app->dos.dos_command("echo never"); });
    t.host.faults().disarm();
    // The message may have been replaced by the time the action ends, so it is looked for in the
    // screens recorded at each wait for a key.
    const auto& shown = t.host.waited_screens;
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& screen) {
        return screen.find("TEMP.BAT (I/O Error)") != std::string::npos;
    })) << t.screen_dump();
    EXPECT_TRUE(t.host.program_runs.empty());
    EXPECT_FALSE(std::filesystem::exists(t.host.root() / "TEMP.BAT"));
}

TEST_F(UtilitiesTest, BrowserReturnsATypedFileAtOnce)
{
    // The name is typed in lower case at the path prompt and comes back in full, in upper case and
    // with its drive. No list is shown in between, so one Enter is enough.
    testing::write_host_file(t.host.root() / "LETTER.TXT", "x");
    t.host.type("letter.txt").press(key::enter);
    t.app->browser.browse_directory("READ A FILE", "READ");
    EXPECT_EQ("C:\\LETTER.TXT", t.app->run.current_file.str());
    EXPECT_EQ("C:\\LETTER.TXT", t.app->run.current_title.str());
}

TEST_F(UtilitiesTest, BrowserTakesAFileTypedByItsLongHostName)
{
    std::filesystem::create_directories(t.host.root() / "notes");
    testing::write_host_file(t.host.root() / "notes" / "board-minutes.txt", "x");
    t.host.type("notes\\board-minutes.txt").press(key::enter);
    // A relative entry stays relative: the folder is kept as typed, in upper case, and the long
    // name is replaced by its short form. file_exists then has to find the host file again from
    // that short name.
    t.app->browser.browse_directory("LOAD A FILE", "Load");
    // The file itself is taken, by its short name, as a typed short name would be.
    EXPECT_EQ("NOTES\\BOARD-~1.TXT", t.app->run.current_file.str()) << t.screen_dump();
    EXPECT_TRUE(t.app->files.file_exists(t.app->run.current_file.view()));
}

// The list's prompt holds 12 characters: a long name that fits names its file too.
TEST_F(UtilitiesTest, BrowserListTakesAFileTypedByItsLongHostName)
{
    testing::write_host_file(t.host.root() / "draft.backup", "x");
    // The mask leads to the list first, and the second entry is typed at the list's prompt.
    // "Draft.Backup" has exactly 12 characters, and its case differs from that of the host file.
    t.host.type("*.TXT").press(key::enter);
    t.host.type("Draft.Backup").press(key::enter);
    t.app->browser.browse_directory("LOAD A FILE", "Load");
    EXPECT_EQ("C:\\DRAFT~1.BAC", t.app->run.current_file.str()) << t.screen_dump();
}

// C.DOC does not match the mask. The other three are listed by their short names as A.TXT,
// ALONGN~1.TXT and B.TXT, so entry 2 is the file with the long name.
TEST_F(UtilitiesTest, BrowserListsAMaskAndPicksByNumber)
{
    for (const char* name : {"B.TXT", "A.TXT", "C.DOC", "a long name.txt"}) {
        testing::write_host_file(t.host.root() / name, "x");
    }
    t.host.type("*.TXT").press(key::enter);
    t.host.type("2").press(key::enter);
    t.app->browser.browse_directory("READ A FILE", "READ");
    EXPECT_EQ("C:\\ALONGN~1.TXT", t.app->run.current_file.str()) << t.screen_dump();
}

TEST_F(UtilitiesTest, BrowserGridShowsEntriesAndTheHeading)
{
    for (const char* name : {"B.TXT", "A.TXT"}) {
        testing::write_host_file(t.host.root() / name, "x");
    }
    t.host.type("*.TXT").press(key::enter);
    // Nothing is chosen: the script ends at the list's prompt, with the grid on the screen.
    // Entries start on row 3 in alphabetical order, whatever order the files were made in.
    until_script_ends([&] { t.app->browser.browse_directory("READ A FILE", "READ"); });
    EXPECT_NE(std::string::npos, t.row_text(1).find("Directory for: C:\\ *.TXT"))
        << t.screen_dump();
    EXPECT_EQ("[1]   A.TXT", t.row_text(3, 3, 13));
    EXPECT_EQ(120, t.attr_at(3, 3)) << "the current entry is highlighted";
    EXPECT_EQ("[2]   B.TXT", t.row_text(4, 3, 13));
}

// The click selects and accepts in one step; no Enter follows it in the script.
TEST_F(UtilitiesTest, BrowserTakesTheEntryALeftClickLandsOn)
{
    for (const char* name : {"B.TXT", "A.TXT", "C.TXT"}) {
        testing::write_host_file(t.host.root() / name, "x");
    }
    // [1] A.TXT on row 3 is the current entry; the click on row 5 takes [3] C.TXT.
    t.host.type("*.TXT").press(key::enter).click_at(8, 5);
    t.app->browser.browse_directory("READ A FILE", "READ");
    EXPECT_EQ("C:\\C.TXT", t.app->run.current_file.str()) << t.screen_dump();
}

// A mask without a match still opens the list, with a placeholder numbered 0, so that the user can
// enter another mask or leave.
TEST_F(UtilitiesTest, BrowserShowsNoFilesForAnEmptyList)
{
    t.host.type("*.XYZ").press(key::enter);
    until_script_ends([&] { t.app->browser.browse_directory("READ A FILE", "READ"); });
    EXPECT_EQ("[0]   NO FILES", t.row_text(3, 3, 16)) << t.screen_dump();
}

TEST_F(UtilitiesTest, BrowserWalksIntoASubdirectory)
{
    std::filesystem::create_directory(t.host.root() / "DOCS");
    testing::write_host_file(t.host.root() / "DOCS" / "NOTE.TXT", "x");
    // The list of C:\ holds DOCS (entry 1, after ".." is left out at the root); choosing it
    // lists DOCS, where ".." is entry 1 and NOTE.TXT entry 2.
    t.host.press(key::enter).type("1").press(key::enter).type("2").press(key::enter);
    t.app->browser.browse_directory("READ A FILE", "READ");
    EXPECT_EQ("C:\\DOCS\\NOTE.TXT", t.app->run.current_file.str()) << t.screen_dump();
}

TEST(Browser, ListsADirectoryGivenWithATrailingBackslash)
{
    struct Case {
        std::vector<std::string> entries;  // at the path prompt, then at the list's prompt
        std::string heading;
        std::string listed;  // a name the list shows
    };
    // A folder gives the same heading with or without the trailing backslash, and also without its
    // drive. The root is shown with a space before the mask. In the last row the folder is entered
    // at the prompt of a list already open, which has to take it the same way.
    const Case cases[] = {
        {{"C:\\ETC"}, "Directory for: C:\\ETC\\*.*", "HOSTS.TXT"},
        {{"C:\\ETC\\"}, "Directory for: C:\\ETC\\*.*", "HOSTS.TXT"},
        {{"C:\\"}, "Directory for: C:\\ *.*", "TOP.TXT"},
        {{"\\ETC\\"}, "Directory for: C:\\ETC\\*.*", "HOSTS.TXT"},
        {{"*.TXT", "C:\\ETC\\"}, "Directory for: C:\\ETC\\*.*", "HOSTS.TXT"},
    };
    for (const Case& c : cases) {
        TestApp t;
        testing::build_database(t.host.root(), database_text("FIRST", "First heading"));
        t.app->start_up({"FIRST.MDF"});
        std::filesystem::create_directory(t.host.root() / "ETC");
        testing::write_host_file(t.host.root() / "ETC" / "HOSTS.TXT", "x");
        testing::write_host_file(t.host.root() / "TOP.TXT", "x");
        t.app->store.enter_current_directory();
        // Each entry gets its own Enter. After the last one the script is used up, which leaves
        // the list on the screen for the checks.
        for (const std::string& entry : c.entries) {
            t.host.type(entry).press(key::enter);
        }
        try {
            t.app->browser.browse_directory("READ A FILE", "READ");
        } catch (const platform::ScriptExhausted&) {
        }
        EXPECT_NE(std::string::npos, t.row_text(1).find(c.heading)) << c.entries.back() << "\n"
                                                                    << t.screen_dump();
        EXPECT_TRUE(t.screen_contains(c.listed)) << c.entries.back();
    }
}

// Going from FIRST to SECOND puts FIRST into entry 1 of the list of databases left. Going back by
// the menu's F1 puts SECOND there instead, so entry 1 names the database to return to.
TEST_F(UtilitiesTest, ExitMenuListsTheDatabasesLeft)
{
    testing::build_database(t.host.root(), database_text("SECOND", "Second heading"));
    t.app->run.target_path = "C:\\SECOND.MDF";
    t.app->utilities.change_database();
    EXPECT_EQ("C:\\SECOND.MDF", t.app->store.database_name.str());
    EXPECT_EQ("C:\\FIRST.MDF", t.app->utilities.database_list[1].name.str());

    // The exit menu offers the first database; choosing it changes back.
    t.app->input.command_code = 30000;
    t.host.press(key::f(1));
    t.app->utilities.run_utility_command();
    EXPECT_EQ("C:\\FIRST.MDF", t.app->store.database_name.str());
    EXPECT_EQ("C:\\SECOND.MDF", t.app->utilities.database_list[1].name.str());
}

TEST_F(UtilitiesTest, ChangingToAFileThatIsNoDatabaseSaysSoAndStays)
{
    // NOTES.TXT exists and has no NOTES.MDF beside it; NOTES.MDF is a directory here.
    testing::write_host_file(t.host.root() / "NOTES.TXT", "just text\r\n");
    std::filesystem::create_directory(t.host.root() / "ODD");
    std::filesystem::create_directory(t.host.root() / "ODD" / "PLAN.MDF");
    testing::write_host_file(t.host.root() / "ODD" / "PLAN.TXT", "x");
    // The target's extension is replaced by MDF before opening. For NOTES no such file exists; for
    // PLAN the name exists but belongs to a directory, which cannot be read as a database and
    // gives the other message.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\NOTES.TXT", "C:\\NOTES.MDF not found"},
        {"C:\\ODD\\PLAN.TXT", "C:\\ODD\\PLAN.MDF (I/O Error)"},
    };
    for (const auto& [target, message] : cases) {
        t.app->run.target_path = target;
        t.host.press(key::enter);
        t.app->utilities.change_database();
        EXPECT_TRUE(t.screen_contains(message)) << target << t.screen_dump();
        // The failed change must leave the open database whole: its name, its settings and an
        // empty list of databases left. A record_position of 0 marks an unused entry.
        EXPECT_EQ("C:\\FIRST.MDF", t.app->store.database_name.str()) << target;
        EXPECT_EQ("First heading", t.app->store.settings[0].slot[1].str()) << target;
        EXPECT_EQ(0, t.app->utilities.database_list[1].record_position) << "nothing was left";
    }
}

// A change to the database already open still counts as leaving it. The second time its entry is
// found again, so entry 2 stays unused instead of repeating the name.
TEST_F(UtilitiesTest, LeavingTheSameDatabaseTwiceRecordsItOnce)
{
    t.app->run.target_path = "C:\\FIRST.MDF";
    t.app->utilities.change_database();
    t.app->run.target_path = "C:\\FIRST.MDF";
    t.app->utilities.change_database();
    EXPECT_EQ("C:\\FIRST.MDF", t.app->utilities.database_list[1].name.str());
    EXPECT_EQ(0, t.app->utilities.database_list[2].record_position);
}

TEST_F(UtilitiesTest, FunctionKeyTextIsWrittenBackToTheMenuFile)
{
    t.app->input.command_code = 31094 + 2;  // Ctrl-F3
    t.host.type("Best wishes").press(key::enter);
    // The code 31094 + 2 leads to field 8 of settings 3. The text has to arrive in two places: in
    // the settings held in memory and in the menu file, which is read back from the disk here.
    t.app->utilities.run_utility_command();
    EXPECT_EQ("Best wishes", t.app->store.settings[3].slot[8].str());
    const auto image = testing::read_database(t.host.root(), "FIRST");
    EXPECT_EQ("Best wishes", std::string(image.menu[3].field(8)));
}

}  // namespace
}  // namespace torvela

namespace torvela {
namespace {

// Another program holding a database: a lock on its .DTA from outside this application.
struct LockedDatabaseTest : ::testing::Test {
    TestApp t;
    platform::FileLock other_program;

    void SetUp() override
    {
        testing::build_database(t.host.root(), database_text("FIRST", "First heading"));
        testing::build_database(t.host.root(), database_text("SECOND", "Second heading"));
        ASSERT_EQ(platform::FileLock::Result::locked,
                  other_program.lock((t.host.root() / "SECOND.DTA").string(), nullptr));
    }
};

TEST_F(LockedDatabaseTest, ChangingToItSaysInUseAndStaysOnTheCurrentOne)
{
    t.app->start_up({"FIRST.MDF"});
    t.app->run.target_path = "C:\\SECOND.MDF";
    // The key answers the message that the database is in use. The name and the heading show that
    // FIRST is still the open database.
    t.host.press(key::escape);
    t.app->utilities.change_database();
    EXPECT_TRUE(t.screen_contains("C:\\SECOND.MDF in use")) << t.screen_dump();
    EXPECT_EQ("C:\\FIRST.MDF", t.app->store.database_name.str());
    EXPECT_EQ("First heading", t.app->store.settings[0].slot[1].str());

    // The second attempt has no key in its script, so it must go through without a message. The
    // refused attempt has left nothing behind that would block it.
    other_program.release();
    t.app->run.target_path = "C:\\SECOND.MDF";
    t.app->utilities.change_database();
    EXPECT_EQ("Second heading", t.app->store.settings[0].slot[1].str()) << "free again";
}

// torvela-db replaces the set whole and ends between the program's open of the menu file and
// its lock: the program reads the menu file that the set has once it holds the lock.
TEST(DatabaseOpen, ASetReplacedBeforeTheLockIsReadAsItIsNow)
{
    TestApp t;
    testing::build_database(t.host.root(), database_text("FIRST", "Old heading"));
    testing::TemporaryDirectory newer;
    testing::build_database(newer.path(), database_text("FIRST", "New heading"));
    bool replaced = false;
    t.host.faults().on_step([&](platform::FileFaults::Step step) {
        // The step falls after the menu file was opened and before the lock is held. The replaced
        // flag limits the exchange to one time, even if the program opens the lock again while
        // starting.
        if (step == platform::FileFaults::Step::lock_opened && !replaced) {
            replaced = true;
            for (const char* name : {"FIRST.LIN", "FIRST.DTA", "FIRST.MDF"}) {
                // Each file is copied under another name and then renamed over the old one. The
                // program's open menu file therefore still shows the old content, and the new
                // heading can come only from opening the file again.
                std::filesystem::copy_file(newer.path() / name, t.host.root() / "new");
                std::filesystem::rename(t.host.root() / "new", t.host.root() / name);
            }
        }
    });
    t.app->start_up({"FIRST.MDF"});
    // The hook refers to local variables of this test, so it is taken out before they go.
    t.host.faults().on_step({});
    ASSERT_TRUE(replaced);
    EXPECT_EQ("New heading", t.app->store.settings[0].slot[1].str());
}

TEST_F(LockedDatabaseTest, StartingOnItEndsWithOneLineNamingIt)
{
    try {
        t.app->start_up({"SECOND.MDF"});
        FAIL() << "the program goes on";
    } catch (const platform::ProgramExit& exit) {
        EXPECT_EQ(1, exit.code());
        EXPECT_EQ("the database " + (t.host.root() / "SECOND.MDF").string() +
                      " is in use by another program",
                  exit.message());
    }
}

}  // namespace
}  // namespace torvela
