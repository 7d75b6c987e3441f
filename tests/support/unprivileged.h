// Runs a check where permissions hold: root may write anything, so as root the check runs in a
// child process that has become the user and group "nobody" first. The files the check uses
// must be reachable by that user (a folder of mode 0555 or 0777, files of mode 0666).
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace torvela::testing {

inline constexpr uid_t nobody_id = 65534;

// True when the check ran and returned true.
inline bool holds_without_privileges(const std::function<bool()>& check)
{
    if (::geteuid() != 0) {
        return check();
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody_id) != 0 || ::setuid(nobody_id) != 0) {
            ::_exit(2);
        }
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace torvela::testing
