#pragma once

#include "platform/RegularFile.h"

#include <QLockFile>
#include <QString>

namespace qw {

// One running instance per data root. The data root folder itself is locked,
// which works also where no file can be created in it (a read-only or full
// file system) and frees itself when its holder ends. Where the file system
// cannot lock a folder, a lock file in it does the same; one left by a crashed
// run is stale and does not block the next start. A data root that can hold
// neither (one its user may enter but not read or add to) is locked by a file
// named after its device and inode in a folder private to the user: "quenwick"
// in $XDG_RUNTIME_DIR, or in the user's cache folder where the runtime folder
// is unset or not the user's own.
class SingleInstance final {
public:
    explicit SingleInstance(const QString& name);
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the data root; false when another live
    // process holds it, or when no lock can be had anywhere: another instance
    // cannot be ruled out then.
    [[nodiscard]] bool TryAcquire();

private:
    enum class Lock { Held, Busy, Unavailable };
    Lock LockFolder();
    Lock LockFile();
    Lock LockPrivately();
    Lock Take(FileDescriptor fd);

    QString name_;
    QString folder_;
    QLockFile lock_;
    FileDescriptor lockFd_;
    bool held_ = false;
};

}  // namespace qw
