#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qw {

enum class ReadStatus { Ok, Missing, Failed };

enum class FileAccess { Normal, OwnerOnly };

struct RawLines {
    ReadStatus status = ReadStatus::Missing;
    QList<QByteArray> lines;  // without line ends; empty lines kept as empty
};

struct TextLines {
    ReadStatus status = ReadStatus::Missing;
    QStringList lines;  // decoded in the ANSI code page
};

// Splits at LF, dropping a CR before it; the last line may lack its end.
QList<QByteArray> SplitLines(const QByteArray& data);

// Reads a regular file whole. A missing file is Missing; a file that cannot be
// read, or that is no regular file (FIFO, device, folder), is Failed.
struct FileBytes {
    ReadStatus status = ReadStatus::Missing;
    QByteArray bytes;
};
FileBytes ReadFileBytes(const QString& path);
RawLines ReadRawLines(const QString& path);
TextLines ReadTextLines(const QString& path);

// Every line encoded in the ANSI code page and followed by CR LF.
QByteArray JoinCrLfLines(const QStringList& lines);

// Replaces the file whole through a temporary file and a rename: on any
// failure the old file is left as it was. OwnerOnly creates it 0600.
[[nodiscard]] bool RewriteFileAtomically(const QString& path, const QByteArray& bytes,
                                         FileAccess access = FileAccess::Normal);
[[nodiscard]] bool AppendToFile(const QString& path, const QByteArray& bytes,
                                FileAccess access = FileAccess::Normal);
// Copies the bytes of a regular file over `to`, atomically.
[[nodiscard]] bool CopyFileBytes(const QString& from, const QString& to,
                                 FileAccess access = FileAccess::Normal);

// Test hook, like a full disk: the next `count` writes of this module fail.
void InjectWriteFailures(int count);

}  // namespace qw
