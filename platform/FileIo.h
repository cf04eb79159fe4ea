#pragma once

#include <QByteArray>
#include <sys/types.h>

namespace qw {

// Checked reads and writes on a file descriptor: every partial write is
// continued and every error reported.

// The current umask, without changing it.
mode_t CurrentUmask();

// Reads up to `size` bytes from the start; fewer when the file is shorter or
// a read fails.
QByteArray ReadAllAt(int fd, qint64 size);

// Writes all `size` bytes at `offset`; false on any error.
[[nodiscard]] bool WriteAllAt(int fd, const char* data, qint64 size, qint64 offset);

}  // namespace qw
