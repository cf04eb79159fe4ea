/*
 * Turns pread, pwrite and ftruncate into whole-range operations on a descriptor, retrying calls
 * that a signal interrupted and continuing after short transfers. CutOutAt builds on the other
 * two: it copies the tail of the file forward in 64 KiB pieces, then shortens the file.
 */
#include "platform/FileIo.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace qw {

mode_t CurrentUmask()
{
    // Linux reports it here; setting and resetting it instead would race
    // with other threads creating files.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The field is octal, as in "Umask:\t0022"; mid(6) skips the label.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return static_cast<mode_t>(mask & 0777);
            }
        }
    }
    return 022;
}

QByteArray ReadAllAt(int fd, qint64 size, qint64 offset)
{
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, bytes.data() + done, static_cast<size_t>(size - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means end of file; the bytes read so far are kept, and the array is cut to them.
        if (got <= 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

bool WriteAllAt(int fd, const char* data, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(fd, data + done, static_cast<size_t>(size - done), offset + done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

bool CutOutAt(int fd, qint64 offset, qint64 count)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size < offset + count)
        return false;
    constexpr qint64 kPiece = 1 << 16;
    // Pieces move from front to back, each `count` bytes lower, so a target never overwrites a
    // piece not yet read. For example, with offset 10, count 5 and size 20, bytes 15..19 move to
    // 10..14 and the file is cut to 15 bytes.
    for (qint64 from = offset + count; from < info.st_size; from += kPiece) {
        const qint64 size = std::min(kPiece, info.st_size - from);
        const QByteArray piece = ReadAllAt(fd, size, from);
        if (piece.size() != size || !WriteAllAt(fd, piece.constData(), size, from - count))
            return false;
    }
    return ::ftruncate(fd, info.st_size - count) == 0;
}

}  // namespace qw
