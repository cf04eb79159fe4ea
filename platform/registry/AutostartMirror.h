#pragma once

#include "platform/Registry.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace qw::registry {

// Values under SOFTWARE\Microsoft\Windows\CurrentVersion\Run of
// HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER start programs at log-in; here each
// string value stands as a desktop entry <value name>.desktop in the
// autostart folder.

// True for the folded path of a Run key under HKLM or HKCU.
bool IsRunKey(HKEY root, const QList<QByteArray>& foldedPath);

// A string value writes its entry; any other type removes it.
void MirrorRunValue(const QByteArray& valueName, DWORD type, const QByteArray& data);
// Removes the entry of a value, only when this mirror wrote it.
void RemoveRunValue(const QByteArray& valueName);

// The parts, for tests.
QString AutostartEntryPath(const QByteArray& valueName);
QString DesktopExecValue(const QString& commandLine);

}  // namespace qw::registry
