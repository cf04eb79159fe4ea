#pragma once

#include <QByteArray>
#include <sys/types.h>

namespace qw {

// Checked reads and writes on a file descriptor: every partial write is
// continued and every error reported.

// The current umask, without changing it.
mode_t CurrentUmask();

// Reads up to `size` bytes from `offset`; fewer when the file is shorter or
// a read fails.
QByteArray ReadAllAt(int fd, qint64 size, qint64 offset = 0);

// Writes all `size` bytes at `offset`; false on any error.
[[nodiscard]] bool WriteAllAt(int fd, const char* data, qint64 size, qint64 offset);

// Takes the `count` bytes at `offset` out of the file: what follows them
// moves up, piece by piece, and the file ends `count` bytes shorter. False on
// any error, or where the file does not reach past them.
[[nodiscard]] bool CutOutAt(int fd, qint64 offset, qint64 count);

}  // namespace qw
