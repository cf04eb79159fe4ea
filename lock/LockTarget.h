#pragma once

#include <QString>

namespace qw {

// What the path box names and in which mode the lock dialog treats it.

enum class ObjectKind { Folder, File };
enum class LockMode { Lock, Unlock };

inline const QString PasswordFileName = QStringLiteral("PassTmp.kvt");

// A path with a "." anywhere (a parent folder's name included) names a file,
// every other path a folder.
ObjectKind KindOfObject(const QString& path);

// The folder's password file: the folder's path, "/" and PassTmp.kvt.
QString PasswordFilePath(const QString& folder);

// The path of `name` inside `folder`: one "/" between them, none added after
// the root (how the file list names a picked file, too).
QString FileInFolder(const QString& folder, const QString& name);

// A folder or regular file whose name does not start with "." (hidden). Other
// kinds of entry (devices, pipes, sockets) count as not existing either.
bool ObjectExists(const QString& path);

// The folder's password file is there, or cannot be looked for for another
// reason than that it or the folder does not exist (the folder denies it).
bool FolderCountsAsLocked(const QString& folder);

// The existing file opens for reading and writing and its permissions do not
// deny everyone (root opens a denied file all the same).
bool FileOpensForReadWrite(const QString& path);

// The mode the dialog takes when the user leaves the path box.
LockMode ChooseMode(const QString& path);

}  // namespace qw
