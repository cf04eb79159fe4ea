#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qw {

// Access to one file or folder for everyone, set with chmod and, where the
// file system has them, POSIX ACLs. Only the named object changes, never what
// lies inside a folder. A path is passed to the system as it is; no shell.

// Both calls below succeed only when the file system holds what they set, as
// read back afterwards: on one that takes a chmod without keeping it (exFAT,
// FAT, NTFS through FUSE) they fail.

// Everyone no access: the access list becomes one entry without any right.
// A folder keeps its owner's search right (x), so that the owner can still
// reach a file inside it by its full path without listing the folder.
[[nodiscard]] bool DenyEveryone(const QString& path);

// Owner only: the owner reads and writes (and searches a folder), group and
// others get nothing; extended ACL entries are dropped. The lock takes others'
// access so before it keeps the access from before, and the unlock opens the
// object so before it gives that back.
[[nodiscard]] bool OpenToOwner(const QString& path);

// True when no one but root may read or write the object by its permissions
// (the state DenyEveryone leaves).
bool IsDeniedToEveryone(const QString& path);

// An object's permissions and access list, to put back after a failed step
// or after an unlock.
struct AccessSnapshot {
    unsigned mode = 0;  // st_mode & 07777
    QByteArray acl;     // access ACL in short text form, numeric ids; empty where there is none
};
std::optional<AccessSnapshot> SaveAccess(const QString& path);
[[nodiscard]] bool RestoreAccess(const QString& path, const AccessSnapshot& snapshot);

// The access an object had before its lock, kept with the object itself in
// the extended attribute below: the mode as four octal digits and, where the
// object had extended ACL entries, a line feed and the access ACL.
inline constexpr char KeptAccessAttribute[] = "user.quenwick.access";
// Keeps `access` with the object; false where the file system takes no user
// attributes or refuses this one. Then no older record stays in its place.
bool KeepAccess(const QString& path, const AccessSnapshot& access);
// The kept access, which is removed; none where it is missing, unreadable or
// malformed (an object copied without its attributes, an old tmpfs). Its
// set-user-id and set-group-id bits only when the calling process owns the
// object: the owner may have rewritten the record, and only the owner's own
// chmod gives such a bit back under the system's rules for the owner.
std::optional<AccessSnapshot> TakeKeptAccess(const QString& path);

// Test hook: the next `count` calls of DenyEveryone/OpenToOwner fail
// without changing anything.
void InjectAccessControlFailures(int count);

}  // namespace qw
