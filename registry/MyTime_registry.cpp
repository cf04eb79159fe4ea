/*
 * Holds the per-thread module state and the helpers every ClassRegEdit member uses: splitting a
 * key path into a root handle and a sub-path, finding a root by name, and turning a result code
 * into text.
 */
#include "registry/MyTime_registry.h"

#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"

#include <utility>

namespace qw {

// Objects on one thread share the record, so one object's DwordBuffer shows up in another object's
// next read; a new thread starts from the field defaults.
RegistryModuleState& ModuleState()
{
    // The library's class is apartment-threaded: each thread its own record.
    thread_local RegistryModuleState state;
    return state;
}

void ParseKeyPath(QString& path, HKEY& root)
{
    RegistryModuleState& state = ModuleState();
    // Stores the index plus one, so 0 means no backslash; "HKEY_CURRENT_USER\Software\Test" gives
    // 18. It is set before the format check, so a refused path leaves this value as well.
    state.LastResult = static_cast<std::int32_t>(path.indexOf('\\') + 1);
    if (!path.startsWith(QStringLiteral("HKEY_")) || path.endsWith('\\')) {
        ShowMessage(nullptr, QStringLiteral("Incorrect Format:\n\n") + path, RegistryLibraryTitle, MsgIcon::None);
        root = 0;
        return;
    }
    if (state.LastResult == 0) {
        root = GetRootKeyHandle(path);
        path.clear();
        return;
    }
    const qsizetype slash = state.LastResult;
    // An unknown root name still cuts the path; root is then 0.
    root = GetRootKeyHandle(path.left(slash - 1));
    path = path.mid(slash);
}

HKEY GetRootKeyHandle(const QString& name)
{
    static const std::pair<const char*, HKEY> roots[] = {
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKEY_USERS", HKEY_USERS},
        {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
        {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
        {"HKEY_DYN_DATA", HKEY_DYN_DATA},
    };
    for (const auto& [rootName, handle] : roots) {
        if (name == QLatin1String(rootName))
            return handle;
    }
    return 0;
}

QString GetErrorText(const std::int32_t& code)
{
    switch (code) {
    case 2:
    case 1010:
        return QStringLiteral("Bad Key Name");
    case 4:
    case 1012:
        return QStringLiteral("Can't Read Key");
    case 5:
        return QStringLiteral("Access to this key is denied");
    case 8:
    case 14:
        return QStringLiteral("Out of memory");
    case 87:
        return QStringLiteral("Invalid Parameter");
    case 234:
        return QStringLiteral("There is more data than the buffer has been allocated to hold.");
    case 1009:
    case 1015:
        return QStringLiteral("The Registry Database is corrupt!");
    case 1011:
        return QStringLiteral("Can't Open Key");
    case 1013:
        return QStringLiteral("Can't Write Key");
    // Example: 42 gives "Undefined Error Code:   42" with three blanks, while -3 gets only two
    // blanks before "-3".
    default:
        // The number as the classic Str() writes it: a blank before a non-negative one.
        return QStringLiteral("Undefined Error Code:  ") + (code >= 0 ? QStringLiteral(" ") : QString()) +
               QString::number(code);
    }
}

}  // namespace qw
