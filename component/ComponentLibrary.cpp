/*
 * Registers, unregisters and creates the classes of a component library through the registry under
 * HKEY_CLASSES_ROOT. DllRegisterServer writes the type library entry and, for each class, its
 * CLSID key with InprocServer32, ProgID and TypeLib subkeys, plus the ProgID's CLSID key pointing
 * back; DllUnregisterServer deletes the same keys, children before parents. DllGetClassObject
 * creates an object by class id and gives it a copy of liveObjects_, so DllCanUnloadNow is true
 * only while no created object still holds a copy.
 */
#include "component/ComponentLibrary.h"

#include "platform/CodePage.h"
#include "platform/Registry.h"

#include <QStringList>

namespace qw {

namespace {

// Registry keys use the braced, upper-case text of an id.
QString braced(const QUuid& id) { return id.toString(QUuid::WithBraces).toUpper(); }

// Creates or opens the key, then stores the value as an ANSI REG_SZ whose size includes the
// appended terminator. Returns the first failing result, and closes the key only when it was
// opened.
LONG writeString(const QString& keyPath, const QString& name, const QString& value)
{
    HKEY key = 0;
    LONG result = RegCreateKeyA(HKEY_CLASSES_ROOT, ToAnsi(keyPath), &key);
    if (result != ERROR_SUCCESS)
        return result;
    QByteArray data = ToAnsi(value);
    data.append('\0');
    result = RegSetValueExA(key, ToAnsi(name), 0, REG_SZ, reinterpret_cast<const std::uint8_t*>(data.constData()),
                            static_cast<DWORD>(data.size()));
    RegCloseKey(key);
    return result;
}

// Deepest keys first: a key with subkeys cannot be deleted.
void deleteKeys(const QStringList& keys)
{
    // Callers list each parent before its children, so walking the list backwards reaches the
    // children first. Deletion results are not looked at.
    for (auto it = keys.crbegin(); it != keys.crend(); ++it)
        RegDeleteKeyA(HKEY_CLASSES_ROOT, ToAnsi(*it));
}

}  // namespace

ComponentLibraryBase::ComponentLibraryBase(TypeLibrary typeLibrary, QList<ComponentClass> classes)
    : typeLibrary_(std::move(typeLibrary)), classes_(std::move(classes))
{
}

long ComponentLibraryBase::DllRegisterServer(const QString& libraryPath)
{
    // For example, TypeLib\{LIBID}\version, with the id braced and upper-case.
    const QString lib = QStringLiteral("TypeLib\\") + braced(typeLibrary_.libid) + "\\" + typeLibrary_.version;
    LONG failure = ERROR_SUCCESS;
    // Keeps the first failing result but still attempts every later write, so one failure does not
    // stop the rest of the registration.
    auto write = [&failure](const QString& key, const QString& name, const QString& value) {
        const LONG result = writeString(key, name, value);
        if (failure == ERROR_SUCCESS)
            failure = result;
    };
    write(lib, QString(), typeLibrary_.name);
    write(lib + "\\0\\linux", QString(), libraryPath);
    for (const ComponentClass& type : classes_) {
        const QString key = QStringLiteral("CLSID\\") + braced(type.clsid);
        write(key, QString(), type.progId);
        write(key + "\\InprocServer32", QString(), libraryPath);
        write(key + "\\InprocServer32", QStringLiteral("ThreadingModel"), QStringLiteral("Apartment"));
        write(key + "\\ProgID", QString(), type.progId);
        write(key + "\\TypeLib", QString(), braced(typeLibrary_.libid));
        // The ProgID key points back to the class id.
        write(type.progId + "\\CLSID", QString(), braced(type.clsid));
    }
    return failure;
}

long ComponentLibraryBase::DllUnregisterServer()
{
    const QString libRoot = QStringLiteral("TypeLib\\") + braced(typeLibrary_.libid);
    const QString lib = libRoot + "\\" + typeLibrary_.version;
    // Listed parent first; deleteKeys deletes them in reverse order.
    deleteKeys({libRoot, lib, lib + "\\0", lib + "\\0\\linux"});
    for (const ComponentClass& type : classes_) {
        const QString key = QStringLiteral("CLSID\\") + braced(type.clsid);
        deleteKeys({key, key + "\\InprocServer32", key + "\\ProgID", key + "\\TypeLib"});
        deleteKeys({type.progId, type.progId + "\\CLSID"});
    }
    // Reports success whatever the deletions returned.
    return ERROR_SUCCESS;
}

std::unique_ptr<ComponentObject> ComponentLibraryBase::DllGetClassObject(const QUuid& clsid)
{
    for (const ComponentClass& type : classes_) {
        if (type.clsid != clsid)
            continue;
        // The factory may return null. Only a created object gets the lock, and it releases its
        // copy when it is destroyed.
        std::unique_ptr<ComponentObject> object = type.create();
        if (object)
            object->libraryLock_ = liveObjects_;
        return object;
    }
    return nullptr;
}

// A use count of 1 means only the library itself holds the pointer, so no created object is still
// alive.
bool ComponentLibraryBase::DllCanUnloadNow() const { return liveObjects_.use_count() == 1; }

// Ids come in the order the classes were given.
QList<QUuid> ComponentLibraryBase::ClassIds() const
{
    QList<QUuid> ids;
    for (const ComponentClass& type : classes_)
        ids.append(type.clsid);
    return ids;
}

}  // namespace qw
