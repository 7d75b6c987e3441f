// The Print Setup menu: page length, spacing, margin, page prompts and numbering, printing to
// a file and the escape-codes dialog. The settings last for the run only.
#include <algorithm>
#include <array>
#include <string_view>

#include "print/printing.h"
#include "store/text.h"
#include "ui/ui_layer.h"

namespace torvela {

namespace {
// Shows a menu in a loop and changes one print setting for each choice, until the popup returns 0
// or Esc is pending. print_setup owns the loop and remembers the last choice for the highlight;
// carry_out_setup_item asks the matching question and stores the answer in the fields that the
// printing code reads. The labels serve both as menu lines and as question texts, so their order
// is tied to the item numbers.
constexpr std::array<std::string_view, 7> setup_items = {
    "Page Length",    "Double-spaced", "Left margin",       "Page prompts",
    "Page numbering", "Print to file", "Send escape codes",
};
// Numbered from 1 in the order of setup_items; a new item needs the same place in both.
enum SetupItem : int {
    page_length_item = 1,
    double_spaced_item,
    left_margin_item,
    page_prompts_item,
    page_numbering_item,
    print_to_file_item,
    escape_codes_item,
};
constexpr int setup_row = 6;
constexpr int question_row = 22;
constexpr std::uint16_t longest_page = 9999;
}  // namespace

void Printing::print_setup()
{
    auto& popup = app_.popup;
    int chosen = 0;
    do {
        app_.screen.restore_screen();
        for (std::size_t i = 0; i < setup_items.size(); ++i) {
            popup.item_list[i + 1] = setup_items[i];
        }
        popup.popup_highlight = static_cast<std::int16_t>(setup_choice_ + 100);
        chosen = popup.popup_menu("", "", "Print Setup", popup_mode::keep_list, setup_row);
        if (chosen >= 1 && chosen <= static_cast<int>(setup_items.size()) &&
            !app_.input.cancelled()) {
            setup_choice_ = chosen;
            carry_out_setup_item(chosen);
        }
        app_.popup.clear_item_list();
    } while (chosen != 0 && !app_.input.cancelled());
    app_.input.reset_command();
}

void Printing::carry_out_setup_item(int item)
{
    auto& prompt = app_.prompt;
    const std::string_view text = setup_items[static_cast<std::size_t>(item - 1)];
    switch (item) {
    case page_length_item:
        (void)prompt.ask_number(
            text, question_row, prompt_kind::number_field,
            {.min = 1, .max = static_cast<std::int16_t>(longest_page), .offered = page_length_});
        // A page holds at least one line, whatever the lowest number of the dialog is.
        page_length_ = std::clamp<std::uint16_t>(prompt.chosen_number, 1, longest_page);
        break;
    case double_spaced_item:
        prompt.ask(text, question_row, prompt_kind::yes_no_or_no);
        double_spacing_ = prompt.answer_yes;
        break;
    case left_margin_item: left_margin_dialog(); break;
    case page_prompts_item:
        prompt.ask(text, question_row, prompt_kind::yes_no_or_no);
        page_prompts_ = prompt.answer_yes;
        break;
    case page_numbering_item:
        prompt.ask(text, question_row, prompt_kind::yes_no_or_no);
        page_numbering_ = prompt.answer_yes;
        break;
    case print_to_file_item:
        prompt.ask(text, question_row, prompt_kind::yes_no_or_no);
        print_to_file_ = prompt.answer_yes;
        if (print_to_file_) {
            prompt.prompt_text = print_file_name_;
            prompt.ask("Filename:", question_row, prompt_kind::text);
            const std::string_view entry = app_.line_input.line_buffer.view();
            // A host file's own long name names that file, to be appended to; a new name is
            // cut to 8.3.
            if (!app_.input.cancelled() && is_filled(entry)) {
                print_file_name_ = app_.host.drives().typed_path(entry);
            }
            app_.files.output_file_name = print_file_name_;
        }
        break;
    case escape_codes_item: print_job(99); break;
    default: break;
    }
}

}  // namespace torvela
