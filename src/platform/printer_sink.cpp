// The printer sink: appending to a file or device, or piping into a spooler command.
#include "platform/printer_sink.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <utility>

#include "platform/host_files.h"

namespace torvela::platform {

namespace {

constexpr std::uint8_t ready_status = 0x90;
constexpr std::uint8_t error_status = 0x09;

bool executable_on_path(const std::string& name, const char* path)
{
    if (path == nullptr) {
        return false;
    }
    std::string_view rest(path);
    while (true) {
        const std::size_t colon = rest.find(':');
        std::string candidate(rest.substr(0, colon));
        if (candidate.empty()) {
            candidate.push_back('.');
        }
        candidate.push_back('/');
        candidate.append(name);
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        if (colon == std::string_view::npos) {
            return false;
        }
        rest.remove_prefix(colon + 1);
    }
}

// Writes everything, each write checked (and inside the fault seam). SIGPIPE is held back
// around the write, so a spooler that has ended gives EPIPE here instead of ending the
// program; a SIGPIPE it caused is taken off again.
bool write_all(FileFaults* faults, int fd, std::string_view bytes)
{
    sigset_t pipe_signal;
    sigset_t previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    const int error = host_file::write_all(faults, fd, bytes.data(), bytes.size(), std::nullopt);
    if (error == EPIPE) {
        const timespec no_wait{0, 0};
        while (sigtimedwait(&pipe_signal, nullptr, &no_wait) > 0) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return error == 0;
}

// The length of a plain file, or nothing for a device.
std::optional<off_t> plain_file_length(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return info.st_size;
}

// The fallback file is the program's own: it is never appended to through a symbolic link
// (the open refuses one) or a hard link.
bool has_one_name(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

// Whether the file could be opened for appending: an existing file that may be written (for
// the program's own file, not through a link), or a new one in a folder that may be written.
bool file_can_be_opened(const std::string& file, bool own)
{
    struct stat info {};
    if (own && lstat(file.c_str(), &info) == 0 && (!S_ISREG(info.st_mode) || info.st_nlink != 1)) {
        return false;
    }
    if (stat(file.c_str(), &info) == 0) {
        return access(file.c_str(), W_OK) == 0;
    }
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : file.substr(0, slash);
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

PrinterSink::Target PrinterSink::choose(const char* torvela_printer, const char* path,
                                        const std::string& start_directory)
{
    if (torvela_printer != nullptr && *torvela_printer != '\0') {
        const std::string value(torvela_printer);
        if (value.front() == '|') {
            return Target{Target::Kind::command, value.substr(1)};
        }
        return Target{Target::Kind::file, value};
    }
    if (executable_on_path("lp", path)) {
        return Target{Target::Kind::command, "lp -o raw"};
    }
    std::string file = start_directory;
    if (file.empty() || file.back() != '/') {
        file.push_back('/');
    }
    file.append("LPT1.PRN");
    return Target{Target::Kind::file, file, true};
}

PrinterSink::PrinterSink(Target target, FileFaults* faults)
    : target_(std::move(target)), faults_(faults)
{
}

PrinterSink::~PrinterSink()
{
    end_job();
    // Give spoolers that still run a moment to finish; the rest are left to themselves.
    for (int i = 0; i < 100 && !finishing_.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        reap_finished();
    }
}

bool PrinterSink::open_job()
{
    if (target_.kind == Target::Kind::file) {
        const int no_link = target_.fallback ? O_NOFOLLOW : 0;
        fd_ = ::open(target_.where.c_str(),
                     O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | no_link, 0666);
        if (fd_ >= 0 && target_.fallback && !has_one_name(fd_)) {
            close(fd_);
            fd_ = -1;
        }
        return fd_ >= 0;
    }
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        return false;
    }
    if (pid == 0) {
        // The spooler: the job on its input, its own output kept off the screen, and a process
        // group of its own so that keys given to another program never reach it.
        setpgid(0, 0);
        dup2(pipe_fds[0], STDIN_FILENO);
        const int null_fd = ::open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
            dup2(null_fd, STDOUT_FILENO);
            dup2(null_fd, STDERR_FILENO);
        }
        for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) {
            signal(sig, SIG_DFL);
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execl("/bin/sh", "sh", "-c", target_.where.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_fds[0]);
    fd_ = pipe_fds[1];
    child_ = pid;
    return true;
}

bool PrinterSink::write(std::string_view bytes, Clock::time_point now)
{
    reap_finished();
    if (fd_ < 0 && !open_job()) {
        ok_ = false;
        return false;
    }
    last_byte_ = now;
    const auto length_before = plain_file_length(fd_);
    if (!write_all(faults_, fd_, bytes)) {
        // A file keeps no part of what failed (a full disk took half of it, say), so that the
        // write can be tried again whole.
        if (length_before) {
            (void)host_file::truncate(faults_, fd_, static_cast<std::uint64_t>(*length_before));
        }
        ok_ = false;
        end_job();             // the next write opens or starts the sink again
        job_failure_.reset();  // the failed write is told as the printer not being ready
        return false;
    }
    ok_ = true;
    return true;
}

// Between jobs a file is ready when it could be opened for appending now, so that a print to a
// folder that does not exist is refused before it starts, and ready again once it exists.
std::uint8_t PrinterSink::status() const
{
    if (fd_ < 0 && target_.kind == Target::Kind::file) {
        return file_can_be_opened(target_.where, target_.fallback) ? ready_status : error_status;
    }
    return ok_ ? ready_status : error_status;
}

void PrinterSink::end_job()
{
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (child_ > 0) {
        finishing_.push_back(child_);
        child_ = -1;
        // A spooler usually takes its job at once; wait a little so that it is handed over
        // before the program goes on, without hanging on one that never ends.
        for (int i = 0; i < 200 && !finishing_.empty(); ++i) {
            reap_finished();
            if (!finishing_.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
}

void PrinterSink::end_idle_job(Clock::time_point now)
{
    reap_finished();
    if (fd_ >= 0 && now - last_byte_ >= idle_limit) {
        end_job();
    }
}

std::optional<PrinterSink::Clock::time_point> PrinterSink::idle_deadline() const
{
    if (fd_ < 0) {
        return std::nullopt;
    }
    return last_byte_ + idle_limit;
}

std::optional<std::string> PrinterSink::take_job_failure()
{
    reap_finished();
    return std::exchange(job_failure_, std::nullopt);
}

void PrinterSink::reap_finished()
{
    std::erase_if(finishing_, [this](pid_t pid) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            note_spooler_end(status);
        }
        return done == pid || (done < 0 && errno == ECHILD);
    });
}

// A spooler that exits with 0 has taken its job; any other end loses it.
void PrinterSink::note_spooler_end(int wait_status)
{
    if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) {
        return;
    }
    job_failure_ =
        target_.where + (WIFEXITED(wait_status)
                             ? " ended with status " + std::to_string(WEXITSTATUS(wait_status))
                             : " was stopped by signal " + std::to_string(WTERMSIG(wait_status)));
}

}  // namespace torvela::platform
