/*
 * Finds a class id's library path in the HKEY_CLASSES_ROOT hive, loads that library as a Qt plugin
 * and asks it to create objects or to register and unregister its classes. CreateObject chains
 * LookUpClass, loadLibrary and DllGetClassObject, and each failing step writes its own error text.
 * loadLibrary keeps one QPluginLoader per path for the whole run, so later calls reuse the same
 * root object. RegisterFolderComponents checks first that the hive opens, then registers each
 * QW*.so whose classes do not all already name that very file.
 */
#include "component/ComponentRuntime.h"

#include "component/ComponentLibrary.h"
#include "platform/CodePage.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>
#include <vector>

namespace qw {

namespace {

// Uppercase braced form, so the key names built here are the same whatever case QUuid gives the
// hex digits.
QString braced(const QUuid& id) { return id.toString(QUuid::WithBraces).toUpper(); }

// Loaded libraries stay loaded for the run, so their module state lives on.
ComponentLibrary* loadLibrary(const QString& path, QString* error)
{
    // Keyed by the path string exactly as given, so two spellings of one file get two loaders;
    // entries are never removed or deleted.
    static QHash<QString, QPluginLoader*> loaded;
    // operator[] inserts a null entry on the first lookup, which the check below fills.
    QPluginLoader*& loader = loaded[path];
    if (!loader) {
        loader = new QPluginLoader(path);
        // Keeps the shared object mapped even if it is asked to unload, so module state and
        // objects already handed out stay valid.
        loader->setLoadHints(QLibrary::PreventUnloadHint);
    }
    // Loads the plugin on the first call and returns the same root object afterwards; null when
    // loading fails.
    QObject* root = loader->instance();
    auto* library = qobject_cast<ComponentLibrary*>(root);
    // A file that loads but is not a component library and a file that does not load get different
    // messages.
    if (!library && error)
        *error = root ? QStringLiteral("%1 is not a component library").arg(path)
                      : QStringLiteral("Cannot load the library %1: %2").arg(path, loader->errorString());
    return library;
}

}  // namespace

LONG LookUpClass(const QUuid& clsid, QString* libraryPath)
{
    // Cleared first, so every failure leaves an empty path.
    libraryPath->clear();
    HKEY key = 0;
    const QByteArray subKey = ToAnsi(QStringLiteral("CLSID\\") + braced(clsid) + "\\InprocServer32");
    LONG result = RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey, 0, KEY_QUERY_VALUE, &key);
    if (result != ERROR_SUCCESS)
        return result;
    DWORD size = 0;
    DWORD type = 0;
    // Null buffer: this call only asks for the size in bytes of the default value.
    result = RegQueryValueExA(key, QByteArray(), nullptr, &type, nullptr, &size);
    // A zero size skips the read and keeps ERROR_SUCCESS with an empty path, which is turned into
    // ERROR_FILE_NOT_FOUND below.
    if (result == ERROR_SUCCESS && size > 0) {
        std::vector<std::uint8_t> data(size);
        result = RegQueryValueExA(key, QByteArray(), nullptr, &type, data.data(), &size);
        if (result == ERROR_SUCCESS) {
            QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(size));
            // Drops one trailing NUL, so "/p/QW008.so\0" becomes "/p/QW008.so"; the value's type
            // is not checked.
            if (bytes.endsWith('\0'))
                bytes.chop(1);
            *libraryPath = FromAnsi(bytes);
        }
    }
    RegCloseKey(key);
    // An empty value counts as unregistered, so callers see one code for both cases.
    if (result == ERROR_SUCCESS && libraryPath->isEmpty())
        result = ERROR_FILE_NOT_FOUND;
    return result;
}

QString RegisteredLibraryOf(const QUuid& clsid)
{
    QString path;
    // Every error, an unreadable hive included, gives an empty path.
    return LookUpClass(clsid, &path) == ERROR_SUCCESS ? path : QString();
}

LONG CheckHive()
{
    HKEY key = 0;
    // An empty subkey opens the hive's root itself, testing whether it can be read without
    // touching any class key.
    const LONG result = RegOpenKeyExA(HKEY_CLASSES_ROOT, QByteArray(), 0, KEY_QUERY_VALUE, &key);
    if (result == ERROR_SUCCESS)
        RegCloseKey(key);
    return result;
}

std::unique_ptr<ComponentObject> CreateObject(const QUuid& clsid, QString* error)
{
    QString path;
    // ERROR_FILE_NOT_FOUND is reported as unregistered; any other code is reported as a hive
    // failure with its number.
    if (const LONG found = LookUpClass(clsid, &path); found != ERROR_SUCCESS) {
        if (error)
            *error = found == ERROR_FILE_NOT_FOUND
                         ? QStringLiteral("The class %1 is not registered").arg(braced(clsid))
                         : QStringLiteral("The class %1 cannot be looked up: the registry hive answers error %2")
                               .arg(braced(clsid))
                               .arg(found);
        return nullptr;
    }
    QString loadError;
    ComponentLibrary* library = loadLibrary(path, &loadError);
    if (!library) {
        if (error)
            *error = QStringLiteral("The class %1 cannot be created: %2").arg(braced(clsid), loadError);
        return nullptr;
    }
    // A library that loads but lacks the class returns null; the message then names both path and
    // id.
    std::unique_ptr<ComponentObject> object = library->DllGetClassObject(clsid);
    if (!object && error)
        *error = QStringLiteral("The library %1 has no class %2").arg(path, braced(clsid));
    return object;
}

bool RegisterComponentLibrary(const QString& libraryPath, QString* error)
{
    // Absolute, so the registered value does not depend on the working directory.
    const QString path = QFileInfo(libraryPath).absoluteFilePath();
    ComponentLibrary* library = loadLibrary(path, error);
    if (!library)
        return false;
    const long result = library->DllRegisterServer(path);
    if (result != 0 && error)
        *error = QStringLiteral("Registering %1 failed with code %2").arg(path).arg(result);
    return result == 0;
}

bool UnregisterComponentLibrary(const QString& libraryPath, QString* error)
{
    const QString path = QFileInfo(libraryPath).absoluteFilePath();
    ComponentLibrary* library = loadLibrary(path, error);
    if (!library)
        return false;
    const long result = library->DllUnregisterServer();
    if (result != 0 && error)
        *error = QStringLiteral("Unregistering %1 failed with code %2").arg(path).arg(result);
    return result == 0;
}

namespace {

// Whether each of the library's classes is registered to the library at `path`.
bool RegisteredTo(const ComponentLibrary& library, const QString& path)
{
    // Exact string comparison: a class registered to another copy counts as missing. A library
    // with no classes counts as registered.
    for (const QUuid& clsid : library.ClassIds()) {
        QString registered;
        if (LookUpClass(clsid, &registered) != ERROR_SUCCESS || registered != path)
            return false;
    }
    return true;
}

}  // namespace

FolderRegistration RegisterFolderComponents(const QString& folder)
{
    FolderRegistration result;
    // Returns before loading anything, so an unreadable hive is never written.
    result.hive = CheckHive();
    if (result.hive != ERROR_SUCCESS)
        return result;
    const QDir dir(folder);
    // Only regular files, case-sensitive pattern, sorted by name, so libraries are tried in a
    // fixed order.
    const QStringList names =
        dir.entryList({QStringLiteral("QW*.so")}, QDir::Files | QDir::CaseSensitive, QDir::Name);
    for (const QString& name : names) {
        const QString path = dir.absoluteFilePath(name);
        QString error;
        ComponentLibrary* library = loadLibrary(path, &error);
        // Every class already names this file: skip it without writing the hive.
        if (library && RegisteredTo(*library, path))
            continue;
        // A load or registration failure adds one line and the loop goes on with the next library.
        if (!library || !RegisterComponentLibrary(path, &error))
            result.failures.append(error);
    }
    return result;
}

}  // namespace qw
