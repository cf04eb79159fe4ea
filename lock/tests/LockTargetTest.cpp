/*
 * Tests how a path is classified and whether lock or unlock is chosen for it. KindOfObject decides
 * from the path text alone: a dot anywhere makes a file. ObjectExists accepts only visible folders
 * and regular files. ChooseMode picks Unlock for a folder whose password file is found and for a
 * file that counts as denied, and creates nothing while it looks.
 */
#include "lock/LockTarget.h"

#include "platform/AccessControl.h"

#include "LockFixture.h"

#include <unistd.h>

namespace {

using qw::LockMode;
using qw::ObjectKind;

TEST(KindOfObject, ADotAnywhereMakesAFile)
{
    const struct {
        const char* path;
        ObjectKind kind;
    } cases[] = {
        {"/home/ann/photos", ObjectKind::Folder},
        {"/home/ann/photos/", ObjectKind::Folder},
        {"/home/ann/notes.txt", ObjectKind::File},
        {"/home/ann/v1.2/photos", ObjectKind::File},  // a folder under a dotted parent
        {"/home/ann/Makefile", ObjectKind::Folder},   // a file without a dot
        {"/home/ann/.hidden", ObjectKind::File},
        {"", ObjectKind::Folder},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qw::KindOfObject(QString::fromUtf8(c.path)), c.kind) << c.path;
}

TEST(PasswordFilePath, OneSlashBetweenFolderAndName)
{
    EXPECT_EQ(qw::PasswordFilePath("/data/box"), "/data/box/PassTmp.kvt");
    EXPECT_EQ(qw::PasswordFilePath("/data/box/"), "/data/box/PassTmp.kvt");
    // A trailing slash is not doubled, and the root gives a single slash.
    EXPECT_EQ(qw::PasswordFilePath("/"), "/PassTmp.kvt");
}

class LockTargetTest : public LockFixture {};

TEST_F(LockTargetTest, OnlyVisibleFoldersAndRegularFilesExist)
{
    makeFolder("box/inner");
    makeFile("box/notes.txt");
    makeFile("box/.secret");
    makeFolder("box/.cache");
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.file("box/pipe")).constData(), 0600), 0);

    const struct {
        const char* name;
        bool exists;
    } cases[] = {
        {"box", true},         {"box/", true},         {"box/inner", true},   {"box/notes.txt", true},
        {"box/.secret", false}, {"box/.cache", false}, {"box/.cache/", false}, {"box/pipe", false},
        {"box/missing", false}, {"missing/x.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qw::ObjectExists(home.file(c.name)), c.exists) << c.name;
    EXPECT_FALSE(qw::ObjectExists(QString()));
    EXPECT_TRUE(qw::ObjectExists("/"));
}

TEST_F(LockTargetTest, FolderModeFollowsItsPasswordFile)
{
    const QString plain = makeFolder("plain");
    const QString locked = makeFolder("locked");
    makeFile("locked/PassTmp.kvt", "secret7\r\n", 0600);
    ASSERT_TRUE(qw::DenyEveryone(locked));
    const QString odd = makeFolder("odd");
    makeFolder("odd/PassTmp.kvt");  // a folder of that name is no password file
    const QString looping = home.file("looping");
    // The link points at itself and has no dot, so it counts as a folder, and looking up its
    // password file fails with a loop error.
    ASSERT_EQ(::symlink(QFile::encodeName(looping).constData(), QFile::encodeName(looping).constData()), 0);
    const QString regular = makeFile("Makefile");  // no dot: counts as a folder

    EXPECT_EQ(qw::ChooseMode(plain), LockMode::Lock);
    EXPECT_EQ(qw::ChooseMode(locked), LockMode::Unlock);
    EXPECT_EQ(qw::ChooseMode(odd), LockMode::Lock);
    // A search that fails for another reason than a missing file counts as found.
    EXPECT_EQ(qw::ChooseMode(looping), LockMode::Unlock);
    EXPECT_EQ(qw::ChooseMode(regular), LockMode::Lock);
    EXPECT_TRUE(qw::FolderCountsAsLocked(locked));
    EXPECT_FALSE(qw::FolderCountsAsLocked(plain));
}

TEST_F(LockTargetTest, FileModeFollowsWhetherItOpens)
{
    const QString plain = makeFile("plain.txt");
    const QString denied = makeFile("denied.txt");
    ASSERT_TRUE(qw::DenyEveryone(denied));
    const QString dottedFolder = makeFolder("v1.2");

    EXPECT_EQ(qw::ChooseMode(plain), LockMode::Lock);
    EXPECT_EQ(qw::ChooseMode(denied), LockMode::Unlock);
    // A folder whose name has a dot is treated as a file, and it gets Unlock just like the denied
    // file.
    EXPECT_EQ(qw::ChooseMode(dottedFolder), LockMode::Unlock);
}

TEST_F(LockTargetTest, ChoosingTheModeOfNothingCreatesNothing)
{
    const QString folderPath = home.file("nothing");
    const QString filePath = home.file("nothing.txt");
    // A missing folder has no password file, so Lock is chosen, while a missing file counts as
    // denied, so Unlock is chosen.
    EXPECT_EQ(qw::ChooseMode(folderPath), LockMode::Lock);
    EXPECT_EQ(qw::ChooseMode(filePath), LockMode::Unlock);
    EXPECT_FALSE(exists(folderPath));
    EXPECT_FALSE(exists(filePath));
}

}  // namespace
