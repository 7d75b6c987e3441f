// The block functions: the one-key prompt of Ctrl-K that sets the marks or chooses an
// operation, and the six operations (delete, move, copy, print, write, read) that the command
// loop carries out once the line input has ended.
#include <algorithm>
#include <cstring>
#include <string>

#include "editor/editor.h"
#include "ui/ui_layer.h"

namespace torvela {

namespace {

enum BlockOperation : std::int16_t {
    no_operation = 0,
    delete_block = 1,
    move_block = 2,
    copy_block = 3,
    print_block = 4,
    write_block = 5,
    read_block = 6,
};

// Ctrl-C while the prompt waits must not open the quit dialog.
constexpr std::uint8_t block_prompt_scan = 11;
constexpr std::uint8_t blank_scan = 32;

}  // namespace

void Editor::block_prompt(int cursor)
{
    auto& screen = app_.screen;
    auto& input = app_.input;
    screen.save_screen();
    screen.show_key_bar("Block Functions:  R = Read   W = Write",
                        "B = beginning  K = end  Y = delete  V = move  C = copy  P = Print");
    input.scan_code = block_prompt_scan;
    input.read_command();
    // Text typed on the cursor's line is in the line input until the line is stored; the
    // marks and the operation must see it, so the line is stored first.
    keep_line_in_edit();

    // A cursor beyond the end of a short line marks the line's end, not the next line.
    const std::uint16_t start = line_starts[static_cast<std::size_t>(cursor_row)];
    const int offset = std::max(cursor, 1) - 1;
    const auto pos = static_cast<std::uint16_t>(std::min<int>(start + offset, row_end(cursor_row)));

    switch (input.key_char) {
    case 'B':
    case 2: block_begin_ = pos; break;
    case 'K':
    case 11:
        if (pos > block_begin_) {
            block_end_ = pos;
        }
        break;
    case 'Y':
    case 25: block_operation_ = delete_block; break;
    case 'V':
    case 22: block_operation_ = move_block; break;
    case 'C':
    case 3: block_operation_ = copy_block; break;
    case 'P':
    case 16: block_operation_ = print_block; break;
    case 'W':
    case 23: block_operation_ = write_block; break;
    case 'R':
    case 18: block_operation_ = read_block; break;
    case 26:
    case 27:
        // Esc (or Ctrl-Z) only leaves the prompt; the line input and the editor go on.
        app_.input.clear_cancel();
        break;
    default: break;
    }
    if (block_begin_ == 0 && block_operation_ != read_block) {
        block_operation_ = no_operation;
    } else if (block_operation_ != no_operation) {
        input.input_done = true;
    }
    screen.restore_screen();
    input.scan_code = blank_scan;
}

void Editor::run_block_operation()
{
    app_.input.command_code = no_command;
    // Marks are plain positions: a deletion since they were set may have left them behind the
    // end of the text, which bounds what the operations touch.
    const std::uint16_t begin = block_begin_;
    const std::uint16_t end = std::min(block_end_, text_end);
    if (block_operation_ != read_block && (end <= begin || begin == 0)) {
        block_operation_ = no_operation;
        return;
    }
    const std::size_t size = block_operation_ == read_block ? 0 : end - begin;
    const TextCodes block(codes(begin, size));
    insert_point = std::min(line_starts[static_cast<std::size_t>(cursor_row)], text_end);

    auto copy_in_front_of_line = [&] {
        if (text_end + size >= text_limit) {
            return;
        }
        const std::size_t tail = static_cast<std::size_t>(text_end - insert_point) + 1;
        std::memmove(&text_buffer_[insert_point + size], &text_buffer_[insert_point],
                     tail * sizeof(TextCode));
        std::copy(block.begin(), block.end(), &text_buffer_[insert_point]);
        text_end = static_cast<std::uint16_t>(text_end + size);
        block_begin_ = insert_point;
        block_end_ = static_cast<std::uint16_t>(insert_point + size);
    };

    switch (block_operation_) {
    case delete_block:
        std::memmove(&text_buffer_[begin], &text_buffer_[end],
                     (text_end - end + 1u) * sizeof(TextCode));
        text_end = static_cast<std::uint16_t>(text_end - size);
        break;
    case copy_block: copy_in_front_of_line(); break;
    case move_block:
        copy_in_front_of_line();
        block_begin_ = 0;
        block_end_ = 0;
        break;
    case print_block: print_text(); break;
    case write_block: save_text(); break;
    case read_block:
        ask_file_name();
        if (!app_.input.cancelled()) {
            load_file();
        }
        break;
    default: break;
    }
    block_operation_ = no_operation;
    app_.screen.ask_full_redraw();
}

}  // namespace torvela
