#include "common/FileDialogService.h"

#include "common/ChineseFileDetails.h"
#include "common/ChineseQtTexts.h"
#include "common/StrayKeyReleases.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace qw {

namespace {

FileDialogService* installedService = nullptr;

// Qt filters by the patterns of a name filter and would show them a second
// time beside the label; the list shows each label as it stands instead.
void SetFilters(QFileDialog& dialog, const QList<FileFilterEntry>& entries)
{
    QStringList patterns;
    for (const FileFilterEntry& entry : entries)
        patterns << entry.patterns;
    dialog.setNameFilters(patterns);
    auto* list = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    for (qsizetype i = 0; list && i < entries.size() && i < list->count(); ++i)
        list->setItemText(static_cast<int>(i), entries[i].label);
}

}  // namespace

QList<FileFilterEntry> FileFilterEntries(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QList<FileFilterEntry> entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");  // also names without a dot
        }
        entries.append({parts[i], patterns.join(QLatin1Char(' '))});
    }
    return entries;
}

QString QtFileDialogService::Ask(QWidget* parent, const FileDialogRequest& request)
{
    QString start = request.initialFolder;
    if (!request.initialName.isEmpty())
        start = start.isEmpty() ? request.initialName : QDir(start).filePath(request.initialName);
    const bool save = request.kind == FileDialogRequest::Kind::Save;
    // Qt's own dialog, whose texts are Chinese; a desktop's dialog speaks the
    // desktop's language.
    InstallChineseQtTexts();
    const StrayKeyReleaseGuard guard;
    ChineseFileTypes types;  // outlives the dialog, which uses it to the end
    QFileDialog dialog(parent, request.title, start);
    // The forms' save dialogs replace an existing file without asking.
    dialog.setOptions(save ? QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite
                           : QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    ShowFileDetailsInChinese(dialog, types);
    SetFilters(dialog, FileFilterEntries(request.filter));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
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
