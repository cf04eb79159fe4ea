#include "lock/LockOperations.h"

#include "lock/LockTarget.h"
#include "platform/AccessControl.h"
#include "platform/CodePage.h"

#include "LockFixture.h"
#include "OpenElsewhere.h"
#include "RawFiles.h"
#include "TmpfsMount.h"

#include <fcntl.h>
#include <functional>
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

}  // namespace
