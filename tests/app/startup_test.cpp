// Start-up: the run state's start values, the command line, the database, the title screen
// and the welcome question; the main loop's pass; exit code 1 without a menu file.
#include <gtest/gtest.h>

#include "db/record_search.h"
#include "editor/editor_probe.h"
#include "print/printing.h"
#include "support/app_fixture.h"
#include "support/database_builder.h"

namespace torvela {
namespace {

using testing::TestApp;
namespace key = platform::key;

// Builds the description from which each test's database is made. The question goes in unquoted as
// the rest of its line, so a value that needs quotes must bring its own. Later tests rely on the
// other values: field5 of settings 0 is the file the reader gets after a yes, colour 31 of
// settings 1 ends in colour[1], and field1 of settings 10 becomes the title of menu level 1.
std::string welcome_database(const std::string& question)
{
    return "[database]\nname = TORVELA\n[settings 0]\nfield1 = THE HEADING\nfield3 = " + question +
           "\nfield5 = WELCOME.TXT\nfield7 = Title line one\n[settings 1]\ncolour = 31\n"
           "[settings 10]\nfield1 = Home\n[menu]\nfield1 = Only item\ntype = 1\n";
}

// Runs start-up until it waits for a key the script does not hold; the screen at that moment.
std::string screen_when_waiting(TestApp& t, const std::vector<std::string>& arguments)
{
    // ScriptExhausted is thrown out of the wait for a key, so start_up is broken off in the
    // middle. The TestApp belongs to the caller and outlives the throw, which is why its screen
    // can still be read here and in the caller.
    try {
        t.app->start_up(arguments);
    } catch (const platform::ScriptExhausted&) {
        return t.screen_dump();
    }
    // Holds none of the texts the callers look for, so their checks fail and print this line in
    // place of a screen.
    return "(start-up did not wait)";
}

TEST(StartUp, WithoutArgumentsAsksTheWelcomeQuestionOnRow24)
{
    TestApp t;
    testing::build_database(t.host.root(), welcome_database("Read the news first"));
    const std::string screen = screen_when_waiting(t, {});
    // The description holds only "Read the news first"; the question mark and the (Y/N) are added
    // by the program.
    EXPECT_NE(std::string::npos, t.row_text(24).find("Read the news first? (Y/N) ")) << screen;
    EXPECT_NE(std::string::npos, screen.find("THE HEADING")) << "the heading is shown first";
    EXPECT_EQ("C:\\TORVELA.MDF", t.app->store.database_name);
    EXPECT_EQ("Read the news first", t.app->run.current_title);
}

TEST(StartUp, AnswerNoOpensNothingAndSetsTheRunState)
{
    TestApp t;
    testing::build_database(t.host.root(), welcome_database("Read the news first"));
    // Exactly one key: were start-up to ask for a second one, ScriptExhausted would leave the test
    // body and fail it.
    t.host.type("N");
    t.app->start_up({});
    RunState& run = t.app->run;
    EXPECT_FALSE(run.read_request);
    EXPECT_FALSE(t.app->prompt.answer_yes);
    EXPECT_EQ("C:\\", run.current_directory);
    EXPECT_EQ("C:\\", run.home_directory);
    EXPECT_EQ(0, run.print_mode);
    EXPECT_EQ(1, t.app->print.page_number());
    EXPECT_EQ(1, t.app->store.anchor_record()) << "opening the database sets it to 1";
    EXPECT_EQ(1, t.app->screen.frame_style);
    EXPECT_EQ(31, t.app->screen.colour[1]) << "colours come from the settings";
    EXPECT_TRUE(t.app->line_input.insert_mode);
    EXPECT_TRUE(t.app->print.page_numbering());
    EXPECT_FALSE(t.app->print.double_spacing());
    EXPECT_EQ("Home", run.menu_history.at(1).title);
    // Levels count from 1 to 10 here, so the loop starts at 1 and takes in the tenth.
    for (std::size_t level = 1; level <= 10; ++level) {
        EXPECT_EQ(11, run.menu_history.at(level).page_start) << level;
        EXPECT_TRUE(t.app->line_input.command_history[level].empty());
    }
    EXPECT_TRUE(testing::editor_empty(t.app->editor));
}

TEST(StartUp, AnswerYesOpensTheWelcomeFileInTheReader)
{
    TestApp t;
    testing::build_database(t.host.root(), welcome_database("Read the news first"));
    testing::write_host_file(t.host.root() / "WELCOME.TXT", "Hello from the welcome file\r\n");
    // Y answers the question and the two Escapes are for the reader. The script may run out after
    // them, so that end is accepted below and only the state left behind is checked.
    t.host.type("Y").press(key::escape).press(key::escape);
    try {
        t.app->start_up({});
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_TRUE(t.app->prompt.answer_yes);
    EXPECT_EQ("WELCOME.TXT", t.app->run.current_file) << "the reader was asked for field 5";
}

TEST(StartUp, EmptyOrSingleBlankQuestionAsksForEnterOnly)
{
    // The second value puts a quoted blank after "field3 = ", so that the field is one blank and
    // not empty. Both must lead to the plain Enter prompt.
    for (const std::string question : {"", "\" \""}) {
        TestApp t;
        testing::build_database(t.host.root(), welcome_database(question));
        const std::string screen = screen_when_waiting(t, {});
        EXPECT_NE(std::string::npos, screen.find(" Press <Enter> to continue. ")) << screen;
        EXPECT_EQ(std::string::npos, screen.find("(Y/N)")) << screen;
        t.host.press(key::enter);
        // The first start was broken off at its prompt. The same app is started again from the
        // beginning, this time with the Enter in its script, and must now run to its end.
        t.app->start_up({});
        EXPECT_FALSE(t.app->run.read_request);
    }
}

TEST(StartUp, ArgumentNamingAMenuFileInAnyCaseIsTheDatabase)
{
    // In the third case .mdf is not at the end of the argument: x.mdf.bak still counts as a menu
    // file name, what follows is dropped, and C:\X.MDF is opened.
    struct Case {
        std::string argument;
        std::string files;  // the base name the description is built under
        std::string opened;
    };
    const std::vector<Case> cases = {
        {"demo.mdf", "DEMO", "C:\\DEMO.MDF"},
        {"Demo.MdF", "DEMO", "C:\\DEMO.MDF"},
        {"x.mdf.bak", "X", "C:\\X.MDF"},
    };
    for (const auto& c : cases) {
        TestApp t;
        testing::build_database(t.host.root(), "[database]\nname = " + c.files +
                                                   "\n[settings 0]\nfield3 = Never asked\n");
        // The script is empty, so a question asked here would throw and fail the test; field3 is
        // filled to show that it is passed over.
        t.app->start_up({c.argument});  // no key is needed: no title, no question
        EXPECT_EQ(c.opened, t.app->store.database_name) << c.argument;
        EXPECT_EQ("", t.app->run.current_title) << c.argument;
    }
}

TEST(StartUp, HostPathArgumentBecomesADosPath)
{
    TestApp t;
    testing::build_database(t.host.root() / "SETS", "[database]\nname = BOOKS\n");
    t.app->start_up({(t.host.root() / "SETS" / "BOOKS.MDF").string()});
    EXPECT_EQ("C:\\SETS\\BOOKS.MDF", t.app->store.database_name);
    // A subdirectory is kept without a closing backslash, unlike the root, which is "C:\".
    EXPECT_EQ("C:\\SETS", t.app->run.current_directory);
}

TEST(StartUp, ADotInTheDirectoryNameKeepsTheFileNames)
{
    // "host path" is a marker, not an argument: the real path depends on the root of the TestApp,
    // which exists only inside the loop. A name cut at the first dot of the whole path would leave
    // C:\SETS and lose BOOKS.
    for (const char* argument : {"SETS.V2\\BOOKS.MDF", "C:\\SETS.V2\\BOOKS.MDF", "host path"}) {
        TestApp t;
        testing::build_database(t.host.root() / "SETS.V2", "[database]\nname = BOOKS\n");
        const std::string given = std::string(argument) == "host path"
                                      ? (t.host.root() / "SETS.V2" / "BOOKS.MDF").string()
                                      : argument;
        // An exit is caught for each argument, so that one failing form is reported by name and
        // the others are still tried.
        try {
            t.app->start_up({given});
        } catch (const platform::ProgramExit& exit) {
            ADD_FAILURE() << argument << ": " << exit.message();
            continue;
        }
        EXPECT_EQ("C:\\SETS.V2\\BOOKS.MDF", t.app->store.database_name) << argument;
        EXPECT_EQ("C:\\SETS.V2\\BOOKS.DTA", t.app->store.data_file_name()) << argument;
    }
}

TEST(StartUp, ALinuxFileNameOfAnyLengthOpensUnderItsDosName)
{
    // The DOS name takes six characters of the base, then ~1, then three of the extension:
    // my-long-notes.txt gives MY-LON~1.TXT, and .text is cut to .TEX.
    struct Case {
        const char* host_name;  // in the start directory, where the shell gave the bare name
        const char* argument;
        const char* shown;
    };
    const Case cases[] = {
        {"my-long-notes.txt", "my-long-notes.txt", "C:\\MY-LON~1.TXT"},
        {"Meeting Notes.text", "Meeting Notes.text", "C:\\MEETIN~1.TEX"},
        {"notes/my-long-notes.txt", "notes/my-long-notes.txt", "C:\\NOTES\\MY-LON~1.TXT"},
    };
    for (const Case& c : cases) {
        TestApp t;
        testing::build_database(t.host.root(), welcome_database("Never asked"));
        // For a bare name the parent is the root itself, which already exists; create_directories
        // accepts that.
        std::filesystem::create_directories((t.host.root() / c.host_name).parent_path());
        testing::write_host_file(t.host.root() / c.host_name, "Long notes\r\n");
        const auto before = std::filesystem::current_path();
        // The arguments are relative, so they are found through the working directory. That
        // belongs to the whole process, and it is put back before the checks so that later cases
        // and tests start where they expect to.
        std::filesystem::current_path(t.host.root());  // as the shell started it there
        t.host.press(key::escape).press(key::escape);
        try {
            t.app->start_up({c.argument});
        } catch (const platform::ScriptExhausted&) {
        }
        std::filesystem::current_path(before);
        EXPECT_EQ(c.shown, t.app->run.current_file) << c.argument;
        EXPECT_FALSE(t.screen_contains("not found")) << t.screen_dump();
    }
}

TEST(StartUp, OtherArgumentIsReadBeforeTheDatabaseOpens)
{
    TestApp t;
    testing::build_database(t.host.root(), welcome_database("Never asked"));
    testing::write_host_file(t.host.root() / "README.TXT", "The first file shown\r\n");
    // Keys for the reader only. The welcome question would need a key of its own, and its text is
    // checked below to be absent.
    t.host.press(key::escape).press(key::escape);
    try {
        t.app->start_up({"readme.txt"});
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_EQ("README.TXT", t.app->run.current_file) << "the name the drives found it by";
    EXPECT_FALSE(t.app->run.read_request);
    EXPECT_EQ("C:\\TORVELA.MDF", t.app->store.database_name) << "the default database follows";
    EXPECT_FALSE(t.screen_contains("Never asked")) << "no welcome question after a file";
}

TEST(StartUp, NoMenuFileEndsWithExitCode1BeforeAnythingIsShown)
{
    // No database is built, so the root has no menu file. FAIL covers a start-up that returns
    // normally, and the count of presents shows that the exit came before the screen was first put
    // out.
    TestApp t;
    try {
        t.app->start_up({});
        FAIL() << "start-up went on without a menu file";
    } catch (const platform::ProgramExit& exit) {
        EXPECT_EQ(1, exit.code());
        EXPECT_NE(std::string::npos,
                  exit.message().find("no menu file TORVELA.MDF in " + t.host.root().string()))
            << exit.message();
    }
    EXPECT_EQ(0, t.host.presents);
}

TEST(StartUp, MainLoopPassResetsTheRequestsAndRunsTheMainMenu)
{
    TestApp t;
    testing::build_database(t.host.root(), welcome_database(""));
    // An empty question still waits for Enter, so start-up needs this one key to finish.
    t.host.press(key::enter);
    t.app->start_up({});
    RunState& run = t.app->run;
    // The search kind is moved away from none, so that the check after the pass proves a reset and
    // not a value that was there all along.
    t.app->record_search.set_kind(search_kind::hypertext);
    run.read_request = true;
    t.app->print.restart_page_count();
    t.app->input.follow_link();
    try {
        // The script is empty by now: the main menu draws itself, waits for a key and throws,
        // which leaves the menu on the screen for the last check.
        t.app->main_loop_pass();
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_EQ(search_kind::none, t.app->record_search.kind());
    EXPECT_EQ(0, t.app->print.page_number());
    EXPECT_TRUE(t.screen_contains("Only item")) << t.screen_dump();
}

// After the start only the quit dialog and the signals end the run. When the database that a
// configuration command changed can no longer be opened, the run ends all the same, but the
// editor's text is in EDITOR.TMP first.
TEST(StartUp, AnEndAfterTheStartSavesTheEditorsTextFirst)
{
    TestApp t;
    testing::build_database(t.host.root(), welcome_database(""));
    // Lets the command typed after F8 really run, since the test needs the menu file to be gone.
    t.host.execute_programs = true;
    t.host.press(key::enter);
    t.host.press(key::f(4)).type("keep me").press(key::escape);
    // The shell removes the menu file; the colon after it is a command that does nothing and only
    // carries CONFIG. in the command's text, so that the program takes this for a configuration
    // command and opens the database again.
    t.host.press(key::f(8)).type("rm -f TORVELA.MDF; : CONFIG.").press(key::enter);
    t.host.press(key::enter);
    // Stays at -1 when the run stops for want of keys, so the check of the code fails then and
    // shows the screen.
    int code = -1;
    std::string message;
    try {
        t.app->execute({});
    } catch (const platform::ProgramExit& exit) {
        code = exit.code();
        message = exit.message();
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_EQ(1, code) << t.screen_dump();
    EXPECT_NE(std::string::npos, message.find("no menu file TORVELA.MDF")) << message;
    // The line break was not typed: the file gets one after the last line.
    EXPECT_EQ("keep me\r\n", testing::read_host_file(t.host.root() / "EDITOR.TMP"));
}

TEST(StartUp, ResetScreenStateBlanksTheScreen)
{
    TestApp t;
    t.app->screen.put_text(1, 1, 7, "something");
    // Both flags are set to the opposite of what the reset must leave, so neither check can pass
    // by itself.
    t.app->line_input.insert_mode = false;
    t.app->line_input.line_wrapped = true;
    t.app->reset_screen_state();
    EXPECT_FALSE(t.screen_contains("something"));
    EXPECT_TRUE(t.app->line_input.insert_mode);
    EXPECT_FALSE(t.app->line_input.line_wrapped);
    EXPECT_TRUE(t.app->screen.redraw_needed());
}

}  // namespace
}  // namespace torvela

namespace torvela {
namespace {

TEST(StartUp, DemoDatabaseStartsOnItsMainMenu)
{
    const std::filesystem::path demo = std::filesystem::path(TORVELA_TEST_DEMO_DIR);
    ASSERT_TRUE(std::filesystem::exists(demo / "TORVELA.MDF")) << "the build makes the demo";
    TestApp t;
    // The demo is copied into the test's own root, so that nothing done here changes the files the
    // build made.
    for (const auto& entry : std::filesystem::directory_iterator(demo)) {
        std::filesystem::copy_file(entry.path(), t.host.root() / entry.path().filename());
    }
    const std::string question = screen_when_waiting(t, {});
    EXPECT_NE(std::string::npos, question.find("Read the welcome page first? (Y/N) ")) << question;
    t.host.type("n");
    // The start above ended at the question. This second start on the same app answers it and runs
    // through to the state checked below.
    t.app->start_up({});
    EXPECT_EQ(10, t.app->store.menu_page_items());
    EXPECT_EQ("Main menu", t.app->run.menu_history.at(1).title);
    EXPECT_EQ("Name", t.app->store.field_label(1));
    try {
        t.app->main_loop_pass();
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_TRUE(t.screen_contains("TORVELA  -  DEMO ADDRESS BOOK")) << t.screen_dump();
    EXPECT_TRUE(t.screen_contains("<J> Change to the recipe database")) << t.screen_dump();
}

}  // namespace
}  // namespace torvela
