/*
 * Tests the lock and unlock of files and folders in a private temporary root. A folder lock writes
 * the whole password in the code page, followed by CRLF, to the password file below the folder,
 * then leaves the folder only mode 0100. A file lock appends a trailer of the password's first six
 * characters and sets mode 0. An unlock compares the given password in the stored form, and each
 * failed or refused step is expected to leave bytes and modes as they were.
 */
#include "lock/LockOperations.h"

#include "lock/LockTarget.h"
#include "platform/AccessControl.h"
#include "platform/CodePage.h"
#include "platform/TextFile.h"

#include "LockFixture.h"

namespace {

using qw::LockOutcome;
using qw::UnlockOutcome;

// Six characters are six UTF-16 units: "😀😀😀😀" keeps three emoji, and in "abcde😀x" the sixth unit
// is a lone surrogate, which converts to "?".
TEST(LockTrailer, FirstSixCharactersInTheAnsiCodePage)
{
    const struct {
        const char* password;
        QByteArray trailer;
    } cases[] = {
        {"abcdef", "abcdef"},
        {"abcdefgh", "abcdef"},
        {"abc", "abc"},
        {"密码ab12", qw::ToAnsi(QStringLiteral("密码ab12"))},
        {"中文密码测试再多", qw::ToAnsi(QStringLiteral("中文密码测试"))},
        {"😀😀😀😀", qw::ToAnsi(QStringLiteral("😀😀😀"))},
        {"abcde😀x", "abcde?"},  // the sixth character is half a pair
    };
    for (const auto& c : cases)
        EXPECT_EQ(qw::LockTrailerOf(QString::fromUtf8(c.password)), c.trailer) << c.password;
    // These sizes need a default code page with two bytes per Chinese character: 4 + 4 ASCII bytes
    // = 8 and 6 × 2 = 12.
    EXPECT_EQ(qw::LockTrailerOf(QStringLiteral("密码ab12")).size(), 8);
    EXPECT_EQ(qw::LockTrailerOf(QStringLiteral("中文密码测试")).size(), 12);
}

class LockOperationsTest : public LockFixture {};

TEST_F(LockOperationsTest, FolderLockStoresTheWholePasswordAndItsUnlockNeedsAllOfIt)
{
    // Names with blanks, quotes, shell characters, a leading dash and non-ASCII text must all lock
    // and unlock like plain ones.
    const char* names[] = {"box", "with blank", "quote\"d'", "a&b;c", "-rf", "中文 文件夹"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QString folder = makeFolder(QString::fromUtf8(name), 0755);
        const QString passwordFile = qw::PasswordFilePath(folder);
        const QString password = QStringLiteral("Secret 密码 long");

        ASSERT_EQ(qw::LockFolder(folder, password), LockOutcome::Locked);
        EXPECT_EQ(bytesOf(passwordFile), qw::ToAnsi(password + "\r\n"));
        EXPECT_EQ(modeOf(passwordFile), 0600u);
        EXPECT_EQ(modeOf(folder), 0100u);
        EXPECT_TRUE(qw::FolderCountsAsLocked(folder));

        // A prefix, a case change and one extra character are all refused, so only the whole
        // stored text unlocks, and a refusal changes neither the password file nor the mode.
        for (const QString& wrong : {QStringLiteral("Secret"), QStringLiteral("secret 密码 long"), password + "x"}) {
            EXPECT_EQ(qw::UnlockFolder(folder, wrong), UnlockOutcome::WrongPassword);
            EXPECT_EQ(bytesOf(passwordFile), qw::ToAnsi(password + "\r\n"));
            EXPECT_EQ(modeOf(folder), 0100u);
        }

        ASSERT_EQ(qw::UnlockFolder(folder, password), UnlockOutcome::Unlocked);
        EXPECT_FALSE(exists(passwordFile));
        EXPECT_FALSE(qw::IsDeniedToEveryone(folder));
        // The mask 0702 checks that the owner has rwx and others have no write, and leaves the
        // other bits free.
        EXPECT_EQ(modeOf(folder) & 0702, 0700u);  // owner rwx, others never write
    }
}

TEST_F(LockOperationsTest, TheLastLineOfThePasswordFileIsTheStoredPassword)
{
    const struct {
        QByteArray content;
        const char* right;
        const char* wrong;
    } cases[] = {
        {"first\r\nsecond\r\n", "second", "first"},
        {"first\nsecond", "second", "first"},
        {"first\r\n\r\n", "", "first"},  // an empty last line stores the empty text
        {"", "", "anything"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        // The password file is written directly and the folder denied by hand, so only the reading
        // rule of UnlockFolder is tested, whatever LockFolder writes.
        const QString folder = makeFolder("box");
        makeFile("box/PassTmp.kvt", c.content, 0600);
        ASSERT_TRUE(qw::DenyEveryone(folder));
        EXPECT_EQ(qw::UnlockFolder(folder, QString::fromUtf8(c.wrong)), UnlockOutcome::WrongPassword);
        // An empty right password is not tried, so those cases only check that a wrong one is
        // refused.
        if (*c.right) {
            EXPECT_EQ(qw::UnlockFolder(folder, QString::fromUtf8(c.right)), UnlockOutcome::Unlocked);
        }
        // Removes any password file left by a refused case, so the next case starts from its own
        // content.
        QFile::remove(qw::PasswordFilePath(folder));
    }
}

TEST_F(LockOperationsTest, PasswordsAreComparedInTheFormTheyAreStoredIn)
{
    // A code page without the password's characters stores "?" for each.
    const QByteArray saved = qgetenv("QUENWICK_CODEPAGE");
    qputenv("QUENWICK_CODEPAGE", "windows-1252");
    const QString password = QStringLiteral("中文密码测试");
    const QString folder = makeFolder("box");
    const QString file = makeFile("notes.txt", "text");

    ASSERT_EQ(qw::LockFolder(folder, password), LockOutcome::Locked);
    EXPECT_EQ(bytesOf(qw::PasswordFilePath(folder)), "??????\r\n");
    EXPECT_EQ(qw::UnlockFolder(folder, QStringLiteral("abcdef")), UnlockOutcome::WrongPassword);
    EXPECT_EQ(qw::UnlockFolder(folder, password), UnlockOutcome::Unlocked);

    ASSERT_EQ(qw::LockFile(file, password), LockOutcome::Locked);
    EXPECT_EQ(bytesOf(file), "text??????");
    EXPECT_EQ(qw::UnlockFile(file, QStringLiteral("abcdef")), UnlockOutcome::WrongPassword);
    EXPECT_EQ(qw::UnlockFile(file, password), UnlockOutcome::Unlocked);
    EXPECT_EQ(bytesOf(file), "text");
    qputenv("QUENWICK_CODEPAGE", saved);
}

TEST_F(LockOperationsTest, FileUnlockGivesTheFileBackByteForByte)
{
    // The length 15 is given so that the embedded NUL and the bytes after it stay in the content.
    const QByteArray contents[] = {QByteArray(), QByteArray("x"), QByteArray("line\r\n\0\xff binary", 15),
                                   QByteArray(5000, '\x7f')};
    const struct {
        const char* lockPassword;
        const char* unlockPassword;
    } passwords[] = {
        {"abcdef", "abcdef"},
        {"abcdefgh", "abcdefXYZ"},  // only the first six count
        {"中文密码测试", "中文密码测试"},
        {"密码ab12", "密码ab12其余"},
    };
    int round = 0;
    for (const QByteArray& content : contents) {
        for (const auto& p : passwords) {
            SCOPED_TRACE(testing::Message() << content.size() << " bytes, " << p.lockPassword);
            // The round counter gives each of the 4 × 4 rounds its own file, with a name full of
            // shell characters.
            const QString file = makeFile(QStringLiteral("-a b&c;'%1'.dat").arg(round++), content, 0640);
            const QByteArray trailer = qw::LockTrailerOf(QString::fromUtf8(p.lockPassword));

            ASSERT_EQ(qw::LockFile(file, QString::fromUtf8(p.lockPassword)), LockOutcome::Locked);
            EXPECT_EQ(bytesOf(file), content + trailer);
            EXPECT_EQ(modeOf(file), 0u);

            ASSERT_EQ(qw::UnlockFile(file, QString::fromUtf8(p.unlockPassword)), UnlockOutcome::Unlocked);
            EXPECT_EQ(bytesOf(file), content);
            EXPECT_FALSE(qw::IsDeniedToEveryone(file));
            // The mask 0602 checks that the owner has read and write and others have no write.
            EXPECT_EQ(modeOf(file) & 0602, 0600u);
        }
    }
}

TEST_F(LockOperationsTest, WrongFilePasswordLeavesTheFileAsItWas)
{
    const QString file = makeFile("notes.txt", "hello");
    ASSERT_EQ(qw::LockFile(file, QStringLiteral("abcdef")), LockOutcome::Locked);
    // The tries are one character off, a case change, a five-character prefix, the empty text and
    // a window shifted by one, and each must leave the trailer and mode 0.
    for (const char* wrong : {"abcdeX", "ABCDEF", "abcde", "", "bcdefg"}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(qw::UnlockFile(file, QString::fromUtf8(wrong)), UnlockOutcome::WrongPassword);
        EXPECT_EQ(bytesOf(file), "helloabcdef");
        EXPECT_EQ(modeOf(file), 0u);
    }
}

TEST_F(LockOperationsTest, WrongPasswordOnAFileThatWasNeverLockedLeavesItOpen)
{
    const QString file = makeFile("plain.txt", "just text", 0644);
    // The last six bytes of "just text" are "t text", not "abcdef", so the unlock refuses without
    // touching the bytes or the 0644 mode.
    EXPECT_EQ(qw::UnlockFile(file, QStringLiteral("abcdef")), UnlockOutcome::WrongPassword);
    EXPECT_EQ(bytesOf(file), "just text");
    EXPECT_EQ(modeOf(file), 0644u);
}

TEST_F(LockOperationsTest, FailuresLeaveTheObjectAsItWas)
{
    // A file shorter than the trailer.
    const QString shortFile = makeFile("short.txt", "abc");
    ASSERT_TRUE(qw::DenyEveryone(shortFile));
    // Three bytes cannot hold a six-byte trailer, so the unlock reports Failed rather than
    // WrongPassword.
    EXPECT_EQ(qw::UnlockFile(shortFile, QStringLiteral("abcdef")), UnlockOutcome::Failed);
    EXPECT_EQ(bytesOf(shortFile), "abc");
    EXPECT_EQ(modeOf(shortFile), 0u);

    // A folder whose password file cannot be read.
    const QString odd = makeFolder("odd");
    // A folder in the password file's place cannot be read as the stored password, so the unlock
    // fails and the folder stays at 0100.
    makeFolder("odd/PassTmp.kvt");
    ASSERT_TRUE(qw::DenyEveryone(odd));
    EXPECT_EQ(qw::UnlockFolder(odd, QStringLiteral("abcdef")), UnlockOutcome::Failed);
    EXPECT_EQ(modeOf(odd), 0100u);

    // A file named like a folder: no password file can be made below it.
    const QString undotted = makeFile("Makefile", "all:", 0644);
    // Without a dot the path counts as a folder, so LockFolder tries to make a password file below
    // a regular file.
    EXPECT_EQ(qw::LockFolder(undotted, QStringLiteral("abcdef")), LockOutcome::StoreFailed);
    EXPECT_EQ(bytesOf(undotted), "all:");
    EXPECT_EQ(modeOf(undotted), 0644u);

    // A folder named like a file: it cannot be written as a file.
    const QString dotted = makeFolder("v1.2", 0755);
    EXPECT_EQ(qw::LockFile(dotted, QStringLiteral("abcdef")), LockOutcome::StoreFailed);
    EXPECT_EQ(modeOf(dotted), 0755u);
}

TEST_F(LockOperationsTest, AFailedStepIsUndone)
{
    const QString folder = makeFolder("box", 0750);
    const QString passwordFile = qw::PasswordFilePath(folder);
    const QString file = makeFile("notes.txt", "hello", 0640);

    // Each injection arms one failure for the next write or access-control step. Write failures
    // give StoreFailed, and access-control failures give DenyFailed after the password or trailer
    // was stored. The checks afterwards prove that both were undone.
    qw::InjectWriteFailures(1);
    EXPECT_EQ(qw::LockFolder(folder, QStringLiteral("abcdef")), LockOutcome::StoreFailed);
    qw::InjectWriteFailures(1);
    EXPECT_EQ(qw::LockFile(file, QStringLiteral("abcdef")), LockOutcome::StoreFailed);
    qw::InjectAccessControlFailures(1);
    EXPECT_EQ(qw::LockFolder(folder, QStringLiteral("abcdef")), LockOutcome::DenyFailed);
    qw::InjectAccessControlFailures(1);
    EXPECT_EQ(qw::LockFile(file, QStringLiteral("abcdef")), LockOutcome::DenyFailed);
    EXPECT_FALSE(exists(passwordFile));
    EXPECT_EQ(modeOf(folder), 0750u);
    EXPECT_EQ(bytesOf(file), "hello");
    EXPECT_EQ(modeOf(file), 0640u);

    ASSERT_EQ(qw::LockFolder(folder, QStringLiteral("abcdef")), LockOutcome::Locked);
    ASSERT_EQ(qw::LockFile(file, QStringLiteral("abcdef")), LockOutcome::Locked);
    // An access-control failure during unlock gives Failed and keeps the password file, the
    // trailer and both locked modes.
    qw::InjectAccessControlFailures(1);
    EXPECT_EQ(qw::UnlockFolder(folder, QStringLiteral("abcdef")), UnlockOutcome::Failed);
    qw::InjectAccessControlFailures(1);
    EXPECT_EQ(qw::UnlockFile(file, QStringLiteral("abcdef")), UnlockOutcome::Failed);
    EXPECT_TRUE(exists(passwordFile));
    EXPECT_EQ(modeOf(folder), 0100u);
    EXPECT_EQ(bytesOf(file), "helloabcdef");
    EXPECT_EQ(modeOf(file), 0u);
}

}  // namespace
