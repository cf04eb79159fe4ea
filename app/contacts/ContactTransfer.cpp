/*
 * Imports a chosen file as the store, and builds and writes an export of the store's non-empty
 * lines with their bytes left undecoded. Each step reads within a memory budget and falls back to
 * a failure result when memory runs out.
 */
#include "app/contacts/ContactTransfer.h"

#include "app/contacts/ContactStore.h"
#include "platform/AvailableMemory.h"

namespace qw {

bool ImportContactStore(const QString& path)
{
    // The chosen file's bytes, held once while they are written.
    constexpr qint64 kImportMemoryPerByte = 2;
    const FileBytes source = ReadFileBytesWithinMemory(path, kImportMemoryPerByte);
    // An empty file is refused, so an import never leaves an empty store.
    if (source.status != ReadStatus::Ok || source.bytes.isEmpty())
        return false;
    return RewriteFileAtomically(ContactStorePath(), source.bytes, kStoreWrite);
}

ExportText BuildExportText()
{
    // The store's bytes, the export text and the file's bytes made of it.
    constexpr qint64 kExportMemoryPerByte = 4;
    const FileBytes store = ReadStoreBytes(ContactStorePath(), kExportMemoryPerByte);
    if (store.status != ReadStatus::Ok)
        return {store.status, {}};
    return UnlessMemoryRunsOut(
        [&store] {
            ExportText result{ReadStatus::Ok, {}};
            result.bytes.reserve(store.bytes.size() + 2);
            ForEachCrLfLine(QByteArrayView(store.bytes), [&result](QByteArrayView line) {
                // Empty lines are dropped, so the export is never longer than the store's bytes
                // plus one added CR LF, which is what the reserve allows for.
                if (line.isEmpty())
                    return;
                result.bytes += line;
                result.bytes += "\r\n";
            });
            return result;
        },
        [] { return ExportText{ReadStatus::Failed, {}}; });
}

bool WriteExportFile(const QString& path, const QByteArray& exportText)
{
    return UnlessMemoryRunsOut(
        [&] { return RewriteFileAtomically(path, exportText + QByteArrayLiteral("\r\n"), FileAccess::OwnerOnly); },
        [] { return false; });
}

}  // namespace qw
