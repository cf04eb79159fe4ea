#include "lock/LockOperations.h"

#include "common/TextCharacters.h"
#include "lock/LockTarget.h"
#include "platform/AccessControl.h"
#include "platform/CodePage.h"
#include "platform/FileIo.h"
#include "platform/TextFile.h"
#include "platform/WriterCheck.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace qw {

namespace {

constexpr int TrailerCharacters = 6;

// The password file is never reached through a link or a second hard link,
// so that a lock cannot write, nor an unlock read, a file outside the folder.
const WriteOptions kPasswordFile{FileAccess::Secret, LinkRule::Refuse, true};

// Takes every other user's access to the object away, then keeps `before`
// with it for the unlock: from then on only the owner and root may write
// the record. False where that does not hold.
bool closeAndKeep(const QString& path, const AccessSnapshot& before)
{
    if (!OpenToOwner(path))
        return false;
    // Where it cannot be kept, the unlock gives the owner alone access.
    (void)KeepAccess(path, before);
    return true;
}

// Whether the file read through `fd` ends with `trailer` at `at`.
bool endsWith(int fd, qint64 at, const QByteArray& trailer)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_size == at + trailer.size()
           && ReadAllAt(fd, trailer.size(), at) == trailer;
}

// Takes the trailer out where it was written, also when someone wrote after
// it meanwhile; bytes that are no longer the trailer stay.
void cutOutTrailer(const QString& file, qint64 at, const QByteArray& trailer)
{
    const OpenedFile opened = OpenRegularFile(file, O_RDWR, LinkRule::Follow);
    if (opened.result == OpenResult::Opened && ReadAllAt(opened.fd.get(), trailer.size(), at) == trailer)
        (void)CutOutAt(opened.fd.get(), at, trailer.size());
}

// Puts an object whose lock failed back as it was: `takeBackPassword` runs
// while the object is its owner's alone, then the access from before comes
// back and no record of it stays.
void undoLock(const QString& path, const AccessSnapshot& before, const std::function<void()>& takeBackPassword)
{
    (void)OpenToOwner(path);
    (void)TakeKeptAccess(path);
    takeBackPassword();
    (void)RestoreAccess(path, before);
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
    const auto before = SaveAccess(folder);
    if (!before)
        return LockOutcome::StoreFailed;
    if (!RewriteFileAtomically(passwordFile, JoinCrLfLines({password}), kPasswordFile))
        return LockOutcome::StoreFailed;
    if (closeAndKeep(folder, *before) && DenyEveryone(folder))
        return LockOutcome::Locked;
    undoLock(folder, *before, [&] { QFile::remove(passwordFile); });
    return LockOutcome::DenyFailed;
}

LockOutcome LockFile(const QString& file, const QString& password)
{
    if (!QFileInfo(file).isFile())
        return LockOutcome::StoreFailed;
    // Saved before the trailer: writing it takes the set-id bits away.
    const auto before = SaveAccess(file);
    if (!before)
        return LockOutcome::StoreFailed;
    WriterCheck writers(file);
    if (!writers.Hold())
        return LockOutcome::InUse;
    // Appending opens the file for writing, which the held check would keep
    // waiting.
    writers.Release();
    const QByteArray trailer = LockTrailerOf(password);
    qint64 at = 0;
    if (!AppendToFile(file, trailer, FileAccess::Normal, &at)) {
        (void)RestoreAccess(file, *before);
        return LockOutcome::StoreFailed;
    }
    // Others are shut out, the access is kept, and everyone is denied while
    // the writer check is held again. Somebody who opened the file for
    // writing since the first check and still has it open, or opens it until
    // the deny holds, or wrote past the trailer meanwhile, would leave a file
    // that the right password no longer unlocks.
    const bool locked = closeAndKeep(file, *before) && writers.Hold() && DenyEveryone(file) && writers.Held()
                        && endsWith(writers.fd(), at, trailer);
    writers.Release();
    if (locked)
        return LockOutcome::Locked;
    undoLock(file, *before, [&] { cutOutTrailer(file, at, trailer); });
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
