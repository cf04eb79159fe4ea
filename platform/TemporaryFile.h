#pragma once

#include "platform/RegularFile.h"

#include <QByteArray>
#include <QString>

namespace qw {

// A new, empty file beside `target`, readable and writable by its owner only,
// named after the target by the rule of TemporaryName.h. When it cannot be
// made, `fd` is closed and `error` holds the reason.
struct TemporaryFile {
    FileDescriptor fd;
    QByteArray path;  // as the system spells it
    int error = 0;
};
TemporaryFile CreateTemporaryBeside(const QString& target);

}  // namespace qw
