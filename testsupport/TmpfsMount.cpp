/*
 * Mounts a small, size-limited file system on a folder for the life of the object and detaches it
 * on destruction; when it cannot mount, whyNot_ records the reason. Fill and Empty create and
 * remove one filler file inside it, which brings the file system to full and back.
 */
#include "TmpfsMount.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
const char* const kFiller = "/.filler";
}

TmpfsMount::TmpfsMount(const QString& folder, int kib, const char* type) : folder_(folder)
{
    if (::geteuid() != 0) {
        whyNot_ = QStringLiteral("mounting a tmpfs needs root");
        return;
    }
    QDir().mkpath(folder);
    // With kib 64 this reads "size=64k,mode=0755"; the type string also serves as the mount
    // source.
    const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
    if (::mount(type, QFile::encodeName(folder).constData(), type, MS_NOSUID | MS_NODEV, options.constData())
        != 0) {
        whyNot_ = QStringLiteral("mount failed: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    mounted_ = true;
}

TmpfsMount::~TmpfsMount()
{
    // MNT_DETACH unmounts even while a file inside is still open.
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

bool TmpfsMount::Fill()
{
    const int fd = ::open(QFile::encodeName(folder_ + kFiller).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    bool full = false;
    while (!full) {
        const ssize_t written = ::write(fd, block.constData(), static_cast<size_t>(block.size()));
        // Only ENOSPC counts as full. Short writes simply loop again, and any other error ends the
        // loop with false.
        full = written < 0 && errno == ENOSPC;
        if (written < 0 && !full)
            break;
    }
    ::close(fd);
    return full;
}

void TmpfsMount::Empty() { QFile::remove(folder_ + kFiller); }
