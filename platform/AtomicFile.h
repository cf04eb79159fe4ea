#pragma once

#include "platform/RegularFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

namespace qw {

// The mode a written file gets. A file that exists keeps its mode, except a
// Secret file, which always ends owner-only.
enum class FileAccess {
    Normal,     // a new file: read-write for all, less the umask
    OwnerOnly,  // a new file: 0600 (stores, exports)
    Secret,     // always 0600 (passwords, secrets in the clear); never through a link
};

struct WriteOptions {
    WriteOptions() = default;
    WriteOptions(FileAccess access) : access(access) {}  // NOLINT: a bare FileAccess reads well at call sites
    WriteOptions(FileAccess access, LinkRule links, bool synced) : access(access), links(links), synced(synced) {}

    FileAccess access = FileAccess::Normal;
    LinkRule links = LinkRule::Follow;
    bool synced = true;  // the content reaches the disk before it replaces the old file
};

// A new content for a file, written whole or not at all. It is written into
// a temporary file beside the target (CreateTemporaryBeside) and renamed over
// it by Commit; every write, the flush and the sync are checked, and on any
// failure the temporary file goes and the old file stays byte for byte.
//
// Where the folder does not let us add a file but the target exists and may
// be written, the new content is written into the target itself; a failure
// then puts the old bytes back (when the target could be read), and the
// target is first grown to `expectedSize` so that a full disk is found before
// anything of the old content is overwritten. Such a write is not safe
// against a crash in the middle. A Secret is written in place only into a
// file of our own that no other descriptor has open (a write lease tells);
// it is made owner-only before its first byte, and an open by anyone while
// it is written fails the write, the old bytes put back.
class AtomicFile final {
public:
    explicit AtomicFile(const QString& path, const WriteOptions& options = {}, qint64 expectedSize = -1);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Where to write; null when nothing can be written.
    QFileDevice* device() const { return file_.get(); }
    [[nodiscard]] bool Commit();

private:
    int openTemporary(const QString& target);  // 0 or the reason it failed
    bool openInPlace(const QString& target, qint64 expectedSize);
    bool commitTemporary();
    bool commitInPlace();
    void abandon();  // the temporary file goes; in place, the old bytes come back

    WriteOptions options_;
    QString target_;
    QByteArray temporary_;  // as the system spells it
    mode_t mode_ = 0600;
    bool inPlace_ = false;
    bool leased_ = false;  // in place, a secret: nobody else may have it open
    bool done_ = false;
    FileDescriptor fd_;
    std::unique_ptr<QFile> file_;
    std::unique_ptr<QByteArray> oldBytes_;  // in place: the content to put back
    qint64 oldSize_ = 0;
};

// Test hook, like a full disk: the next `count` commits and appends fail.
void InjectWriteFailures(int count);
// Takes one injected failure, if any is pending.
bool TakeInjectedWriteFailure();

}  // namespace qw
