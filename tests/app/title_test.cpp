// show_title and the quit dialog.
#include "app/title.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor_probe.h"
#include "support/app_fixture.h"

namespace torvela {
namespace {

using platform::KeyPress;
using testing::TestApp;
namespace key = platform::key;

using namespace testing::colours;

// Pads text with spaces to exactly width characters. The left margin is rounded down, so a spare
// space lands on the right: "Torvela" in 30 columns gets (30 - 7) / 2 = 11 spaces before it and 12
// after. The text must fit, because a longer one would wrap the unsigned subtraction and make
// replace throw.
std::string centred(std::string_view text, std::size_t width)
{
    std::string field(width, ' ');
    const std::size_t at = (width - text.size()) / 2;
    field.replace(at, text.size(), text);
    return field;
}

TEST(ShowTitle, WithoutArgumentsShowsTheDatabaseLinesAndTheNameOnRowFifteen)
{
    TestApp t;
    auto& app = *t.app;
    app.store.settings[0].slot[7] = "Family records";
    // Settings records 1 to 5 supply the lines for rows 7 to 11, directly below the name from
    // record 0 on row 6.
    for (int k = 1; k <= 5; ++k) {
        app.store.settings[static_cast<std::size_t>(k)].slot[5] = "line " + std::to_string(k);
    }
    app.title.show_title();
    EXPECT_EQ(centred("Family records", 30), t.row_text(6, 25, 54));
    EXPECT_EQ(colour5, t.attr_at(33, 6));
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(centred("line " + std::to_string(k), 30), t.row_text(6 + k, 25, 54)) << k;
    }
    EXPECT_EQ(centred("Version 6.2", 33), t.row_text(13, 24, 56));
    EXPECT_EQ(centred("Torvela", 30), t.row_text(15, 25, 54));
    for (int row = 16; row <= 19; ++row) {
        const std::string line = t.row_text(row, 25, 54);
        EXPECT_NE(std::string(30, ' '), line) << "row " << row << " holds a line about the program";
    }
    // Zero characters, not spaces, mark cells that nothing has written, so this shows that the
    // title stops at row 19.
    EXPECT_EQ(std::string(30, '\0'), t.row_text(20, 25, 54));
}

TEST(ShowTitle, WithAnArgumentTheNameStandsOnRowTenWithoutDatabaseLines)
{
    TestApp t;
    auto& app = *t.app;
    // Must be set before show_title runs, since it selects the layout with the name on row 10.
    app.title.started_with_arguments = true;
    app.store.settings[1].slot[5] = "line 1";
    app.title.show_title();
    EXPECT_EQ(centred("Torvela", 30), t.row_text(10, 25, 54));
    EXPECT_FALSE(t.screen_contains("line 1"));
    EXPECT_FALSE(t.screen_contains("Version 6.2")) << "the third line covers row 13";
    EXPECT_NE(std::string(30, ' '), t.row_text(13, 25, 54));
    EXPECT_EQ(std::string(30, '\0'), t.row_text(15, 25, 54));
}

// Runs the quit dialog on the given keys and turns its two outcomes into one number: the exit code
// when ProgramExit is thrown, or -1 when the dialog simply returns. The exception is caught here
// so that a test can go on to examine the screen and the files.
int quit_with(TestApp& t, std::initializer_list<KeyPress> keys)
{
    bool first = true;
    for (KeyPress k : keys) {
        if (first) {
            t.host.press(k);
        } else {
            t.host.press_ahead(k);
        }
        first = false;
    }
    try {
        t.app->title.quit_dialog();
    } catch (const platform::ProgramExit& exit) {
        return exit.code();
    }
    return -1;
}

TEST(QuitDialog, YesUAndEscQuitWithExitCodeZero)
{
    for (KeyPress k : {key::character('Y'), key::character('y'), key::character('U'),
                       key::character('u'), key::escape}) {
        // A fresh application for each key, so that neither the title nor a file left by an
        // earlier pass can satisfy the checks.
        TestApp t;
        EXPECT_EQ(0, quit_with(t, {k})) << int(k.code);
        EXPECT_EQ(centred("Torvela", 30), t.row_text(15, 25, 54)) << "the title is shown last";
        EXPECT_FALSE(std::filesystem::exists(t.host.root() / "EDITOR.TMP"))
            << "an empty editor writes nothing";
    }
}

TEST(QuitDialog, AnEditorWithTextIsSavedOnTheWayOut)
{
    TestApp t;
    t.app->store.read_current_directory();
    // Emptied first so that the inserted note is the editor's whole text.
    testing::clear_editor(t.app->editor);
    testing::insert_text(t.app->editor, "a note to keep\r\n");
    EXPECT_EQ(0, quit_with(t, {key::character('y')}));
    EXPECT_TRUE(std::filesystem::exists(t.host.root() / "EDITOR.TMP"));
}

TEST(QuitDialog, OtherKeysRestoreTheScreen)
{
    // Character Y is code 89 as well, so the last key fails the test if the dialog mistakes a scan
    // code for a typed letter.
    for (KeyPress k : {key::character('N'), key::enter, key::character('q'), key::f(1),
                       key::extended(89) /* Shift-F6, whose scan code is a Y */}) {
        TestApp t;
        // A filled page makes any cell the dialog leaves behind show up in the comparison; the
        // copy below has to be taken before the dialog draws.
        t.app->video.active_page().fill('#');
        const platform::ScreenPage before = t.app->video.active_page();
        EXPECT_EQ(-1, quit_with(t, {k})) << int(k.code) << "/" << int(k.scan);
        EXPECT_TRUE(before == t.app->video.active_page());
    }
}

// A host that keeps the screen as it was when the program last waited for a key.
struct PeekingHost : platform::VirtualHost {
    platform::VideoMemory seen;
    void present(const platform::VideoMemory& video) override
    {
        // Each call overwrites the copy, so seen holds the last screen presented, even after the
        // program has changed its own video memory again.
        seen = video;
        VirtualHost::present(video);
    }
};

TEST(QuitDialog, ShowsItsQuestionInADoubleFrameWhileItWaits)
{
    // Declared before the application so that it is destroyed after it.
    PeekingHost host;
    App app(host);
    host.press(key::character('n'));
    app.title.quit_dialog();
    // In the PC character set 201 is the upper left and 188 the lower right corner of a double
    // frame. The box thus spans columns 28 to 52 and rows 20 to 22, with the 19 characters of the
    // question in columns 31 to 49 of the middle row.
    EXPECT_EQ(201, host.seen.character_at(28, 20));
    EXPECT_EQ(188, host.seen.character_at(52, 22));
    EXPECT_EQ(colour2, host.seen.attribute_at(28, 20));
    std::string text;
    for (int c = 31; c <= 49; ++c) {
        text.push_back(static_cast<char>(host.seen.character_at(c, 21)));
    }
    EXPECT_EQ("Quit TORVELA? (Y/N)", text);
    EXPECT_EQ(23, host.seen.attribute_at(31, 21));
    // The cursor waits directly behind the question, whose last character is in column 49.
    EXPECT_EQ(50, host.seen.cursor_column);
    EXPECT_EQ(21, host.seen.cursor_row);
    // The live page is read here, not the host's copy, which still shows the box.
    EXPECT_EQ(0, app.video.character_at(28, 20)) << "restored afterwards";
}

// Keys typed ahead are taken in order: the first answers, the keys after it stay for the screen
// beneath, as when they are typed one by one.
TEST(QuitDialog, TheFirstWaitingKeyDecidesAndTheRestStayWaiting)
{
    // An exit_code of -1 means that the dialog returned; left is what the remaining keys should
    // then read as.
    struct Case {
        const char* name;
        std::vector<KeyPress> keys;
        int exit_code;
        std::string left;
    };
    const Case cases[] = {
        {"N then today",
         {key::character('n'), key::character('t'), key::character('o'), key::character('d'),
          key::character('a'), key::character('y')},
         -1,
         "TODAY"},
        {"Y then N", {key::character('y'), key::character('n')}, 0, ""},
        {"Enter then Y", {key::enter, key::character('y')}, -1, "Y"},
        {"Esc then N", {key::escape, key::character('n')}, 0, ""},
    };
    for (const Case& c : cases) {
        TestApp t;
        t.host.press(c.keys.front());
        for (std::size_t i = 1; i < c.keys.size(); ++i) {
            t.host.press_ahead(c.keys[i]);
        }
        int code = -1;
        try {
            t.app->title.quit_dialog();
        } catch (const platform::ProgramExit& exit) {
            code = exit.code();
        }
        EXPECT_EQ(c.exit_code, code) << c.name;
        // After an exit there is no screen beneath to receive the remaining keys, so they are
        // compared only when the dialog returned.
        if (code != -1) {
            continue;
        }
        std::string left;
        while (t.host.key_waiting()) {
            // The keys typed as "today" are expected back as "TODAY", because read_command
            // delivers letters in upper case. Asking key_waiting first keeps it from being called
            // with no key left.
            t.app->input.read_command();
            left += static_cast<char>(t.app->input.key_char);
        }
        EXPECT_EQ(c.left, left) << c.name;
    }
}

TEST(QuitDialog, CtrlCInTheKeyReaderOpensIt)
{
    TestApp t;
    // Both keys are queued before the single read_key call: Ctrl-C opens the dialog inside it and
    // the dialog takes the y. The exit then passes out through read_key; if read_key returned
    // instead, code would stay -1.
    t.host.press(key::ctrl('c')).press(key::character('y'));
    int code = -1;
    try {
        t.app->input.read_key();
    } catch (const platform::ProgramExit& exit) {
        code = exit.code();
    }
    EXPECT_EQ(0, code);
}

TEST(QuitDialog, TheTitleAndTheSavingNoticeReachTheScreenBeforeTheEnd)
{
    PeekingHost host;
    App app(host);
    app.store.read_current_directory();
    testing::clear_editor(app.editor);
    testing::insert_text(app.editor, "a note to keep\r\n");
    host.press(key::character('y'));
    EXPECT_THROW(app.title.quit_dialog(), platform::ProgramExit);
    // Reads a whole row from the host's copy, so the checks below concern what was actually
    // presented and not merely what was written to video memory. Zero characters in the row do not
    // end the search, as find works on the string's full length.
    const auto row_text = [&](int row) {
        std::string text;
        for (int c = 1; c <= 80; ++c) {
            text.push_back(static_cast<char>(host.seen.character_at(c, row)));
        }
        return text;
    };
    EXPECT_NE(std::string::npos, row_text(21).find("Saving editor to EDITOR.TMP"));
    EXPECT_NE(std::string::npos, row_text(15).find("Torvela")) << row_text(15);
    // The notice and the question share row 21, so the question must be gone by the last screen.
    EXPECT_EQ(std::string::npos, row_text(21).find("Quit TORVELA"));
}

}  // namespace
}  // namespace torvela
