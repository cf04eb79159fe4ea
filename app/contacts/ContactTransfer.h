#pragma once

#include "platform/TextFile.h"

#include <QByteArray>
#include <QString>

namespace qw {

// Import: the store becomes exactly the bytes of `path`. False, with the
// store unchanged, when the file cannot be read, is empty, or the store
// cannot be written.
[[nodiscard]] bool ImportContactStore(const QString& path);

// Export text: the store's non-empty lines in store order, each with CR LF;
// the lines keep their stored bytes.
struct ExportText {
    ReadStatus status = ReadStatus::Missing;
    QByteArray bytes;
};
ExportText BuildExportText();

// Writes the export text and one more CR LF to `path`, replacing the file.
[[nodiscard]] bool WriteExportFile(const QString& path, const QByteArray& exportText);

}  // namespace qw
