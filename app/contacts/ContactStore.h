#pragma once

#include "platform/TextFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qw {

// The contacts book: WinPerson.dat in the data root, one record line per
// friend, ANSI text with CR LF line ends. Every command reads it anew; a
// missing store reads as ReadStatus::Missing.
QString ContactStorePath();

// A store that memory cannot hold is refused like one that cannot be read
// (ReadStatus::Failed): each reader gives what it takes at its peak for each
// byte of the store and for each of its lines, whatever its length (the
// objects that hold a line, or show it, cost more than its bytes: a store of
// short lines needs far more than its size), measured with record lines as
// the add dialog writes them and with lines of one character.

// The store's lines in file order, empty lines included, without line ends:
// decoded, and as stored, to write back untouched. Up to about 20 bytes for
// each stored byte and 128 for each line: the bytes, the lines twice and the
// rewrite made of them.
using ContactLines = StoreLines;
ContactLines ReadContactLines();

// The store decoded whole, its lines those of ReadContactLines; the readers
// that only show lines split it themselves (ForEachCrLfLine). The bytes and
// the text alone take up to 7 bytes for each stored byte; `memoryPerByte`
// adds what the reader then makes of them. A reader that makes something of
// each line it shows checks, once it has counted them, that memory also holds
// that for each line (MemoryHoldsShownLines).
constexpr qint64 kContactTextMemoryPerByte = 8;
struct ContactText {
    ReadStatus status = ReadStatus::Missing;
    QString text;
    qint64 storedBytes = 0;
};
ContactText ReadContactText(qint64 memoryPerByte = kContactTextMemoryPerByte);

// Whether the memory left holds `memoryPerByte` for each byte of `store` and
// `memoryPerLine` for each of the `lines` lines a reader is about to show.
bool MemoryHoldsShownLines(const ContactText& store, qint64 memoryPerByte, qsizetype lines, qint64 memoryPerLine);

// A line is blank when nothing is left after its leading ASCII blanks.
bool IsBlankContactLine(QStringView line);

struct FoundContact {
    ReadStatus status = ReadStatus::Missing;
    std::optional<QString> line;  // the first line containing the key
};
FoundContact FindContactLine(const QString& key);

// Replaces the store with `ansiText` and one CR LF, atomically: on failure
// the old store stays whole.
[[nodiscard]] bool RewriteContactStore(const QByteArray& ansiText);

// The text for a rewrite: each line read in turn is put in front of what was
// gathered so far, starting from `start` — the old lines come out reversed,
// each followed by CR LF, then `start`.
QByteArray GatherContactLines(const QList<QByteArray>& lines, const QByteArray& start);

}  // namespace qw
