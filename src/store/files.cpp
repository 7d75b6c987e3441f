// File and text helpers on program-wide state: file existence, deleting, path splitting, the
// one input text file and the one output text file, the beep and the listing state.
#include "store/files.h"

#include "store/store_layer.h"
#include "store/text.h"

namespace torvela {

namespace {

constexpr std::size_t name_length = 50;
constexpr std::size_t text_line_length = 80;

std::string_view cut(std::string_view text, std::size_t n)
{
    return text.substr(0, std::min(text.size(), n));
}

}  // namespace

FileHelpers::FileHelpers(StoreLayer& app) : app_(app) {}

bool FileHelpers::file_exists(std::string_view name, platform::DirEntry* found)
{
    name = cut(name, name_length);
    // A name that ends in a separator ("C:\", "C:\ETC\") names a directory, never a file.
    if (name.empty() || name.back() == '\\' || name.back() == ':') {
        return false;
    }
    using namespace platform::dos_attribute;
    const std::uint8_t mask = read_only | hidden | system | volume_label | archive;
    // A subdirectory alone does not count as a file.
    for (const platform::DirEntry& entry : app_.host.drives().find(name, mask, false)) {
        if ((entry.attributes & directory) == 0) {
            if (found != nullptr) {
                *found = entry;
            }
            return true;
        }
    }
    return false;
}

void FileHelpers::delete_file(std::string_view name)
{
    record_io_result(app_.host.drives().remove_file(cut(name, name_length)));
    app_.store.check_io();
}

void FileHelpers::split_path(std::string_view directory, std::string_view name)
{
    RunState& run = app_.run;
    std::string d(cut(directory, name_length));
    const std::string n(cut(name, name_length));
    split_directory.clear();
    if (n.find('\\') != std::string::npos) {
        d.clear();  // a name with its own path ignores the directory
    }
    run.target_path = n;
    if (!d.empty()) {
        run.target_path = upper_case(d + "\\" + trim_left(n));
    }
    std::string path = run.target_path.str();
    if (const auto doubled = path.find("\\\\"); doubled != std::string::npos) {
        path.erase(doubled, 1);
        run.target_path = path;
    }
    split_name = path;
    if (path.empty()) {
        return;
    }
    // Parameters after a program name do not count: the path ends at the first blank.
    std::size_t p = path.size();
    if (const auto blank = path.find(' '); blank != std::string::npos) {
        p = blank + 1;
    }
    while (p > 0 && path[p - 1] != '\\') {
        --p;
    }
    if (p > 0) {
        split_directory = std::string_view(path).substr(0, p - 1);
        split_name = std::string_view(path).substr(p);
    }
}

void FileHelpers::open_text_input()
{
    if (!file_exists(app_.run.current_file.view())) {
        set_io_ok(false);
        return;
    }
    close_text_input();
    record_io_result(input_file.open(app_.host.drives(), app_.run.current_file.view()));
    app_.store.report_io_error(app_.run.current_file.view());
}

bool FileHelpers::read_text_line()
{
    std::string line;
    record_io_result(input_file.read_line(line));
    set_io_ok(last_io_result() == platform::dos_error::none);
    text_line = cut(line, text_line_length);
    return line.size() <= text_line_length ||
           line.find_first_not_of(' ', text_line_length) == std::string::npos;
}

void FileHelpers::close_text_input()
{
    input_file.close();
    app_.store.check_io();
    set_io_ok(true);
}

void FileHelpers::open_output(bool replace, platform::TextOutput::Owner owner)
{
    app_.store.enter_current_directory();
    close_output();
    const bool append = !replace && file_exists(output_file_name.view());
    record_io_result(output_file.open(app_.host.drives(), output_file_name.view(), append, owner));
    open_failure_ = last_io_result();
    app_.store.check_io();
    output_open = true;
}

void FileHelpers::write_output_line(std::string_view text)
{
    write_whole_output_line(cut(text, text_line_length));
}

void FileHelpers::write_whole_output_line(std::string_view text)
{
    if (!output_open) {
        open_output();
    }
    record_io_result(output_file.write_line(text));
    app_.store.check_io();
}

std::uint16_t FileHelpers::close_output(Failure failure)
{
    std::uint16_t result = output_file.close();
    if (result == platform::dos_error::none) {
        result = open_failure_;
    }
    open_failure_ = platform::dos_error::none;
    app_.store.check_io();
    output_open = false;
    // Lines that did not reach the file (a full disk, a file size limit) are never passed
    // over in silence: the old file is as it was, and the user is told.
    if (result != platform::dos_error::none && failure == Failure::shown) {
        record_io_result(result);
        app_.store.report_io_error(output_file_name.view());
    }
    set_io_ok(true);
    // With nothing printing any more, the print has ended for the printer too.
    app_.store_calls.end_print_job();
    return result;
}

void FileHelpers::beep()
{
    if (sound_on_) {
        app_.host.tone(300, 100);
        app_.host.tone(350, 50);
    }
}

}  // namespace torvela
