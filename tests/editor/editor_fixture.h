// What the editor's scenario tests share: the text buffer as a string, numbered lines, and an
// editor on a fresh virtual host (60-column right margin, current directory read) with a key
// script builder and readers for the files it writes.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "editor/editor.h"
#include "editor/editor_probe.h"
#include "support/app_fixture.h"

namespace torvela::testing {

// Lines "line 1" to "line n", each ended by a carriage return.
[[nodiscard]] std::string numbered_lines(int n);

struct EditorTest : ::testing::Test {
    TestApp t;
    Editor& editor = t.app->editor;

    void SetUp() override;
    EditorTest& keys(std::initializer_list<platform::KeyPress> list);
    EditorTest& type(std::string_view text);
    // Runs the editor on the script, which Esc ends, with a menu item's parameter.
    void run(std::string_view item_parameter = {});
    // A host file in drive C:, whole.
    [[nodiscard]] std::string file(const std::string& name) const;
    [[nodiscard]] bool has_file(const std::string& name) const;
};

// The editor with the CONTACTS fixture database open.
struct EditorWithContactsTest : EditorTest {
    void SetUp() override;
};

}  // namespace torvela::testing
