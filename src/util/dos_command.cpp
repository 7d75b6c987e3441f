// dos_command: one operating-system command line run on the user's behalf, with the return
// prompt and R to repeat. On Linux the interpreter is COMSPEC when set, else /bin/sh; command
// lines keep their case, and the tests for ".EXE", ".COM" and "CONFIG." look at the upper-case
// form.
#include "util/dos_command.h"

#include <algorithm>

#include "platform/host_files.h"
#include "platform/process.h"
#include "store/text.h"
#include "ui/ui_layer.h"

namespace torvela {

namespace {

constexpr std::string_view batch_name = "TEMP.BAT";
// The names of the program's own that the batch file takes when a TEMP.BAT of the user's (or
// anything else) is in the folder: TEMP0001.BAT and on.
constexpr std::string_view own_batch_stem = "TEMP";
constexpr int own_batch_names = 99;
// A command line that names the database tool (or the configuration program, which may be a
// script around it) is given the database's lock.
constexpr std::string_view database_tool = "torvela-db";
constexpr std::string_view database_tool_upper = "TORVELA-DB";
constexpr std::string_view return_prompt =
    "Press <enter> to return to TORVELA or <R> to repeat last action.";

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// The name part of a DOS path: what follows the last "\" or ":".
std::string_view name_part(std::string_view path)
{
    const auto cut = path.find_last_of("\\:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Single-quotes a host path for the shell when it holds anything but plain characters.
std::string shell_word(const std::string& text)
{
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               std::string_view("/._-+,@%").find(c) != std::string_view::npos;
    });
    if (plain && !text.empty()) {
        return text;
    }
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace

std::pair<std::string, std::string> split_command_line(std::string_view line)
{
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos) {
        return {std::string(line), {}};
    }
    std::string parameters(line.substr(blank));
    if (parameters.size() > 50) {
        parameters.resize(50);
    }
    return {std::string(line.substr(0, blank)), parameters};
}

std::vector<std::string> split_arguments(std::string_view parameters)
{
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < parameters.size()) {
        while (i < parameters.size() && parameters[i] == ' ') {
            ++i;
        }
        const std::size_t start = i;
        while (i < parameters.size() && parameters[i] != ' ') {
            ++i;
        }
        if (i > start) {
            arguments.emplace_back(parameters.substr(start, i - start));
        }
    }
    return arguments;
}

bool is_posix_shell(std::string_view program)
{
    const auto slash = program.rfind('/');
    const std::string_view base =
        slash == std::string_view::npos ? program : program.substr(slash + 1);
    for (std::string_view shell : {"sh", "bash", "dash", "ash", "ksh", "mksh", "zsh", "busybox"}) {
        if (base == shell) {
            return true;
        }
    }
    return false;
}

DosCommand::DosCommand(UiLayer& app) : app_(app) {}

std::string DosCommand::clean_command_line(std::string_view line)
{
    std::string cleaned = trim_left(line);  // leading blanks and control characters, cut to 80
    return cleaned;
}

bool DosCommand::ask_for_command(std::string& line)
{
    app_.input.reset_command();
    app_.prompt.ask_with_history("DOS Command", prompt_kind::command);
    const bool escaped = app_.input.cancelled();
    if (!escaped) {
        line = clean_command_line(app_.line_input.line_buffer.view());
    }
    app_.input.stop_following_link();
    return !escaped;
}

void DosCommand::dos_command(std::string_view command_line,
                             std::optional<std::string_view> item_parameters)
{
    std::string line = clean_command_line(command_line);
    bool go_on = true;
    if (!is_filled(line) || app_.prompt.command_cursor > 1) {
        go_on = ask_for_command(line);
        // A command the user typed is the user's own: no item's parameters follow it.
        item_parameters.reset();
    }
    if (go_on) {
        app_.line_input.remember_input(line, history_kind::command_line);
    }
    if (go_on && compare_text(line, " ") > 0) {
        bool repeat = false;
        do {
            run_once(line, item_parameters);
            repeat = false;
            if (!app_.input.following_link() && !item_parameters) {
                app_.prompt.ask(return_prompt, 25, -prompt_kind::message);
                repeat = app_.input.key_char == 'R' || app_.input.key_char == 'r';
            }
        } while (!app_.input.following_link() && repeat);
    }
    app_.store.enter_current_directory();
    app_.input.reset_command();
    app_.screen.ask_redraw();
    app_.run.read_request = false;
}

void DosCommand::run_once(std::string line, std::optional<std::string_view> item_parameters)
{
    line += ' ';
    // The configuration program and the database tool write the database, which is read again
    // afterwards. The lock stays ours all the while: the tool is handed it (see
    // handed_database_lock), and every other process still finds the database in use.
    const std::string upper = upper_case(line);
    if (contains(upper, "CONFIG.") || contains(upper, database_tool_upper)) {
        app_.store.request_reload();
    }
    if (item_parameters) {
        line += *item_parameters;
    }
    app_.screen.clear_area(1);
    app_.screen.set_cursor(1, 1);
    trim_right(line, ' ');
    const auto [program, parameters] = split_command_line(line);
    const std::string program_upper = upper_case(program);
    const bool names_program_file =
        contains(program_upper, ".EXE") || contains(program_upper, ".COM");
    if (names_program_file && app_.files.file_exists(program)) {
        run_direct(program, parameters);
    } else if (upper_case(name_part(program)) == "CONFIG.EXE" && !app_.files.file_exists(program)) {
        run_configuration_tool(parameters);
    } else {
        run_batch_file(line);
    }
}

std::string DosCommand::host_directory()
{
    auto& drives = app_.host.drives();
    return drives.existing_host_path(drives.current_directory()).value_or(std::string());
}

std::string DosCommand::host_path_of(const std::string& dos_path)
{
    return app_.host.drives().existing_host_path(dos_path).value_or(dos_path);
}

platform::ProgramSetup DosCommand::handed_database_lock(std::string_view line)
{
    platform::ProgramSetup setup;
    const int locked = app_.store.database_lock().descriptor();
    const std::string upper = upper_case(line);
    if (locked >= 0 && (contains(upper, "CONFIG.") || contains(upper, database_tool_upper))) {
        setup.inherited_fds.push_back(locked);
        setup.environment.emplace_back(platform::FileLock::handed_lock_variable,
                                       std::to_string(locked));
    }
    return setup;
}

void DosCommand::run_direct(const std::string& program, const std::string& parameters)
{
    app_.host.run_program(host_path_of(program), split_arguments(parameters), host_directory(),
                          handed_database_lock(program));
}

// No CONFIG.EXE exists: the project's database tool edits the menu file instead. Its argument
// is the database's menu file as a host path.
void DosCommand::run_configuration_tool(const std::string& parameters)
{
    std::vector<std::string> arguments{"edit"};
    const std::vector<std::string> given = split_arguments(parameters);
    if (!given.empty()) {
        arguments.push_back(host_path_of(given.front()));
    }
    app_.host.run_program(platform::companion_program(std::string(database_tool)), arguments,
                          host_directory(), handed_database_lock(database_tool));
}

// The batch file's text: exactly the command line, with no line end. For a POSIX shell each
// command (a CR separates them) stands on a line of its own, and a leading DOS path that names
// an existing file is replaced by that file's host path.
std::string DosCommand::batch_text(const std::string& line, bool posix_shell)
{
    if (!posix_shell) {
        return line;
    }
    std::string text;
    std::size_t start = 0;
    while (start <= line.size()) {
        auto end = line.find('\r', start);
        if (end == std::string::npos) {
            end = line.size();
        }
        std::string command = trim_left(std::string_view(line).substr(start, end - start));
        auto [program, parameters] = split_command_line(command);
        if (program.find_first_of("\\:") != std::string::npos && app_.files.file_exists(program)) {
            if (auto host = app_.host.drives().existing_host_path(program)) {
                command = shell_word(*host) +
                          std::string(std::string_view(command).substr(program.size()));
            }
        }
        text += (start == 0 ? "" : "\n") + command;
        start = end + 1;
    }
    return text;
}

namespace {

// The batch file of one run: made new (never through a link, never over a file that is there,
// such as a TEMP.BAT of the user's), and removed when the run ends, however it ends (a hang-up
// that ends the program while the command runs included).
class BatchFile {
public:
    explicit BatchFile(platform::DosDrives& drives) : drives_(drives) {}
    ~BatchFile()
    {
        if (!dos_name_.empty()) {
            (void)drives_.remove_file(dos_name_);
        }
    }
    BatchFile(const BatchFile&) = delete;
    BatchFile& operator=(const BatchFile&) = delete;

    // Writes the text under TEMP.BAT, or the first free name of the program's own. Returns the
    // DOS result; on failure nothing is left behind.
    std::uint16_t write(std::string_view text)
    {
        platform::TextOutput file;
        std::uint16_t result = platform::dos_error::file_exists;
        for (int n = 0; n <= own_batch_names && result == platform::dos_error::file_exists; ++n) {
            dos_name_ = n == 0 ? std::string(batch_name) : own_name(n);
            result = file.create_new(drives_, dos_name_);
        }
        if (result != platform::dos_error::none) {
            dos_name_.clear();
            return result;
        }
        const std::string host = file.host_path();
        host_name_ = host.substr(host.rfind('/') + 1);
        result = file.write(text);
        if (const auto closed = file.close(); result == platform::dos_error::none) {
            result = closed;
        }
        if (result != platform::dos_error::none) {
            (void)drives_.remove_file(dos_name_);
            dos_name_.clear();
        }
        return result;
    }

    // The name the interpreter is given (the folder is its working directory).
    [[nodiscard]] const std::string& host_name() const { return host_name_; }

private:
    static std::string own_name(int n)
    {
        std::string digits = std::to_string(n);
        digits.insert(0, 4 - digits.size(), '0');
        return std::string(own_batch_stem) + digits + ".BAT";
    }

    platform::DosDrives& drives_;
    std::string dos_name_;
    std::string host_name_;
};

}  // namespace

void DosCommand::run_batch_file(const std::string& line)
{
    const auto comspec = app_.host.environment("COMSPEC");
    const std::string interpreter = comspec && !comspec->empty() ? *comspec : "/bin/sh";
    const bool posix_shell = is_posix_shell(interpreter);

    BatchFile batch(app_.host.drives());
    // A batch file the disk cannot take is said, and nothing runs.
    app_.files.record_io_result(batch.write(batch_text(line, posix_shell)));
    app_.store.report_io_error(batch_name);
    if (!app_.files.io_ok()) {
        return;
    }
    const std::vector<std::string> arguments =
        posix_shell ? std::vector<std::string>{batch.host_name()}
                    : std::vector<std::string>{"/C", batch.host_name()};
    // DOS finds the programs of the current folder after those of the PATH.
    const std::string directory = host_directory();
    platform::ProgramSetup setup = handed_database_lock(line);
    setup.path_appended.push_back(directory.find(':') == std::string::npos ? directory : ".");
    app_.host.run_program(interpreter, arguments, directory, setup);
}

}  // namespace torvela
