#include "lock/LockOperations.h"

#include "platform/AccessControl.h"

#include "AttributeProbes.h"
#include "LockFileSystems.h"
#include "LockFixture.h"
#include "TmpfsMount.h"
#include "Unprivileged.h"

#include <csignal>
#include <cstring>
#include <grp.h>
#include <memory>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using qw::LockOutcome;
using qw::UnlockOutcome;

const QString kPassword = QStringLiteral("secret");
constexpr unsigned kRoot = 0;
// The owner of the objects and a second user who shares a group with it.
constexpr unsigned kOwner = kUnprivilegedId;
constexpr unsigned kGroupMate = kOtherUserId;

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

unsigned ownerOnly(bool folder) { return folder ? 0700u : 0600u; }

struct Object {
    bool folder;
    const char* name;
    unsigned mode;
};

LockOutcome lock(const Object& object, const QString& path)
{
    return object.folder ? qw::LockFolder(path, kPassword) : qw::LockFile(path, kPassword);
}

UnlockOutcome unlock(const Object& object, const QString& path, const QString& password = kPassword)
{
    return object.folder ? qw::UnlockFolder(path, password) : qw::UnlockFile(path, password);
}

// Objects of a user, locked and unlocked by that user or by root: the lock
// runs in a process of that user, so that permissions and the rights to
// attributes have their effect.
class OwnersObjects : public LockFixture {
protected:
    void SetUp() override { ASSERT_EQ(::chmod(QFile::encodeName(home.root()).constData(), 0755), 0); }
    // The object below `below` in the test's root, its owner's (when we run
    // as root) with the group `group`.
    QString make(const Object& object, const QString& below = {}, unsigned group = kOwner)
    {
        const QString name = below.isEmpty() ? object.name : below + "/" + object.name;
        const QString path = object.folder ? makeFolder(name, object.mode) : makeFile(name, "content", object.mode);
        if (::geteuid() == 0) {
            EXPECT_EQ(::chown(QFile::encodeName(path).constData(), kOwner, group), 0);
            // chown takes the set-id bits away.
            EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), object.mode), 0);
        }
        return path;
    }
    static bool lockAs(unsigned user, const Object& object, const QString& path)
    {
        return RunAsUser(user, [&] { return lock(object, path) == LockOutcome::Locked ? 1 : 0; }) == 1;
    }
    static bool unlockAs(unsigned user, const Object& object, const QString& path)
    {
        return RunAsUser(user, [&] { return unlock(object, path) == UnlockOutcome::Unlocked ? 1 : 0; }) == 1;
    }
    // The owner of a locked object writes its record (or, for nullptr, takes
    // it away, as a copy without attributes does): it may chmod its object,
    // and does so for the moment, as anyone who knows the record would.
    static bool changeRecordAsOwner(const Object& object, const QString& path, const char* record)
    {
        return RunAsUser(kOwner, [&] {
                   const QByteArray native = QFile::encodeName(path);
                   const unsigned locked = modeOf(path);
                   if (::chmod(native.constData(), ownerOnly(object.folder)) != 0)
                       return 0;
                   const bool changed =
                       record ? ::setxattr(native.constData(), qw::KeptAccessAttribute, record, std::strlen(record), 0) == 0
                              : ::removexattr(native.constData(), qw::KeptAccessAttribute) == 0 && !hasKeptAccess(path);
                   return changed && ::chmod(native.constData(), locked) == 0 ? 1 : 0;
               })
               == 1;
    }
    void expectLocked(const Object& object, const QString& path)
    {
        EXPECT_EQ(modeOf(path), object.folder ? 0100u : 0u);
        EXPECT_TRUE(aclBytesOf(path).isEmpty());
    }
};

// The same on each file system the lock meets.
class UnlockAccess : public OwnersObjects, public ::testing::WithParamInterface<LockFileSystem> {
protected:
    void SetUp() override
    {
        OwnersObjects::SetUp();
        fileSystem = std::make_unique<MountedFileSystem>(GetParam(), folder());
        if (!fileSystem->mounted())
            GTEST_SKIP() << "no " << GetParam() << ": " << fileSystem->whyNot().toStdString();
        ASSERT_TRUE(QDir().mkpath(folder()));
        ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0755), 0);
    }
    void TearDown() override
    {
        OwnersObjects::TearDown();
        fileSystem.reset();
    }
    QString make(const Object& object, unsigned group = kOwner) { return OwnersObjects::make(object, "fs", group); }
    QString folder() const { return home.file("fs"); }
    // Why records on objects of other users cannot be tried here; empty
    // where they can.
    QString whyNoRecordsOfOthers() const
    {
        if (!KeepsUserAttributes(folder()))
            return QStringLiteral("the file system under test keeps no user attributes");
        return ::geteuid() == 0 ? QString() : QStringLiteral("other users' objects need root to set up");
    }

    std::unique_ptr<MountedFileSystem> fileSystem;
};

INSTANTIATE_TEST_SUITE_P(FileSystems, UnlockAccess,
                         ::testing::Values(LockFileSystem::TestFolder, LockFileSystem::Tmpfs, LockFileSystem::Ext4),
                         ::testing::PrintToStringParamName());

const Object kObjects[] = {
    {false, "key.pem", 0600},  {false, "notes.txt", 0640}, {false, "tool.sh", 0700}, {false, "page.html", 0755},
    {true, "private", 0700},   {true, "public", 0755},     {true, "team", 0750},     {true, "drop", 0711},
};

TEST_P(UnlockAccess, UnlockGivesBackTheAccessFromBeforeTheLock)
{
    const bool kept = KeepsUserAttributes(folder());
    for (const Object& object : kObjects) {
        SCOPED_TRACE(object.name);
        const QString path = make(object);
        ASSERT_TRUE(lockAs(kOwner, object, path));
        expectLocked(object, path);
        ASSERT_TRUE(unlockAs(kOwner, object, path));
        EXPECT_EQ(modeOf(path), kept ? object.mode : ownerOnly(object.folder));
        EXPECT_TRUE(aclBytesOf(path).isEmpty());
        EXPECT_FALSE(hasKeptAccess(path));
        if (!object.folder) {
            EXPECT_EQ(bytesOf(path), "content");
        }
    }
}

TEST_P(UnlockAccess, UnlockGivesBackAnAclEntryForAnotherUser)
{
    if (!KeepsUserAttributes(folder()))
        GTEST_SKIP() << "the file system under test keeps no user attributes";
    if (!KeepsAcls(folder()))
        GTEST_SKIP() << "the file system under test keeps no ACLs";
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
        ASSERT_TRUE(qw::RestoreAccess(path, {c.object.mode, c.acl}));
        const QByteArray acl = aclBytesOf(path);
        ASSERT_FALSE(acl.isEmpty());
        const unsigned mode = modeOf(path);

        ASSERT_TRUE(lockAs(kOwner, c.object, path));
        expectLocked(c.object, path);
        ASSERT_TRUE(unlockAs(kOwner, c.object, path));
        EXPECT_EQ(aclBytesOf(path), acl);
        EXPECT_EQ(modeOf(path), mode);
        EXPECT_EQ(qw::SaveAccess(path)->acl, c.acl);
    }
}

TEST_P(UnlockAccess, AWrongPasswordKeepsTheAccessForTheRightOne)
{
    const bool kept = KeepsUserAttributes(folder());
    const Object objects[] = {{false, "notes.txt", 0640}, {true, "team", 0750}};
    for (const Object& object : objects) {
        SCOPED_TRACE(object.name);
        const QString path = make(object);
        ASSERT_TRUE(lockAs(kOwner, object, path));
        const int wrong = RunAsUser(kOwner, [&] { return unlock(object, path, "wrong!") == UnlockOutcome::WrongPassword ? 1 : 0; });
        EXPECT_EQ(wrong, 1);
        expectLocked(object, path);
        ASSERT_TRUE(unlockAs(kOwner, object, path));
        EXPECT_EQ(modeOf(path), kept ? object.mode : ownerOnly(object.folder));
    }
}

// A program of its owner's that runs as its owner (set-user-id), a tool of a
// group (set-group-id), a folder whose new files go to its group: their
// owner's lock and unlock keep the bits, and so does a failed lock. Writing
// the trailer would take them away; the access is saved before.
TEST_P(UnlockAccess, SetIdBitsComeBackAfterTheirOwnersUnlock)
{
    if (const QString why = whyNoRecordsOfOthers(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const struct {
        Object object;
        unsigned locker;
    } cases[] = {
        {{false, "run-as-owner", 04755}, kOwner},   {{false, "run-as-group.sh", 02755}, kOwner},
        {{false, "both.bin", 06750}, kOwner},       {{true, "shared", 02775}, kOwner},
        {{true, "shared-drop", 03770}, kOwner},     {{false, "roots.bin", 04755}, kRoot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object.name);
        const QString path = make(c.object);
        if (c.locker == kRoot) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kRoot, kRoot), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.object.mode), 0);
        }
        ASSERT_EQ(octal(modeOf(path)), octal(c.object.mode));

        const int failed = RunAsUser(c.locker, [&] {
            qw::InjectAccessControlFailures(1);
            return lock(c.object, path) == LockOutcome::DenyFailed ? 1 : 0;
        });
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(octal(modeOf(path)), octal(c.object.mode));
        EXPECT_FALSE(hasKeptAccess(path));

        ASSERT_TRUE(lockAs(c.locker, c.object, path));
        expectLocked(c.object, path);
        ASSERT_TRUE(unlockAs(c.locker, c.object, path));
        EXPECT_EQ(octal(modeOf(path)), octal(c.object.mode));
        if (!c.object.folder) {
            EXPECT_EQ(bytesOf(path), "content");
        }
    }
}

// The owner may write the kept record while the object is locked (it may
// chmod its own object). Whatever it writes, the unlock gives no set-id bit
// that the owner could not have set itself by chmod: set-user-id only by the
// owner's own unlock, set-group-id only for a group the owner is in.
TEST_P(UnlockAccess, ARecordItsOwnerRewroteGivesNoSetIdBitTheOwnerCouldNotSet)
{
    if (const QString why = whyNoRecordsOfOthers(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const struct {
        Object object;
        unsigned group;
        unsigned locker;
        unsigned unlocker;
        const char* record;
        unsigned after;
    } cases[] = {
        {{false, "a.bin", 0750}, kRoot, kRoot, kRoot, "6777", 0777},
        {{false, "b.bin", 0750}, kRoot, kOwner, kRoot, "6777", 0777},
        {{false, "c.bin", 0750}, kRoot, kRoot, kOwner, "6777", 04777},
        {{false, "d.bin", 0750}, kOwner, kOwner, kOwner, "6777", 06777},
        {{true, "e", 0750}, kRoot, kRoot, kRoot, "6777", 0777},
        {{true, "f", 0750}, kRoot, kOwner, kOwner, "2775", 0775},
        {{false, "g.bin", 0750}, kRoot, kRoot, kRoot, nullptr, 0750},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object.name);
        const QString path = make(c.object, c.group);
        ASSERT_TRUE(lockAs(c.locker, c.object, path));
        if (c.record) {
            ASSERT_TRUE(changeRecordAsOwner(c.object, path, c.record));
        }
        expectLocked(c.object, path);
        ASSERT_TRUE(unlockAs(c.unlocker, c.object, path));
        EXPECT_EQ(octal(modeOf(path)), octal(c.after));
    }
}

// A second user who may write the object may write its attributes too. From
// the moment the lock keeps the record until the unlock takes it, that user
// must not be able to change it, however often it tries.
TEST_P(UnlockAccess, NobodyElseCanRewriteTheRecordWhileTheLockKeepsIt)
{
    if (const QString why = whyNoRecordsOfOthers(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const Object objects[] = {{false, "team.txt", 0660}, {true, "team", 0770}};
    for (const Object& object : objects) {
        SCOPED_TRACE(object.name);
        const QString path = make(object, kGroupMate);
        const QByteArray native = QFile::encodeName(path);

        const pid_t mate = ::fork();
        ASSERT_GE(mate, 0);
        if (mate == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kGroupMate) != 0 || ::setuid(kGroupMate) != 0)
                ::_exit(1);
            for (;;)
                (void)::setxattr(native.constData(), qw::KeptAccessAttribute, "6777", 4, 0);
        }
        const auto rounds = TextAsUser(kOwner, [&]() -> std::string {
            for (int round = 0; round < 100; ++round) {
                if (lock(object, path) != LockOutcome::Locked)
                    return "round " + std::to_string(round) + ": not locked";
                if (unlock(object, path) != UnlockOutcome::Unlocked)
                    return "round " + std::to_string(round) + ": not unlocked";
                const unsigned mode = modeOf(path);
                if (mode != object.mode)
                    return "round " + std::to_string(round) + ": mode " + octal(mode);
            }
            return {};
        });
        ::kill(mate, SIGKILL);
        ::waitpid(mate, nullptr, 0);
        ASSERT_TRUE(rounds.has_value());
        EXPECT_EQ(*rounds, "");
        EXPECT_EQ(octal(modeOf(path)), octal(object.mode));
    }
}

class UnlockWithoutRecord : public OwnersObjects {};

// Where the access from before the lock cannot be known, the owner alone
// gets the object back.
TEST_F(UnlockWithoutRecord, GroupAndOthersGetNothing)
{
    const Object objects[] = {{false, "open.txt", 0644}, {false, "shared.txt", 0666}, {true, "open", 0755}};
    for (const Object& object : objects) {
        SCOPED_TRACE(object.name);
        // Copied, restored from a backup or edited without its attributes.
        const QString path = make(object);
        ASSERT_TRUE(lockAs(kOwner, object, path));
        ASSERT_TRUE(changeRecordAsOwner(object, path, nullptr));
        ASSERT_TRUE(unlockAs(kOwner, object, path));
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
        ASSERT_TRUE(lockAs(kOwner, object, path));
        expectLocked(object, path);
        ASSERT_TRUE(unlockAs(kOwner, object, path));
        EXPECT_EQ(modeOf(path), ownerOnly(object.folder));
    }
}

}  // namespace
