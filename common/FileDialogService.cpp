#include "common/FileDialogService.h"

#include "common/ChineseQtTexts.h"
#include "common/StrayKeyReleases.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace qw {

namespace {
FileDialogService* installedService = nullptr;
}

QString QtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1].trimmed();
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
        const QString label = parts[i].trimmed();
        if (label.endsWith(QLatin1Char(')')) && pattern != QLatin1String("*")
            && label.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')')))
            entries << label;
        else
            entries << QStringLiteral("%1 (%2)").arg(label, pattern);
    }
    return entries.join(QStringLiteral(";;"));
}

QString QtFileDialogService::Ask(QWidget* parent, const FileDialogRequest& request)
{
    QString start = request.initialFolder;
    if (!request.initialName.isEmpty())
        start = start.isEmpty() ? request.initialName : QDir(start).filePath(request.initialName);
    const QString filter = QtFileFilter(request.filter);
    // Qt's own dialog, whose texts are Chinese; a desktop's dialog speaks the
    // desktop's language.
    InstallChineseQtTexts();
    const StrayKeyReleaseGuard guard;
    if (request.kind == FileDialogRequest::Kind::Open)
        return QFileDialog::getOpenFileName(parent, request.title, start, filter, nullptr,
                                            QFileDialog::DontUseNativeDialog);
    // The forms' save dialogs replace an existing file without asking.
    return QFileDialog::getSaveFileName(parent, request.title, start, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
}

QString ScriptedFileDialogs::Ask(QWidget*, const FileDialogRequest& request)
{
    asked.append(request);
    return answers.isEmpty() ? QString() : answers.dequeue();
}

FileDialogService& FileDialogs()
{
    if (installedService)
        return *installedService;
    static QtFileDialogService real;
    return real;
}

void SetFileDialogService(FileDialogService* service) { installedService = service; }

}  // namespace qw
