/*
 * Tells a file from a folder and picks the dialog's mode from the path text and the file system. A
 * dot makes a path a file. A folder counts as locked while its PassTmp.kvt is a regular file or
 * cannot be looked for. A file is in unlock mode once it stops opening for reading and writing or
 * is denied to everyone.
 */
#include "lock/LockTarget.h"

#include "platform/AccessControl.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>

namespace qw {

ObjectKind KindOfObject(const QString& path)
{
    return path.contains(QLatin1Char('.')) ? ObjectKind::File : ObjectKind::Folder;
}

QString PasswordFilePath(const QString& folder) { return FileInFolder(folder, PasswordFileName); }

QString FileInFolder(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool ObjectExists(const QString& path)
{
    QString name = path;
    // Trailing slashes go before the last name is taken, keeping one character, so "a/.b/" gives
    // ".b" and "/" gives an empty name that passes.
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.startsWith(QLatin1Char('.')))
        return false;
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) || S_ISREG(info.st_mode);
}

bool FolderCountsAsLocked(const QString& folder)
{
    struct stat info {};
    if (::stat(QFile::encodeName(PasswordFilePath(folder)).constData(), &info) == 0)
        return S_ISREG(info.st_mode);
    // stat failed: only a missing file or folder means unlocked, while EACCES from a denied folder
    // counts as locked.
    return errno != ENOENT && errno != ENOTDIR;
}

bool FileOpensForReadWrite(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    file.close();
    return !IsDeniedToEveryone(path);
}

LockMode ChooseMode(const QString& path)
{
    if (KindOfObject(path) == ObjectKind::Folder)
        return FolderCountsAsLocked(path) ? LockMode::Unlock : LockMode::Lock;
    return FileOpensForReadWrite(path) ? LockMode::Lock : LockMode::Unlock;
}

}  // namespace qw
