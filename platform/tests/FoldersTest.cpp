/*
 * Checks how qw::GetSystemFolder and qw::MakePrivateFolder make the data root named by
 * QUENWICK_HOME: missing folders on the way are created with mode 0700, an existing folder keeps
 * its mode, and a path blocked by a plain file is refused.
 */
#include "platform/Folders.h"

#include "RawFiles.h"
#include "TestHome.h"

#include <gtest/gtest.h>

namespace {

using rawfile::modeOf;

TEST(DataRoot, IsCreatedPrivateToItsUser)
{
    TestHome home;
    // With umask 022 a mkdir with mode 0777 would give 0755, so seeing 0700 shows the mode is set
    // on purpose; the old umask is put back afterwards.
    const mode_t umaskBefore = ::umask(022);
    const QString root = home.file("deep/er/quenwick");
    qputenv("QUENWICK_HOME", QFile::encodeName(root));
    EXPECT_EQ(qw::GetSystemFolder(), root);
    for (const QString& folder : {home.file("deep"), home.file("deep/er"), root})
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
    ::umask(umaskBefore);
}

TEST(DataRoot, AnExistingRootKeepsItsMode)
{
    TestHome home;
    const QString root = home.file("shared");
    ASSERT_TRUE(QDir().mkdir(root));
    // 0750 differs from 0700, so a folder tightened by GetSystemFolder would show up.
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0750), 0);
    qputenv("QUENWICK_HOME", QFile::encodeName(root));
    EXPECT_EQ(qw::GetSystemFolder(), root);
    EXPECT_EQ(modeOf(root), 0750u);
}

TEST(DataRoot, AFileInTheWayIsNoFolder)
{
    TestHome home;
    rawfile::writeRaw(home.file("plain"), "x");
    // A plain file fails both as the folder itself and as one on the way; a trailing slash is
    // accepted and the folder made without it.
    EXPECT_FALSE(qw::MakePrivateFolder(home.file("plain")));
    EXPECT_FALSE(qw::MakePrivateFolder(home.file("plain/below")));
    EXPECT_TRUE(qw::MakePrivateFolder(home.file("fresh/")));
    EXPECT_EQ(modeOf(home.file("fresh")), 0700u);
}

}  // namespace
