#pragma once

#include "platform/RegularFile.h"

#include <QString>
#include <sys/stat.h>
#include <vector>

namespace qw {

// One running instance per user and data root, held by flocks that only the
// user can take: no other user can keep the user's instance from starting,
// nor make two of them run. A flock ends with its holder, also when it is
// killed, and is not passed on to the commands it starts.
//
// A data root of the user's own is locked itself where nobody else may read
// it, which works also where no file can be created in it (a read-only or full
// file system); else by an owner-only file "<name>.lock" in it where nobody
// else may add to it. A data root that offers neither is locked by a file
// named after its device and inode in the folder "quenwick" of each folder
// private to the user that the user's identity gives, whatever the session's
// environment: the runtime folder /run/user/<uid> and ".cache" in the home
// folder of the user's passwd entry. Both are locked because the runtime
// folder comes and goes with the user's sessions.
class SingleInstance final {
public:
    explicit SingleInstance(const QString& name);
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another process of the user holds the data root. True when
    // this process now holds it, and also when no lock can be had anywhere
    // (the data root cannot even be examined, or no folder can hold a lock):
    // only an instance that runs refuses a start.
    [[nodiscard]] bool TryAcquire();

private:
    enum class Lock { Held, Busy, Unavailable };
    Lock LockDataRoot(int root, const struct stat& info);
    Lock LockPrivately(const struct stat& root);
    Lock Take(FileDescriptor fd);

    QString name_;
    QString folder_;
    std::vector<FileDescriptor> locks_;
    bool passed_ = false;
};

// The process's own answer for the instance `name` on the current data root:
// the first call tries the lock (SingleInstance::TryAcquire) and, when it may
// run, holds it until the process ends; every later call gives the same
// answer. So every part of a program that asks (its start before it touches
// anything the running instance uses, the application-information component)
// is told the same, and none of them takes the lock from another.
[[nodiscard]] bool HoldInstanceLock(const QString& name);

}  // namespace qw
