/*
 * Reads whole files into memory, splits them into lines, and writes files back. Every read opens
 * through OpenRegularFile, which follows links for files the user names and refuses them for the
 * program's own files and stores. ReadStoreLines keeps both the raw CR LF lines and their decoded
 * text. Writes commit through AtomicFile, except AppendToFile, which adds to a file in place with
 * one write.
 */
#include "platform/TextFile.h"

#include "platform/AvailableMemory.h"
#include "platform/CodePage.h"
#include "platform/FileIo.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qw {

// Splits at LF and drops a CR only where an LF follows it, and a trailing LF adds no empty line:
// "a\r\nb\n" gives "a", "b", and "a\nb\r" gives "a", "b\r". Empty data gives no lines.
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

namespace {

// Missing stays apart from every other failure, a refused link or a file that is not regular
// included. A memoryPerByte of zero skips checking the file's size against available memory.
FileBytes readRegularFile(const QString& path, LinkRule links, qint64 memoryPerByte)
{
    OpenedFile opened = OpenRegularFile(path, O_RDONLY, links);
    if (opened.result == OpenResult::Missing)
        return {ReadStatus::Missing, {}};
    if (opened.result != OpenResult::Opened)
        return {ReadStatus::Failed, {}};
    QFile file;
    // DontCloseHandle leaves closing the descriptor to opened.fd when the function returns.
    if (!file.open(opened.fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {ReadStatus::Failed, {}};
    if (memoryPerByte > 0 && !MemoryHolds(file.size(), memoryPerByte))
        return {ReadStatus::Failed, {}};
    return UnlessMemoryRunsOut(
        [&file]() -> FileBytes {
            QByteArray bytes = file.readAll();
            if (file.error() != QFileDevice::NoError)
                return {ReadStatus::Failed, {}};
            return {ReadStatus::Ok, std::move(bytes)};
        },
        []() -> FileBytes { return {ReadStatus::Failed, {}}; });
}

}  // namespace

FileBytes ReadFileBytes(const QString& path) { return readRegularFile(path, LinkRule::Follow, 0); }

FileBytes ReadFileBytesWithinMemory(const QString& path, qint64 memoryPerByte)
{
    return readRegularFile(path, LinkRule::Follow, memoryPerByte);
}

FileBytes ReadOwnFileBytes(const QString& path) { return readRegularFile(path, LinkRule::Refuse, 0); }

FileBytes ReadStoreBytes(const QString& path, qint64 memoryPerByte)
{
    return readRegularFile(path, LinkRule::Refuse, memoryPerByte);
}

RawLines ReadRawLines(const QString& path)
{
    const FileBytes file = ReadFileBytes(path);
    return {file.status, SplitLines(file.bytes)};
}

// When the whole-file decode reports invalid bytes but yields as many CR LF lines as the raw data,
// its text is kept. Otherwise every raw line is decoded on its own and ended with CR LF.
QString DecodeCrLfText(QByteArrayView data)
{
    const auto lineCount = [](auto text) {
        qsizetype count = 0;
        ForEachCrLfLine(text, [&count](auto) { ++count; });
        return count;
    };
    // One decoder over the whole file is much cheaper than one per line. CR LF
    // never occurs inside a valid character, but bytes that are no valid
    // character could swallow a CR; then each line is decoded on its own.
    bool valid = false;
    QString text = FromAnsi(data, &valid);
    if (valid || lineCount(QStringView(text)) == lineCount(data))
        return text;
    text.clear();
    ForEachCrLfLine(data, [&text](QByteArrayView line) {
        text += FromAnsi(line);
        text += QLatin1String("\r\n");
    });
    return text;
}

StoreLines ReadStoreLines(const QString& path, qint64 memoryPerByte, qint64 memoryPerLine)
{
    const FileBytes file = ReadStoreBytes(path, memoryPerByte);
    if (file.status != ReadStatus::Ok)
        return {file.status, {}, {}};
    return UnlessMemoryRunsOut(
        [&] {
            // The second memory check weighs bytes and lines together: 1000 bytes at memoryPerByte
            // 4 plus 10 lines at memoryPerLine 100 need room for 5000, and a memoryPerLine of zero
            // skips it. result.bytes holds the raw lines and result.lines their decoded text.
            StoreLines result{ReadStatus::Ok, {}, SplitCrLfLines(file.bytes)};
            // Short lines cost more than their bytes: each becomes objects of its own.
            if (memoryPerLine > 0 &&
                !MemoryHolds(file.bytes.size() * memoryPerByte + result.bytes.size() * memoryPerLine, 1))
                return StoreLines{ReadStatus::Failed, {}, {}};
            const QString text = DecodeCrLfText(file.bytes);
            result.lines.reserve(result.bytes.size());
            ForEachCrLfLine(QStringView(text), [&](QStringView line) { result.lines.append(line.toString()); });
            return result;
        },
        [] { return StoreLines{ReadStatus::Failed, {}, {}}; });
}

// Every line, the last one too, ends in CR LF, and the text is encoded all at once.
QByteArray JoinCrLfLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return ToAnsi(text);
}

QByteArray JoinCrLfBytes(const QList<QByteArray>& lines)
{
    // Each line costs its bytes plus two for CR LF, so two 3-byte lines reserve 10.
    qsizetype size = 0;
    for (const QByteArray& line : lines)
        size += line.size() + 2;
    QByteArray joined;
    joined.reserve(size);
    for (const QByteArray& line : lines) {
        joined += line;
        joined += "\r\n";
    }
    return joined;
}

bool RewriteFileAtomically(const QString& path, const QByteArray& bytes, const WriteOptions& options)
{
    AtomicFile file(path, options, bytes.size());
    QFileDevice* out = file.device();
    // Commit runs only when a device exists and the write took every byte.
    return out && out->write(bytes) == bytes.size() && file.Commit();
}

// O_EXCL tells whether this call made the file, so that only such a file is unlinked on failure.
// O_NONBLOCK keeps a FIFO from blocking the open, and anything that is not a regular file is then
// refused.
bool AppendToFile(const QString& path, const QByteArray& bytes, FileAccess access, qint64* writtenAt)
{
    if (TakeInjectedWriteFailure())
        return false;
    const QByteArray name = QFile::encodeName(path);
    const mode_t mode = access == FileAccess::Normal ? 0666 : 0600;
    constexpr int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    bool created = true;
    FileDescriptor fd(::open(name.constData(), flags | O_CREAT | O_EXCL, mode));
    if (!fd.isOpen() && errno == EEXIST) {
        created = false;
        fd = FileDescriptor(::open(name.constData(), flags));
    }
    struct stat info {};
    if (!fd.isOpen() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // One write: the system puts it whole after whatever another process
    // appended meanwhile, never over it.
    ssize_t put;
    do {
        put = ::write(fd.get(), bytes.constData(), static_cast<size_t>(bytes.size()));
    } while (put < 0 && errno == EINTR);
    // A file ending at 100 before a write of 20 ends at 120, so writtenAt gets 100. No offset is
    // sought unless bytes were put.
    const off_t end = put > 0 ? ::lseek(fd.get(), 0, SEEK_CUR) : -1;
    if (put == bytes.size() && ::fsync(fd.get()) == 0 && fd.close()) {
        if (writtenAt)
            *writtenAt = end - put;
        return true;
    }
    // After a short write or a failed fsync, CutOutAt is asked to remove the bytes put. A failed
    // close has already released the descriptor, so in that case nothing is cut.
    if (fd.isOpen() && end >= put && put > 0)
        (void)CutOutAt(fd.get(), end - put, put);
    if (created)
        ::unlink(name.constData());
    return false;
}

bool CopyFileBytes(const QString& from, const QString& to, const WriteOptions& options, LinkRule sourceLinks)
{
    OpenedFile source = OpenRegularFile(from, O_RDONLY, sourceLinks);
    struct stat info {};
    if (source.result != OpenResult::Opened || ::fstat(source.fd.get(), &info) != 0)
        return false;
    QFile in;
    if (!in.open(source.fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return false;
    AtomicFile target(to, options, info.st_size);
    QFileDevice* out = target.device();
    if (!out)
        return false;
    // The copy goes in 1 MiB pieces. An empty piece before the end counts as a failure, and Commit
    // runs only after every piece was written and the source was read without error.
    constexpr qint64 kPiece = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray piece = in.read(kPiece);
        if (piece.isEmpty() || out->write(piece) != piece.size())
            return false;
    }
    return in.error() == QFileDevice::NoError && target.Commit();
}

}  // namespace qw
