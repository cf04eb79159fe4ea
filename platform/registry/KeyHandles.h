#pragma once

#include "platform/Registry.h"
#include "platform/registry/Hive.h"

#include <QString>
#include <optional>

namespace qw::registry {

// An open key: which hive file, which key in it, and the rights it was
// opened with.
struct OpenKey {
    QString hive;
    KeyId id = 0;
    REGSAM access = 0;
};

// The process's open key handles. Handle numbers are never given out twice,
// so a closed handle stays invalid; all functions are thread-safe.
HKEY AddKeyHandle(const OpenKey& key);
std::optional<OpenKey> FindKeyHandle(HKEY handle);
[[nodiscard]] bool RemoveKeyHandle(HKEY handle);

}  // namespace qw::registry
