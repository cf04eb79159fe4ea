#include "platform/SingleInstance.h"

#include "platform/Folders.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qw {

SingleInstance::SingleInstance(const QString& name)
    : folder_(GetSystemFolder()), lock_(folder_ + "/" + name + ".lock")
{
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (folderFd_ >= 0)
        ::close(folderFd_);
}

SingleInstance::FolderLock SingleInstance::LockFolder()
{
    // Close-on-exec: a command started by the program must not keep the lock
    // after the program ends.
    const int fd = ::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FolderLock::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        folderFd_ = fd;
        return FolderLock::Held;
    }
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? FolderLock::Busy : FolderLock::Unavailable;
}

bool SingleInstance::TryAcquire()
{
    if (held_)
        return true;
    switch (LockFolder()) {
    case FolderLock::Held:
        held_ = true;
        return true;
    case FolderLock::Busy:
        return false;
    case FolderLock::Unavailable:
        break;
    }
    // With no stale time, tryLock takes over a lock only when its owner no
    // longer runs, never one of a live process however old.
    if (lock_.tryLock(0)) {
        held_ = true;
        return true;
    }
    // A lock file that cannot even be created tells nothing about other
    // instances; nothing can be written to that data root anyway.
    return lock_.error() != QLockFile::LockFailedError;
}

}  // namespace qw
