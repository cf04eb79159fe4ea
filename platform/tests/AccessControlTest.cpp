/*
 * Tests the access-control calls against a real file system under a TestHome, setting modes with
 * chmod and reading them back with stat and getxattr. Cases with named ACL entries run only where
 * the test folder keeps ACLs; elsewhere they skip or fall back to a plain mode. Failures are
 * checked three ways: with missing files, with injected failures, and on an exFAT mount that
 * ignores chmod. In each case nothing may change and no success may be reported.
 */
#include "platform/AccessControl.h"

#include "AttributeProbes.h"
#include "LoopMount.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

// These tests may run as root, which permission bits do not stop: they check
// the bits and the access list, never a refused open.

namespace {

unsigned modeOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type; a regular file
    // at 0100644 gives 0644. A failed stat reports a test failure and answers 0, because `info`
    // starts zeroed.
    return info.st_mode & 07777;
}

// A file system without extended entries stores no ACL attribute at all.
bool hasExtendedAcl(const QString& path)
{
    // Asks only for the attribute's size, with a null buffer of length 0. Any size from 0 up means
    // the attribute is there; a negative answer means it is not there or cannot be read.
    return ::getxattr(QFile::encodeName(path).constData(), "system.posix_acl_access", nullptr, 0) >= 0;
}

// umask answers the mask it replaces, so the constructor keeps that mask and the destructor puts
// it back when the scope ends.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(saved_); }

private:
    mode_t saved_;
};

// A named entry for user 65534 that gives read and write.
const qw::AccessSnapshot kSharedWithNobody{0664, "u::rw-,u:65534:rw-,g::r--,m::rw-,o::r--"};

class AccessControlTest : public ::testing::Test {
protected:
    // An open failure is reported, but the path is still returned, so the caller's own checks fail
    // on it.
    QString makeFile(const QString& name, const QByteArray& content = "data")
    {
        const QString path = home.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    QString makeFolder(const QString& name)
    {
        const QString path = home.file(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    // Gives the file the named entry where the test folder's file system
    // keeps ACLs (found out beforehand, so that a failing restore fails).
    bool sharedWithNobody(const QString& path)
    {
        // A false answer tells the caller that the file kept only its plain mode, so the caller
        // can skip or chmod instead.
        if (!KeepsAcls(home.root()))
            return false;
        EXPECT_TRUE(qw::RestoreAccess(path, kSharedWithNobody));
        EXPECT_TRUE(hasExtendedAcl(path));
        return true;
    }

    TestHome home;
};

TEST_F(AccessControlTest, DenyLeavesNoRightButTheOwnersSearchOfAFolder)
{
    const QString file = makeFile("plain.txt");
    const QString folder = makeFolder("folder");
    ::chmod(QFile::encodeName(file).constData(), 0666);
    ::chmod(QFile::encodeName(folder).constData(), 0777);

    // The chmods above give every bit to everyone first, so any bit that is left afterwards was
    // left by DenyEveryone.
    ASSERT_TRUE(qw::DenyEveryone(file));
    ASSERT_TRUE(qw::DenyEveryone(folder));
    EXPECT_EQ(modeOf(file), 0u);
    // The folder keeps 0100, only the owner's search bit, so the owner can still reach paths
    // inside it; the file keeps no bit at all.
    EXPECT_EQ(modeOf(folder), 0100u);
    EXPECT_TRUE(qw::IsDeniedToEveryone(file));
    EXPECT_TRUE(qw::IsDeniedToEveryone(folder));
}

TEST_F(AccessControlTest, DenyChangesTheFolderItselfNotItsContent)
{
    const QString folder = makeFolder("folder");
    const QString inside = makeFile("folder/inside.txt");
    ::chmod(QFile::encodeName(inside).constData(), 0644);
    ASSERT_TRUE(qw::DenyEveryone(folder));
    // The file inside keeps its 0644, which shows that DenyEveryone does not go down into the
    // folder.
    EXPECT_EQ(modeOf(inside), 0644u);
}

TEST_F(AccessControlTest, OpenToOwnerGivesGroupAndOthersNothingWhateverTheUmask)
{
    // The masks range from none to all bits. Under 0777 a mode that went through the umask would
    // come out 0000, so 0600 and 0700 after every round show that OpenToOwner sets the mode
    // itself.
    for (const mode_t umask : {022, 002, 000, 077, 0777}) {
        SCOPED_TRACE(umask);
        // Each round reuses the same names. The file from the round before is 0600 by then, so the
        // owner can open it again for writing even without root.
        const QString file = makeFile("file.txt");
        const QString folder = makeFolder("folder");
        ASSERT_TRUE(qw::DenyEveryone(file));
        ASSERT_TRUE(qw::DenyEveryone(folder));
        {
            ScopedUmask mask(umask);
            ASSERT_TRUE(qw::OpenToOwner(file));
            ASSERT_TRUE(qw::OpenToOwner(folder));
        }
        EXPECT_EQ(modeOf(file), 0600u);
        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_FALSE(qw::IsDeniedToEveryone(file));
    }
}

TEST_F(AccessControlTest, DenyAndOpenToOwnerReplaceNamedAclEntries)
{
    const QString file = makeFile("shared.txt");
    if (!sharedWithNobody(file))
        GTEST_SKIP() << "the test folder's file system keeps no ACLs";

    ASSERT_TRUE(qw::DenyEveryone(file));
    // No ACL attribute is left at all: the entry for 65534 is removed, not merely masked.
    EXPECT_FALSE(hasExtendedAcl(file));
    EXPECT_EQ(modeOf(file), 0u);

    ASSERT_TRUE(qw::RestoreAccess(file, kSharedWithNobody));
    ASSERT_TRUE(hasExtendedAcl(file));
    ASSERT_TRUE(qw::OpenToOwner(file));
    // OpenToOwner also drops the restored named entry instead of keeping it beside the owner bits.
    EXPECT_FALSE(hasExtendedAcl(file));
    EXPECT_EQ(modeOf(file), 0600u);
}

TEST_F(AccessControlTest, SnapshotPutsBackModeAndAcl)
{
    const QString file = makeFile("shared.txt");
    // Without ACLs the file gets a plain 0640, so the save-and-restore round trip is checked
    // either way; the saved ACL text is non-empty exactly when an ACL was set.
    const bool acls = sharedWithNobody(file);
    if (!acls)
        ::chmod(QFile::encodeName(file).constData(), 0640);
    const auto before = qw::SaveAccess(file);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(!before->acl.isEmpty(), acls);

    ASSERT_TRUE(qw::DenyEveryone(file));
    ASSERT_TRUE(qw::RestoreAccess(file, *before));
    const auto after = qw::SaveAccess(file);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->mode, before->mode);
    EXPECT_EQ(after->acl, before->acl);
    EXPECT_EQ(hasExtendedAcl(file), acls);
}

TEST_F(AccessControlTest, KeptAccessIsReadOnceAndOnlyInItsOwnForm)
{
    const QString file = makeFile("kept.txt");
    const QByteArray native = QFile::encodeName(file);
    if (!qw::KeepAccess(file, {0640, {}}))
        GTEST_SKIP() << "the test folder's file system keeps no user attributes";
    const auto kept = [&] {
        char value[256] = {};
        const ssize_t size = ::getxattr(native.constData(), qw::KeptAccessAttribute, value, sizeof value);
        return size < 0 ? QByteArray("<none>") : QByteArray(value, size);
    };
    // A record without ACL text is the mode alone, in four octal digits. With ACL text, as below,
    // it is the mode, a newline and then the ACL.
    EXPECT_EQ(kept(), "0640");
    ASSERT_TRUE(qw::KeepAccess(file, kSharedWithNobody));
    EXPECT_EQ(kept(), "0664\n" + kSharedWithNobody.acl);
    // Taking the record also removes it, so the second take finds nothing.
    const auto taken = qw::TakeKeptAccess(file);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->mode, 0664u);
    EXPECT_EQ(taken->acl, kSharedWithNobody.acl);
    EXPECT_EQ(kept(), "<none>");
    EXPECT_FALSE(qw::TakeKeptAccess(file).has_value());

    // The records include an empty one, too few and too many digits, a non-octal digit, another
    // character among the digits, a leading space, an empty ACL after the newline, text that is no
    // ACL, and an ACL of one entry. Each must be refused and still removed from the file.
    const QByteArray malformed[] = {"", "644", "00644", "0648", "06x4", " 0644", "0644\n", "0644\nnot an acl",
                                    "0644\nu::rw-"};
    for (const QByteArray& record : malformed) {
        SCOPED_TRACE(record.toStdString());
        ASSERT_EQ(::setxattr(native.constData(), qw::KeptAccessAttribute, record.constData(), record.size(), 0), 0);
        EXPECT_FALSE(qw::TakeKeptAccess(file).has_value());
        EXPECT_EQ(kept(), "<none>");
    }
}

TEST_F(AccessControlTest, NamesReachTheSystemAsTheyAre)
{
    // Spaces, quotes, shell separators, leading dashes, non-ASCII text and command substitution
    // would each go wrong if a name passed through a shell or were read as an option.
    const QString names[] = {"a b.txt", "quote\"d'.txt", "x&y;z", "-rf", "--help", "中文 名字", "$(id)`id`"};
    const QString folder = makeFolder("names");
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString file = makeFile("names/" + name);
        ::chmod(QFile::encodeName(file).constData(), 0644);
        ASSERT_TRUE(qw::DenyEveryone(file));
        EXPECT_EQ(modeOf(file), 0u);
        ASSERT_TRUE(qw::OpenToOwner(file));
        EXPECT_EQ(modeOf(file), 0600u);
    }
    // Nothing else appeared beside them (no word of a name ran as a command).
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
              std::size(names));
}

TEST_F(AccessControlTest, FailuresChangeNothing)
{
    // A missing path makes each call answer false or nothing.
    EXPECT_FALSE(qw::DenyEveryone(home.file("missing")));
    EXPECT_FALSE(qw::OpenToOwner(home.file("missing")));
    EXPECT_FALSE(qw::SaveAccess(home.file("missing")).has_value());
    EXPECT_FALSE(qw::IsDeniedToEveryone(home.file("missing")));

    const QString file = makeFile("file.txt");
    ::chmod(QFile::encodeName(file).constData(), 0644);
    // The next two calls fail by injection. The mode stays 0644 through both, and the third call
    // succeeds once the injected count is used up.
    qw::InjectAccessControlFailures(2);
    EXPECT_FALSE(qw::DenyEveryone(file));
    EXPECT_FALSE(qw::OpenToOwner(file));
    EXPECT_EQ(modeOf(file), 0644u);
    EXPECT_TRUE(qw::DenyEveryone(file));
}

// A memory stick's file system (exFAT through FUSE here; FAT and NTFS alike)
// takes a chmod without keeping it and answers an ACL with "not supported":
// neither call may report what did not happen.
TEST_F(AccessControlTest, NothingIsSetWhereTheFileSystemKeepsNoPermissions)
{
    // umask=022 fixes the modes this mount shows; the test skips when no loop mount can be made.
    LoopMount stick(home.file("stick"), LoopMount::Type::ExfatFuse, "umask=022");
    QW_SKIP_WITHOUT_LOOP_MOUNT(stick);
    const QString file = makeFile("stick/file.txt");
    const QString folder = makeFolder("stick/folder");
    for (const QString& path : {file, folder}) {
        SCOPED_TRACE(path.toStdString());
        // The mode is compared with the one seen before, because the mount decides it, not the
        // test.
        const unsigned before = modeOf(path);
        EXPECT_FALSE(qw::DenyEveryone(path));
        EXPECT_FALSE(qw::OpenToOwner(path));
        EXPECT_FALSE(qw::IsDeniedToEveryone(path));
        EXPECT_EQ(modeOf(path), before);
    }
}

}  // namespace
