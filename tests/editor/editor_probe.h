// What tests of other screens ask of the editor: its text, its document's name, a save, a run.
// Only the declaration of the editor is here, so that those tests are not rebuilt when the
// editor's header changes; the editor's own tests use editor_fixture.h.
#pragma once

#include <string>
#include <string_view>

namespace torvela {
class Editor;
}

namespace torvela::testing {

// The editor's text, from its first character to the end marker, one byte each (a code page 437
// or ASCII text as its bytes).
[[nodiscard]] std::string text_of(const Editor& editor);
// The editor's text in UTF-8.
[[nodiscard]] std::string utf8_text_of(const Editor& editor);

void clear_editor(Editor& editor);
// Inserts a code page 437 text at the editor's insertion point.
void insert_text(Editor& editor, std::string_view cp437);
// Whether the editor holds no text worth keeping (at most one character).
[[nodiscard]] bool editor_empty(const Editor& editor);
[[nodiscard]] std::string document_name_of(const Editor& editor);
void set_document_name(Editor& editor, std::string_view name);
// The editor's Save Text under its document's name.
void save_text(Editor& editor);
// Runs the editor as the main menu's item does, without a parameter.
void run_editor(Editor& editor);
// The block operation that Ctrl-K left to carry out (0: none).
[[nodiscard]] int block_operation_of(const Editor& editor);

}  // namespace torvela::testing
