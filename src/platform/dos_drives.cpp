// Placeholder until the DOS drives are built: every operation fails.
#include "platform/dos_drives.h"

namespace torvela::platform {

struct DosDrives::State {
    DriveTable drives;
    char current = 'C';
};

DosDrives::DosDrives(DriveTable drives, char current_drive) : state_(std::make_shared<State>())
{
    state_->drives = std::move(drives);
    state_->current = current_drive;
}
DosDrives::DriveTable DosDrives::table_from_environment(const std::string& start, const std::string&,
                                                        const char*)
{
    return {{'C', start}};
}
const DosDrives::DriveTable& DosDrives::drives() const { return state_->drives; }
std::string DosDrives::current_directory() const { return std::string(1, state_->current) + ":\\"; }
char DosDrives::current_drive() const { return state_->current; }
std::uint16_t DosDrives::change_directory(std::string_view) { return dos_error::path_not_found; }
std::string DosDrives::full_path(std::string_view p) const { return std::string(p); }
std::optional<std::string> DosDrives::existing_host_path(std::string_view) { return std::nullopt; }
std::optional<std::string> DosDrives::host_path_for_create(std::string_view) { return std::nullopt; }
std::optional<std::string> DosDrives::dos_path_of_host(const std::string&) { return std::nullopt; }
std::vector<DirEntry> DosDrives::find(std::string_view, std::uint8_t) { return {}; }
std::uint16_t DosDrives::remove_file(std::string_view) { return dos_error::file_not_found; }
bool wildcard_match(std::string_view, std::string_view) { return false; }
std::string canonical_name(std::string_view n) { return std::string(n); }
bool is_short_name(std::string_view) { return false; }

RecordFile::~RecordFile() = default;
std::uint16_t RecordFile::open(DosDrives&, std::string_view, std::size_t, bool) { return dos_error::file_not_found; }
void RecordFile::close() {}
bool RecordFile::is_open() const { return false; }
std::uint16_t RecordFile::read(std::uint32_t, void*) { return dos_error::file_not_open; }
std::uint16_t RecordFile::write(std::uint32_t, const void*) { return dos_error::file_not_open; }
std::uint32_t RecordFile::record_count() const { return 0; }

TextInput::~TextInput() = default;
std::uint16_t TextInput::open(DosDrives&, std::string_view) { return dos_error::file_not_found; }
void TextInput::close() {}
bool TextInput::is_open() const { return false; }
std::uint16_t TextInput::read_line(std::string&) { return dos_error::disk_read_error; }
bool TextInput::at_end() { return true; }
bool TextInput::fill() { return false; }

TextOutput::~TextOutput() = default;
std::uint16_t TextOutput::open(DosDrives&, std::string_view, bool) { return dos_error::path_not_found; }
void TextOutput::close() {}
bool TextOutput::is_open() const { return false; }
std::uint16_t TextOutput::write_line(std::string_view) { return dos_error::file_not_open; }
std::uint16_t TextOutput::write(std::string_view) { return dos_error::file_not_open; }

BlockFile::~BlockFile() = default;
std::uint16_t BlockFile::open(DosDrives&, std::string_view) { return dos_error::file_not_found; }
void BlockFile::close() {}
bool BlockFile::is_open() const { return false; }
std::uint64_t BlockFile::size() const { return 0; }
std::size_t BlockFile::read(std::uint64_t, void*, std::size_t) { return 0; }

}  // namespace torvela::platform
