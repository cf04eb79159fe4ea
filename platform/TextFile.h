#pragma once

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace qw {

enum class ReadStatus { Ok, Missing, Failed };

struct RawLines {
    ReadStatus status = ReadStatus::Missing;
    QList<QByteArray> lines;  // without line ends; empty lines kept as empty
};

// Splits at LF, dropping a CR before it; the last line may lack its end.
QList<QByteArray> SplitLines(const QByteArray& data);

namespace detail {
inline qsizetype IndexOfLf(QByteArrayView text, qsizetype from) { return text.indexOf('\n', from); }
inline qsizetype IndexOfLf(QStringView text, qsizetype from) { return text.indexOf(u'\n', from); }

// The first CR LF at or after `from`, or -1. Looks for the LF alone, which
// Qt finds many characters at a time, then for the CR before it.
template <typename View>
qsizetype IndexOfCrLf(View text, qsizetype from)
{
    while (true) {
        const qsizetype lf = IndexOfLf(text, from);
        if (lf < 0)
            return -1;
        if (lf > from && text[lf - 1] == u'\r')
            return lf - 1;
        from = lf + 1;
    }
}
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

// A store's bytes decoded in the ANSI code page, with exactly one CR LF
// wherever the bytes have one: its lines (ForEachCrLfLine) are the stored
// lines, each decoded as if it stood alone.
QString DecodeCrLfText(QByteArrayView data);

// A store read whole, its lines split at CR LF only: each line as stored (to
// be written back untouched) and decoded in the ANSI code page.
struct StoreLines {
    ReadStatus status = ReadStatus::Missing;
    QStringList lines;
    QList<QByteArray> bytes;
};

// Reads a regular file whole. A missing file is Missing; a file that cannot be
// read, or that is no regular file (FIFO, device, folder), is Failed, and so
// is one whose read runs out of memory.
struct FileBytes {
    ReadStatus status = ReadStatus::Missing;
    QByteArray bytes;
};
FileBytes ReadFileBytes(const QString& path);
// The same for a file that the reader then works on: Failed too, before any
// read, when AvailableMemory() cannot hold `memoryPerByte` bytes (what that
// work takes at its peak) for each of the file's bytes.
FileBytes ReadFileBytesWithinMemory(const QString& path, qint64 memoryPerByte);
// The same for one of the tools' own files: a link or a file with a second
// hard link is Failed too (LinkRule::Refuse).
FileBytes ReadOwnFileBytes(const QString& path);
RawLines ReadRawLines(const QString& path);

// The stores in the data root (the event store, the contacts store) are the
// data root's own files: never read or written through a link of either kind,
// so that nothing of theirs reaches a file elsewhere. A link in a store's
// place reads as Failed and is never written through; a new store is
// owner-only.
inline const WriteOptions kStoreWrite{FileAccess::OwnerOnly, LinkRule::Refuse, true};
// A store's bytes, as ReadFileBytesWithinMemory reads a file, refusing links.
FileBytes ReadStoreBytes(const QString& path, qint64 memoryPerByte);
// A store's lines (ReadStoreBytes): Failed too when memory cannot hold
// `memoryPerByte` bytes for each byte of the store and `memoryPerLine` for
// each of its lines (0 checks nothing beforehand), or runs out while its
// lines are made.
StoreLines ReadStoreLines(const QString& path, qint64 memoryPerByte = 0, qint64 memoryPerLine = 0);

// Every line encoded in the ANSI code page and followed by CR LF.
QByteArray JoinCrLfLines(const QStringList& lines);
// Every line, already in its stored bytes, followed by CR LF.
QByteArray JoinCrLfBytes(const QList<QByteArray>& lines);

// Replaces the file whole (AtomicFile): on any failure, a full disk
// included, the old file is left byte for byte and false returned.
[[nodiscard]] bool RewriteFileAtomically(const QString& path, const QByteArray& bytes,
                                         const WriteOptions& options = {});
// Appends to a regular file, creating it when absent, after whatever another
// process appends meanwhile, and tells where the bytes went (`writtenAt`); on
// a failure what it wrote is taken out again (and a file it created goes).
[[nodiscard]] bool AppendToFile(const QString& path, const QByteArray& bytes,
                                FileAccess access = FileAccess::Normal, qint64* writtenAt = nullptr);
// Copies the bytes of a regular file over `to`, in pieces, whole or not at all.
[[nodiscard]] bool CopyFileBytes(const QString& from, const QString& to, const WriteOptions& options = {},
                                 LinkRule sourceLinks = LinkRule::Follow);

}  // namespace qw
