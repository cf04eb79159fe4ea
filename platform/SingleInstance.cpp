#include "platform/SingleInstance.h"

#include "platform/Folders.h"
#include "platform/UserHome.h"

#include <QFile>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qw {

namespace {

// Mode bits through which another user may reach into a folder or a file. With
// an access control list the group bits are its mask, so they bound every
// named user too.
constexpr mode_t kOthersRead = S_IRGRP | S_IROTH;
constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;
constexpr mode_t kOthersAll = S_IRWXG | S_IRWXO;

// Whether the open `fd` is a `type` (S_IFDIR, S_IFREG) of the user's own with
// none of the `forbidden` mode bits.
bool isOwn(int fd, mode_t type, mode_t forbidden)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && (info.st_mode & S_IFMT) == type && info.st_uid == ::geteuid() &&
           (info.st_mode & forbidden) == 0;
}

// The folder `name` in `parent`, made owner-only when missing and never
// reached through a link; none unless it is the user's own without the
// `forbidden` mode bits.
FileDescriptor ownFolderIn(int parent, const char* name, mode_t forbidden)
{
    ::mkdirat(parent, name, 0700);
    FileDescriptor folder(::openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen() || !isOwn(folder.get(), S_IFDIR, forbidden))
        return {};
    return folder;
}

// The lock file `name` in `folder`, made owner-only when missing and never
// reached through a link; none unless it is a regular file of the user's own
// that nobody else may open, so that nobody else can hold it.
FileDescriptor ownLockFileIn(int folder, const QByteArray& name)
{
    constexpr int flags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Open for writing where it can be: a network file system locks only such files.
    FileDescriptor file(::openat(folder, name.constData(), O_RDWR | flags, 0600));
    if (!file.isOpen() && errno == EROFS)
        file = FileDescriptor(::openat(folder, name.constData(), O_RDONLY | flags, 0600));
    if (!file.isOpen() || !isOwn(file.get(), S_IFREG, kOthersAll))
        return {};
    return file;
}

// The user's runtime folder as the system makes it at log-in: /run/user/<uid>,
// the user's own and closed to everyone else.
FileDescriptor runtimeFolder()
{
    const QByteArray path = "/run/user/" + QByteArray::number(::geteuid());
    FileDescriptor folder(::open(path.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen() || !isOwn(folder.get(), S_IFDIR, kOthersAll))
        return {};
    return folder;
}

// ".cache" in the home folder of the user's passwd entry, both the user's own
// and closed to others' writes.
FileDescriptor cacheFolder()
{
    const std::string homeFolder = HomeFolderOfUser();
    if (homeFolder.empty())
        return {};
    const FileDescriptor home(::open(homeFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!home.isOpen() || !isOwn(home.get(), S_IFDIR, kOthersWrite))
        return {};
    return ownFolderIn(home.get(), ".cache", kOthersWrite);
}

}  // namespace

SingleInstance::SingleInstance(const QString& name) : name_(name), folder_(GetSystemFolder()) {}

// Keeps `fd` open while its lock is held.
SingleInstance::Lock SingleInstance::Take(FileDescriptor fd)
{
    if (!fd.isOpen())
        return Lock::Unavailable;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
        locks_.push_back(std::move(fd));
        return Lock::Held;
    }
    return errno == EWOULDBLOCK ? Lock::Busy : Lock::Unavailable;
}

// The folder first, as it needs no file; the lock file only where the folder
// cannot be locked, so that one data root has one lock.
SingleInstance::Lock SingleInstance::LockDataRoot(int root, const struct stat& info)
{
    if (info.st_uid != ::geteuid())
        return Lock::Unavailable;
    Lock lock = Lock::Unavailable;
    if ((info.st_mode & kOthersRead) == 0)
        lock = Take(FileDescriptor(::openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    if (lock == Lock::Unavailable && (info.st_mode & kOthersWrite) == 0)
        lock = Take(ownLockFileIn(root, QFile::encodeName(name_ + ".lock")));
    return lock;
}

// Every start takes the locks in the same order and stops at the first one
// another holds: a start that lost the runtime folder's lock never goes on to
// take the cache's from the one that won it, so of two starts at one moment
// exactly one runs.
SingleInstance::Lock SingleInstance::LockPrivately(const struct stat& root)
{
    const QByteArray file =
        QFile::encodeName(QStringLiteral("%1-%2-%3.lock").arg(name_).arg(root.st_dev).arg(root.st_ino));
    FileDescriptor bases[] = {runtimeFolder(), cacheFolder()};
    Lock lock = Lock::Unavailable;
    for (const FileDescriptor& base : bases) {
        if (!base.isOpen())
            continue;
        const FileDescriptor folder = ownFolderIn(base.get(), "quenwick", kOthersAll);
        if (!folder.isOpen())
            continue;
        const Lock here = Take(ownLockFileIn(folder.get(), file));
        if (here == Lock::Busy)
            return here;
        if (lock == Lock::Unavailable)
            lock = here;
    }
    return lock;
}

bool SingleInstance::TryAcquire()
{
    if (passed_)
        return true;
    Lock lock = Lock::Unavailable;
    const FileDescriptor root(::open(QFile::encodeName(folder_).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (root.isOpen() && ::fstat(root.get(), &info) == 0) {
        lock = LockDataRoot(root.get(), info);
        if (lock == Lock::Unavailable)
            lock = LockPrivately(info);
    }
    if (lock == Lock::Busy)
        locks_.clear();
    passed_ = lock != Lock::Busy;
    return passed_;
}

bool HoldInstanceLock(const QString& name)
{
    struct Answer {
        std::unique_ptr<SingleInstance> lock;
        bool mayRun = false;
    };
    static std::mutex guard;
    static std::map<QString, Answer> answers;  // by name and data root
    const std::lock_guard<std::mutex> hold(guard);
    const QString key = name + QLatin1Char('\n') + GetSystemFolder();
    auto found = answers.find(key);
    if (found == answers.end()) {
        Answer answer{std::make_unique<SingleInstance>(name)};
        answer.mayRun = answer.lock->TryAcquire();
        found = answers.emplace(key, std::move(answer)).first;
    }
    return found->second.mayRun;
}

}  // namespace qw
