#pragma once

#include "platform/AtomicFile.h"

#include <QString>

class QFileDevice;

namespace qw {

// The two working files of the hiding tool in its folder: KvtTemp.tmp holds
// the result of the last run, KvtPa.tmp a single line break. Both are
// owner-only, since KvtTemp.tmp holds the secret in the clear, and neither
// is ever reached through a link: a link, a file with a second hard link or
// a special file of that name is refused, never written through.
QString WorkingResultPath(const QString& folder);
QString WorkingPasswordPath(const QString& folder);

// The folder of the working files for the user who runs us: the program
// folder where they may create files and each working file there is missing
// or a plain file of their own that they may write; otherwise the program
// folder's virtual store (VirtualStoreFolder), private to them and created
// when missing. So another user's working files, or a program folder that
// belongs to root, never stop a run, and nothing is written in place there.
QString WorkingFilesFolder(const QString& programFolder);

// Rewrites the file as one CR LF, owner-only, creating it when absent.
[[nodiscard]] bool RewriteAsLineBreak(const QString& path);

// A new content for a working file, put in its place by Commit, so that a
// run that ends early leaves the old content. Working files are scratch: no
// sync to the disk is waited for.
class WorkingFileWriter {
public:
    explicit WorkingFileWriter(const QString& path);

    // The device to write to; null when the file cannot be written.
    QFileDevice* device() const { return file_.device(); }
    [[nodiscard]] bool Commit() { return file_.Commit(); }

private:
    AtomicFile file_;
};

// Copies the working file `from` over `to` exactly, in pieces: on any
// failure `to` is left as it was.
[[nodiscard]] bool CopyFileExactly(const QString& from, const QString& to);

}  // namespace qw
