#include "app/contacts/ContactTransfer.h"

#include "app/contacts/ContactStore.h"

namespace qw {

bool ImportContactStore(const QString& path)
{
    const FileBytes source = ReadFileBytes(path);
    if (source.status != ReadStatus::Ok || source.bytes.isEmpty())
        return false;
    return RewriteFileAtomically(ContactStorePath(), source.bytes, FileAccess::OwnerOnly);
}

ExportText BuildExportText()
{
    const FileBytes store = ReadFileBytes(ContactStorePath());
    ExportText result{store.status, {}};
    if (store.status != ReadStatus::Ok)
        return result;
    result.bytes.reserve(store.bytes.size() + 2);
    for (const QByteArray& line : SplitCrLfLines(store.bytes)) {
        if (line.isEmpty())
            continue;
        result.bytes += line;
        result.bytes += "\r\n";
    }
    return result;
}

bool WriteExportFile(const QString& path, const QByteArray& exportText)
{
    return RewriteFileAtomically(path, exportText + QByteArrayLiteral("\r\n"), FileAccess::OwnerOnly);
}

}  // namespace qw
