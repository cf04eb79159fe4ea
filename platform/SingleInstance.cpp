#include "platform/SingleInstance.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qw {

namespace {

// An open folder that is the user's own and has none of the `forbidden` mode bits.
bool isOwnFolder(int fd, mode_t forbidden)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & forbidden) == 0;
}

// The owner-only folder "quenwick" in `base`, made when missing; none unless
// `base` is the user's own and nobody else may add to it, so that no other
// user can have made the folder or anything in it.
FileDescriptor openPrivateFolder(const QString& base)
{
    if (base.isEmpty() || QDir::isRelativePath(base))
        return {};
    const QByteArray path = QFile::encodeName(base);
    ::mkdir(path.constData(), 0700);  // a cache folder may not exist yet
    const FileDescriptor parent(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.isOpen() || !isOwnFolder(parent.get(), S_IWGRP | S_IWOTH))
        return {};
    ::mkdirat(parent.get(), "quenwick", 0700);
    FileDescriptor folder(::openat(parent.get(), "quenwick", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen() || !isOwnFolder(folder.get(), S_IRWXG | S_IRWXO))
        return {};
    return folder;
}

}  // namespace

SingleInstance::SingleInstance(const QString& name)
    : name_(name), folder_(GetSystemFolder()), lock_(folder_ + "/" + name + ".lock")
{
    lock_.setStaleLockTime(0);
}

// Keeps `fd` open while its lock is held. Close-on-exec: a command started by
// the program must not keep the lock after the program ends.
SingleInstance::Lock SingleInstance::Take(FileDescriptor fd)
{
    if (!fd.isOpen())
        return Lock::Unavailable;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
        lockFd_ = std::move(fd);
        return Lock::Held;
    }
    return errno == EWOULDBLOCK ? Lock::Busy : Lock::Unavailable;
}

SingleInstance::Lock SingleInstance::LockFolder()
{
    return Take(FileDescriptor(::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
}

SingleInstance::Lock SingleInstance::LockFile()
{
    // With no stale time, tryLock takes over a lock only when its owner no
    // longer runs, never one of a live process however old.
    if (lock_.tryLock(0))
        return Lock::Held;
    return lock_.error() == QLockFile::LockFailedError ? Lock::Busy : Lock::Unavailable;
}

SingleInstance::Lock SingleInstance::LockPrivately()
{
    struct stat root {};
    if (::stat(QFile::encodeName(folder_).constData(), &root) != 0)
        return Lock::Unavailable;
    const QByteArray file =
        QFile::encodeName(QStringLiteral("%1-%2-%3.lock").arg(name_).arg(root.st_dev).arg(root.st_ino));
    const QString bases[] = {qEnvironmentVariable("XDG_RUNTIME_DIR"),
                             QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)};
    for (const QString& base : bases) {
        const FileDescriptor folder = openPrivateFolder(base);
        if (!folder.isOpen())
            continue;
        const Lock lock = Take(FileDescriptor(::openat(folder.get(), file.constData(),
                                                       O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600)));
        if (lock != Lock::Unavailable)
            return lock;
    }
    return Lock::Unavailable;
}

bool SingleInstance::TryAcquire()
{
    if (held_)
        return true;
    Lock lock = LockFolder();
    if (lock == Lock::Unavailable)
        lock = LockFile();
    if (lock == Lock::Unavailable)
        lock = LockPrivately();
    held_ = lock == Lock::Held;
    return held_;
}

}  // namespace qw
