// Keywords and search: the keyword list from the database's keyword file, the search menu, the
// search words, the test of one record and the step from record to record. The inner loop of a
// search reads one record after another into the one WorkRecord and compares without
// allocating, so a search over a file of 65,535 records stays close to a plain file scan.
#include "db/record_search.h"

#include <algorithm>

#include "db/database_screens.h"
#include "db/record_layout.h"
#include "print/printing.h"
#include "store/text.h"
#include "ui/poll_timer.h"
#include "ui/ui_layer.h"

namespace torvela {

namespace {

constexpr std::string_view choose_your_own = "Choose your own";

constexpr unsigned char upper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

// 1-based position of needle in the text with a-z read as capitals (the needle is compared as
// it stands); 0 when it is not there. An empty needle is found nowhere.
std::size_t find_upper(std::string_view text, std::string_view needle)
{
    const std::size_t n = needle.size();
    if (n == 0 || n > text.size()) {
        return 0;
    }
    const auto first = static_cast<unsigned char>(needle[0]);
    const std::size_t last_start = text.size() - n;
    for (std::size_t i = 0; i <= last_start; ++i) {
        if (upper(static_cast<unsigned char>(text[i])) != first) {
            continue;
        }
        std::size_t k = 1;
        while (k < n && upper(static_cast<unsigned char>(text[i + k])) ==
                            static_cast<unsigned char>(needle[k])) {
            ++k;
        }
        if (k == n) {
            return i + 1;
        }
    }
    return 0;
}

}  // namespace

RecordSearch::RecordSearch(UiLayer& app, Printing& print, const RecordLayout& layout)
    : app_(app),
      print_(print),
      layout_(layout),
      data_blocks_(stored_record_size),
      line_blocks_(line_record_size)
{
}

// load_lines walks the link word as its cursor; starting from the stored link lets a record's
// lines be loaded again after a first load. The lines come from the line file's blocks as the
// search reads them, one read for many records' lines.
void RecordSearch::load_record_lines()
{
    RecordStore& store = app_.store;
    store.work.link = store.work.stored_link;
    store.load_lines_from([this, &store](std::uint16_t n, std::uint8_t* bytes) -> std::uint16_t {
        const std::uint8_t* held = line_blocks_.record(store.line_file, n, 1);
        if (held == nullptr) {
            return store.line_file.read(n, bytes);  // which tells what is wrong
        }
        std::copy_n(held, line_record_size, bytes);
        return 0;
    });
}

void RecordSearch::load_keywords()
{
    RunState& run = app_.run;
    FileHelpers& files = app_.files;
    keyword_count_ = 1;
    for (auto& entry : keywords_) {
        entry.clear();
    }
    keywords_file_ = app_.store.keyword_file_name();
    keywords_database_ = app_.store.databases_opened();
    run.current_file = app_.store.keyword_file_name();
    if (files.file_exists(run.current_file.view())) {
        files.open_text_input();
        if (app_.files.io_ok()) {
            while (keyword_count_ < 60) {
                files.read_text_line();
                if (!app_.files.io_ok()) {
                    break;
                }
                std::string line(files.text_line.view());
                if (!is_filled(line)) {
                    continue;
                }
                trim_right(line, ' ');
                keywords_[keyword_count_] = line;
                ++keyword_count_;
            }
        }
        keywords_[keyword_count_] = choose_your_own;
        files.close_text_input();
    }
    last_keyword_ = keyword_count_;
}

void RecordSearch::use_keywords(const std::vector<std::string>& words, std::uint16_t chosen)
{
    keyword_count_ = 1;
    for (auto& entry : keywords_) {
        entry.clear();
    }
    for (const std::string& word : words) {
        if (keyword_count_ >= 60) {
            break;
        }
        keywords_[keyword_count_] = word;
        ++keyword_count_;
    }
    keywords_[keyword_count_] = choose_your_own;
    keywords_file_ = app_.store.keyword_file_name();
    keywords_database_ = app_.store.databases_opened();
    last_keyword_ = std::clamp<std::uint16_t>(chosen, 1, keyword_count_);
}

bool RecordSearch::keywords_read() const
{
    return keywords_database_ == app_.store.databases_opened() &&
           keywords_file_ == app_.store.keyword_file_name();
}

std::string_view RecordSearch::keyword(std::uint16_t n) const
{
    return n < keywords_.size() ? keywords_[n].view() : std::string_view{};
}

std::optional<std::string_view> RecordSearch::chosen_keyword() const
{
    // The "Choose your own" entry after the last keyword is no keyword.
    if (keywords_read() && last_keyword_ >= 1 && last_keyword_ < keyword_count_) {
        return keywords_[last_keyword_].view();
    }
    return std::nullopt;
}

void RecordSearch::show_keywords()
{
    Screen& screen = app_.screen;
    for (int i = 1; i <= keyword_count_; ++i) {
        const std::string full = "[" + int_text(static_cast<std::uint16_t>(i)) + "] " +
                                 keywords_[static_cast<std::size_t>(i)].str();
        const ShortString<26> text(std::string_view{full});
        int column = 2;
        int row = i + 2;
        if (i > 40) {
            column = 54;
            row = i - 38;
        } else if (i > 20) {
            column = 28;
            row = i - 18;
        }
        if (i == last_keyword_) {
            screen.put_message(text.view(), column, row);
        } else {
            screen.put_normal(text.view(), column, row);
        }
        app_.prompt.prompt_text = text;
    }
}

std::optional<std::string> RecordSearch::keyword_list(std::string_view message)
{
    Prompt& prompt = app_.prompt;
    if (!keywords_read()) {
        load_keywords();
    }
    const NumberQuestion question{.min = 1, .max = static_cast<std::int16_t>(keyword_count_)};
    std::uint16_t offered = last_keyword_;
    app_.screen.draw_list_frame();
    app_.screen.put_centered("KEYWORDS", 1, 1, 79);
    do {
        show_keywords();
        app_.screen.ask_redraw();
        NumberQuestion this_time = question;
        this_time.offered = offered;
        offered = prompt.ask_number(message, 25, prompt_kind::keyword_number, this_time);
        last_keyword_ = std::clamp<std::uint16_t>(prompt.chosen_number, 1, keyword_count_);
    } while (!app_.input.cancelled() && !app_.input.enter_pressed);
    last_keyword_ = std::clamp<std::uint16_t>(prompt.chosen_number, 1, keyword_count_);
    app_.screen.ask_redraw();
    const std::uint16_t chosen = prompt.chosen_number;
    if (app_.input.cancelled() || chosen < 1 || chosen >= keyword_count_) {
        return std::nullopt;
    }
    return keywords_[chosen].str();
}

void RecordSearch::search_menu()
{
    RunState& run = app_.run;
    PopupMenus& popup = app_.popup;
    const int chosen = popup.popup_menu({"a field", "for marked records", "for HyperText records",
                                         "for today's changes", "all fields"},
                                        "Search", "", "Search Menu", popup_mode::search, 7);
    kind_ = chosen >= search_kind::one_field && chosen <= search_kind::all_fields
                ? static_cast<search_kind::SearchKind>(chosen)
                : search_kind::none;
    hit_ = {};
    if (kind_ == search_kind::one_field && !app_.input.cancelled()) {
        // The labels in screen order, so that the number chosen, the slot searched and the
        // title shown name the same field.
        for (int position = 1; position <= 10; ++position) {
            popup.item_list[static_cast<std::size_t>(position)] = layout_.position_label(position);
        }
        const int field =
            popup.popup_menu("Search", "Field", "Search A Field", popup_mode::search, 7);
        if (field < 1 || field > 10) {
            kind_ = search_kind::none;
        } else {
            search_field_ = static_cast<std::uint16_t>(field);
        }
    }
    if ((kind_ == search_kind::one_field || kind_ == search_kind::all_fields) &&
        !app_.input.cancelled()) {
        app_.prompt.ask("Use keywords", 21, prompt_kind::yes_no_or_no);
        app_.screen.ask_redraw();
        if (app_.prompt.answer_yes) {
            if (const auto keyword = keyword_list("Search for")) {
                run.search_text = *keyword;
            }
        }
        if (!app_.input.cancelled()) {
            app_.prompt.ask_search_words();
        }
    }
    if (app_.input.cancelled()) {
        kind_ = search_kind::none;
    }
    app_.popup.clear_item_list();
}

bool RecordSearch::match_slot()
{
    RunState& run = app_.run;
    RecordStore& store = app_.store;
    const std::string_view needle = run.search_text.view();
    hit_ = {};
    if (search_field_ >= 1 && search_field_ <= 9) {
        const std::size_t p =
            find_upper(store.work.slot[static_cast<std::size_t>(search_field_)].view(), needle);
        if (p > 0) {
            app_.screen.offer_search_repeat();
            hit_ = {record_view::field_column - 1 + static_cast<int>(p),
                    search_field_ + record_view::field_row_offset};
            return true;
        }
        return false;
    }
    if (search_field_ < 10) {
        return false;
    }
    load_record_lines();
    if (!store.work.has_lines) {
        return false;
    }
    for (int k = 10; k <= 19; ++k) {
        const std::size_t p =
            find_upper(store.work.slot[static_cast<std::size_t>(k)].view(), needle);
        if (p > 0) {
            app_.screen.offer_search_repeat();
            hit_ = {record_view::line_column - 1 + static_cast<int>(p),
                    k + record_view::line_row_offset};
            return true;
        }
    }
    return false;
}

bool RecordSearch::record_matches()
{
    RunState& run = app_.run;
    RecordStore& store = app_.store;
    switch (kind_) {
    case search_kind::one_field: return match_slot();
    case search_kind::marked: return store.work.type != 0;
    case search_kind::hypertext: load_record_lines(); return has_hypertext_links(app_.store.work);
    case search_kind::changed_today: return store.work.modified == run.today;
    case search_kind::all_fields:
        for (search_field_ = 1; search_field_ <= 10; ++search_field_) {
            if (match_slot()) {
                return true;
            }
        }
        return false;
    default: return false;
    }
}

bool RecordSearch::lines_cannot_hold(std::uint16_t link)
{
    // The chain as load_lines walks it: at most ten lines, ending at a line seen before.
    constexpr std::size_t most_lines = 10;
    std::array<std::uint16_t, most_lines> seen{};
    for (std::size_t k = 0; k < most_lines && link != 0; ++k) {
        if (std::find(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(k), link) !=
            seen.begin() + static_cast<std::ptrdiff_t>(k)) {
            return true;
        }
        seen[k] = link;
        const std::uint8_t* line = line_blocks_.record(app_.store.line_file, link, 1);
        if (line == nullptr) {
            return false;
        }
        // A LineRecord: owner word, next word, text length, then the text.
        constexpr std::size_t next_offset = 2;
        constexpr std::size_t length_offset = 4;
        constexpr std::size_t text_offset = 5;
        constexpr std::size_t longest_text = 70;
        const std::string_view text(reinterpret_cast<const char*>(line + text_offset),
                                    std::min<std::size_t>(line[length_offset], longest_text));
        if (find_upper(text, app_.run.search_text.view()) > 0) {
            return false;
        }
        link = read_word(line + next_offset);
    }
    return true;
}

bool RecordSearch::cannot_match(const std::uint8_t* bytes)
{
    const RunState& run = app_.run;
    // Every field's text lies whole in the bytes before the record's words, so words that are
    // nowhere in those bytes are in none of its fields.
    const std::string_view fields(reinterpret_cast<const char*>(bytes), link_word_offset);
    const bool fields_cannot = find_upper(fields, run.search_text.view()) == 0;
    const std::uint16_t link = read_word(bytes + link_word_offset);
    // A record's lines are looked at where the line file's block holds them, without
    // decoding the record.
    const bool lines_cannot =
        link == 0 ||
        ((kind_ == search_kind::all_fields ||
          (kind_ == search_kind::one_field && search_field_ == 10)) &&
         (kind_ != search_kind::all_fields || fields_cannot) && lines_cannot_hold(link));
    switch (kind_) {
    case search_kind::one_field: return search_field_ <= 9 ? fields_cannot : lines_cannot;
    case search_kind::marked: return read_word(bytes + type_word_offset) == 0;
    case search_kind::changed_today: return read_word(bytes + modified_word_offset) != run.today;
    case search_kind::all_fields: return fields_cannot && lines_cannot;
    default: return false;
    }
}

void RecordSearch::show_search_number()
{
    // Padded, so that a shorter number going backward leaves no digit of the one before.
    std::string number = int_text(app_.store.current_record());
    number.resize(5, ' ');
    app_.screen.put_normal(number, 48, 15);
}

bool RecordSearch::next_match(int direction)
{
    direction_ = direction < 0 ? -1 : 1;
    RunState& run = app_.run;
    RecordStore& store = app_.store;
    app_.screen.end_search_repeat();
    app_.input.clear_cancel();
    hit_ = {};
    store.clear_record();
    app_.input.hide_cursor();

    bool matched = false;
    bool ran_out = false;
    bool key = false;
    bool passed_over = false;  // the current record was passed over unread
    // The records may have changed since the last search.
    data_blocks_.forget();
    line_blocks_.forget();
    PollTimer poll;
    for (;;) {
        const int next = static_cast<int>(app_.store.current_record()) + direction_;
        if (next <= 0 || next > static_cast<int>(app_.store.record_count())) {
            ran_out = true;
            break;
        }
        app_.store.set_current_record(static_cast<std::uint16_t>(next));
        const std::uint8_t* bytes =
            store.data_files_open()
                ? data_blocks_.record(store.data_file, app_.store.current_record(), direction_)
                : nullptr;
        passed_over = bytes != nullptr && cannot_match(bytes);
        if (!passed_over) {
            if (bytes != nullptr) {
                store.take_data_record(bytes);
            } else {
                store.read_data_record();
            }
            matched = record_matches();
            if (matched) {
                app_.screen.offer_search_repeat();
            }
            show_search_number();
            if (matched) {
                break;
            }
        }
        if (poll.due()) {
            show_search_number();
            if (app_.host.key_waiting()) {
                key = true;
                break;
            }
        }
    }
    if (passed_over) {
        // The search stops on a record it passed over: it is read and tested as every record
        // it stops on, so that the record screen holds what it always holds there.
        store.read_data_record();
        static_cast<void>(record_matches());
        show_search_number();
    }
    if (key) {
        app_.input.read_command();
    }
    if (app_.input.cancelled() || ran_out) {
        app_.store.set_current_record(app_.store.anchor_record());
        app_.prompt.report_not_found();
        app_.input.hide_record_dates();
        app_.files.close_output();
        kind_ = search_kind::none;
        run.print_mode = 0;
        return false;
    }
    if (matched) {
        app_.store.set_anchor_record(app_.store.current_record());
        load_record_lines();
        int needed = 5;
        for (int k = 10; k <= 19; ++k) {
            if (is_filled(store.work.slot[static_cast<std::size_t>(k)].view())) {
                ++needed;
            }
        }
        if (!app_.input.cancelled() && run.print_mode != 0 &&
            print_.lines_on_page() + needed > print_.page_length()) {
            print_.new_page();
        }
    }
    return true;
}

}  // namespace torvela
