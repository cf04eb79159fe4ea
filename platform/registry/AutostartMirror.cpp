#include "platform/registry/AutostartMirror.h"

#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"
#include "platform/registry/NameFold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace qw::registry {

namespace {

constexpr DWORD kRegExpandSz = 2;
const QByteArray kMarkerLine = QByteArrayLiteral("X-Quenwick-Registry=Run");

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

}  // namespace

bool IsRunKey(HKEY root, const QList<QByteArray>& foldedPath)
{
    static const QList<QByteArray> run = [] {
        QList<QByteArray> folds;
        for (const char* name : {"SOFTWARE", "Microsoft", "Windows", "CurrentVersion", "Run"})
            folds.append(FoldName(name));
        return folds;
    }();
    return (root == HKEY_LOCAL_MACHINE || root == HKEY_CURRENT_USER) && foldedPath == run;
}

QString AutostartEntryPath(const QByteArray& valueName)
{
    // "/" cannot stand in a file name and "%" escapes it, so distinct names
    // keep distinct files.
    QString fileName = TextOf(valueName);
    fileName.replace('%', QStringLiteral("%25")).replace('/', QStringLiteral("%2F"));
    return AutostartFolder() + '/' + fileName + QStringLiteral(".desktop");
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

void MirrorRunValue(const QByteArray& valueName, DWORD type, const QByteArray& data)
{
    const QString command = TextOf(data).trimmed();
    if (valueName.isEmpty())
        return;
    if ((type != REG_SZ && type != kRegExpandSz) || command.isEmpty()) {
        RemoveRunValue(valueName);
        return;
    }
    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\n");
    entry += QStringLiteral("Name=") + EscapeString(TextOf(valueName)) + '\n';
    entry += QStringLiteral("Exec=") + DesktopExecValue(command) + '\n';
    entry += QString::fromLatin1(kMarkerLine) + '\n';
    QDir().mkpath(AutostartFolder());
    const QString path = AutostartEntryPath(valueName);
    if (!RewriteFileAtomically(path, entry.toUtf8()))
        qWarning("Cannot write the autostart entry %s", qUtf8Printable(path));
}

void RemoveRunValue(const QByteArray& valueName)
{
    if (valueName.isEmpty())
        return;
    const QString path = AutostartEntryPath(valueName);
    if (WrittenByMirror(path))
        QFile::remove(path);
}

}  // namespace qw::registry
