#include "platform/AtomicFile.h"

#include "platform/FileIo.h"
#include "platform/InjectedFaults.h"
#include "platform/Lease.h"
#include "platform/OwnPlainFile.h"
#include "platform/TemporaryFile.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace qw {

namespace {

InjectedFaults writeFaults;

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The file a followed link leads to, so that the link itself stays a link.
QString resolveLinks(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

void syncFolderOf(const QString& path)
{
    // The rename lives in the folder; a folder that cannot be synced (some
    // file systems refuse it) still holds the complete file.
    FileDescriptor folder(::open(native(QFileInfo(path).absolutePath()).constData(),
                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.isOpen())
        ::fsync(folder.get());
}

bool openQFile(QFile& file, int fd, QIODevice::OpenMode mode)
{
    return file.open(fd, mode, QFileDevice::DontCloseHandle);
}

}  // namespace

void InjectWriteFailures(int count) { writeFaults.Arm(count); }

bool TakeInjectedWriteFailure() { return writeFaults.Take(); }

AtomicFile::AtomicFile(const QString& path, const WriteOptions& options, qint64 expectedSize) : options_(options)
{
    // A secret never goes through a link to a file somebody else chose.
    if (options.access == FileAccess::Secret)
        options_.links = LinkRule::Refuse;
    target_ = options_.links == LinkRule::Follow ? resolveLinks(path) : path;
    if (options_.links == LinkRule::Refuse && !IsMissingOrOwnPlainFile(native(target_).constData()))
        return;
    struct stat info {};
    const bool exists = ::stat(native(target_).constData(), &info) == 0;
    if (!exists && errno != ENOENT)
        return;
    if (exists) {
        // A file its owner made read-only is not replaced behind their back.
        if (!S_ISREG(info.st_mode) || ::access(native(target_).constData(), W_OK) != 0)
            return;
        mode_ = info.st_mode & 0777;
    } else {
        mode_ = options.access == FileAccess::Normal ? (0666 & ~CurrentUmask()) : 0600;
    }
    if (options.access == FileAccess::Secret)
        mode_ = 0600;
    const int error = openTemporary(target_);
    if (exists && (error == EACCES || error == EPERM))
        openInPlace(target_, expectedSize);
}

AtomicFile::~AtomicFile()
{
    if (!done_)
        abandon();
}

int AtomicFile::openTemporary(const QString& target)
{
    TemporaryFile temporary = CreateTemporaryBeside(target);
    if (!temporary.fd.isOpen())
        return temporary.error;
    fd_ = std::move(temporary.fd);
    temporary_ = temporary.path;
    file_ = std::make_unique<QFile>();
    if (!openQFile(*file_, fd_.get(), QIODevice::WriteOnly)) {
        file_.reset();
        return EIO;
    }
    return 0;
}

bool AtomicFile::openInPlace(const QString& target, qint64 expectedSize)
{
    OpenedFile opened = OpenRegularFile(target, O_RDWR, options_.links);
    const bool readable = opened.result == OpenResult::Opened;
    if (!readable)
        opened = OpenRegularFile(target, O_WRONLY, options_.links);
    if (opened.result != OpenResult::Opened)
        return false;
    struct stat info {};
    if (::fstat(opened.fd.get(), &info) != 0)
        return false;
    // A secret goes only into a file of our own that no other descriptor has
    // open, however long ago it was opened: making it owner-only closes none.
    // The write lease is held to the end, and from the first byte on nobody
    // else may open the file either: a write in place is seen while it
    // happens and stays where a crash stops it.
    if (options_.access == FileAccess::Secret) {
        if (info.st_uid != ::geteuid() || !TakeLease(opened.fd.get(), F_WRLCK) || ::fchmod(opened.fd.get(), mode_) != 0)
            return false;
        leased_ = true;
    }
    oldSize_ = info.st_size;
    if (readable) {
        try {
            oldBytes_ = std::make_unique<QByteArray>(ReadAllAt(opened.fd.get(), oldSize_));
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (oldBytes_->size() != oldSize_)
            return false;
    }
    fd_ = std::move(opened.fd);
    inPlace_ = true;
    // Reserve the room first: a full disk then fails before any old byte is
    // overwritten. File systems without fallocate rely on the restore.
    if (expectedSize > oldSize_ && ::fallocate(fd_.get(), 0, 0, expectedSize) != 0 && errno != EOPNOTSUPP) {
        ::ftruncate(fd_.get(), oldSize_);
        return false;
    }
    if (::lseek(fd_.get(), 0, SEEK_SET) != 0)
        return false;
    file_ = std::make_unique<QFile>();
    if (!openQFile(*file_, fd_.get(), QIODevice::WriteOnly)) {
        file_.reset();
        return false;
    }
    return true;
}

bool AtomicFile::Commit()
{
    const bool committed = !TakeInjectedWriteFailure() && file_ && file_->flush()
                           && file_->error() == QFileDevice::NoError
                           && (inPlace_ ? commitInPlace() : commitTemporary());
    if (!committed)
        abandon();
    done_ = true;
    return committed;
}

bool AtomicFile::commitTemporary()
{
    file_.reset();
    if ((options_.synced && ::fsync(fd_.get()) != 0) || ::fchmod(fd_.get(), mode_) != 0 || !fd_.close())
        return false;
    if (options_.links == LinkRule::Refuse && !IsMissingOrOwnPlainFile(native(target_).constData()))
        return false;
    if (::rename(temporary_.constData(), native(target_).constData()) != 0)
        return false;
    temporary_.clear();
    if (options_.synced)
        syncFolderOf(target_);
    return true;
}

bool AtomicFile::commitInPlace()
{
    file_.reset();
    const off_t written = ::lseek(fd_.get(), 0, SEEK_CUR);
    if (written < 0 || ::ftruncate(fd_.get(), written) != 0)
        return false;
    if (options_.synced && ::fsync(fd_.get()) != 0)
        return false;
    // Somebody opened the file while it was written: the old bytes go back
    // before they can read.
    if (leased_ && !LeaseHolds(fd_.get(), F_WRLCK))
        return false;
    oldBytes_.reset();
    return fd_.close();
}

void AtomicFile::abandon()
{
    // Anything still buffered goes out first, so the restore has the last word.
    file_.reset();
    if (inPlace_ && fd_.isOpen()) {
        if (oldBytes_)
            (void)WriteAllAt(fd_.get(), oldBytes_->constData(), oldBytes_->size(), 0);
        (void)::ftruncate(fd_.get(), oldSize_);
        if (options_.synced)
            ::fsync(fd_.get());
    }
    (void)fd_.close();
    if (!temporary_.isEmpty())
        ::unlink(temporary_.constData());
    temporary_.clear();
}

}  // namespace qw
