// The search across files: every file that a show-a-file menu item names, or every file of the
// working directory, is opened in the reader, which searches it and shows its first hit.
#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/files_read_ahead.h"
#include "reader/byte_scan.h"
#include "reader/reader.h"
#include "store/text.h"
#include "ui/poll_timer.h"
#include "ui/ui_layer.h"

namespace torvela {

namespace {

// Program files and archives are passed over.
bool searchable(std::string_view name)
{
    // Names that sort up to ".." are passed over: the empty name, "." and ".." itself.
    if (compare_text(name, "..") <= 0) {
        return false;
    }
    const std::string upper = upper_case(name);
    // The kind is looked for anywhere in the capitals of the name, so "read.com" and
    // "READ.COM.TXT" are both passed over.
    for (const char* kind : {".COM", ".EXE", ".LZH", ".ZIP", ".ARC"}) {
        if (upper.find(kind) != std::string::npos) {
            return false;
        }
    }
    return true;
}

}  // namespace

void Reader::search_all_files(int choice)
{
    auto& run = app_.run;
    auto& input = app_.input;
    if (choice != 2 && choice != 4) {
        return;
    }
    // The files may be UTF-8: the words may hold any character.
    app_.prompt.ask_search_words(true);
    if (app_.input.cancelled()) {
        input.reset_command();
        return;
    }
    const std::string what = choice == 2 ? "menu system" : "all files";
    run.current_title = what;
    const ShortString<50> title("Searching " + what + " for " + run.search_text.str());
    all_files_search_ = true;

    if (choice == 4) {
        constexpr std::uint8_t files_only =
            platform::dos_attribute::read_only | platform::dos_attribute::hidden |
            platform::dos_attribute::system | platform::dos_attribute::volume_label |
            platform::dos_attribute::archive;
        // The files of the directory are read ahead and looked at on helper threads, which
        // begin while the listing is read here: a file whose bytes do not hold the words
        // anywhere cannot give a hit, and is passed over without being opened in the reader.
        const auto ahead = read_files_ahead();
        const auto entries = app_.host.drives().find_names("*.*", files_only);
        std::vector<std::size_t> files;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            if ((entries[k].attributes & platform::dos_attribute::directory) == 0 &&
                searchable(entries[k].name)) {
                files.push_back(k);
            }
        }
        PollTimer poll;
        for (std::size_t f = 0; f < files.size(); ++f) {
            const auto& entry = entries[files[f]];
            file_search_index_ = static_cast<std::uint16_t>(files[f] + 1);
            if (ahead && ahead->verdict(entry.host_name) ==
                             platform::FilesReadAhead::Verdict::pass_it_over) {
                if (poll.due() && stopped_between_files()) {
                    break;
                }
                continue;
            }
            if (!search_one_file(entry.name, title.view())) {
                break;
            }
        }
    } else {
        const std::uint16_t first = app_.store.settings[0].link;
        std::uint16_t last = app_.store.settings[10].link;
        if (last == 0) {
            const std::uint32_t records = app_.store.menu_file.record_count();
            last = static_cast<std::uint16_t>(
                std::min<std::uint32_t>(records > 0 ? records - 1 : 0, 65535));
        }
        for (std::uint32_t record = std::max<std::uint16_t>(first, 1); record <= last; ++record) {
            file_search_index_ = static_cast<std::uint16_t>(record);
            app_.store.read_menu_record(static_cast<std::uint16_t>(record));
            const auto& work = app_.store.work;
            if (!app_.files.io_ok() || compare_text(work.slot[1].view(), " ") <= 0 ||
                work.type != 1) {
                input.poll_command();
                if (app_.input.cancelled() && ask_abort()) {
                    break;
                }
                continue;
            }
            app_.files.split_path(work.slot[2].view(), work.slot[3].view());
            const std::string name(run.target_path.view());
            if (searchable(name) && !search_one_file(name, title.view())) {
                break;
            }
        }
    }
    all_files_search_ = false;
    file_search_index_ = 0;
    input.reset_command();
}

std::unique_ptr<platform::FilesReadAhead> Reader::read_files_ahead()
{
    const auto directory = app_.host.drives().current_host_directory();
    if (!directory) {
        return nullptr;
    }
    // The words as every encoding of text may hold them (code page 437, and composed and
    // decomposed UTF-8): a file that holds none of these forms cannot give a hit, whatever the
    // reader judges its encoding to be.
    const std::string words = upper_case(app_.run.search_text.view());
    if (words.empty()) {
        return nullptr;
    }
    std::vector<std::string> forms = current_search_forms(platform::TextEncoding::cp437);
    for (std::string& form : current_search_forms(platform::TextEncoding::utf8)) {
        if (std::find(forms.begin(), forms.end(), form) == forms.end()) {
            forms.push_back(std::move(form));
        }
    }
    for (std::string& form : forms) {
        for (char& c : form) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
    }
    auto look = [forms](const std::uint8_t* bytes, std::uint32_t size) {
        return std::any_of(forms.begin(), forms.end(), [bytes, size](const std::string& form) {
            return byte_scan::scan_window(bytes, size, form).holds;
        });
    };
    constexpr unsigned most_readers = 3;
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const unsigned readers = std::min(most_readers, processors > 1 ? processors - 1 : 0u);
    if (readers == 0) {
        return nullptr;
    }
    // Program files and archives are not searched: the helpers pass over the host names
    // that show them, as the search passes over their DOS names.
    auto wanted = [](std::string_view host_name) { return searchable(host_name); };
    return std::make_unique<platform::FilesReadAhead>(*directory, look, wanted, readers);
}

// Esc typed while files are passed over asks, as it asks after a file searched.
bool Reader::stopped_between_files()
{
    app_.input.poll_command();
    if (!app_.input.cancelled()) {
        return false;
    }
    if (ask_abort()) {
        return true;
    }
    app_.input.clear_cancel();  // the search goes on
    return false;
}

bool Reader::search_one_file(std::string_view name, std::string_view title)
{
    auto& run = app_.run;
    const std::string file(name);
    all_files_search_ = true;
    run.current_title = title;
    search_miss_ = false;
    read_file(file);
    if (!app_.input.cancelled()) {
        app_.input.poll_command();  // Esc typed while a file without a hit was searched
    }
    const bool user_escape = app_.input.cancelled() && !search_miss_;
    search_miss_ = false;
    if (user_escape) {
        return !ask_abort();
    }
    app_.input.reset_command();
    return true;
}

// Esc during the search: "Abort search? (Y/N)". Returns true when the walk is to end.
bool Reader::ask_abort()
{
    app_.screen.save_screen();
    app_.prompt.ask("Abort search", 21, prompt_kind::yes_no_or_no);
    app_.screen.restore_screen();
    const bool abort = app_.prompt.answer_yes;
    app_.input.reset_command();
    return abort;
}

}  // namespace torvela
