#pragma once

#include <QString>

namespace qw {

// Filters of the tools' open and save dialogs, "label|pattern" as the forms
// write them.
inline const QString AnyFileFilter = QStringLiteral("各类文件（*.*）|*.*");

// The one entry a result is saved under, for the extension of the file it came
// from; the hiding tool offers it for an extracted file too.
inline QString CipherFileFilter(const QString& ext)
{
    return QStringLiteral("DES密文（*.") + ext + QStringLiteral("）|*.") + ext;
}

}  // namespace qw
