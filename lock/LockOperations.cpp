#include "lock/LockOperations.h"

#include "common/TextCharacters.h"
#include "lock/LockTarget.h"
#include "platform/AccessControl.h"
#include "platform/CodePage.h"
#include "platform/TextFile.h"
#include "platform/WriterCheck.h"

#include <QFile>
#include <QFileInfo>

namespace qw {

namespace {

constexpr int TrailerCharacters = 6;

// The password file is never reached through a link or a second hard link,
// so that a lock cannot write, nor an unlock read, a file outside the folder.
const WriteOptions kPasswordFile{FileAccess::Secret, LinkRule::Refuse, true};

// Keeps the object's access with it for the unlock, then denies everyone the
// object; on failure puts its old access back and keeps nothing.
bool denyOrRestore(const QString& path)
{
    const auto before = SaveAccess(path);
    if (!before)
        return false;
    // Where it cannot be kept, the unlock gives the owner alone access.
    (void)KeepAccess(path, *before);
    if (DenyEveryone(path))
        return true;
    (void)TakeKeptAccess(path);
    (void)RestoreAccess(path, *before);
    return false;
}

// After an unlock the object is its owner's alone; the access kept at its
// lock is given back where it is known.
void giveBackAccess(const QString& path)
{
    if (const auto kept = TakeKeptAccess(path))
        (void)RestoreAccess(path, *kept);
}

}  // namespace

QByteArray LockTrailerOf(const QString& password) { return ToAnsi(FirstCharacters(password, TrailerCharacters)); }

LockOutcome LockFolder(const QString& folder, const QString& password)
{
    const QString passwordFile = PasswordFilePath(folder);
    if (!RewriteFileAtomically(passwordFile, JoinCrLfLines({password}), kPasswordFile))
        return LockOutcome::StoreFailed;
    if (denyOrRestore(folder))
        return LockOutcome::Locked;
    QFile::remove(passwordFile);
    return LockOutcome::DenyFailed;
}

LockOutcome LockFile(const QString& file, const QString& password)
{
    const QFileInfo info(file);
    if (!info.isFile())
        return LockOutcome::StoreFailed;
    if (!NobodyWrites(file))
        return LockOutcome::InUse;
    const qint64 size = info.size();
    if (!AppendToFile(file, LockTrailerOf(password)))
        return LockOutcome::StoreFailed;
    if (denyOrRestore(file))
        return LockOutcome::Locked;
    QFile::resize(file, size);
    return LockOutcome::DenyFailed;
}

UnlockOutcome UnlockFolder(const QString& folder, const QString& password)
{
    const QString passwordFile = PasswordFilePath(folder);
    const FileBytes stored = ReadOwnFileBytes(passwordFile);
    if (stored.status != ReadStatus::Ok)
        return UnlockOutcome::Failed;
    // Compared in the form it was stored in: a character the code page lacks
    // is "?" on both sides.
    const QList<QByteArray> lines = SplitLines(stored.bytes);
    const QByteArray storedPassword = lines.isEmpty() ? QByteArray() : lines.last();
    if (storedPassword != ToAnsi(password))
        return UnlockOutcome::WrongPassword;

    const auto before = SaveAccess(folder);
    if (!before)
        return UnlockOutcome::Failed;
    if (OpenToOwner(folder) && QFile::remove(passwordFile)) {
        giveBackAccess(folder);
        return UnlockOutcome::Unlocked;
    }
    (void)RestoreAccess(folder, *before);
    return UnlockOutcome::Failed;
}

UnlockOutcome UnlockFile(const QString& file, const QString& password)
{
    if (CharacterCount(password) < TrailerCharacters)
        return UnlockOutcome::WrongPassword;
    const QByteArray trailer = LockTrailerOf(password);
    const auto before = SaveAccess(file);
    if (!before)
        return UnlockOutcome::Failed;
    // Any way out but success leaves the file denied as it was.
    const auto undo = [&](UnlockOutcome outcome) {
        (void)RestoreAccess(file, *before);
        return outcome;
    };
    if (!OpenToOwner(file))
        return undo(UnlockOutcome::Failed);

    QFile object(file);
    if (!object.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return undo(UnlockOutcome::Failed);
    const qint64 contentSize = object.size() - trailer.size();
    if (contentSize < 0 || !object.seek(contentSize))
        return undo(UnlockOutcome::Failed);
    const QByteArray tail = object.read(trailer.size());
    if (tail.size() != trailer.size())
        return undo(UnlockOutcome::Failed);
    if (tail != trailer)
        return undo(UnlockOutcome::WrongPassword);
    // Cutting the trailer off in place cannot lose the content, unlike a
    // rewrite of the whole file.
    if (!object.resize(contentSize))
        return undo(UnlockOutcome::Failed);
    object.close();
    giveBackAccess(file);
    return UnlockOutcome::Unlocked;
}

}  // namespace qw
