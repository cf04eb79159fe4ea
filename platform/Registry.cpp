#include "platform/Registry.h"

#include "platform/DataRootCheck.h"
#include "platform/registry/AutostartMirror.h"
#include "platform/registry/Hive.h"
#include "platform/registry/KeyHandles.h"

#include <QList>
#include <cstring>
#include <optional>

namespace qw {

using registry::AddKeyHandle;
using registry::AutostartEntries;
using registry::FindKeyHandle;
using registry::Hive;
using registry::KeyId;
using registry::OpenKey;
using registry::RunValue;

namespace {

bool IsPredefined(HKEY key) { return key >= HKEY_CLASSES_ROOT && key <= HKEY_DYN_DATA; }

// The ANSI functions see C strings: a name ends at its first zero byte.
QByteArray CString(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    return end < 0 ? bytes : bytes.left(end);
}

// "a\b\c" → {"a","b","c"}; "" → {}; an empty key name inside is refused.
LONG SplitSubKey(const QByteArray& subKey, QList<QByteArray>* names)
{
    names->clear();
    const QByteArray path = CString(subKey);
    if (path.isEmpty())
        return ERROR_SUCCESS;
    for (const QByteArray& name : path.split('\\')) {
        if (name.isEmpty())
            return ERROR_BAD_PATHNAME;
        names->append(name);
    }
    return ERROR_SUCCESS;
}

// A handle in the current hive: a predefined root with every right, or an
// open key of this process.
struct Target {
    KeyId id = 0;
    REGSAM access = 0;
    bool predefined = false;
};

LONG Resolve(HKEY key, const QString& hivePath, Target* target)
{
    if (IsPredefined(key)) {
        *target = Target{registry::RootKeyId(key), KEY_ALL_ACCESS, true};
        return ERROR_SUCCESS;
    }
    const std::optional<OpenKey> open = FindKeyHandle(key);
    if (!open || open->hive != hivePath)  // closed, never given, or of another data root
        return ERROR_INVALID_HANDLE;
    *target = Target{open->id, open->access, false};
    return ERROR_SUCCESS;
}

// Checks the chain from the key up to its root: a key opened by another
// handle may since have been deleted, and a damaged hive may hold a chain
// that loops.
LONG CheckAlive(Hive& hive, const Target& target)
{
    KeyId root = 0;
    QList<QByteArray> folds;
    return hive.PathOf(target.id, &root, &folds);
}

// Resolves a handle to a live key of the current hive that grants `needed`.
LONG ResolveLive(Hive& hive, HKEY key, const QString& hivePath, REGSAM needed, Target* target)
{
    LONG r = Resolve(key, hivePath, target);
    if (r == ERROR_SUCCESS && (target->access & needed) != needed)
        r = ERROR_ACCESS_DENIED;
    if (r == ERROR_SUCCESS)
        r = CheckAlive(hive, *target);
    return r;
}

// Walks `names` below `from`; creates what is missing when `create`.
LONG Walk(Hive& hive, KeyId from, const QList<QByteArray>& names, bool create, KeyId* found)
{
    KeyId current = from;
    for (const QByteArray& name : names) {
        KeyId child = 0;
        LONG result = hive.FindChild(current, name, &child);
        if (result == ERROR_SUCCESS && child == 0)
            result = create ? hive.AddChild(current, name, &child) : ERROR_FILE_NOT_FOUND;
        if (result != ERROR_SUCCESS)
            return result;
        current = child;
    }
    *found = current;
    return ERROR_SUCCESS;
}

// The root of a Run key; 0 for any other key.
LONG RunKeyRoot(Hive& hive, KeyId id, HKEY* runRoot)
{
    KeyId root = 0;
    QList<QByteArray> folds;
    const LONG result = hive.PathOf(id, &root, &folds);
    const HKEY handle = HKEY_CLASSES_ROOT + static_cast<HKEY>(root - 1);
    *runRoot = result == ERROR_SUCCESS && registry::IsRunKey(handle, folds) ? handle : 0;
    return result;
}

// Appends the key's value of that name, with the spelling its name was first
// written with, when the key holds one.
LONG AppendRunValue(Hive& hive, KeyId key, const QByteArray& name, QList<RunValue>* values)
{
    std::optional<registry::StoredValue> stored;
    LONG r = hive.ReadValue(key, name, &stored);
    QByteArray spelling;
    if (r == ERROR_SUCCESS && stored)
        r = hive.StoredValueName(key, name, &spelling);
    if (r == ERROR_SUCCESS && stored)
        values->append(RunValue{spelling, stored->type, stored->data});
    return r;
}

// The same from the Run key of the other root, which shares the entries.
LONG AppendOtherRunValue(Hive& hive, HKEY runRoot, const QByteArray& name, QList<RunValue>* values)
{
    const HKEY other = runRoot == HKEY_LOCAL_MACHINE ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    KeyId run = 0;
    const LONG r = Walk(hive, registry::RootKeyId(other), registry::RunKeyPath(), false, &run);
    if (r == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;  // that root has no Run key
    return r == ERROR_SUCCESS ? AppendRunValue(hive, run, name, values) : r;
}

// Runs `work` in one transaction of the current hive. A write changes the
// autostart entries of Run values inside its transaction, so that both
// change or neither does. The hive of a data root that must not be used is
// neither read nor written, whichever program asks.
template <class Work>
LONG InTransaction(bool write, Work&& work, AutostartEntries* entries = nullptr)
{
    if (!DataRootRefusal().isEmpty())
        return ERROR_ACCESS_DENIED;
    const QString path = Hive::CurrentPath();
    Hive hive(path);
    if (hive.status() != ERROR_SUCCESS)
        return hive.status();
    if (const LONG result = hive.Begin(write); result != ERROR_SUCCESS)
        return result;
    LONG result = work(hive, path);
    if (result == ERROR_SUCCESS)
        result = hive.Commit();  // on failure the hive rolls back
    if (result != ERROR_SUCCESS && entries != nullptr)
        entries->Restore();
    return result;
}

// A change of one value of a live key that grants KEY_SET_VALUE: `change`
// runs in one write transaction with the autostart entries it updates.
template <class Change>
LONG ChangeValue(HKEY key, Change&& change)
{
    if (key == HKEY_DYN_DATA)
        return ERROR_INVALID_HANDLE;
    if (key == HKEY_PERFORMANCE_DATA)
        return ERROR_ACCESS_DENIED;
    AutostartEntries entries;
    return InTransaction(
        true,
        [&](Hive& hive, const QString& path) {
            Target target;
            const LONG r = ResolveLive(hive, key, path, KEY_SET_VALUE, &target);
            return r == ERROR_SUCCESS ? change(hive, target.id, entries) : r;
        },
        &entries);
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, const QByteArray& subKey, DWORD /*options*/, REGSAM desired, HKEY* result)
{
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    if (key == HKEY_DYN_DATA)
        return ERROR_INVALID_HANDLE;
    QList<QByteArray> names;
    if (const LONG split = SplitSubKey(subKey, &names); split != ERROR_SUCCESS)
        return split;
    if (key == HKEY_PERFORMANCE_DATA) {
        if (!names.isEmpty())
            return ERROR_FILE_NOT_FOUND;
        *result = key;
        return ERROR_SUCCESS;
    }
    OpenKey opened;
    const LONG code = InTransaction(false, [&](Hive& hive, const QString& path) {
        Target target;
        LONG r = ResolveLive(hive, key, path, 0, &target);
        if (r == ERROR_SUCCESS)
            r = Walk(hive, target.id, names, false, &opened.id);
        opened.hive = path;
        opened.access = desired;
        return r;
    });
    if (code == ERROR_SUCCESS)
        *result = AddKeyHandle(opened);
    return code;
}

LONG RegCreateKeyA(HKEY key, const QByteArray& subKey, HKEY* result)
{
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    if (key == HKEY_DYN_DATA)
        return ERROR_INVALID_HANDLE;
    QList<QByteArray> names;
    if (const LONG split = SplitSubKey(subKey, &names); split != ERROR_SUCCESS)
        return split;
    if (key == HKEY_PERFORMANCE_DATA) {
        if (!names.isEmpty())
            return ERROR_ACCESS_DENIED;
        *result = key;
        return ERROR_SUCCESS;
    }
    OpenKey opened;
    const LONG code = InTransaction(true, [&](Hive& hive, const QString& path) {
        Target target;
        LONG r = ResolveLive(hive, key, path, 0, &target);
        if (r == ERROR_SUCCESS && !names.isEmpty() && !(target.access & KEY_CREATE_SUB_KEY))
            r = ERROR_ACCESS_DENIED;
        if (r == ERROR_SUCCESS)
            r = Walk(hive, target.id, names, true, &opened.id);
        opened.hive = path;
        opened.access = KEY_ALL_ACCESS;
        return r;
    });
    if (code != ERROR_SUCCESS)
        return code;
    // An empty sub-key opens nothing new: the caller gets its own handle back.
    *result = names.isEmpty() ? key : AddKeyHandle(opened);
    return ERROR_SUCCESS;
}

LONG RegDeleteKeyA(HKEY key, const QByteArray& subKey)
{
    if (key == HKEY_DYN_DATA)
        return ERROR_INVALID_HANDLE;
    if (key == HKEY_PERFORMANCE_DATA)
        return ERROR_ACCESS_DENIED;
    QList<QByteArray> names;
    if (const LONG split = SplitSubKey(subKey, &names); split != ERROR_SUCCESS)
        return split;
    AutostartEntries entries;
    return InTransaction(
        true,
        [&](Hive& hive, const QString& path) {
            Target target;
            LONG r = ResolveLive(hive, key, path, 0, &target);
            if (r != ERROR_SUCCESS)
                return r;
            if (target.predefined && names.isEmpty())
                return ERROR_ACCESS_DENIED;  // a root key cannot go
            KeyId doomed = 0;
            if (r = Walk(hive, target.id, names, false, &doomed); r != ERROR_SUCCESS)
                return r;
            bool hasChildren = false;
            if (r = hive.HasChildren(doomed, &hasChildren); r != ERROR_SUCCESS)
                return r;
            if (hasChildren)
                return ERROR_ACCESS_DENIED;
            HKEY runRoot = 0;
            QList<QByteArray> runValues;
            if (r = RunKeyRoot(hive, doomed, &runRoot); r == ERROR_SUCCESS && runRoot != 0)
                r = hive.ValueNames(doomed, &runValues);
            for (const QByteArray& name : runValues) {
                QList<RunValue> held;
                if (r == ERROR_SUCCESS)
                    r = AppendOtherRunValue(hive, runRoot, name, &held);
                if (r == ERROR_SUCCESS)
                    r = entries.Update(held, name);
            }
            return r == ERROR_SUCCESS ? hive.DeleteKey(doomed) : r;
        },
        &entries);
}

LONG RegQueryValueExA(HKEY key, const QByteArray& valueName, DWORD* reserved, DWORD* type, std::uint8_t* data,
                      DWORD* size)
{
    if (reserved != nullptr || (data != nullptr && size == nullptr))
        return ERROR_INVALID_PARAMETER;
    if (key == HKEY_DYN_DATA)
        return ERROR_INVALID_HANDLE;
    if (key == HKEY_PERFORMANCE_DATA)
        return ERROR_FILE_NOT_FOUND;
    std::optional<registry::StoredValue> value;
    const LONG code = InTransaction(false, [&](Hive& hive, const QString& path) {
        Target target;
        LONG r = ResolveLive(hive, key, path, KEY_QUERY_VALUE, &target);
        if (r == ERROR_SUCCESS)
            r = hive.ReadValue(target.id, CString(valueName), &value);
        if (r == ERROR_SUCCESS && !value)
            r = ERROR_FILE_NOT_FOUND;
        return r;
    });
    if (code != ERROR_SUCCESS)
        return code;
    const DWORD needed = static_cast<DWORD>(value->data.size());
    if (type != nullptr)
        *type = value->type;
    if (data != nullptr && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data != nullptr && needed > 0)
        std::memcpy(data, value->data.constData(), needed);
    if (size != nullptr)
        *size = needed;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, const QByteArray& valueName, DWORD /*reserved*/, DWORD type,
                    const std::uint8_t* data, DWORD size)
{
    if (data == nullptr && size > 0)
        return ERROR_INVALID_PARAMETER;
    const QByteArray name = CString(valueName);
    const QByteArray bytes(reinterpret_cast<const char*>(data), data ? static_cast<qsizetype>(size) : 0);
    return ChangeValue(key, [&](Hive& hive, KeyId id, AutostartEntries& entries) {
        LONG r = hive.WriteValue(id, name, type, bytes);
        HKEY runRoot = 0;
        if (r == ERROR_SUCCESS)
            r = RunKeyRoot(hive, id, &runRoot);
        if (r != ERROR_SUCCESS || runRoot == 0)
            return r;
        // The value just written comes first: the last write decides.
        QList<RunValue> held;
        r = AppendRunValue(hive, id, name, &held);
        if (r == ERROR_SUCCESS)
            r = AppendOtherRunValue(hive, runRoot, name, &held);
        return r == ERROR_SUCCESS ? entries.Update(held) : r;
    });
}

LONG RegDeleteValueA(HKEY key, const QByteArray& valueName)
{
    const QByteArray name = CString(valueName);
    return ChangeValue(key, [&](Hive& hive, KeyId id, AutostartEntries& entries) {
        HKEY runRoot = 0;
        QByteArray spelling;
        LONG r = RunKeyRoot(hive, id, &runRoot);
        if (r == ERROR_SUCCESS && runRoot != 0)
            r = hive.StoredValueName(id, name, &spelling);
        bool existed = false;
        if (r == ERROR_SUCCESS)
            r = hive.DeleteValue(id, name, &existed);
        if (r == ERROR_SUCCESS && !existed)
            r = ERROR_FILE_NOT_FOUND;
        if (r != ERROR_SUCCESS || runRoot == 0)
            return r;
        QList<RunValue> held;
        r = AppendOtherRunValue(hive, runRoot, name, &held);
        return r == ERROR_SUCCESS ? entries.Update(held, spelling) : r;
    });
}

LONG RegCloseKey(HKEY key)
{
    if (key == HKEY_DYN_DATA)
        return ERROR_INVALID_HANDLE;
    if (IsPredefined(key))
        return ERROR_SUCCESS;
    return registry::RemoveKeyHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace qw
