/*
 * Wraps the editor for tests and drives it through a scripted host. Keys and typed text are queued
 * first, and the editor reads them only when it is run. Results are then read back from its text
 * buffer or from files under the host's root.
 */
#include "editor/editor_fixture.h"

#include <filesystem>

#include "support/database_builder.h"

namespace torvela::testing {

std::string text_of(const Editor& editor)
{
    std::string text;
    for (const TextCode code : editor.codes(1, editor.text_end - 1u)) {
        // Codes of 256 and up become '?', so the string keeps one byte per code.
        text.push_back(code < 256 ? static_cast<char>(code) : '?');
    }
    return text;
}

std::string utf8_text_of(const Editor& editor)
{
    return editor.utf8_of(editor.codes(1, editor.text_end - 1u));
}

void clear_editor(Editor& editor) { editor.clear_editor(); }

void insert_text(Editor& editor, std::string_view cp437) { editor.insert_text(cp437); }

bool editor_empty(const Editor& editor) { return editor.empty(); }

std::string document_name_of(const Editor& editor)
{
    return std::string(editor.document_name().view());
}

void set_document_name(Editor& editor, std::string_view name) { editor.name_document(name); }

void save_text(Editor& editor) { editor.save_text(); }

void run_editor(Editor& editor) { editor.run_editor(); }

int block_operation_of(const Editor& editor) { return editor.block_operation(); }

std::string numbered_lines(int n)
{
    std::string text;
    for (int i = 1; i <= n; ++i) {
        text += "line " + std::to_string(i) + "\r";
    }
    return text;
}

void EditorTest::SetUp()
{
    t.app->editor.adopt_margin(60);
    t.app->store.read_current_directory();
}

EditorTest& EditorTest::keys(std::initializer_list<platform::KeyPress> list)
{
    for (const platform::KeyPress k : list) {
        t.host.press(k);
    }
    return *this;
}

EditorTest& EditorTest::type(std::string_view text)
{
    t.host.type(text);
    return *this;
}

void EditorTest::run(std::string_view item_parameter)
{
    // Queued last, after whatever keys() and type() added, so the script ends by leaving the
    // editor.
    t.host.press(platform::key::escape);
    editor.run_editor(item_parameter);
    // Keys left over mean the editor returned before the scenario was played out.
    EXPECT_EQ(0u, t.host.script_left()) << t.screen_dump();
}

std::string EditorTest::file(const std::string& name) const
{
    return read_host_file(t.host.root() / name);
}

bool EditorTest::has_file(const std::string& name) const
{
    return std::filesystem::exists(t.host.root() / name);
}

void EditorWithContactsTest::SetUp()
{
    for (const auto& entry :
         std::filesystem::directory_iterator(TORVELA_FIXTURES_DIR "/contacts")) {
        // Tests change these copies, not the shared fixtures.
        std::filesystem::copy_file(entry.path(), t.host.root() / entry.path().filename());
    }
    t.app->store.database_name = "CONTACTS";
    t.app->store.read_current_directory();
    t.app->store.open_database();
    // Must follow open_database(), which sets the margin from the database's settings.
    t.app->editor.adopt_margin(60);
}

}  // namespace torvela::testing
