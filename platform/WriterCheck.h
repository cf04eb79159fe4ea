#pragma once

#include <QString>

namespace qw {

// True only when it is known that no process has the regular file open for
// writing (and no one holds a lease on it): the system grants a read lease
// just then. False when someone writes it, and also when it cannot be told:
// a file system without leases (a network file system), a file the process
// may not lease (another user's, without CAP_LEASE), a file it cannot read.
// Readers do not count. The process itself must not hold the file open for
// writing either.
[[nodiscard]] bool NobodyWrites(const QString& path);

}  // namespace qw
