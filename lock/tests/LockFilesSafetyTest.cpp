#include "lock/LockOperations.h"

#include "lock/LockTarget.h"
#include "platform/AccessControl.h"
#include "platform/CodePage.h"

#include "LockFixture.h"
#include "LoopMount.h"
#include "OpenElsewhere.h"
#include "RawFiles.h"
#include "SyscallStop.h"
#include "TmpfsMount.h"
#include "Unprivileged.h"

#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using qw::LockOutcome;
using qw::UnlockOutcome;

class LockFilesSafety : public LockFixture {};

// Someone who could write the folder before it was locked put something in
// the password file's place. The lock must neither write through it nor
// change anything; the file outside keeps its bytes and mode.
TEST_F(LockFilesSafety, APasswordFileThatIsNoPlainFileIsNeverWrittenThrough)
{
    const QString outside = home.file("outside");
    const struct {
        const char* label;
        std::function<void(const QByteArray& at)> make;
    } cases[] = {
        {"a link that leads nowhere",
         [&](const QByteArray& at) { ASSERT_EQ(::symlink(QFile::encodeName(outside + ".new").constData(), at), 0); }},
        {"a link to a file", [&](const QByteArray& at) { ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), at), 0); }},
        {"a hard link", [&](const QByteArray& at) { ASSERT_EQ(::link(QFile::encodeName(outside).constData(), at), 0); }},
        {"a FIFO", [](const QByteArray& at) { ASSERT_EQ(::mkfifo(at, 0600), 0); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString folder = makeFolder("box" + QString::number(++n), 0750);
        makeFile("outside", "someone's notes\r\n", 0644);
        c.make(QFile::encodeName(qw::PasswordFilePath(folder)));

        EXPECT_EQ(qw::LockFolder(folder, QStringLiteral("abcdef")), LockOutcome::StoreFailed);
        EXPECT_EQ(modeOf(folder), 0750u);
        EXPECT_EQ(bytesOf(outside), "someone's notes\r\n");
        EXPECT_EQ(modeOf(outside), 0644u);
        EXPECT_FALSE(exists(outside + ".new"));
        // Its last line is known to whoever made it: it must not unlock anything.
        EXPECT_EQ(qw::UnlockFolder(folder, QStringLiteral("someone's notes")), UnlockOutcome::Failed);
        EXPECT_EQ(modeOf(folder), 0750u);
        EXPECT_EQ(rawfile::entriesOf(folder), QStringList{"PassTmp.kvt"});
    }
}

TEST_F(LockFilesSafety, AFullDiskStoresNoPasswordAndChangesNothing)
{
    TmpfsMount disk(home.file("disk"));
    QW_SKIP_WITHOUT_TMPFS(disk);
    const QString folder = makeFolder("disk/box", 0750);
    const QString page = makeFile("disk/page.txt", QByteArray(4096, 'p'), 0640);
    const QString almost = makeFile("disk/almost.txt", QByteArray(4090, 'a'), 0640);
    ASSERT_TRUE(disk.Fill());

    EXPECT_EQ(qw::LockFolder(folder, QStringLiteral("中文密码测试")), LockOutcome::StoreFailed);
    EXPECT_EQ(modeOf(folder), 0750u);
    EXPECT_TRUE(rawfile::entriesOf(folder).isEmpty());
    // 12 trailer bytes: none fit after a whole page, 6 after 4090 bytes.
    for (const auto& [file, content] : {std::pair{page, QByteArray(4096, 'p')}, std::pair{almost, QByteArray(4090, 'a')}}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(qw::LockFile(file, QStringLiteral("中文密码测试")), LockOutcome::StoreFailed);
        EXPECT_EQ(bytesOf(file), content);
        EXPECT_EQ(modeOf(file), 0640u);
    }
}

// A log that another program keeps appending to: a trailer appended now
// would end up inside it, and the right password would no longer unlock it.
TEST_F(LockFilesSafety, AFileAnotherProgramWritesIsNotLocked)
{
    const QString log = makeFile("app.log", "line 1\n", 0640);
    for (const int flags : {O_WRONLY | O_APPEND, O_RDWR}) {
        SCOPED_TRACE(flags);
        OpenElsewhere writer(log, flags);
        ASSERT_TRUE(writer.opened());
        EXPECT_EQ(qw::LockFile(log, QStringLiteral("abcdef")), LockOutcome::InUse);
        EXPECT_EQ(modeOf(log), 0640u);
        EXPECT_FALSE(qw::IsDeniedToEveryone(log));
        if (flags & O_APPEND) {
            ASSERT_TRUE(writer.Write("line 2\n"));
        }
        EXPECT_EQ(bytesOf(log), "line 1\nline 2\n");
    }

    // Once the program has closed it, the file locks and unlocks as ever.
    ASSERT_EQ(qw::LockFile(log, QStringLiteral("abcdef")), LockOutcome::Locked);
    EXPECT_EQ(qw::UnlockFile(log, QStringLiteral("abcdef")), UnlockOutcome::Unlocked);
    EXPECT_EQ(bytesOf(log), "line 1\nline 2\n");
}

TEST_F(LockFilesSafety, AFileOthersOnlyReadStillLocks)
{
    const QString file = makeFile("notes.txt", "notes", 0644);
    OpenElsewhere reader(file, O_RDONLY);
    ASSERT_TRUE(reader.opened());
    ASSERT_EQ(qw::LockFile(file, QStringLiteral("abcdef")), LockOutcome::Locked);
    EXPECT_EQ(modeOf(file), 0u);
    EXPECT_EQ(bytesOf(file), "notesabcdef");
    EXPECT_EQ(qw::UnlockFile(file, QStringLiteral("abcdef")), UnlockOutcome::Unlocked);
    EXPECT_EQ(bytesOf(file), "notes");
}

// A program that opens the file for writing while it is being locked, after
// the first look for writers: a trailer written before what it writes would
// end up inside the file, and the right password would no longer unlock it.
// The lock stands only where, once nobody but root may open the file, nobody
// holds it open for writing and nothing follows the trailer; otherwise the
// file is given back as it was, with what the program wrote.
TEST_F(LockFilesSafety, AProgramThatOpensTheFileWhileItIsLockedUndoesTheLock)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the lock runs as another user than the program that writes";
    ASSERT_EQ(::chmod(QFile::encodeName(home.root()).constData(), 0755), 0);
    constexpr unsigned kOwner = kUnprivilegedId;
    constexpr unsigned kRoot = 0;
    const auto isChmodTo = [](const SystemCall& call, std::uint64_t mode) {
#ifdef SYS_chmod
        if (call.number == SYS_chmod)
            return call.arguments[1] == mode;
#endif
        return call.number == SYS_fchmodat && call.arguments[2] == mode;
    };
    enum class Stop { TrailerSynced, WritersCheckedAgain, Denied };
    const auto stopAt = [&](Stop stop) {
        return [&, stop, leases = 0](const SystemCall& call) mutable {
            switch (stop) {
            case Stop::TrailerSynced:
                return call.number == SYS_fsync;
            case Stop::WritersCheckedAgain:
                return call.number == SYS_fcntl && call.arguments[1] == F_SETLEASE && call.arguments[2] == F_RDLCK
                       && ++leases == 2;
            case Stop::Denied:
                return isChmodTo(call, 0);
            }
            return false;
        };
    };
    enum class Writer { KeepsItOpen, WritesAndCloses, MayNotWait };
    const struct {
        const char* label;
        Stop stop;
        unsigned user;
        Writer writer;
    } cases[] = {
        {"the trailer is written, a group mate keeps the file open", Stop::TrailerSynced, kOtherUserId, Writer::KeepsItOpen},
        {"the trailer is written, a group mate appends a line", Stop::TrailerSynced, kOtherUserId, Writer::WritesAndCloses},
        {"others are shut out, root keeps the file open", Stop::WritersCheckedAgain, kRoot, Writer::KeepsItOpen},
        {"others are shut out, root appends a line", Stop::WritersCheckedAgain, kRoot, Writer::WritesAndCloses},
        {"the writers are watched, root opens the file", Stop::Denied, kRoot, Writer::MayNotWait},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString log = makeFile(QStringLiteral("app%1.log").arg(++n), "line 1\n", 0666);
        ASSERT_EQ(::chown(QFile::encodeName(log).constData(), kOwner, kOwner), 0);
        std::unique_ptr<OpenElsewhere> writer;
        const StoppedRun run = RunAsUserStoppedAt(
            kOwner, stopAt(c.stop),
            [&] {
                const int wait = c.writer == Writer::MayNotWait ? O_NONBLOCK : 0;
                writer = std::make_unique<OpenElsewhere>(log, O_WRONLY | O_APPEND | wait, c.user);
                if (c.writer == Writer::WritesAndCloses) {
                    EXPECT_TRUE(writer->Write("line 2\n"));
                    writer->Close();
                }
            },
            [&] { return static_cast<int>(qw::LockFile(log, QStringLiteral("abcdef"))); });
        if (!run.whyNot.isEmpty())
            GTEST_SKIP() << run.whyNot.toStdString();
        ASSERT_TRUE(run.stopped);
        EXPECT_EQ(writer->opened(), c.writer == Writer::KeepsItOpen);
        EXPECT_EQ(run.result, static_cast<int>(LockOutcome::DenyFailed));
        if (c.writer != Writer::WritesAndCloses) {
            writer = std::make_unique<OpenElsewhere>(log, O_WRONLY | O_APPEND, c.user);
            ASSERT_TRUE(writer->Write("line 2\n"));
        }
        writer.reset();
        EXPECT_EQ(bytesOf(log), "line 1\nline 2\n");
        EXPECT_EQ(octal(modeOf(log)), "0666");
        EXPECT_LT(::getxattr(QFile::encodeName(log).constData(), qw::KeptAccessAttribute, nullptr, 0), 0);

        // Left alone, the same lock holds, and its password unlocks.
        ASSERT_EQ(RunAsUser(kOwner, [&] { return static_cast<int>(qw::LockFile(log, QStringLiteral("abcdef"))); }),
                  static_cast<int>(LockOutcome::Locked));
        EXPECT_EQ(bytesOf(log), "line 1\nline 2\nabcdef");
        EXPECT_EQ(RunAsUser(kOwner, [&] { return static_cast<int>(qw::UnlockFile(log, QStringLiteral("abcdef"))); }),
                  static_cast<int>(UnlockOutcome::Unlocked));
        EXPECT_EQ(bytesOf(log), "line 1\nline 2\n");
        EXPECT_EQ(octal(modeOf(log)), "0666");
    }
}

// A memory stick's file system (exFAT, FAT, NTFS through FUSE) takes a chmod
// without keeping it and has no ACLs: nothing can be denied there, and every
// user could read the stored password. The lock must not say it locked, and
// takes back what it stored.
TEST_F(LockFilesSafety, NothingIsLockedOnAFileSystemThatKeepsNoPermissions)
{
    ASSERT_EQ(::chmod(QFile::encodeName(home.root()).constData(), 0755), 0);
    LoopMount stick(home.file("stick"), LoopMount::Type::ExfatFuse, "uid=65534,gid=65534,umask=022,allow_other");
    QW_SKIP_WITHOUT_LOOP_MOUNT(stick);
    for (const unsigned user : {0u, kUnprivilegedId}) {
        SCOPED_TRACE(user);
        const QString folder = makeFolder(QStringLiteral("stick/box%1").arg(user), 0755);
        const QString file = makeFile(QStringLiteral("stick/notes%1.txt").arg(user), "notes", 0644);
        const unsigned folderMode = modeOf(folder);
        const unsigned fileMode = modeOf(file);
        const int outcomes = RunAsUser(user, [&] {
            return (qw::LockFolder(folder, QStringLiteral("abcdef")) == LockOutcome::DenyFailed ? 1 : 0)
                   + (qw::LockFile(file, QStringLiteral("abcdef")) == LockOutcome::DenyFailed ? 2 : 0);
        });
        EXPECT_EQ(outcomes, 3);
        EXPECT_TRUE(rawfile::entriesOf(folder).isEmpty());
        EXPECT_FALSE(qw::FolderCountsAsLocked(folder));
        EXPECT_EQ(bytesOf(file), "notes");
        EXPECT_EQ(octal(modeOf(folder)), octal(folderMode));
        EXPECT_EQ(octal(modeOf(file)), octal(fileMode));
    }
}

}  // namespace
