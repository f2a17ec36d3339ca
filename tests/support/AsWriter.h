// Permission bits decide nothing for root, and CI runs as root: the cases
// that depend on them run in a child process that has dropped to uid and gid
// 65534 (as the current user when not run as root) and tell their outcome by
// exit status. POSIX only.
#pragma once

#include <cstdio>
#include <functional>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brevolin::test {

constexpr uid_t kNobody = 65534;

inline bool runningAsRoot() {
    return ::geteuid() == 0;
}

// The exit status of body run in a child as the writer: 250 when the child
// could not drop to kNobody, 251 when body threw; -signal if it was killed.
// The child never returns into the test program.
inline int inChildAsWriter(const std::function<int()> &body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (runningAsRoot() &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(250);
        int status = 251;
        try {
            status = body();
        } catch (...) {
        }
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

} // namespace brevolin::test
