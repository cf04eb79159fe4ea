/*
 * Probes a folder by creating it if needed, then making a uniquely named temporary file there,
 * writing and syncing 16 KiB, closing the file and unlinking it. The first errno met becomes a
 * message through FileProblemText.
 */
#include "platform/FolderWriteCheck.h"

#include <QFile>
#include <QtGlobal>
#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

namespace qw {

namespace {

// Writes a few blocks, as a store or the hive would, and syncs them: a full
// file system may accept the write and refuse only the sync.
int WriteAndSync(int fd)
{
    const char block[4096] = {};
    for (int i = 0; i < 4; ++i) {
        if (::write(fd, block, sizeof block) != static_cast<ssize_t>(sizeof block))
            return errno ? errno : ENOSPC;
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

}  // namespace

QString FolderWriteProblem(const QString& folder)
{
    const std::filesystem::path path = QFile::encodeName(folder).toStdString();
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error)
        return FileProblemText(error.value());

    std::string probe = (path / ".write-check-XXXXXX").string();
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return FileProblemText(errno);
    // Cleared so that WriteAndSync can tell a short write without an error from a failed one.
    errno = 0;
    int code = WriteAndSync(fd);
    // A close error is reported only when writing and syncing succeeded, so the first failure is
    // the one kept.
    if (::close(fd) != 0 && code == 0)
        code = errno;
    ::unlink(probe.c_str());
    return code == 0 ? QString() : FileProblemText(code);
}

QString FileProblemText(int errorCode)
{
    switch (errorCode) {
    case ENOTDIR:
        return QStringLiteral("不是文件夹");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有访问权限");
    case EROFS:
        return QStringLiteral("文件系统是只读的");
    case ENOSPC:
        return QStringLiteral("磁盘空间不足");
    case EDQUOT:
        return QStringLiteral("超出磁盘配额");
    default:
        return qt_error_string(errorCode);
    }
}

}  // namespace qw
