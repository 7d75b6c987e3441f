// File and text helpers: the last I/O result and the I/O flag, file existence, path
// splitting, the one input text file and the one output text file, deleting, the beep.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_drives.h"
#include "store/short_string.h"

namespace torvela {

struct StoreLayer;

class FileHelpers {
public:
    explicit FileHelpers(StoreLayer& app);

    // found, when given, receives the file's directory entry (without the read-only attribute).
    [[nodiscard]] bool file_exists(std::string_view name, platform::DirEntry* found = nullptr);
    void delete_file(std::string_view name);
    void split_path(std::string_view directory, std::string_view name);
    void open_text_input();
    // False when the line was longer than a text line and more than blanks were cut off.
    bool read_text_line();
    void close_text_input();
    // An existing file is appended to, unless replace is set; a file written whole (replaced,
    // or new) only takes the place of the old one when close_output has written all of it. A
    // file of the program's own is never written through a link.
    void open_output(bool replace = false,
                     platform::TextOutput::Owner owner = platform::TextOutput::Owner::user);
    // A line of the output file, cut to a text line's 80 characters.
    void write_output_line(std::string_view text);
    // A line written whole: a printed line with its left margin, as the printer gets it.
    void write_whole_output_line(std::string_view text);
    // Returns the first failure of the output since it was opened (0 when all reached the file).
    // A failure is shown as "NAME (I/O Error)" unless the caller reports it itself.
    enum class Failure { shown, left_to_caller };
    std::uint16_t close_output(Failure failure = Failure::shown);
    void beep();
    // The last I/O result of the system (a DOS code), kept until check_io reads it, and whether
    // the last file operation went well. Every file operation of the program records its
    // result here; the callers look at io_ok.
    void record_io_result(std::uint16_t code) { last_io_result_ = code; }
    [[nodiscard]] std::uint16_t last_io_result() const { return last_io_result_; }
    void set_io_ok(bool ok) { io_ok_ = ok; }
    [[nodiscard]] bool io_ok() const { return io_ok_; }

    // Whether the beep sounds: Alt-Q turns it off and on; every database opened turns it on.
    void toggle_sound() { sound_on_ = !sound_on_; }
    void set_sound_on(bool on) { sound_on_ = on; }
    [[nodiscard]] bool sound_on() const { return sound_on_; }

    ShortString<50> split_directory;
    ShortString<15> split_name;
    ShortString<80> text_line;
    ShortString<50> output_file_name;
    bool output_open = false;

    platform::TextInput input_file;
    platform::TextOutput output_file;

private:
    bool sound_on_ = true;
    bool io_ok_ = true;
    std::uint16_t last_io_result_ = 0;
    StoreLayer& app_;
    std::uint16_t open_failure_ = 0;  // an output that could not be opened, for close_output
};

}  // namespace torvela
