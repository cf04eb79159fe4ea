#include "platform/SingleInstance.h"

#include "platform/Folders.h"

namespace qw {

SingleInstance::SingleInstance(const QString& name)
    : lock_(GetSystemFolder() + "/" + name + ".lock")
{
    lock_.setStaleLockTime(0);
}

bool SingleInstance::TryAcquire()
{
    if (lock_.isLocked())
        return true;
    // With no stale time, tryLock takes over a lock only when its owner no
    // longer runs, never one of a live process however old.
    return lock_.tryLock(0);
}

}  // namespace qw
