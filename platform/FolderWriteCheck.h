#pragma once

#include <QString>

namespace qw {

// Why no file can be written in `folder`, in the system's own words, or empty
// when a small file can be created, written to disk and removed there. A
// missing folder is created first.
QString FolderWriteProblem(const QString& folder);

}  // namespace qw
