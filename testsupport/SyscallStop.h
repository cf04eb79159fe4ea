#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

// A system call as a child process enters it: its number (SYS_... of
// <sys/syscall.h>) and its arguments.
struct SystemCall {
    long number = -1;
    std::array<std::uint64_t, 6> arguments{};
};

struct StoppedRun {
    int result = -1;      // what the work returned; -1 when it could not run or was killed
    bool stopped = false;  // whether it was stopped at the call asked for
    QString whyNot;       // why it could not be watched at all (no ptrace here)
};

// Runs `work` in a child process as RunAsUser does (as the user `id` when we
// run as root) and watches its system calls with ptrace: at the entry of the
// first one that `stopAt` accepts, the child stands still while
// `whileStopped` runs, then it goes on unwatched. So a test can act at an
// exact point inside the work, as another process would that came just
// then.
StoppedRun RunAsUserStoppedAt(unsigned id, const std::function<bool(const SystemCall&)>& stopAt,
                              const std::function<void()>& whileStopped, const std::function<int()>& work);
