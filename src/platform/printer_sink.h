// The first parallel printer on Linux: a file or device appended to, or a spooler command that
// reads the job on its standard input. A command starts on the first byte of a job; the job
// ends, closing the command's input, when the program's print ends, after 10 seconds without a
// byte, or when the sink is destroyed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvela::platform {

class FileFaults;

class PrinterSink {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds idle_limit{10};

    struct Target {
        enum class Kind { file, command };
        Kind kind = Kind::file;
        std::string where;      // the path, or the shell command
        bool fallback = false;  // the file used when no printer was chosen or found
    };

    // From TORVELA_PRINTER: a path, or "|command". Unset or empty: "|lp -o raw" when lp is on
    // the PATH, otherwise the file LPT1.PRN in the start directory.
    [[nodiscard]] static Target choose(const char* torvela_printer, const char* path,
                                       const std::string& start_directory);

    // faults: the test's fault seam that every write to the sink consults (none in the program).
    explicit PrinterSink(Target target, FileFaults* faults = nullptr);
    ~PrinterSink();
    PrinterSink(const PrinterSink&) = delete;
    PrinterSink& operator=(const PrinterSink&) = delete;

    // Delivers the bytes whole; false (and the error status) when they could not be.
    [[nodiscard]] bool write(std::string_view bytes, Clock::time_point now = Clock::now());
    // 0x90 or 0x09: between jobs, for a file, whether it can be opened now; otherwise whether
    // the last open, start or write succeeded.
    [[nodiscard]] std::uint8_t status() const;
    // Ends the job: closes the file, or the spooler's input (and waits a little for it).
    void end_job();
    // Ends a job that has had no byte for the idle limit.
    void end_idle_job(Clock::time_point now = Clock::now());
    // When end_idle_job has something to do, if a job is open.
    [[nodiscard]] std::optional<Clock::time_point> idle_deadline() const;
    // A spooler that took a job and then ended with an error (lp that found no printer, say)
    // has lost that job: what happened, once, for the user ("lp -o raw ended with status 1").
    // Nothing while every ended job was taken.
    [[nodiscard]] std::optional<std::string> take_job_failure();

    [[nodiscard]] bool job_open() const { return fd_ >= 0; }
    [[nodiscard]] const Target& target() const { return target_; }

private:
    [[nodiscard]] bool open_job();
    void reap_finished();
    void note_spooler_end(int wait_status);

    Target target_;
    FileFaults* faults_;
    int fd_ = -1;
    pid_t child_ = -1;
    std::vector<pid_t> finishing_;            // spoolers whose input is closed and that still run
    std::optional<std::string> job_failure_;  // the last lost job, until it is told
    bool ok_ = true;
    Clock::time_point last_byte_{};
};

}  // namespace torvela::platform
