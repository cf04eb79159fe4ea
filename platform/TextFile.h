#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace qw {

enum class ReadStatus { Ok, Missing, Failed };

enum class FileAccess { Normal, OwnerOnly };

struct RawLines {
    ReadStatus status = ReadStatus::Missing;
    QList<QByteArray> lines;  // without line ends; empty lines kept as empty
};

// Splits at LF, dropping a CR before it; the last line may lack its end.
QList<QByteArray> SplitLines(const QByteArray& data);

namespace detail {
inline qsizetype IndexOfCrLf(QByteArrayView text, qsizetype from) { return text.indexOf("\r\n", from); }
inline qsizetype IndexOfCrLf(QStringView text, qsizetype from) { return text.indexOf(u"\r\n", from); }
}  // namespace detail

// The stores' lines end at CR LF only: a lone CR or LF is part of its line's
// text. Calls `visit(line)` for each line of `text` (a QByteArrayView or a
// QStringView) without its CR LF; the last line may lack its end, and a text
// that ends with CR LF has no empty line after it.
template <typename View, typename Visit>
void ForEachCrLfLine(View text, Visit&& visit)
{
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = detail::IndexOfCrLf(text, start);
        if (end < 0) {
            visit(text.sliced(start));
            return;
        }
        visit(text.sliced(start, end - start));
        start = end + 2;
    }
}

QList<QByteArray> SplitCrLfLines(QByteArrayView data);

// A store read whole, its lines split at CR LF only: each line as stored (to
// be written back untouched) and decoded in the ANSI code page.
struct StoreLines {
    ReadStatus status = ReadStatus::Missing;
    QStringList lines;
    QList<QByteArray> bytes;
};

// Reads a regular file whole. A missing file is Missing; a file that cannot be
// read, or that is no regular file (FIFO, device, folder), is Failed.
struct FileBytes {
    ReadStatus status = ReadStatus::Missing;
    QByteArray bytes;
};
FileBytes ReadFileBytes(const QString& path);
RawLines ReadRawLines(const QString& path);
StoreLines ReadStoreLines(const QString& path);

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
