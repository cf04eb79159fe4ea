#include "hiding/engine/WorkingFiles.h"

#include "platform/TextFile.h"

namespace qw {

namespace {
const WriteOptions kWorkingFile{FileAccess::Secret, LinkRule::Refuse, false};
}  // namespace

QString WorkingResultPath(const QString& folder) { return folder + QStringLiteral("/KvtTemp.tmp"); }

QString WorkingPasswordPath(const QString& folder) { return folder + QStringLiteral("/KvtPa.tmp"); }

bool RewriteAsLineBreak(const QString& path) { return RewriteFileAtomically(path, "\r\n", kWorkingFile); }

WorkingFileWriter::WorkingFileWriter(const QString& path) : file_(path, kWorkingFile) {}

bool CopyFileExactly(const QString& from, const QString& to)
{
    return CopyFileBytes(from, to, FileAccess::Normal, LinkRule::Refuse);
}

}  // namespace qw
