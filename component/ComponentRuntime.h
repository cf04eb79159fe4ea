#pragma once

#include "component/Component.h"
#include "platform/Registry.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>

namespace qw {

// Creates an object of a registered class. The library is loaded on first use
// and stays loaded for the run. On failure: null, and `error` names the class
// and the library.
std::unique_ptr<ComponentObject> CreateObject(const QUuid& clsid, QString* error = nullptr);

template <class Interface>
ComPtr<Interface> CreateInstance(const QUuid& clsid, QString* error = nullptr)
{
    ComPtr<Interface> result(CreateObject(clsid, error));
    if (!result && error && error->isEmpty())
        *error = QStringLiteral("The class %1 does not implement the interface %2")
                     .arg(clsid.toString(QUuid::WithBraces), Interface::IID.toString(QUuid::WithBraces));
    return result;
}

// What an installer does: loads the library and asks it to register or
// unregister its classes in the registry hive. True on success.
[[nodiscard]] bool RegisterComponentLibrary(const QString& libraryPath, QString* error = nullptr);
[[nodiscard]] bool UnregisterComponentLibrary(const QString& libraryPath, QString* error = nullptr);

// The library path registered for a class, or empty.
QString RegisteredLibraryOf(const QUuid& clsid);
// The same with the hive's answer: ERROR_SUCCESS with the path,
// ERROR_FILE_NOT_FOUND when the class is not registered, else the error that
// kept the hive from being read.
LONG LookUpClass(const QUuid& clsid, QString* libraryPath);

// Whether the current data root's hive can be opened and read.
LONG CheckHive();

struct FolderRegistration {
    LONG hive = ERROR_SUCCESS;  // the hive's error; then nothing was tried
    QStringList failures;       // one line per library that could not be registered
};

// Registers the component libraries lying in `folder` (QW*.so) that have a
// class missing from the hive or registered to anything but that very file:
// also another copy, another version, so that a program runs the components
// that came with it. A library whose classes all name it is left alone, and
// the hive is not written for it.
FolderRegistration RegisterFolderComponents(const QString& folder);

}  // namespace qw
