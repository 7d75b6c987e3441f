// The editor keeps a text file's form: a UTF-8 file is shown, searched, edited and saved with
// every character and every unedited byte as it was, in LF and CR LF forms; a code page 437 file
// stays code page 437 byte for byte; an ASCII file that gains a character is saved as a new file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor_fixture.h"
#include "platform/cp437.h"
#include "support/database_builder.h"
#include "support/world_text.h"

namespace torvela {
namespace {

using testing::cjk_heavy_lines;
using testing::joined_lines;
using testing::read_host_file;
using testing::text_of;
using testing::utf8_text_of;
using testing::world_lines;
using testing::world_text;
using testing::write_host_file;
namespace key = platform::key;

struct EditorTextForms : testing::EditorTest {
    void load(const std::string& name, const std::string& bytes)
    {
        write_host_file(t.host.root() / name, bytes);
        t.app->run.current_file = name;
        editor.load_file();
        t.app->input.reset_command();
    }
    void save_as_document()
    {
        t.app->input.command_code = command::alt_f10;  // save and replace
        editor.save_text();
    }
    // A row of the editor as shown, trailing blanks dropped.
    std::string shown_row(int row)
    {
        std::string text = t.row_glyphs(row);
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        return text;
    }
    void utf8_locale() { t.host.variables["LANG"] = "en_US.UTF-8"; }
};

struct Utf8Notes : EditorTextForms, ::testing::WithParamInterface<std::string> {};

TEST_P(Utf8Notes, AreShownEditedAndSavedWithEveryOtherByteAsItWas)
{
    const std::string& line_end = GetParam();
    load("NOTES.TXT", world_text(line_end));
    EXPECT_EQ(platform::TextEncoding::utf8, editor.text_form().encoding);
    EXPECT_EQ(line_end == "\n" ? platform::LineEnd::lf : platform::LineEnd::crlf,
              editor.text_form().line_end);

    // Two characters typed in the middle of the first line, one with a code page 437 form and
    // one without; then the rows are shown again.
    keys({key::right, key::right, key::right, key::right, key::right});
    t.host.type_utf8("\u00eb\u20ac");
    run();
    EXPECT_EQ("Gr\u00fc\u00dfe\u00eb\u20ac aus M\u00fcnchen \u2014 na\u00efve caf\u00e9",
              shown_row(3));
    for (std::size_t i = 1; i < world_lines.size() - 1; ++i) {
        EXPECT_EQ(world_lines[i], shown_row(3 + static_cast<int>(i))) << i;
    }
    // The wide emoji and CJK characters take one cell each; the decomposed letter is one cell,
    // shown composed.
    EXPECT_EQ(0x1F389u, t.app->video.text_at(31, 8).character);
    EXPECT_EQ(0x8A9Eu, t.app->video.text_at(8, 9).character);
    EXPECT_EQ(0x82, t.char_at(16, 10)) << "e and the accent: the code page's \u00e9";
    EXPECT_EQ('a', t.char_at(18, 10));

    editor.name_document("NOTES.TXT");
    save_as_document();
    std::string expected = world_text(line_end);
    expected.insert(std::string("Gr\u00fc\u00dfe").size(), "\u00eb\u20ac");
    EXPECT_EQ(expected, file("NOTES.TXT"));
}

INSTANTIATE_TEST_SUITE_P(LineEnds, Utf8Notes, ::testing::Values("\n", "\r\n"),
                         [](const auto& end) { return end.param == "\n" ? "LF" : "CRLF"; });

TEST_F(EditorTextForms, ACodePage437FileStaysCodePage437AndRefusesWhatItCannotHold)
{
    load("BOX.TXT", testing::cp437_box_text);
    EXPECT_EQ(platform::TextEncoding::cp437, editor.text_form().encoding);

    keys({key::down, key::right, key::right});
    t.host.type_utf8("\u00e9\u20ac");
    run();
    EXPECT_EQ("\u2554\u2550\u2550\u2550\u2550\u2557", shown_row(3));
    EXPECT_EQ("\u2551 \u00e9M\u00fcller \u00e9t\u00e9 na\u00efve \u2551", shown_row(4));
    EXPECT_EQ(1, t.host.beeps) << "the euro sign has no code page 437 form";
    EXPECT_TRUE(t.screen_contains("Not in code page 437.")) << t.screen_dump();

    editor.name_document("BOX.TXT");
    save_as_document();
    std::string expected = testing::cp437_box_text;
    expected.insert(std::string("\xc9\xcd\xcd\xcd\xcd\xbb\r\n\xba ").size(), "\x82");
    EXPECT_EQ(expected, file("BOX.TXT"));
}

TEST_F(EditorTextForms, AnAsciiFileThatGainsACharacterIsSavedAsANewFileWouldBe)
{
    struct Case {
        bool utf8_locale;
        std::string saved;
    };
    for (const Case& c : {Case{true, "ab\u00e9c\nline two\n"}, Case{false,
                                                                    "ab\x82"
                                                                    "c\nline two\n"}}) {
        testing::TestApp u;
        if (c.utf8_locale) {
            u.host.variables["LC_ALL"] = "C.UTF-8";
        }
        u.app->store.read_current_directory();
        write_host_file(u.host.root() / "PLAIN.TXT", "abc\nline two\n");
        u.app->run.current_file = "PLAIN.TXT";
        u.app->editor.load_file();
        u.app->input.reset_command();
        u.host.press(key::right).press(key::right);
        u.host.type_utf8("\u00e9");
        u.host.press(key::escape);
        u.app->editor.run_editor();
        u.app->editor.name_document("PLAIN.TXT");
        u.app->input.command_code = command::alt_f10;
        u.app->editor.save_text();
        EXPECT_EQ(c.saved, read_host_file(u.host.root() / "PLAIN.TXT")) << c.utf8_locale;
    }
}

TEST_F(EditorTextForms, ANewTextInAUtf8LocaleTakesEveryTypedCharacter)
{
    utf8_locale();
    editor.clear_editor();
    t.host.type_utf8("\u201cQuoted\u201d \u2013 5 \u20ac \U0001F600 \u0416");
    run();
    t.app->run.current_file = "NEW.TXT";
    editor.name_document("NEW.TXT");
    save_as_document();
    EXPECT_EQ("\u201cQuoted\u201d \u2013 5 \u20ac \U0001F600 \u0416\r\n", file("NEW.TXT"));
    EXPECT_EQ(0, t.host.beeps);
}

TEST_F(EditorTextForms, ACjkHeavyFileIsLoadedWholeShownEditedAndSavedAsItWas)
{
    std::vector<std::string> lines = cjk_heavy_lines();
    load("CJK.TXT", joined_lines(lines));
    EXPECT_EQ(platform::TextEncoding::utf8, editor.text_form().encoding);

    // The 80 wide characters of the last line take one cell each, with its character.
    const auto last = static_cast<int>(lines.size());
    for (int i = 1; i < last; ++i) {
        keys({key::down});
    }
    // Down to line 18, a CJK line in the middle: two characters typed after its fifth, one of
    // them new to the text.
    keys({key::up, key::up, key::up, key::right, key::right, key::right, key::right, key::right});
    t.host.type_utf8("\u00eb\u9fa0");
    run();
    for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(0x4E00u + 800u + static_cast<unsigned>(column - 1),
                  t.app->video.text_at(column, 21).character)
            << column;
    }
    EXPECT_EQ(0x9FA0u, t.app->video.text_at(7, 18).character) << t.screen_dump();
    EXPECT_EQ(0, t.host.beeps);

    editor.name_document("CJK.TXT");
    save_as_document();
    std::string& edited = lines[static_cast<std::size_t>(last - 4)];
    edited.insert(5 * 3, "\u00eb\u9fa0");
    EXPECT_EQ(joined_lines(lines), file("CJK.TXT"));
}

TEST_F(EditorTextForms, ACjkHeavyTextIsCopiedByBlocksAndKeptWholeInEditorTmp)
{
    std::vector<std::string> lines = cjk_heavy_lines();
    load("CJK.TXT", joined_lines(lines));
    // The first CJK line marked as a block and copied in front of the fourth.
    for (int i = 0; i < 8; ++i) {
        keys({key::down});
    }
    keys({key::home, key::ctrl('k'), key::character('b'), key::down, key::ctrl('k'),
          key::character('k'), key::down, key::down, key::ctrl('k'), key::character('c')})
        .run();
    EXPECT_EQ("", editor.save_on_hangup());
    lines.insert(lines.begin() + 11, lines[8]);
    EXPECT_EQ(joined_lines(lines), file("EDITOR.TMP"));
}

TEST_F(EditorTextForms, AFileOfLongSpelledCharactersUpToTheLimitIsLoadedWhole)
{
    // 399 lines of 79 decomposed letters of five bytes each (e, dot below, circumflex): 31,920
    // characters with their line ends, in more than four bytes a character.
    std::string line;
    for (int i = 0; i < 79; ++i) {
        line += "e\u0323\u0302";
    }
    std::string text;
    for (int i = 0; i < 399; ++i) {
        text += line + "\n";
    }
    load("VIET.TXT", text);
    EXPECT_EQ(1 + 399 * 80, editor.text_end);
    editor.name_document("VIET.TXT");
    save_as_document();
    EXPECT_EQ(text, file("VIET.TXT"));
}

TEST_F(EditorTextForms, ALineTakesAnyNumberOfDifferentCharactersTypedInOneEdit)
{
    // Each of 200 different characters typed and rubbed out again on one line, then a last one.
    load("NOTES.TXT", "\u0416 x\n");
    keys({key::end});
    for (char32_t c = 0x3041; c < 0x3041 + 200; ++c) {
        std::string one;
        platform::append_utf8(one, c);
        t.host.type_utf8(one);
        keys({key::backspace});
    }
    t.host.type_utf8("\u4e01");
    run();
    EXPECT_EQ(0, t.host.beeps);
    editor.name_document("NOTES.TXT");
    save_as_document();
    EXPECT_EQ("\u0416 x\u4e01\n", file("NOTES.TXT"));
}

TEST_F(EditorTextForms, ALineRememberedWithCtrlWKeepsEveryCharacterForCtrlU)
{
    load("NOTES.TXT", "\u0416\n\n");
    keys({key::end});
    t.host.type_utf8(" 12 \u20ac \u201cok\u201d");
    keys({key::ctrl('w'), key::down, key::ctrl('u')}).run();
    editor.name_document("NOTES.TXT");
    save_as_document();
    EXPECT_EQ("\u0416 12 \u20ac \u201cok\u201d\n\u0416 12 \u20ac \u201cok\u201d\n",
              file("NOTES.TXT"));
}

TEST_F(EditorTextForms, SearchWordsTakeAnyCharacterInAUtf8Text)
{
    load("NOTES.TXT", world_text("\n"));
    keys({key::f(5)});
    t.host.type_utf8("\u20ac \u201cquoted");
    keys({key::enter}).type("X").run();
    EXPECT_EQ(0, t.host.beeps);
    std::string expected = world_text("\r");
    expected.insert(expected.find("\u20ac"), "X");
    EXPECT_EQ(expected, utf8_text_of(editor));
}

TEST_F(EditorTextForms, PrintingAUtf8TextSendsCodePage437)
{
    load("NOTE.TXT", "Gr\u00fc\u00dfe \u2014 caf\u00e9 \u20ac 5\n");
    // F3, the paragraph, the margin offered and the "Align paper" notice.
    keys({key::f(3), key::f(2), key::enter, key::enter}).run();
    EXPECT_EQ(std::string(33, ' ') +
                  "Gr\x81\xe1"
                  "e ? caf\x82 ? 5\r\n",
              t.host.printer_bytes);
}

TEST_F(EditorTextForms, ADatabaseTextInsertedIntoAUtf8TextKeepsItsCharacters)
{
    // Alt-N types the owner's name, a code page 437 text of the database.
    t.app->store.settings[1].slot[5] = "J\x94rg M\x81ller";
    load("NOTES.TXT", "\u0416 x\n");
    keys({key::end, key::alt('n')}).run();
    editor.name_document("NOTES.TXT");
    save_as_document();
    EXPECT_EQ("\u0416 xJ\u00f6rg M\u00fcller\n", file("NOTES.TXT"));
}

TEST_F(EditorTextForms, SearchFindsTypedWordsInEitherEncodingAndEitherForm)
{
    // "café" typed in the prompt: the line below the cursor holds it decomposed.
    load("NOTES.TXT", world_text("\n"));
    keys({key::f(5)});
    t.host.type_utf8("caf\u00e9");
    keys({key::enter}).type("X").run();
    std::string expected = world_text("\r");
    expected.insert(expected.rfind("cafe\u0301"), "X");
    EXPECT_EQ(expected, utf8_text_of(editor));

    // The same word in a code page 437 file.
    editor.clear_editor();
    load("BOX.TXT", testing::cp437_box_text);
    keys({key::f(5)});
    t.host.type_utf8("\u00e9t\u00e9");
    keys({key::enter}).type("Y").run();
    EXPECT_NE(std::string::npos, text_of(editor).find("M\x81ller Y\x82t\x82")) << text_of(editor);
}

}  // namespace
}  // namespace torvela
