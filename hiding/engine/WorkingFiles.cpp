/*
 * Turns a folder into the paths of the two working files, chooses the folder they live in, and
 * sends their writes through atomic writes that refuse links. WorkingFilesFolder checks the
 * program folder and any working files already there before it settles on it, and otherwise falls
 * back to a private virtual-store folder; RewriteAsLineBreak, WorkingFileWriter and
 * CopyFileExactly then write into whichever folder was chosen.
 */
#include "hiding/engine/WorkingFiles.h"

#include "platform/Folders.h"
#include "platform/OwnPlainFile.h"
#include "platform/TextFile.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace qw {

namespace {

// Owner-only access with links refused, shared by RewriteAsLineBreak and WorkingFileWriter.
const WriteOptions kWorkingFile{FileAccess::Secret, LinkRule::Refuse, false};

bool isMissingOrMine(const QString& path) { return IsMissingOrOwnPlainFile(QFile::encodeName(path).constData()); }

bool mayKeepWorkingFilesIn(const QString& folder)
{
    // AT_EACCESS checks the effective ids, the ones that will create the files; write and search
    // rights are both needed to create entries in a folder.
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
    // The destination gets normal access rather than owner-only, but a link at `to` is still
    // refused.
    return CopyFileBytes(from, to, FileAccess::Normal, LinkRule::Refuse);
}

}  // namespace qw
