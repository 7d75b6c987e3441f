// fork and exec with a change of directory for the child only, an environment and inherited
// descriptors of its own, and the terminal's foreground handed to the child's process group.
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace torvela::platform {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait that may be stopped looks at the stop signal, and how long a program is
// given to go after it has been sent one.
constexpr std::chrono::milliseconds stop_poll_interval{10};
constexpr std::chrono::milliseconds stop_grace{500};

// Makes group the terminal's foreground group. A process of a background group may do so only
// with SIGTTOU held back, which is how a shell takes its terminal back from a job.
void set_foreground(int terminal_fd, pid_t group)
{
    sigset_t ttou;
    sigset_t previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &previous);
    (void)tcsetpgrp(terminal_fd, group);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

[[noreturn]] void exec_child(const std::string& program, char* const* argv, char* const* envp,
                             const std::string& directory, const ProgramSetup& setup,
                             int terminal_fd)
{
    if (terminal_fd >= 0) {
        // A group of its own, and the terminal's foreground before it runs, so that it never
        // reads the terminal as a background job would.
        setpgid(0, 0);
        set_foreground(terminal_fd, getpid());
    }
    // The program starts with the signal actions and mask of a fresh process, whatever the
    // caller ignores or blocks for itself.
    for (int sig :
         {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTOU, SIGTTIN, SIGHUP, SIGTERM, SIGXFSZ}) {
        signal(sig, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int fd : setup.inherited_fds) {
        const int flags = fcntl(fd, F_GETFD);
        if (flags >= 0) {
            fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
        }
    }
    if (!directory.empty() && chdir(directory.c_str()) != 0) {
        _exit(127);
    }
    execvpe(program.c_str(), argv, envp);
    _exit(127);
}

int exit_status(int status)
{
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return -1;
}

// A program stopped by Ctrl-Z: we stop with it, as a shell's job does, and give it the
// terminal again when we are continued.
void stop_with_program(pid_t group, int terminal_fd)
{
    set_foreground(terminal_fd, getpgrp());
    kill(getpid(), SIGSTOP);
    set_foreground(terminal_fd, group);
    kill(-group, SIGCONT);
}

class ProgramWaiter {
public:
    ProgramWaiter(pid_t pid, bool own_group, int terminal_fd, const ProgramWait& wait)
        : pid_(pid), own_group_(own_group), terminal_fd_(terminal_fd), wait_(wait)
    {
    }

    int wait_for_end()
    {
        for (;;) {
            int status = 0;
            const pid_t done = waitpid(pid_, &status, may_stop() ? WNOHANG | WUNTRACED : WUNTRACED);
            if (done == pid_) {
                if (WIFSTOPPED(status)) {
                    if (own_group_) {
                        stop_with_program(pid_, terminal_fd_);
                    }
                    continue;
                }
                return exit_status(status);
            }
            if (done < 0 && errno != EINTR) {
                return -1;
            }
            if (done == 0 && !look_at_stop_signal()) {
                return status_left_running;
            }
        }
    }

private:
    [[nodiscard]] bool may_stop() const { return static_cast<bool>(wait_.stop_signal); }

    // false once the program has had its grace after a stop signal.
    bool look_at_stop_signal()
    {
        const auto now = Clock::now();
        if (sent_ == 0) {
            sent_ = wait_.stop_signal();
            if (sent_ != 0) {
                kill(own_group_ ? -pid_ : pid_, sent_);
                give_up_at_ = now + stop_grace;
            }
        } else if (now >= give_up_at_) {
            return false;
        }
        std::this_thread::sleep_for(stop_poll_interval);
        return true;
    }

    pid_t pid_;
    bool own_group_;
    int terminal_fd_;
    const ProgramWait& wait_;
    int sent_ = 0;
    Clock::time_point give_up_at_{};
};

}  // namespace

std::vector<std::string> environment_with(const ProgramSetup& setup)
{
    std::vector<std::pair<std::string, std::string>> variables = setup.environment;
    if (!setup.path_appended.empty()) {
        const char* own = std::getenv("PATH");
        std::string path;
        if (own != nullptr) {
            path = own;
        } else {
            path.resize(confstr(_CS_PATH, nullptr, 0));
            confstr(_CS_PATH, path.data(), path.size());
            path.resize(std::strlen(path.c_str()));
        }
        for (const std::string& directory : setup.path_appended) {
            path += (path.empty() ? "" : ":") + directory;
        }
        variables.emplace_back("PATH", path);
    }
    std::vector<std::string> result;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& variable : variables) {
            replaced = replaced || variable.first == name;
        }
        if (!replaced) {
            result.emplace_back(text);
        }
    }
    for (const auto& [name, value] : variables) {
        result.push_back(name + "=" + value);
    }
    return result;
}

int run_process(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& directory, const ProgramSetup& setup, const ProgramWait& wait)
{
    // Everything the child needs is made before the fork: between fork and exec it only calls
    // what is safe there.
    std::vector<std::string> argv_text;
    argv_text.push_back(program);
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment_text = environment_with(setup);
    std::vector<char*> envp;
    for (auto& e : environment_text) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    const bool own_group = wait.terminal_fd >= 0 && tcgetpgrp(wait.terminal_fd) == getpgrp();
    const int terminal_fd = own_group ? wait.terminal_fd : -1;

    const pid_t pid = fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        exec_child(program, argv.data(), envp.data(), directory, setup, terminal_fd);
    }
    if (own_group) {
        // The same as the child does, so that neither has to wait for the other.
        setpgid(pid, pid);
        set_foreground(terminal_fd, pid);
    }
    ProgramWaiter waiter(pid, own_group, terminal_fd, wait);
    const int status = waiter.wait_for_end();
    if (own_group) {
        set_foreground(terminal_fd, getpgrp());
    }
    return status;
}

std::string own_program_directory()
{
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) {
        return {};
    }
    path.resize(static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string companion_program(const std::string& name)
{
    const std::string directory = own_program_directory();
    if (!directory.empty()) {
        const std::string beside = directory + "/" + name;
        if (access(beside.c_str(), X_OK) == 0) {
            return beside;
        }
    }
    return name;
}

}  // namespace torvela::platform
