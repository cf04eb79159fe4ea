#include "hiding/engine/WorkingFiles.h"

#include "platform/Folders.h"
#include "platform/TextFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qw {

namespace {

const WriteOptions kWorkingFile{FileAccess::Secret, LinkRule::Refuse, false};

// Missing, or a plain file with one link that is ours to rewrite.
bool isMissingOrMine(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid() && (info.st_mode & S_IWUSR) != 0;
}

bool mayKeepWorkingFilesIn(const QString& folder)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0
           && isMissingOrMine(WorkingResultPath(folder)) && isMissingOrMine(WorkingPasswordPath(folder));
}

}  // namespace

QString WorkingResultPath(const QString& folder) { return folder + QStringLiteral("/KvtTemp.tmp"); }

QString WorkingPasswordPath(const QString& folder) { return folder + QStringLiteral("/KvtPa.tmp"); }

QString WorkingFilesFolder(const QString& programFolder)
{
    if (mayKeepWorkingFilesIn(programFolder))
        return programFolder;
    const QString store = VirtualStoreFolder(programFolder);
    MakePrivateFolder(store);
    return store;
}

bool RewriteAsLineBreak(const QString& path) { return RewriteFileAtomically(path, "\r\n", kWorkingFile); }

WorkingFileWriter::WorkingFileWriter(const QString& path) : file_(path, kWorkingFile) {}

bool CopyFileExactly(const QString& from, const QString& to)
{
    return CopyFileBytes(from, to, FileAccess::Normal, LinkRule::Refuse);
}

}  // namespace qw
