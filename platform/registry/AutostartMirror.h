#pragma once

#include "platform/Registry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace qw::registry {

// Values under SOFTWARE\Microsoft\Windows\CurrentVersion\Run of
// HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER start programs at log-in; here each
// value name stands as a desktop entry of its own in the autostart folder.
// Only files that carry the mirror's marker line are ever written or removed.

// The key names of the Run key below its root.
const QList<QByteArray>& RunKeyPath();
// True for the folded path of a Run key under HKLM or HKCU.
bool IsRunKey(HKEY root, const QList<QByteArray>& foldedPath);

// A value of a Run key as the hive holds it.
struct RunValue {
    QByteArray name;  // in the spelling it was first written with
    DWORD type = 0;
    QByteArray data;
};

// The entry files one registry call changes. The call makes its changes
// before its transaction commits; when it fails after all, Restore() puts
// every file back as it was.
//
// The Run keys of both roots share one entry per value name, names compared
// as the registry compares them, so that a program starts once. It stays
// while either key holds a string value of the name with a command line, and
// runs the one written last, or the one that remains. Its file is named after
// a spelling of the name that one of the keys holds, and keeps that name
// while the spelling stays.
class AutostartEntries final {
public:
    // Brings a name's entry in line with its values after a call: `held` are
    // the values that hold the name now, the one the call wrote first;
    // `gone` is a spelling of it that the call removed, if any.
    // ERROR_CANTWRITE when the entry cannot be written or removed.
    [[nodiscard]] LONG Update(const QList<RunValue>& held, const QByteArray& gone = {});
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
