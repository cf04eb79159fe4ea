#pragma once

#include <QByteArray>
#include <QString>

namespace qw {

// The steps of a lock and an unlock after the dialog's checks: storing the
// password with the object, denying everyone or giving the access back, and
// taking the stored password away again. Every failure leaves the object as
// it was before the operation.

// The first six characters of the password in the ANSI code page, appended
// to a locked file with no length or marker (6 to 12 bytes in GB18030).
QByteArray LockTrailerOf(const QString& password);

enum class LockOutcome {
    Locked,
    StoreFailed,  // the password could not be stored; nothing changed
    InUse,        // another process may be writing the file; nothing changed
    DenyFailed,   // the object could not be denied so that the lock holds (its file system
                  // keeps no permissions, or a program opened the file for writing
                  // meanwhile); the stored password was taken away again
};

// Writes the whole password as one CR LF line into the folder's password
// file (owner-only, atomically), then takes every other user's access away,
// keeps the folder's access from before with it for the unlock and denies
// everyone the folder.
LockOutcome LockFolder(const QString& folder, const QString& password);
// Appends the password's trailer to the file, then keeps its access and
// denies it as a folder's. A file that another process holds open for
// writing, or of which that cannot be told, is left alone: the trailer would
// end up inside what that process goes on writing. So is one that somebody
// opened for writing while it was being locked.
LockOutcome LockFile(const QString& file, const QString& password);

enum class UnlockOutcome { Unlocked, WrongPassword, Failed };

// The last line of the password file must equal the whole password in the
// ANSI code page, the form the lock stored it in; then the password file is
// deleted and the folder gets back the access it had before its lock (its
// owner's alone where that is not known).
UnlockOutcome UnlockFolder(const QString& folder, const QString& password);
// The file's last bytes must be the trailer of the password's first six
// characters (a shorter password is always wrong); then the file is cut back
// to its content, byte for byte as before the lock, and gets back its access
// as a folder does.
UnlockOutcome UnlockFile(const QString& file, const QString& password);

}  // namespace qw
