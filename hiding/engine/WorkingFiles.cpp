#include "hiding/engine/WorkingFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>

namespace qw {

namespace {
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}  // namespace

QString WorkingResultPath(const QString& folder) { return folder + QStringLiteral("/KvtTemp.tmp"); }

QString WorkingPasswordPath(const QString& folder) { return folder + QStringLiteral("/KvtPa.tmp"); }

bool RewriteAsLineBreak(const QString& path)
{
    if (QFileInfo(path).isSymLink())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.setPermissions(kOwnerOnly))
        return false;
    return file.write("\r\n", 2) == 2 && file.flush();
}

WorkingFileWriter::WorkingFileWriter(const QString& path)
    : path_(path), file_(std::make_unique<QTemporaryFile>(path + QStringLiteral(".XXXXXX")))
{
    // A temporary file is created owner-only.
    if (!file_->open())
        file_.reset();
}

WorkingFileWriter::~WorkingFileWriter() = default;

QFileDevice* WorkingFileWriter::device() const { return file_.get(); }

bool WorkingFileWriter::Commit()
{
    if (!file_ || !file_->flush())
        return false;
    // rename(2) replaces the old file in one step, which QFile::rename does not.
    const QByteArray from = QFile::encodeName(file_->fileName());
    const QByteArray to = QFile::encodeName(path_);
    if (std::rename(from.constData(), to.constData()) != 0)
        return false;
    file_->setAutoRemove(false);
    file_.reset();
    return true;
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
