#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qw {

// Access to one file or folder for everyone, set with chmod and, where the
// file system has them, POSIX ACLs. Only the named object changes, never what
// lies inside a folder. A path is passed to the system as it is; no shell.

// Everyone no access: the access list becomes one entry without any right.
// A folder keeps its owner's search right (x), so that the owner can still
// reach a file inside it by its full path without listing the folder.
[[nodiscard]] bool DenyEveryone(const QString& path);

// Everyone full control, as far as it is safe on a multi-user system:
// ordinary permissions again, the owner reads and writes (and searches a
// folder), group and others get what the umask allows, but never write.
// Extended ACL entries are dropped.
[[nodiscard]] bool GrantEveryone(const QString& path);

// True when no one but root may read or write the object by its permissions
// (the state DenyEveryone leaves).
bool IsDeniedToEveryone(const QString& path);

// An object's permissions and access list, to put back after a failed step.
struct AccessSnapshot {
    unsigned mode = 0;  // st_mode & 07777
    QByteArray acl;     // access ACL in text form; empty where there is none
};
std::optional<AccessSnapshot> SaveAccess(const QString& path);
[[nodiscard]] bool RestoreAccess(const QString& path, const AccessSnapshot& snapshot);

// Test hook: the next `count` calls of DenyEveryone/GrantEveryone fail
// without changing anything.
void InjectAccessControlFailures(int count);

}  // namespace qw
