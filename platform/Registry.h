#pragma once

// The six registry functions with their Win32 semantics, over the hive
// registry.db in the data root. Names and string data are ANSI bytes of the
// configured code page; key and value names compare without regard to case.
// The format of the hive and the autostart mirror are described in
// docs/formats.md.

#include <QByteArray>
#include <cstdint>

namespace qw {

using HKEY = std::uint32_t;
using LONG = std::int32_t;
using DWORD = std::uint32_t;
using REGSAM = std::uint32_t;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;
inline constexpr HKEY HKEY_DYN_DATA = 0x80000006u;

inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM DELETE = 0x00010000;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_BAD_PATHNAME = 161;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_BADDB = 1009;
inline constexpr LONG ERROR_CANTOPEN = 1011;
inline constexpr LONG ERROR_CANTREAD = 1012;
inline constexpr LONG ERROR_CANTWRITE = 1013;
inline constexpr LONG ERROR_REGISTRY_CORRUPT = 1015;
inline constexpr LONG ERROR_KEY_DELETED = 1018;

LONG RegOpenKeyExA(HKEY key, const QByteArray& subKey, DWORD options, REGSAM desired, HKEY* result);
LONG RegCreateKeyA(HKEY key, const QByteArray& subKey, HKEY* result);
LONG RegDeleteKeyA(HKEY key, const QByteArray& subKey);
// `data` may be null to ask for the size only; `*size` is the buffer size on
// entry and the value's size on return (ERROR_MORE_DATA when it did not fit).
LONG RegQueryValueExA(HKEY key, const QByteArray& valueName, DWORD* reserved, DWORD* type,
                      std::uint8_t* data, DWORD* size);
LONG RegSetValueExA(HKEY key, const QByteArray& valueName, DWORD reserved, DWORD type,
                    const std::uint8_t* data, DWORD size);
// Removes one value. A Run value's autostart entry goes with it unless the
// other root's Run key holds the name too.
LONG RegDeleteValueA(HKEY key, const QByteArray& valueName);
LONG RegCloseKey(HKEY key);

}  // namespace qw
