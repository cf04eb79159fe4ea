#include "component/ComponentRuntime.h"

#include "component/ComponentLibrary.h"
#include "platform/CodePage.h"
#include "platform/Registry.h"

#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>
#include <vector>

namespace qw {

namespace {

QString braced(const QUuid& id) { return id.toString(QUuid::WithBraces).toUpper(); }

// Loaded libraries stay loaded for the run, so their module state lives on.
ComponentLibrary* loadLibrary(const QString& path, QString* error)
{
    static QHash<QString, QPluginLoader*> loaded;
    QPluginLoader*& loader = loaded[path];
    if (!loader) {
        loader = new QPluginLoader(path);
        loader->setLoadHints(QLibrary::PreventUnloadHint);
    }
    QObject* root = loader->instance();
    auto* library = qobject_cast<ComponentLibrary*>(root);
    if (!library && error)
        *error = root ? QStringLiteral("%1 is not a component library").arg(path)
                      : QStringLiteral("Cannot load the library %1: %2").arg(path, loader->errorString());
    return library;
}

}  // namespace

QString RegisteredLibraryOf(const QUuid& clsid)
{
    HKEY key = 0;
    const QByteArray subKey = ToAnsi(QStringLiteral("CLSID\\") + braced(clsid) + "\\InprocServer32");
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    DWORD size = 0;
    DWORD type = 0;
    QString path;
    if (RegQueryValueExA(key, QByteArray(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size > 0) {
        std::vector<std::uint8_t> data(size);
        if (RegQueryValueExA(key, QByteArray(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS) {
            QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(size));
            if (bytes.endsWith('\0'))
                bytes.chop(1);
            path = FromAnsi(bytes);
        }
    }
    RegCloseKey(key);
    return path;
}

std::unique_ptr<ComponentObject> CreateObject(const QUuid& clsid, QString* error)
{
    const QString path = RegisteredLibraryOf(clsid);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("The class %1 is not registered").arg(braced(clsid));
        return nullptr;
    }
    QString loadError;
    ComponentLibrary* library = loadLibrary(path, &loadError);
    if (!library) {
        if (error)
            *error = QStringLiteral("The class %1 cannot be created: %2").arg(braced(clsid), loadError);
        return nullptr;
    }
    std::unique_ptr<ComponentObject> object = library->DllGetClassObject(clsid);
    if (!object && error)
        *error = QStringLiteral("The library %1 has no class %2").arg(path, braced(clsid));
    return object;
}

bool RegisterComponentLibrary(const QString& libraryPath, QString* error)
{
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

}  // namespace qw
