#pragma once

#include <QLockFile>
#include <QString>

namespace qw {

// One running instance per data root. The data root folder itself is locked,
// which works also where no file can be created in it (a read-only or full
// file system) and frees itself when its holder ends. Where the file system
// cannot lock a folder, a lock file in it does the same; one left by a crashed
// run is stale and does not block the next start.
class SingleInstance final {
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the data root; false when another live
    // process holds it.
    [[nodiscard]] bool TryAcquire();

private:
    enum class FolderLock { Held, Busy, Unavailable };
    FolderLock LockFolder();

    QString folder_;
    QLockFile lock_;
    int folderFd_ = -1;
    bool held_ = false;
};

}  // namespace qw
