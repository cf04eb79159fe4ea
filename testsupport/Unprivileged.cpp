/*
 * Forks a child that, under root, drops its groups, gid and uid to the given id before running the
 * work, and hands back the child's exit byte. TextAsUser adds a pipe to carry the work's text back
 * and an alarm to bound its time.
 */
#include "Unprivileged.h"

#include <cerrno>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

int RunAsUser(unsigned id, const std::function<int()>& work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // setgroups and setgid need root, so they must come before setuid. A failure exits with
        // 255.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0))
            ::_exit(255);
        ::_exit(work() & 0xff);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // A killed child, or one exiting with 255, yields -1. Results are masked to one byte, so 256
    // comes back as 0.
    return WIFEXITED(status) && WEXITSTATUS(status) != 255 ? WEXITSTATUS(status) : -1;
}

std::optional<std::string> TextAsUser(unsigned id, const std::function<std::string()>& work, unsigned seconds)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return std::nullopt;
    const int status = RunAsUser(id, [&] {
        ::close(pipe[0]);
        ::alarm(seconds);  // its default action ends the child
        const std::string text = work();
        return ::write(pipe[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1;
    });
    ::close(pipe[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    ::close(pipe[0]);
    if (status != 0)
        return std::nullopt;
    return text;
}
