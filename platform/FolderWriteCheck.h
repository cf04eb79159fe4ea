#pragma once

#include <QString>

namespace qw {

// Why no file can be written in `folder` (FileProblemText), or empty when a
// small file can be created, written to disk and removed there. A missing
// folder is created first.
QString FolderWriteProblem(const QString& folder);

// The reason a file operation failed with `errorCode` (an errno value): in
// Chinese for the usual causes, otherwise in the system's own words.
QString FileProblemText(int errorCode);

}  // namespace qw
