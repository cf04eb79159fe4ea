#include "lock/LockOperations.h"

#include "platform/AccessControl.h"

#include "LockFixture.h"
#include "TmpfsMount.h"
#include "Unprivileged.h"

#include <sys/xattr.h>
#include <unistd.h>

namespace {

using qw::LockOutcome;
using qw::UnlockOutcome;

const QString kPassword = QStringLiteral("secret");

// The object's access list as the file system stores it; empty without
// extended entries.
QByteArray aclBytesOf(const QString& path)
{
    char value[1024];
    const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), "system.posix_acl_access", value, sizeof value);
    return size < 0 ? QByteArray() : QByteArray(value, size);
}

bool hasKeptAccess(const QString& path)
{
    return ::getxattr(QFile::encodeName(path).constData(), qw::KeptAccessAttribute, nullptr, 0) >= 0;
}

// Whether the file system of `folder` keeps user attributes (tmpfs before
// Linux 6.6 does not); where it does not, the owner alone gets an object back.
bool keepsUserAttributes(const QString& folder)
{
    const QByteArray probe = QFile::encodeName(folder + "/attribute-probe");
    QFile(QString::fromLocal8Bit(probe)).open(QIODevice::WriteOnly);
    const bool kept = ::setxattr(probe.constData(), "user.probe", "1", 1, 0) == 0;
    ::unlink(probe.constData());
    return kept;
}

unsigned ownerOnly(bool folder) { return folder ? 0700u : 0600u; }

struct Object {
    bool folder;
    const char* name;
    unsigned mode;
};

// Objects of a user, locked and unlocked by that user: as root, by the
// unprivileged user they are handed to, so that permissions and the rights
// to attributes have their effect.
class UnlockAccess : public LockFixture {
protected:
    void SetUp() override { ASSERT_EQ(::chmod(QFile::encodeName(home.root()).constData(), 0755), 0); }

    QString make(const Object& object, const QString& below = QString())
    {
        const QString name = below.isEmpty() ? object.name : below + "/" + object.name;
        const QString path = object.folder ? makeFolder(name, object.mode) : makeFile(name, "content", object.mode);
        if (::geteuid() == 0) {
            EXPECT_EQ(::chown(QFile::encodeName(path).constData(), kUnprivilegedId, kUnprivilegedId), 0);
        }
        return path;
    }
    static bool lockAsOwner(const Object& object, const QString& path)
    {
        return RunUnprivileged([&] {
                   const LockOutcome outcome = object.folder ? qw::LockFolder(path, kPassword) : qw::LockFile(path, kPassword);
                   return outcome == LockOutcome::Locked ? 1 : 0;
               })
               == 1;
    }
    static bool unlockAsOwner(const Object& object, const QString& path)
    {
        return RunUnprivileged([&] {
                   const UnlockOutcome outcome =
                       object.folder ? qw::UnlockFolder(path, kPassword) : qw::UnlockFile(path, kPassword);
                   return outcome == UnlockOutcome::Unlocked ? 1 : 0;
               })
               == 1;
    }
    void expectLocked(const Object& object, const QString& path)
    {
        EXPECT_EQ(modeOf(path), object.folder ? 0100u : 0u);
        EXPECT_TRUE(aclBytesOf(path).isEmpty());
    }
};

const Object kObjects[] = {
    {false, "key.pem", 0600},  {false, "notes.txt", 0640}, {false, "tool.sh", 0700}, {false, "page.html", 0755},
    {true, "private", 0700},   {true, "public", 0755},     {true, "team", 0750},     {true, "drop", 0711},
};

TEST_F(UnlockAccess, UnlockGivesBackTheAccessFromBeforeTheLock)
{
    const bool kept = keepsUserAttributes(home.root());
    for (const Object& object : kObjects) {
        SCOPED_TRACE(object.name);
        const QString path = make(object);
        ASSERT_TRUE(lockAsOwner(object, path));
        expectLocked(object, path);
        ASSERT_TRUE(unlockAsOwner(object, path));
        EXPECT_EQ(modeOf(path), kept ? object.mode : ownerOnly(object.folder));
        EXPECT_TRUE(aclBytesOf(path).isEmpty());
        EXPECT_FALSE(hasKeptAccess(path));
        if (!object.folder) {
            EXPECT_EQ(bytesOf(path), "content");
        }
    }
}

TEST_F(UnlockAccess, UnlockGivesBackAnAclEntryForAnotherUser)
{
    if (!keepsUserAttributes(home.root()))
        GTEST_SKIP() << "the test folder's file system keeps no user attributes";
    const struct {
        Object object;
        QByteArray acl;
    } cases[] = {
        {{false, "shared.txt", 0640}, "u::rw-,u:65533:rw-,g::r--,m::rw-,o::---"},
        {{true, "shared", 0750}, "u::rwx,u:65533:r-x,g::r-x,m::r-x,o::---"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object.name);
        const QString path = make(c.object);
        if (!qw::RestoreAccess(path, {c.object.mode, c.acl}) || aclBytesOf(path).isEmpty())
            GTEST_SKIP() << "the test folder's file system keeps no ACLs";
        const QByteArray acl = aclBytesOf(path);
        const unsigned mode = modeOf(path);

        ASSERT_TRUE(lockAsOwner(c.object, path));
        expectLocked(c.object, path);
        ASSERT_TRUE(unlockAsOwner(c.object, path));
        EXPECT_EQ(aclBytesOf(path), acl);
        EXPECT_EQ(modeOf(path), mode);
        EXPECT_EQ(qw::SaveAccess(path)->acl, c.acl);
    }
}

// Where the access from before the lock cannot be known, the owner alone
// gets the object back.
TEST_F(UnlockAccess, WithoutTheKeptAccessGroupAndOthersGetNothing)
{
    const Object objects[] = {{false, "open.txt", 0644}, {false, "shared.txt", 0666}, {true, "open", 0755}};
    for (const Object& object : objects) {
        SCOPED_TRACE(object.name);
        // Copied, restored from a backup or edited without its attributes.
        const QString path = make(object);
        ASSERT_TRUE(lockAsOwner(object, path));
        (void)::removexattr(QFile::encodeName(path).constData(), qw::KeptAccessAttribute);
        ASSERT_FALSE(hasKeptAccess(path));
        ASSERT_TRUE(unlockAsOwner(object, path));
        EXPECT_EQ(modeOf(path), ownerOnly(object.folder));
    }

    // A file system that keeps no user attributes: the lock works all the same.
    TmpfsMount noAttributes(home.file("ramfs"), 64, "ramfs");
    if (!noAttributes.mounted())
        GTEST_SKIP() << "no file system without user attributes: " << noAttributes.whyNot().toStdString();
    for (const Object& object : objects) {
        SCOPED_TRACE(object.name);
        const QString path = make(object, "ramfs");
        ASSERT_FALSE(qw::KeepAccess(path, {object.mode, {}}));
        ASSERT_TRUE(lockAsOwner(object, path));
        expectLocked(object, path);
        ASSERT_TRUE(unlockAsOwner(object, path));
        EXPECT_EQ(modeOf(path), ownerOnly(object.folder));
    }
}

TEST_F(UnlockAccess, AWrongPasswordKeepsTheAccessForTheRightOne)
{
    const bool kept = keepsUserAttributes(home.root());
    const Object objects[] = {{false, "notes.txt", 0640}, {true, "team", 0750}};
    for (const Object& object : objects) {
        SCOPED_TRACE(object.name);
        const QString path = make(object);
        ASSERT_TRUE(lockAsOwner(object, path));
        const int wrong = RunUnprivileged([&] {
            return (object.folder ? qw::UnlockFolder(path, "wrong!") : qw::UnlockFile(path, "wrong!"))
                           == UnlockOutcome::WrongPassword
                       ? 1
                       : 0;
        });
        EXPECT_EQ(wrong, 1);
        expectLocked(object, path);
        ASSERT_TRUE(unlockAsOwner(object, path));
        EXPECT_EQ(modeOf(path), kept ? object.mode : ownerOnly(object.folder));
    }
}

}  // namespace
