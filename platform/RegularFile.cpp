#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qw {

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

int FileDescriptor::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool FileDescriptor::close()
{
    // Linux releases the descriptor even when close reports an error, so it
    // is never closed twice.
    return fd_ < 0 || ::close(release()) == 0;
}

OpenedFile OpenRegularFile(const QString& path, int flags, LinkRule links)
{
    int openFlags = flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (links == LinkRule::Refuse)
        openFlags |= O_NOFOLLOW;
    OpenedFile opened;
    const QByteArray name = QFile::encodeName(path);
    opened.fd = FileDescriptor(::open(name.constData(), openFlags));
    if (!opened.fd.isOpen()) {
        struct stat link {};
        if (errno == ENOENT)  // a link that leads nowhere is there, but no file
            opened.result = ::lstat(name.constData(), &link) == 0 ? OpenResult::Refused : OpenResult::Missing;
        else if (errno == ELOOP || errno == ENXIO || errno == EISDIR)
            opened.result = OpenResult::Refused;  // a link, a FIFO without reader, a folder
        return opened;
    }
    struct stat info {};
    if (::fstat(opened.fd.get(), &info) != 0)
        return {OpenResult::Failed, {}};
    if (!S_ISREG(info.st_mode) || (links == LinkRule::Refuse && info.st_nlink != 1))
        return {OpenResult::Refused, {}};
    // Reads and writes of a regular file wait as usual.
    const int status = ::fcntl(opened.fd.get(), F_GETFL);
    if (status < 0 || ::fcntl(opened.fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0)
        return {OpenResult::Failed, {}};
    opened.result = OpenResult::Opened;
    return opened;
}

bool CreateOwnerOnlyFile(const QString& path)
{
    FileDescriptor fd(::open(QFile::encodeName(path).constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.isOpen())
        return errno == EEXIST;
    return fd.close();
}

}  // namespace qw
