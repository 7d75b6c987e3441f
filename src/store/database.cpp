// The database file set: turning a database name into its four files, making the database's
// directory the working directory, loading the settings records into the settings copies, the
// FieldMap, labels, colours and right margin, today's DayCode, and the fallback database.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_drives.h"
#include "store/record_store.h"
#include "store/store_layer.h"
#include "store/text.h"

namespace torvela {

namespace {

constexpr std::string_view fallback_database = "ZODIDIV";

// The name without what follows the first "." of its file name: a directory's name may hold a
// "." of its own. The whole name when the file name has none.
std::string_view base_of(std::string_view name)
{
    const std::size_t separator = name.find_last_of("\\:");
    const std::size_t file_start = separator == std::string_view::npos ? 0 : separator + 1;
    return name.substr(0, name.find('.', file_start));
}

}  // namespace

void RecordStore::read_current_directory()
{
    app_.run.current_directory = app_.host.drives().current_directory();
    app_.run.home_directory = app_.run.current_directory;
}

void RecordStore::enter_current_directory()
{
    last_directory_result_ = app_.host.drives().change_directory(app_.run.current_directory.view());
}

std::string RecordStore::host_directory_text(std::string_view dos_directory)
{
    if (auto host = app_.host.drives().existing_host_path(dos_directory)) {
        return *host;
    }
    return std::string(dos_directory);
}

void RecordStore::enter_database_directory()
{
    FileHelpers& files = app_.files;
    RunState& run = app_.run;
    // A bare name lives in the current directory, and so does a relative path: one that starts
    // with neither a drive nor a backslash.
    const std::string_view given = database_name.view();
    if (given.find('\\') == std::string_view::npos) {
        files.split_path(run.current_directory.view(), given);
        database_name = run.target_path;
    } else if (given.front() != '\\' && given.find(':') == std::string_view::npos) {
        database_name = app_.host.drives().full_path(given);
    }
    // 2 and 3: the directory part becomes the working directory; a failure is ignored, and
    // the files are then looked for in the working directory.
    files.split_path("", database_name.view());
    std::string directory = files.split_directory.str();
    if (!directory.empty() && directory.back() == ':') {
        directory += '\\';  // "C:" alone would only change the drive
    }
    if (!directory.empty()) {
        (void)app_.host.drives().change_directory(directory);
    }
    app_.files.record_io_result(0);
    // The database's directory is the current and the home directory from now on.
    read_current_directory();
    enter_current_directory();
    app_.store_calls.directory_entered(run.current_directory.view());
}

void RecordStore::reset_database_state()
{
    anchor_record_ = 1;
    app_.files.set_sound_on(true);
    app_.store_calls.database_left();
    clear_record();
    current_record_ = 1;
    menu_file.close();
    if (journal_.active()) {
        // A change still open when its database is left did not end: it is undone.
        (void)journal_.roll_back();
    }
    change_depth_ = 0;
    close_data_files();
}

void RecordStore::name_database_files()
{
    base_name_ = base_of(database_name.view());
    database_name = base_name_.str() + ".MDF";
    menu_file_name_ = database_name;
    line_file_name_ = base_name_.str() + ".LIN";
    keyword_file_name_ = base_name_.str() + ".KEY";
    data_file_name_ = base_name_.str() + ".DTA";
}

void RecordStore::load_settings()
{
    for (int k = 0; k <= 10; ++k) {
        const auto index = static_cast<std::size_t>(k);
        read_menu_record(static_cast<std::uint16_t>(k));
        if (k > 0) {
            field_map.labels[index] = work.slot[6].view().substr(0, 12);
        }
        settings_stored[index] = stored;
        settings[index] = work;
        if (k >= 1 && k <= 9) {
            field_map.map[index] = static_cast<std::uint8_t>(work.type & 0xFF);
        }
        if (k >= 1 && k <= 6) {
            app_.store_calls.set_colour(k, static_cast<std::uint8_t>(work.link & 0xFF));
        }
    }
}

namespace {

// Whether a change to the database could be made: its files and its directory (where the
// rollback journal of a change is kept) can be written.
bool database_writable(const platform::FileFaults* faults,
                       const std::vector<std::string>& host_paths, const std::string& directory)
{
    if (!platform::host_file::can_write(faults, directory)) {
        return false;
    }
    for (const std::string& path : host_paths) {
        if (!path.empty() && !platform::host_file::can_write(faults, path)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool RecordStore::roll_back_unfinished_change(const std::string& data_host_path)
{
    if (!platform::journal_present(data_host_path)) {
        return true;
    }
    const std::string journal = platform::journal_path_for(data_host_path);
    if (read_only_) {
        const std::string refused = "the database " + host_directory_text(menu_file_name_.view()) +
                                    " cannot be written and holds the journal " + journal +
                                    " of a change that did not end";
        // At start this ends the program, before anything is typed; later it is said, once.
        if (databases_opened_ == 1 || refusing_) {
            throw platform::ProgramExit(1, refused);
        }
        // The row has room for the file names only: the journal is beside the menu file.
        const std::string_view menu = menu_file_name_.view();
        app_.store_calls.show_io_error(std::string(menu.substr(menu.rfind('\\') + 1)) +
                                           " cannot be written, journal " +
                                           std::filesystem::path(journal).filename().string(),
                                       21);
        refusing_ = true;
        return false;
    }
    if (const int error = platform::roll_back_journal(data_host_path, app_.host.drives().faults());
        error != 0) {
        throw platform::ProgramExit(1, "the journal " + journal + " of a change that did not end" +
                                           " cannot be rolled back: " + std::strerror(error));
    }
    app_.store_calls.show_io_error("An unfinished change to the database was undone.", 21);
    return true;
}

bool RecordStore::lock_database()
{
    const auto data = app_.host.drives().existing_host_path(data_file_name_.view());
    if (!data) {
        database_lock_.release();  // a database without records has nothing to guard
        return true;
    }
    if (database_lock_.path() == *data && database_lock_.holds_its_path()) {
        return true;
    }
    if (reserved_lock_.path() == *data && reserved_lock_.holds_its_path()) {
        database_lock_ = std::move(reserved_lock_);
        return true;
    }
    // The lock held so far goes only once the new one is ours.
    platform::FileLock fresh;
    if (fresh.lock(*data, app_.host.drives().faults()) == platform::FileLock::Result::in_use) {
        return false;
    }
    database_lock_ = std::move(fresh);
    return true;
}

bool RecordStore::reserve_database(std::string_view menu_file_name_to_open)
{
    platform::DosDrives& drives = app_.host.drives();
    const std::string data_name = std::string(base_of(menu_file_name_to_open)) + ".DTA";
    const auto data = drives.existing_host_path(data_name);
    reserved_lock_.release();
    if (!data || (database_lock_.path() == *data && database_lock_.holds_its_path())) {
        return true;
    }
    platform::FileLock taken;
    if (taken.lock(*data, drives.faults()) == platform::FileLock::Result::in_use) {
        return false;
    }
    reserved_lock_ = std::move(taken);
    return true;
}

std::string RecordStore::menu_file_of(std::string_view name)
{
    return std::string(base_of(name)) + ".MDF";
}

std::uint16_t RecordStore::menu_file_result(std::string_view name)
{
    platform::RecordFile probe;
    return probe.open(app_.host.drives(), menu_file_of(name), stored_record_size);
}

void RecordStore::open_database()
{
    RunState& run = app_.run;
    const std::string previous = menu_file_name_.str();
    ++databases_opened_;
    bool trying_fallback = false;
    for (;;) {
        enter_database_directory();
        reset_database_state();
        name_database_files();
        app_.files.record_io_result(
            menu_file.open(app_.host.drives(), menu_file_name_.view(), stored_record_size));
        const std::uint16_t failure = app_.files.last_io_result();
        app_.files.record_io_result(0);
        if (failure == platform::dos_error::none) {
            break;
        }
        const std::string_view path = menu_file_name_.view();
        const std::size_t slash = path.rfind('\\');
        const std::string file(path.substr(slash + 1));
        // The directory the menu file was looked for in: the database's own, or the working
        // directory when the name has none.
        std::string dos_directory = slash == std::string_view::npos
                                        ? run.current_directory.str()
                                        : std::string(path.substr(0, slash));
        if (!dos_directory.empty() && dos_directory.back() == ':') {
            dos_directory += '\\';
        }
        const std::string directory = host_directory_text(dos_directory);
        if (trying_fallback) {
            // The fallback exists but cannot be opened: trying it again would never end.
            throw platform::ProgramExit(1, "the menu file " + file + " in " + directory +
                                               " cannot be opened (DOS error " +
                                               std::to_string(failure) + ")");
        }
        if (!app_.files.file_exists(std::string(fallback_database) + ".MDF")) {
            if (failure == platform::dos_error::file_not_found ||
                failure == platform::dos_error::path_not_found) {
                throw platform::ProgramExit(1, "no menu file " + file + " in " + directory);
            }
            throw platform::ProgramExit(1, "the menu file " + file + " in " + directory +
                                               " cannot be opened (DOS error " +
                                               std::to_string(failure) + ")");
        }
        database_name = fallback_database;
        trying_fallback = true;
    }

    const bool locked = lock_database();
    if (!locked) {
        const std::string in_use = "the database " + host_directory_text(menu_file_name_.view()) +
                                   " is in use by another program";
        // Only at start, before anything is typed, does this end the program. Later it is said,
        // and the program goes on with the files it has.
        if (databases_opened_ == 1) {
            throw platform::ProgramExit(1, in_use);
        }
        app_.store_calls.show_io_error(in_use, 21);
    }
    // A writer that replaced the set whole between the open above and the lock has ended by
    // now: the settings are read from the menu file that the name holds once the set is ours.
    if (const std::uint16_t failure =
            menu_file.open(app_.host.drives(), menu_file_name_.view(), stored_record_size);
        failure != platform::dos_error::none) {
        throw platform::ProgramExit(
            1, "the menu file " + host_directory_text(menu_file_name_.view()) +
                   " cannot be opened (DOS error " + std::to_string(failure) + ")");
    }
    {
        platform::DosDrives& drives = app_.host.drives();
        const auto data = drives.existing_host_path(data_file_name_.view());
        const auto lines = drives.existing_host_path(line_file_name_.view());
        const std::string menu = menu_file.host_path();
        read_only_ =
            !database_writable(drives.faults(), {menu, data.value_or(""), lines.value_or("")},
                               std::filesystem::path(menu).parent_path().string());
        // A journal of a set that another program holds belongs to a change it may be making.
        if (data && locked && !roll_back_unfinished_change(*data)) {
            // Refused: the program stays on the database it had.
            database_name = previous;
            open_database();
            refusing_ = false;
            return;
        }
    }
    load_settings();
    show_menu_page(0);
    run.menu_history.at(1).title = settings[10].slot[1].view().substr(0, 30);

    // Today is the system date, but never earlier than the database's heading date.
    run.today = settings_stored[1].modified_word();
    const platform::Date date = app_.host.today();
    const DayCode system_day = day_code(date.year, date.month, date.day);
    if (system_day > run.today) {
        run.today = system_day;
    }
    app_.store_calls.database_opened();
}

}  // namespace torvela
