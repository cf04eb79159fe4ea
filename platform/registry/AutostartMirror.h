#pragma once

#include "platform/Registry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace qw::registry {

// Values under SOFTWARE\Microsoft\Windows\CurrentVersion\Run of
// HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER start programs at log-in; here each
// string value stands as a desktop entry of its own in the autostart folder.
// Only files that carry the mirror's marker line are ever written or removed.

// True for the folded path of a Run key under HKLM or HKCU.
bool IsRunKey(HKEY root, const QList<QByteArray>& foldedPath);

// The entry files one registry call changes. The call makes its changes
// before its transaction commits; when it fails after all, Restore() puts
// every file back as it was.
class AutostartEntries final {
public:
    // A string value writes its entry; any other type, or an empty command
    // line, removes it. ERROR_CANTWRITE when the entry cannot be written.
    [[nodiscard]] LONG Mirror(const QByteArray& valueName, DWORD type, const QByteArray& data);
    // Removes the entry of a value; ERROR_CANTWRITE when it stays.
    [[nodiscard]] LONG Remove(const QByteArray& valueName);
    void Restore();

private:
    struct Saved {
        QString path;
        std::optional<QByteArray> bytes;  // none: the file was not there
    };

    // Each records the file's former state once the change has happened.
    [[nodiscard]] bool Write(const QString& path, const QByteArray& bytes);
    [[nodiscard]] bool Delete(const QString& path);
    static Saved Before(const QString& path);
    void Keep(Saved before);

    QList<Saved> saved_;
};

// The parts, for tests.
// The file a value's entry takes unless a file of the user's stands there.
QString AutostartEntryPath(const QByteArray& valueName);
// The file it takes then, and always for a name that cannot be a file name.
QString SpareAutostartEntryPath(const QByteArray& valueName);
QString DesktopExecValue(const QString& commandLine);

}  // namespace qw::registry
