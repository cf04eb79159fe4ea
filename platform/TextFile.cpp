#include "platform/TextFile.h"

#include "platform/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <atomic>

namespace qw {

namespace {

std::atomic<int> pendingWriteFailures{0};

bool takeInjectedFailure()
{
    int pending = pendingWriteFailures.load();
    while (pending > 0) {
        if (pendingWriteFailures.compare_exchange_weak(pending, pending - 1))
            return true;
    }
    return false;
}

QFileDevice::Permissions permissionsFor(FileAccess access)
{
    return access == FileAccess::OwnerOnly ? (QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                                           : QFileDevice::Permissions{};
}

}  // namespace

void InjectWriteFailures(int count) { pendingWriteFailures.store(count); }

QList<QByteArray> SplitLines(const QByteArray& data)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        const bool last = end < 0;
        if (last)
            end = data.size();
        qsizetype length = end - start;
        if (!last && length > 0 && data.at(end - 1) == '\r')
            --length;
        lines.append(data.mid(start, length));
        start = end + 1;
    }
    return lines;
}

QList<QByteArray> SplitCrLfLines(QByteArrayView data)
{
    QList<QByteArray> lines;
    ForEachCrLfLine(data, [&lines](QByteArrayView line) { lines.append(line.toByteArray()); });
    return lines;
}

FileBytes ReadFileBytes(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {ReadStatus::Missing, {}};
    if (!info.isFile())
        return {ReadStatus::Failed, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {ReadStatus::Failed, {}};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {ReadStatus::Failed, {}};
    return {ReadStatus::Ok, bytes};
}

RawLines ReadRawLines(const QString& path)
{
    const FileBytes file = ReadFileBytes(path);
    return {file.status, SplitLines(file.bytes)};
}

StoreLines ReadStoreLines(const QString& path)
{
    const FileBytes file = ReadFileBytes(path);
    StoreLines result{file.status, {}, {}};
    if (file.status != ReadStatus::Ok)
        return result;
    result.bytes = SplitCrLfLines(file.bytes);
    // One decoder over the whole file is much cheaper than one per line. CR LF
    // never occurs inside a character, but bytes that are no valid character
    // could swallow a CR; then each line is decoded on its own.
    const QString text = FromAnsi(file.bytes);
    result.lines.reserve(result.bytes.size());
    ForEachCrLfLine(QStringView(text), [&](QStringView line) { result.lines.append(line.toString()); });
    if (result.lines.size() != result.bytes.size()) {
        result.lines.clear();
        for (const QByteArray& line : result.bytes)
            result.lines.append(FromAnsi(line));
    }
    return result;
}

QByteArray JoinCrLfLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return ToAnsi(text);
}

bool RewriteFileAtomically(const QString& path, const QByteArray& bytes, FileAccess access)
{
    if (takeInjectedFailure())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (access == FileAccess::OwnerOnly && !file.setPermissions(permissionsFor(access))) {
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool AppendToFile(const QString& path, const QByteArray& bytes, FileAccess access)
{
    if (takeInjectedFailure())
        return false;
    QFile file(path);
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    if (!existed && access == FileAccess::OwnerOnly && !file.setPermissions(permissionsFor(access)))
        return false;
    return file.write(bytes) == bytes.size() && file.flush();
}

bool CopyFileBytes(const QString& from, const QString& to, FileAccess access)
{
    const FileBytes source = ReadFileBytes(from);
    if (source.status != ReadStatus::Ok)
        return false;
    return RewriteFileAtomically(to, source.bytes, access);
}

}  // namespace qw
