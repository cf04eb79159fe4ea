#pragma once

#include "platform/TextFile.h"

namespace qw {

// ReadFileBytes for large files: same statuses (Missing; Failed for a file
// that cannot be read, is no regular file or finds no memory to land in),
// but the bytes land in a large-page buffer, read in slices by several
// threads.
FileBytes ReadLargeFile(const QString& path);

}  // namespace qw
