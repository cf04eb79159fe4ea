/*
 * Locates the store in the system folder and reads it either decoded whole or as separate lines.
 * It finds the first line that holds a key, and writes the store back through an atomic replace.
 * Each reader passes its memory cost per byte and per line, so the platform readers can refuse a
 * store too large to hold.
 */
#include "app/contacts/ContactStore.h"

#include "platform/AvailableMemory.h"
#include "platform/Folders.h"

namespace qw {

QString ContactStorePath() { return GetSystemFolder() + QStringLiteral("/WinPerson.dat"); }

// An empty line counts as blank, because the loop never runs.
bool IsBlankContactLine(QStringView line)
{
    for (const QChar c : line) {
        if (c != u' ')
            return false;
    }
    return true;
}

ContactText ReadContactText(qint64 memoryPerByte)
{
    const FileBytes file = ReadStoreBytes(ContactStorePath(), memoryPerByte);
    if (file.status != ReadStatus::Ok)
        return {file.status, {}, 0};
    return UnlessMemoryRunsOut(
        [&file] { return ContactText{ReadStatus::Ok, DecodeCrLfText(file.bytes), file.bytes.size()}; },
        [] { return ContactText{ReadStatus::Failed, {}, 0}; });
}

bool MemoryHoldsShownLines(const ContactText& store, qint64 memoryPerByte, qsizetype lines, qint64 memoryPerLine)
{
    // For example, 10000 stored bytes at 32 each plus 500 lines at 384 each ask for 512000 bytes.
    return MemoryHolds(store.storedBytes * memoryPerByte + lines * memoryPerLine, 1);
}

ContactLines ReadContactLines()
{
    constexpr qint64 kLinesMemoryPerByte = 24;
    constexpr qint64 kLinesMemoryPerLine = 128;
    return ReadStoreLines(ContactStorePath(), kLinesMemoryPerByte, kLinesMemoryPerLine);
}

FoundContact FindContactLine(const QString& key)
{
    const ContactText store = ReadContactText();
    FoundContact found{store.status, std::nullopt};
    if (store.status != ReadStatus::Ok)
        return found;
    // The line visitor has no early exit, so the flag keeps the first match and ignores later
    // ones.
    bool done = false;
    ForEachCrLfLine(QStringView(store.text), [&](QStringView line) {
        if (!done && line.contains(key)) {
            found.line = line.toString();
            done = true;
        }
    });
    return found;
}

bool RewriteContactStore(const QByteArray& ansiText)
{
    return RewriteFileAtomically(ContactStorePath(), ansiText + QByteArrayLiteral("\r\n"), kStoreWrite);
}

QByteArray GatherContactLines(const QList<QByteArray>& lines, const QByteArray& start)
{
    qsizetype size = start.size();
    for (const QByteArray& line : lines)
        size += line.size() + 2;
    QByteArray gathered;
    gathered.reserve(size);
    // Lines [A, B] with start S give "B CR LF A CR LF S". With an empty start, the text ends in CR
    // LF.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        gathered += *it;
        gathered += "\r\n";
    }
    gathered += start;
    return gathered;
}

}  // namespace qw
