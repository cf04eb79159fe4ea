#pragma once

#include <QList>
#include <QQueue>
#include <QString>

class QWidget;

namespace qw {

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;
    QString filter;  // "label|pattern|label|pattern", as the forms write it
    QString initialFolder;
    QString initialName;
    bool operator==(const FileDialogRequest&) const = default;
};

// The open and save dialogs. An empty answer means the user cancelled.
class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    virtual QString Ask(QWidget* parent, const FileDialogRequest& request) = 0;
};

class QtFileDialogService final : public FileDialogService {
public:
    QString Ask(QWidget* parent, const FileDialogRequest& request) override;
};

// For tests: records each request and answers from a script (empty = cancel).
class ScriptedFileDialogs final : public FileDialogService {
public:
    QString Ask(QWidget* parent, const FileDialogRequest& request) override;

    QList<FileDialogRequest> asked;
    QQueue<QString> answers;
};

// One entry of a filter: the label the list shows as it stands, and the
// patterns that filter, in Qt's form ("*.bmp *.dib", "*" for "*.*").
struct FileFilterEntry {
    QString label;
    QString patterns;
    bool operator==(const FileFilterEntry&) const = default;
};

// "Pictures|*.bmp;*.dib|All Files|*.*" becomes {"Pictures", "*.bmp *.dib"}, {"All Files", "*"}.
QList<FileFilterEntry> FileFilterEntries(const QString& filter);

FileDialogService& FileDialogs();
void SetFileDialogService(FileDialogService* service);

}  // namespace qw
