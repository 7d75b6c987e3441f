// posix_spawn with a change of directory for the child only.
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace torvela::platform {

int run_process(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& directory)
{
    std::vector<std::string> argv_text;
    argv_text.push_back(program);
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : argv_text) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    // The child changes directory between fork and exec, so the parent's own working
    // directory never moves under it.
    const pid_t pid = fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        // The program starts with the signal actions and mask of a fresh process, whatever
        // the caller ignores or blocks for itself.
        for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGHUP, SIGTERM, SIGXFSZ}) {
            signal(sig, SIG_DFL);
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (!directory.empty() && chdir(directory.c_str()) != 0) {
            _exit(127);
        }
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return -1;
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
