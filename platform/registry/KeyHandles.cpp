/*
 * Keeps the process's open key handles in one mutex-guarded map from handle number to OpenKey,
 * with a counter that hands out the next number. Adding, finding and removing each take the lock
 * for their whole work, so threads see one table, and finding returns its own copy of the entry.
 */
#include "platform/registry/KeyHandles.h"

#include <QHash>
#include <mutex>

namespace qw::registry {

namespace {

constexpr HKEY kFirstHandle = 0x1000;
constexpr HKEY kHandleStep = 4;

struct Table {
    std::mutex mutex;
    QHash<HKEY, OpenKey> keys;
    HKEY next = kFirstHandle;
};

Table& table()
{
    static Table instance;
    return instance;
}

}  // namespace

HKEY AddKeyHandle(const OpenKey& key)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    // Numbers step by four from the first, so the first three handles are 0x1000, 0x1004 and
    // 0x1008.
    const HKEY handle = t.next;
    t.next += kHandleStep;
    if (t.next >= HKEY_CLASSES_ROOT)  // half a billion opens later: keep clear of the predefined handles
        t.next = kFirstHandle;
    t.keys.insert(handle, key);
    return handle;
}

std::optional<OpenKey> FindKeyHandle(HKEY handle)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const auto it = t.keys.constFind(handle);
    if (it == t.keys.constEnd())
        return std::nullopt;
    return *it;
}

bool RemoveKeyHandle(HKEY handle)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return t.keys.remove(handle);
}

}  // namespace qw::registry
