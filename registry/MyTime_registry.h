#pragma once

// What every member of ClassRegEdit shares: key paths, root keys, error texts
// and the per-thread module state.

#include "platform/Registry.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace qw {

// The module state; one record per thread that uses the library.
struct RegistryModuleState {
    HKEY OpenKeyHandle = 0;
    HKEY RootKeyHandle = 0;
    std::int32_t LastResult = 0;  // while ParseKeyPath runs: position of the first "\"
    std::int32_t DwordBuffer = 0;  // never cleared between reads
    QString TextBuffer;
    std::int32_t DataSize = 0;
    std::int32_t ByteCount = 0;
    QByteArray ByteBuffer;
};

// The calling thread's record, created on its first use.
RegistryModuleState& ModuleState();

// Splits "HKEY_…\sub\path" into a root handle and the sub-path, cutting
// `path` in place. A path that does not begin with "HKEY_" or ends with "\"
// is refused with a message and left as it was; root is then 0.
void ParseKeyPath(QString& path, HKEY& root);

// The predefined handle of a root-key name (exact spelling), or 0.
HKEY GetRootKeyHandle(const QString& name);

// The English text of a registry result code.
QString GetErrorText(const std::int32_t& code);

}  // namespace qw
