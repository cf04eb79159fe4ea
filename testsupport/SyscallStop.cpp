/*
 * Runs a child under ptrace and halts it at one chosen system call entry. The child asks to be
 * traced and stops itself before it switches user or works, so the parent can set its options
 * first; the parent then steps it from stop to stop with PTRACE_SYSCALL. At the first entry stopAt
 * accepts, whileStopped runs, the child is detached to finish unwatched, and its exit status
 * becomes result.
 */
#include "SyscallStop.h"

#include <cerrno>
#include <csignal>
#include <grp.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Exit codes the child uses for its own failures; either leaves result at -1.
constexpr int kNotTraced = 254;
constexpr int kNoUser = 255;

int waitFor(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

}  // namespace

StoppedRun RunAsUserStoppedAt(unsigned id, const std::function<bool(const SystemCall&)>& stopAt,
                              const std::function<void()>& whileStopped, const std::function<int()>& work)
{
    StoppedRun run;
    const pid_t child = ::fork();
    if (child < 0) {
        run.whyNot = QStringLiteral("fork failed");
        return run;
    }
    if (child == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(kNotTraced);
        ::raise(SIGSTOP);
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0))
            ::_exit(kNoUser);
        ::_exit(work() & 0xff);
    }

    int status = waitFor(child);
    if (status != -1 && WIFSTOPPED(status)
        && ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) == 0) {
        int signal = 0;
        while (::ptrace(PTRACE_SYSCALL, child, nullptr, signal) == 0) {
            status = waitFor(child);
            if (status == -1 || !WIFSTOPPED(status))
                break;
            signal = 0;
            if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
                // A signal for the child (a lease break, say): it gets it.
                signal = WSTOPSIG(status) == SIGSTOP ? 0 : WSTOPSIG(status);
                continue;
            }
            // Exit stops and failed queries are passed over, so each call is offered to stopAt
            // once, at its entry.
            __ptrace_syscall_info info{};
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0
                || info.op != PTRACE_SYSCALL_INFO_ENTRY)
                continue;
            SystemCall call;
            call.number = static_cast<long>(info.entry.nr);
            for (size_t i = 0; i < call.arguments.size(); ++i)
                call.arguments[i] = info.entry.args[i];
            if (stopAt(call)) {
                run.stopped = true;
                whileStopped();
                ::ptrace(PTRACE_DETACH, child, nullptr, 0);
                status = waitFor(child);
                break;
            }
        }
    }
    // Still stopped here when stepping failed or the options could not be set: the child is killed
    // and reaped, leaving result at -1.
    if (status != -1 && WIFSTOPPED(status)) {
        ::kill(child, SIGKILL);
        status = waitFor(child);
    }
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == kNotTraced)
        run.whyNot = QStringLiteral("ptrace is not allowed here");
    else if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) != kNoUser)
        run.result = WEXITSTATUS(status);
    return run;
}
