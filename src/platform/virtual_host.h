// The virtual host of the tests: a script of keys and mouse actions, the screen pages readable
// cell by cell, captured printer bytes and beeps, a fixed date, recorded program runs, and a
// temporary directory mapped as drive C:. A script that runs out ends the run with
// ScriptExhausted, which a test can catch and see; so does a loop that goes on polling for keys
// long after the script has run out.
#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_drives.h"
#include "platform/host.h"
#include "platform/key_queue.h"

namespace torvela::platform {

class ScriptExhausted : public std::exception {
public:
    [[nodiscard]] const char* what() const noexcept override { return "key script exhausted"; }
};

struct ScriptEvent {
    enum class Kind { key, mouse_move, mouse_button, mouse_wheel };
    Kind kind = Kind::key;
    KeyPress key{};
    int rows = 0;                // mouse_move: rows moved, mouse_wheel: notches; down positive
    std::uint16_t buttons = 0;   // mouse_button: the button-state word pressed
    bool with_previous = false;  // delivered together with the event before (type-ahead)
    bool while_busy = false;     // arrives while the program works, seen by key_waiting()
    int busy_ms = 0;             // while_busy: how long the program has worked by then
    std::uint32_t paste = 0;     // key: the paste it came in, 0 when typed
    std::optional<ScreenCell> cell = std::nullopt;  // mouse_button: where a left press landed
};

struct ProgramRun {
    std::string program;
    std::vector<std::string> arguments;
    std::string directory;
    ProgramSetup setup;
};

class VirtualHost : public Host {
public:
    // Makes a fresh temporary directory and maps it as drive C:, the current drive.
    VirtualHost();
    ~VirtualHost() override;
    VirtualHost(const VirtualHost&) = delete;
    VirtualHost& operator=(const VirtualHost&) = delete;

    // Script building.
    VirtualHost& press(KeyPress key);
    VirtualHost& type(std::string_view text);  // one key per character
    // UTF-8 text typed on a UTF-8 terminal: each character the key the terminal's bytes give.
    VirtualHost& type_utf8(std::string_view text);
    // The next keys arrive together with the one before them, as typed ahead.
    VirtualHost& press_ahead(KeyPress key);
    // Text pasted in one bracketed paste ("\n" a line end), arriving together with the key
    // before it; each paste gets its own number.
    VirtualHost& paste(std::string_view text);
    // The same with UTF-8 text, each character the key a UTF-8 terminal's bytes give.
    VirtualHost& paste_utf8(std::string_view text);
    // The next key arrives while the program is busy (printing, searching): the first
    // key_waiting() or flush that finds no key waiting takes it from the script, as a key
    // pressed during a long loop is found by its polls. It arrives busy_ms after the program
    // last stood ready (the virtual clock moves on to then).
    VirtualHost& press_while_busy(KeyPress key, int busy_ms = 0);
    VirtualHost& move_mouse(int rows);
    // Notches of the wheel turned at once (down positive).
    VirtualHost& turn_wheel(int notches);
    VirtualHost& click(std::uint16_t buttons);
    // A left-button press on the screen cell (1-based), as a terminal reports it.
    VirtualHost& click_at(int column, int row);
    [[nodiscard]] std::size_t script_left() const { return script_.size(); }

    // What the run did.
    std::string printer_bytes;
    int printer_jobs_ended = 0;  // prints ended for the printer (a spooler's job closed)
    int beeps = 0;
    std::vector<int> tones;
    int presents = 0;
    // The text of the screen at each wait for a key (rows joined by "\n"), newest last: what
    // the user was shown, also when a later screen covers it.
    std::vector<std::string> waited_screens;
    std::vector<ProgramRun> program_runs;

    // Settings a test may change.
    Date date{2026, 12, 23};
    bool printer_fails = false;
    int printer_fails_next = 0;  // so many writes fail, then the printer takes them again
    bool printer_configured = true;
    std::string printer_fallback;  // what printer_fallback_file reports
    // When set, the status byte the printer service reports, whatever the settings above say.
    std::optional<std::uint8_t> printer_status_report;
    int program_status = 0;
    // When set, run_program really runs the program (for tests of commands' effects).
    bool execute_programs = false;
    std::map<std::string, std::string> variables;

    [[nodiscard]] const std::filesystem::path& root() const { return root_; }
    // The virtual clock in milliseconds: it moves only when a key arrives while busy.
    [[nodiscard]] std::int64_t clock_ms() const { return clock_ms_; }

    void present(const VideoMemory& video) override;
    [[nodiscard]] bool key_waiting() override;
    KeyPress take_key() override;
    void wait_input(const VideoMemory& video) override;
    void mark_ready() override;
    std::optional<KeyPress> discard_keys_typed_while_busy(int busy_ms) override;
    [[nodiscard]] bool key_pressed_during_work() override;
    int discard_rest_of_paste() override { return waiting_keys_.discard_rest_of_paste(); }
    [[nodiscard]] std::uint32_t paste_of_last_key() const override
    {
        return waiting_keys_.last_paste();
    }
    [[nodiscard]] int mouse_vertical() override;
    [[nodiscard]] std::uint16_t mouse_press_state() override;
    [[nodiscard]] std::uint16_t mouse_release_state() override;
    void mouse_reset() override;
    [[nodiscard]] int take_mouse_wheel() override;
    [[nodiscard]] std::optional<ScreenCell> take_left_press_cell() override;
    void mouse_hide() override {}
    void tone(int frequency_hz, int duration_ms) override;
    [[nodiscard]] Date today() override { return date; }
    [[nodiscard]] bool printer_write(std::string_view bytes) override;
    [[nodiscard]] std::uint8_t printer_status() override;
    void printer_end_job() override { ++printer_jobs_ended; }
    [[nodiscard]] std::string printer_fallback_file() override { return printer_fallback; }
    int run_program(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& directory, const ProgramSetup& setup = {}) override;
    [[nodiscard]] std::optional<std::string> environment(const std::string& name) override;
    [[nodiscard]] DosDrives& drives() override { return *drives_; }
    // The fault seam of every file change made through the drives: a test arms it to make a
    // chosen change fail or end the process.
    [[nodiscard]] FileFaults& faults() { return faults_; }

private:
    void deliver_next(bool waited);
    void deliver_while_busy();

    std::filesystem::path root_;
    FileFaults faults_;
    std::unique_ptr<DosDrives> drives_;
    std::deque<ScriptEvent> script_;
    KeyQueue waiting_keys_;
    std::uint32_t paste_count_ = 0;
    // Polls in a row that found no key with the script used up; at the limit the run ends. A
    // loop that polls without waiting (a file shown without waiting) runs this many rounds
    // before its test can look at the screen, so the limit is no larger than it must be.
    static constexpr int empty_poll_limit = 20'000;
    int empty_polls_ = 0;
    std::int64_t clock_ms_ = 0;
    std::optional<ScreenCell> press_cell_;
    int mouse_rows_ = 12;  // pointer row, 0-based; reset puts it in the middle
    int wheel_notches_ = 0;
    std::uint16_t pending_press_ = 0;
};

}  // namespace torvela::platform
