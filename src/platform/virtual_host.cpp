// The virtual host: scripted input, captured output, a temporary C: drive.
#include "platform/virtual_host.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "platform/key_decoder.h"
#include "platform/process.h"

namespace torvela::platform {

namespace {

std::filesystem::path make_temporary_directory()
{
    const auto base = std::filesystem::temp_directory_path() / "torvela-test-XXXXXX";
    std::string pattern = base.string();
    // mkdtemp writes the name it chose over the X's in place, so it needs a writable buffer, and
    // it creates the directory itself, giving each host its own.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    return pattern;
}

}  // namespace

VirtualHost::VirtualHost() : root_(make_temporary_directory())
{
    // The drives get the address of faults_, which is declared before drives_ and so is destroyed
    // after it; keep that order.
    drives_ = std::make_unique<DosDrives>(DosDrives::DriveTable{{'C', root_.string()}}, 'C', false,
                                          &faults_);
}

VirtualHost::~VirtualHost()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor; the
    // directory is then simply left behind.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

VirtualHost& VirtualHost::press(KeyPress key)
{
    // Not joined to the event before it, so this key is held back until a wait of its own.
    script_.push_back(ScriptEvent{ScriptEvent::Kind::key, key, 0, 0, false});
    return *this;
}

VirtualHost& VirtualHost::type(std::string_view text)
{
    for (char c : text) {
        // One key per byte: a UTF-8 character of two bytes would arrive as two keys, which is why
        // type_utf8 exists. The cast keeps bytes from 128 up from turning negative.
        press(KeyPress{static_cast<std::uint8_t>(c), 0});
    }
    return *this;
}

VirtualHost& VirtualHost::type_utf8(std::string_view text)
{
    for (const DecodedInput& input : decode_all(text)) {
        // Decoded input that is not a key is dropped.
        if (input.kind == DecodedInput::Kind::key) {
            press(input.key);
        }
    }
    return *this;
}

VirtualHost& VirtualHost::press_ahead(KeyPress key)
{
    script_.push_back(ScriptEvent{ScriptEvent::Kind::key, key, 0, 0, true});
    return *this;
}

VirtualHost& VirtualHost::paste(std::string_view text)
{
    // Counted up before use, so pastes are numbered from 1 and 0 stays free for typed keys.
    ++paste_count_;
    for (const char c : text) {
        const KeyPress key =
            c == '\n' ? KeyPress{13, 0} : KeyPress{static_cast<std::uint8_t>(c), 0};
        ScriptEvent event{ScriptEvent::Kind::key, key, 0, 0, true};
        event.paste = paste_count_;
        script_.push_back(event);
    }
    return *this;
}

VirtualHost& VirtualHost::paste_utf8(std::string_view text)
{
    ++paste_count_;
    for (const DecodedInput& input : decode_all(text)) {
        if (input.kind == DecodedInput::Kind::key) {
            // Line ends come out of the decoder as code 10 and are turned into Enter, as in paste.
            const KeyPress key = input.key.code == 10 ? KeyPress{13, 0} : input.key;
            ScriptEvent event{ScriptEvent::Kind::key, key, 0, 0, true};
            event.paste = paste_count_;
            script_.push_back(event);
        }
    }
    return *this;
}

VirtualHost& VirtualHost::press_while_busy(KeyPress key, int busy_ms)
{
    // If the program reaches wait_input before it polls, the key is delivered there as an ordinary
    // one and busy_ms has no effect.
    ScriptEvent event{ScriptEvent::Kind::key, key, 0, 0, false};
    event.while_busy = true;
    event.busy_ms = busy_ms;
    script_.push_back(event);
    return *this;
}

VirtualHost& VirtualHost::turn_wheel(int notches)
{
    script_.push_back(ScriptEvent{ScriptEvent::Kind::mouse_wheel, {}, notches, 0, false});
    return *this;
}

VirtualHost& VirtualHost::move_mouse(int rows)
{
    script_.push_back(ScriptEvent{ScriptEvent::Kind::mouse_move, {}, rows, 0, false});
    return *this;
}

VirtualHost& VirtualHost::click(std::uint16_t buttons)
{
    script_.push_back(ScriptEvent{ScriptEvent::Kind::mouse_button, {}, 0, buttons, false});
    return *this;
}

VirtualHost& VirtualHost::click_at(int column, int row)
{
    ScriptEvent event{ScriptEvent::Kind::mouse_button, {}, 0, mouse_left, false};
    event.cell = ScreenCell{column, row};
    script_.push_back(event);
    return *this;
}

std::optional<ScreenCell> VirtualHost::take_left_press_cell()
{
    // Reading clears the cell, so one press is reported once; a press from click carries no cell
    // and gives nothing.
    auto cell = press_cell_;
    press_cell_.reset();
    return cell;
}

void VirtualHost::present(const VideoMemory& /*video*/) { ++presents; }

void VirtualHost::deliver_while_busy()
{
    // Only the front event counts, so a busy key never overtakes earlier input, and at most one is
    // delivered per call.
    if (waiting_keys_.empty() && !script_.empty() && script_.front().while_busy) {
        // The clock moves before delivery because the key is stamped with it. Ready at 1000 with
        // busy_ms 300 gives 1300; a clock already at 1500 stays there, as it must not run
        // backwards.
        clock_ms_ = std::max(clock_ms_, waiting_keys_.ready_ms() + script_.front().busy_ms);
        deliver_next(false);
    }
}

bool VirtualHost::key_waiting()
{
    deliver_while_busy();
    if (waiting_keys_.empty() && script_.empty() && pending_press_ == 0) {
        // A loop that only polls would spin for ever once the script is used up.
        if (++empty_polls_ >= empty_poll_limit) {
            throw ScriptExhausted();
        }
    } else {
        empty_polls_ = 0;
    }
    return !waiting_keys_.empty();
}

KeyPress VirtualHost::take_key()
{
    if (waiting_keys_.empty()) {
        return {};
    }
    return waiting_keys_.pop();
}

// Stamps the queue with the virtual clock; the busy_ms of a later busy key is counted from this
// moment.
void VirtualHost::mark_ready() { waiting_keys_.mark_ready(clock_ms_); }

bool VirtualHost::key_pressed_during_work()
{
    // The scripted key has to be in the queue before the question is put to it, or a key due
    // during this work would be missed.
    deliver_while_busy();
    return waiting_keys_.first_came_during_work();
}

std::optional<KeyPress> VirtualHost::discard_keys_typed_while_busy(int busy_ms)
{
    deliver_while_busy();
    return waiting_keys_.discard_typed_while_busy(busy_ms);
}

void VirtualHost::deliver_next(bool waited)
{
    // Copied because pop_front destroys the element. The script must not be empty here; both
    // callers check that first.
    const ScriptEvent event = script_.front();
    script_.pop_front();
    switch (event.kind) {
    case ScriptEvent::Kind::key:
        if (waited) {
            waiting_keys_.push_waited(event.key, event.paste);
        } else {
            waiting_keys_.push_busy(event.key, clock_ms_, event.paste);
        }
        break;
    case ScriptEvent::Kind::mouse_move: mouse_rows_ += event.rows; break;
    case ScriptEvent::Kind::mouse_wheel: wheel_notches_ += event.rows; break;
    case ScriptEvent::Kind::mouse_button:
        pending_press_ = event.buttons;
        // Set even when the event has no cell, so that the cell of an earlier click cannot be
        // taken for this one's.
        press_cell_ = event.cell;
        break;
    }
}

void VirtualHost::wait_input(const VideoMemory& video)
{
    present(video);
    std::string text;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            text += static_cast<char>(video.character_at(column, row));
        }
        text += '\n';
    }
    // Recorded before the script is checked, so the last screen can still be read after
    // ScriptExhausted.
    waited_screens.push_back(std::move(text));
    // Input left from an earlier delivery answers this wait without using up the script. A mouse
    // move does not count, since it only changes the pointer's row.
    if (!waiting_keys_.empty() || pending_press_ != 0 || wheel_notches_ != 0) {
        return;
    }
    if (script_.empty()) {
        throw ScriptExhausted();
    }
    deliver_next(true);
    // After press(A), press_ahead(B), press(C), the first wait delivers A and B together; C comes
    // with a later wait, once both are taken.
    while (!script_.empty() && script_.front().with_previous) {
        deliver_next(true);
    }
}

// Eight units to a text row: the middle row 12 reads as 96.
int VirtualHost::mouse_vertical() { return mouse_rows_ * 8; }

std::uint16_t VirtualHost::mouse_press_state()
{
    // Reading uses the press up; until then it keeps wait_input from delivering more.
    const std::uint16_t state = pending_press_;
    pending_press_ = 0;
    return state;
}

// The script has no release events, so there is never one to report.
std::uint16_t VirtualHost::mouse_release_state() { return 0; }

void VirtualHost::mouse_reset() { mouse_rows_ = 12; }

int VirtualHost::take_mouse_wheel()
{
    const int notches = wheel_notches_;
    wheel_notches_ = 0;
    return notches;
}

void VirtualHost::tone(int frequency_hz, int /*duration_ms*/)
{
    // A warning beep starts with its 300 Hz tone; each one counts once.
    tones.push_back(frequency_hz);
    if (frequency_hz == 300) {
        ++beeps;
    }
}

bool VirtualHost::printer_write(std::string_view bytes)
{
    if (printer_fails || !printer_configured) {
        return false;
    }
    // Checked after the lasting failures, which therefore do not use up the count. With 2 set, two
    // writes are refused and the third is stored; refused bytes are not kept.
    if (printer_fails_next > 0) {
        --printer_fails_next;
        return false;
    }
    printer_bytes.append(bytes);
    return true;
}

std::uint8_t VirtualHost::printer_status()
{
    if (printer_status_report) {
        return *printer_status_report;
    }
    // Writes still due to fail through printer_fails_next do not show in the status.
    return (printer_fails || !printer_configured) ? printer_error_status : printer_ready_status;
}

int VirtualHost::run_program(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& directory, const ProgramSetup& setup)
{
    // Recorded before anything is started, so the run is listed however it ends.
    program_runs.push_back(ProgramRun{program, arguments, directory, setup});
    if (execute_programs) {
        return run_process(program, arguments, directory, setup);
    }
    return program_status;
}

std::optional<std::string> VirtualHost::environment(const std::string& name)
{
    // Looks only in variables, never in the real environment, so a test does not depend on the
    // machine it runs on.
    const auto it = variables.find(name);
    if (it == variables.end()) {
        return std::nullopt;
    }
    return it->second;
}

}  // namespace torvela::platform
