#pragma once

#include <QString>
#include <memory>

class QFileDevice;
class QTemporaryFile;

namespace qw {

// The two working files of the hiding tool in its folder: KvtTemp.tmp holds
// the result of the last run, KvtPa.tmp a single line break. Both are
// owner-only, since KvtTemp.tmp holds the secret in the clear.
QString WorkingResultPath(const QString& folder);
QString WorkingPasswordPath(const QString& folder);

// Rewrites the file as one CR LF, owner-only, creating it when absent.
[[nodiscard]] bool RewriteAsLineBreak(const QString& path);

// A new content for a working file: written into a temporary file beside it
// and put in its place by Commit, so that a run that ends early leaves the
// old content. Working files are scratch: no flush to the disk is waited for.
class WorkingFileWriter {
public:
    explicit WorkingFileWriter(const QString& path);
    ~WorkingFileWriter();
    WorkingFileWriter(const WorkingFileWriter&) = delete;
    WorkingFileWriter& operator=(const WorkingFileWriter&) = delete;

    // The device to write to; null when the temporary file cannot be made.
    QFileDevice* device() const;
    [[nodiscard]] bool Commit();

private:
    QString path_;
    std::unique_ptr<QTemporaryFile> file_;
};

// Copies `from` over `to` exactly, in pieces, through a temporary file and a
// rename: on any failure `to` is left as it was.
[[nodiscard]] bool CopyFileExactly(const QString& from, const QString& to);

}  // namespace qw
