#include "hiding/engine/WorkingFiles.h"

#include "platform/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qw {

QString WorkingResultPath(const QString& folder) { return folder + QStringLiteral("/KvtTemp.tmp"); }

QString WorkingPasswordPath(const QString& folder) { return folder + QStringLiteral("/KvtPa.tmp"); }

bool RewriteAsLineBreak(const QString& path)
{
    return RewriteFileAtomically(path, QByteArrayLiteral("\r\n"), FileAccess::OwnerOnly);
}

bool CopyFileExactly(const QString& from, const QString& to)
{
    if (!QFileInfo(from).isFile())
        return false;
    QFile source(from);
    QSaveFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
        return false;
    constexpr qint64 kPiece = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray piece = source.read(kPiece);
        if (piece.isEmpty() || target.write(piece) != piece.size()) {
            target.cancelWriting();
            return false;
        }
    }
    return source.error() == QFileDevice::NoError && target.commit();
}

}  // namespace qw
