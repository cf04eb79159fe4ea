#pragma once

#include "platform/Registry.h"

#include <QByteArray>
#include <optional>

// Small wrappers that keep the registry tests to the point.
namespace regtest {

using namespace qw;

inline QByteArray Sz(const QByteArray& text) { return text + '\0'; }

inline LONG Set(HKEY key, const QByteArray& name, DWORD type, const QByteArray& data)
{
    return RegSetValueExA(key, name, 0, type, reinterpret_cast<const std::uint8_t*>(data.constData()),
                          static_cast<DWORD>(data.size()));
}

struct Read {
    LONG code = 0;
    DWORD type = 0;
    QByteArray data;
};

// Asks the size first, then reads the value whole.
inline Read Query(HKEY key, const QByteArray& name)
{
    Read read;
    DWORD size = 0;
    read.code = RegQueryValueExA(key, name, nullptr, &read.type, nullptr, &size);
    if (read.code != ERROR_SUCCESS)
        return read;
    read.data.resize(size);
    read.code = RegQueryValueExA(key, name, nullptr, &read.type, reinterpret_cast<std::uint8_t*>(read.data.data()),
                                 &size);
    read.data.resize(size);
    return read;
}

// Creates `path` under `root`, writes one value and closes the key.
inline LONG Put(HKEY root, const QByteArray& path, const QByteArray& name, DWORD type, const QByteArray& data)
{
    HKEY key = 0;
    LONG result = RegCreateKeyA(root, path, &key);
    if (result != ERROR_SUCCESS)
        return result;
    result = Set(key, name, type, data);
    RegCloseKey(key);
    return result;
}

// Opens `path` for reading, reads one value and closes the key.
inline Read Get(HKEY root, const QByteArray& path, const QByteArray& name)
{
    HKEY key = 0;
    Read read;
    read.code = RegOpenKeyExA(root, path, 0, KEY_QUERY_VALUE, &key);
    if (read.code != ERROR_SUCCESS)
        return read;
    read = Query(key, name);
    RegCloseKey(key);
    return read;
}

}  // namespace regtest
