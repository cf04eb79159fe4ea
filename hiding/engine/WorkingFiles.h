#pragma once

#include <QString>

namespace qw {

// The two working files of the hiding tool in its folder: KvtTemp.tmp holds
// the result of the last run, KvtPa.tmp a single line break. Both are
// created owner-only, since KvtTemp.tmp holds the secret in the clear.
QString WorkingResultPath(const QString& folder);
QString WorkingPasswordPath(const QString& folder);

// Rewrites the file as one CR LF, creating it owner-only when absent.
[[nodiscard]] bool RewriteAsLineBreak(const QString& path);

// Copies `from` over `to` exactly, in pieces, through a temporary file and a
// rename: on any failure `to` is left as it was.
[[nodiscard]] bool CopyFileExactly(const QString& from, const QString& to);

}  // namespace qw
