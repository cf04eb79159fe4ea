#include "platform/registry/AutostartMirror.h"

#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/TemporaryName.h"
#include "platform/TextFile.h"
#include "platform/registry/NameFold.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>

namespace qw::registry {

namespace {

constexpr DWORD kRegExpandSz = 2;
const QByteArray kMarkerLine = QByteArrayLiteral("X-Quenwick-Registry=Run");
const QString kSuffix = QStringLiteral(".desktop");

QString TextOf(QByteArray bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return FromAnsi(bytes);
}

// One argument of an Exec key, quoted when it holds a reserved character.
QString QuoteArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString quoted;
    if (needsQuotes)
        quoted += '"';
    for (const QChar c : argument) {
        if (needsQuotes && QStringLiteral("\"`$\\").contains(c))
            quoted += '\\';
        quoted += c;
        if (c == '%')  // a literal percent, not a field code
            quoted += '%';
    }
    if (needsQuotes)
        quoted += '"';
    return quoted;
}

// The escapes of every string value of a desktop entry, applied last.
QString EscapeString(const QString& value)
{
    QString escaped;
    for (const QChar c : value) {
        if (c == '\\')
            escaped += QStringLiteral("\\\\");
        else if (c == '\n')
            escaped += QStringLiteral("\\n");
        else if (c == '\t')
            escaped += QStringLiteral("\\t");
        else if (c == '\r')
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}

bool WrittenByMirror(const QString& path)
{
    const FileBytes file = ReadFileBytes(path);
    return file.status == ReadStatus::Ok && SplitLines(file.bytes).contains(kMarkerLine);
}

enum class EntryFile { Free, Ours, Foreign };

EntryFile StateOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return EntryFile::Free;
    return WrittenByMirror(path) ? EntryFile::Ours : EntryFile::Foreign;
}

// The file an entry named after `spelling` takes: its own name, unless a
// file of the user's stands there.
QString EntryFileOf(const QByteArray& spelling)
{
    const QString preferred = AutostartEntryPath(spelling);
    return StateOf(preferred) == EntryFile::Foreign ? SpareAutostartEntryPath(spelling) : preferred;
}

QString CommandOf(const RunValue& value)
{
    const bool text = value.type == REG_SZ || value.type == kRegExpandSz;
    return text ? TextOf(value.data).trimmed() : QString();
}

QByteArray EntryText(const QByteArray& spelling, const QString& command)
{
    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\n");
    entry += QStringLiteral("Name=") + EscapeString(TextOf(spelling)) + '\n';
    entry += QStringLiteral("Exec=") + DesktopExecValue(command) + '\n';
    entry += QString::fromLatin1(kMarkerLine) + '\n';
    return entry.toUtf8();
}

void AddOnce(QList<QByteArray>* spellings, const QByteArray& spelling)
{
    if (!spellings->contains(spelling))
        spellings->append(spelling);
}

}  // namespace

const QList<QByteArray>& RunKeyPath()
{
    static const QList<QByteArray> path{"SOFTWARE", "Microsoft", "Windows", "CurrentVersion", "Run"};
    return path;
}

bool IsRunKey(HKEY root, const QList<QByteArray>& foldedPath)
{
    static const QList<QByteArray> run = [] {
        QList<QByteArray> folds;
        for (const QByteArray& name : RunKeyPath())
            folds.append(FoldName(name));
        return folds;
    }();
    return (root == HKEY_LOCAL_MACHINE || root == HKEY_CURRENT_USER) && foldedPath == run;
}

QString AutostartEntryPath(const QByteArray& valueName)
{
    // A name that is no text in the code page would lose bytes on the way to
    // a file name, and two such names could meet in one file.
    if (!IsAnsiText(valueName))
        return SpareAutostartEntryPath(valueName);
    // "/" cannot stand in a file name and "%" escapes it, so distinct names
    // keep distinct files.
    QString fileName = TextOf(valueName);
    fileName.replace('%', QStringLiteral("%25")).replace('/', QStringLiteral("%2F"));
    fileName += kSuffix;
    if (fileName.toUtf8().size() > FileNameMaxOf(QFile::encodeName(AutostartFolder()).constData()))
        return SpareAutostartEntryPath(valueName);
    return AutostartFolder() + '/' + fileName;
}

QString SpareAutostartEntryPath(const QByteArray& valueName)
{
    // "%%" never occurs in the names above, where every "%" is written "%25".
    const QByteArray hash = QCryptographicHash::hash(valueName, QCryptographicHash::Sha256).toHex().left(16);
    return AutostartFolder() + QStringLiteral("/quenwick%%") + QString::fromLatin1(hash) + kSuffix;
}

QString DesktopExecValue(const QString& commandLine)
{
    // A whole command line that names a file is one program path, blanks and
    // all, as such values are usually written unquoted.
    const QString trimmed = commandLine.trimmed();
    const QStringList arguments = QFileInfo(trimmed).isFile() ? QStringList{trimmed} : QProcess::splitCommand(trimmed);
    QStringList quoted;
    for (const QString& argument : arguments)
        quoted.append(QuoteArgument(argument));
    return EscapeString(quoted.join(' '));
}

LONG AutostartEntries::Update(const QList<RunValue>& held, const QByteArray& gone)
{
    QList<QByteArray> spellings;
    for (const RunValue& value : held)
        AddOnce(&spellings, value.name);
    if (!gone.isEmpty())
        AddOnce(&spellings, gone);
    // A key's default value (the empty name) starts nothing.
    if (spellings.isEmpty() || spellings.first().isEmpty())
        return ERROR_SUCCESS;

    QString target;
    const auto run =
        std::find_if(held.cbegin(), held.cend(), [](const RunValue& value) { return !CommandOf(value).isEmpty(); });
    if (run != held.cend()) {
        // The entry stays in a file it has under a spelling that stays, the
        // running value's first; else it is named after the running value.
        QList<QByteArray> kept{run->name};
        for (const RunValue& value : held)
            AddOnce(&kept, value.name);
        const auto owned = std::find_if(kept.cbegin(), kept.cend(), [](const QByteArray& spelling) {
            return StateOf(EntryFileOf(spelling)) == EntryFile::Ours;
        });
        const QByteArray spelling = owned != kept.cend() ? *owned : run->name;
        target = EntryFileOf(spelling);
        if (StateOf(target) == EntryFile::Foreign || !QDir().mkpath(AutostartFolder()) ||
            !Write(target, EntryText(spelling, CommandOf(*run))))
            return ERROR_CANTWRITE;
    }
    // Any other entry of the name, under another spelling or in the other
    // form, would start the program a second time.
    for (const QByteArray& spelling : spellings) {
        for (const QString& path : {AutostartEntryPath(spelling), SpareAutostartEntryPath(spelling)}) {
            if (path != target && StateOf(path) == EntryFile::Ours && !Delete(path))
                return ERROR_CANTWRITE;
        }
    }
    return ERROR_SUCCESS;
}

void AutostartEntries::Restore()
{
    for (auto it = saved_.crbegin(); it != saved_.crend(); ++it) {
        const bool restored = it->bytes ? RewriteFileAtomically(it->path, *it->bytes)
                                        : (!QFileInfo::exists(it->path) || QFile::remove(it->path));
        if (!restored)
            qWarning("Cannot put back the autostart entry %s", qUtf8Printable(it->path));
    }
    saved_.clear();
}

bool AutostartEntries::Write(const QString& path, const QByteArray& bytes)
{
    Saved before = Before(path);
    if (!RewriteFileAtomically(path, bytes))
        return false;  // nothing changed
    Keep(std::move(before));
    return true;
}

bool AutostartEntries::Delete(const QString& path)
{
    Saved before = Before(path);
    if (!QFile::remove(path))
        return false;
    Keep(std::move(before));
    return true;
}

AutostartEntries::Saved AutostartEntries::Before(const QString& path)
{
    const FileBytes file = ReadFileBytes(path);
    return {path, file.status == ReadStatus::Ok ? std::optional<QByteArray>(file.bytes) : std::nullopt};
}

// The first state of a file is the one to put back.
void AutostartEntries::Keep(Saved before)
{
    for (const Saved& saved : saved_) {
        if (saved.path == before.path)
            return;
    }
    saved_.append(std::move(before));
}

}  // namespace qw::registry
