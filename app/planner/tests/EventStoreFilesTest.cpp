#include "app/planner/EventStore.h"
#include "app/planner/tests/StoreText.h"

#include "RawFiles.h"
#include "TestHome.h"
#include "TmpfsMount.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

namespace qw {
namespace {

using rawfile::bytesOf;
using rawfile::modeOf;
using rawfile::writeRaw;

// The two rewrites of the event store on a full disk: both report their
// failure and the old store stays byte for byte (an empty file was the
// old failure).
TEST(EventStoreFiles, AFullDiskKeepsTheOldStore)
{
    TestHome home;
    TmpfsMount disk(home.dataRoot());
    QW_SKIP_WITHOUT_TMPFS(disk);
    const QByteArray old("(2030-1-1 8:00)a\r\n\r\n(2030-1-2 9:5)b\r\n");
    writeRaw(EventStorePath(), old, 0600);
    ASSERT_TRUE(disk.Fill());

    EXPECT_FALSE(RewriteEventStoreText({"(2030-1-1 8:00)a", "(2030-1-2 9:5)b"}));
    EXPECT_EQ(bytesOf(EventStorePath()), old);
    EXPECT_FALSE(RewriteEventStoreText({}));
    EXPECT_EQ(bytesOf(EventStorePath()), old);
    EXPECT_FALSE(RewriteEventStoreAfterAdd(ReadEventStoreAllLines(), "(2030-1-3 7:00)c"));
    EXPECT_EQ(bytesOf(EventStorePath()), old);
    EXPECT_EQ(rawfile::entriesOf(home.dataRoot()), QStringList({".filler", "WinEvent.dat"}));
}

TEST(EventStoreFiles, TheStoreIsCreatedForItsOwnerOnlyAndKeepsAGivenMode)
{
    TestHome home;
    const mode_t umaskBefore = ::umask(022);
    ASSERT_TRUE(RewriteEventStoreText({"(2030-1-1 8:00)a"}));
    EXPECT_EQ(modeOf(EventStorePath()), 0600u);
    EXPECT_EQ(modeOf(home.dataRoot()), 0700u);

    ASSERT_EQ(::chmod(QFile::encodeName(EventStorePath()).constData(), 0640), 0);
    ASSERT_TRUE(RewriteEventStoreAfterAdd(ReadEventStoreAllLines(), "(2030-1-2 8:00)b"));
    EXPECT_EQ(modeOf(EventStorePath()), 0640u);

    QFile::remove(EventStorePath());
    ASSERT_TRUE(RewriteEventStoreAfterAdd(ReadEventStoreAllLines(), "(2030-1-2 8:00)b"));
    EXPECT_EQ(modeOf(EventStorePath()), 0600u);
    ::umask(umaskBefore);
}

// The store is the data root's own file: a link in its place, of either
// kind, is neither read nor written through, so no file elsewhere is read as
// events or overwritten with them; the link stays as it was.
TEST(EventStoreFiles, ALinkInTheStoresPlaceIsNeverReadNorWrittenThrough)
{
    TestHome home;
    const QString elsewhere = home.file("thesis.txt");
    const QByteArray thesis("(2030-1-1 8:00)chapter one\r\n");
    const struct {
        const char* what;
        int (*link)(const char* target, const char* path);
    } links[] = {{"a symbolic link", ::symlink}, {"a hard link", ::link}};
    for (const auto& l : links) {
        SCOPED_TRACE(l.what);
        writeRaw(elsewhere, thesis, 0600);
        QFile::remove(EventStorePath());
        ASSERT_TRUE(QDir().mkpath(home.dataRoot()));
        ASSERT_EQ(l.link(QFile::encodeName(elsewhere).constData(), QFile::encodeName(EventStorePath()).constData()), 0);

        EXPECT_FALSE(ReadEventStore().ok);
        EXPECT_FALSE(ReadEventStoreAllLines().ok);
        EXPECT_FALSE(RewriteEventStoreText({"(2030-1-2 9:5)b"}));
        EXPECT_FALSE(RewriteEventStoreAfterAdd({}, "(2030-1-3 7:00)c"));
        EXPECT_EQ(bytesOf(elsewhere), thesis);
        EXPECT_EQ(rawfile::entriesOf(home.dataRoot()), QStringList({"WinEvent.dat"}));
        EXPECT_EQ(QFileInfo(EventStorePath()).isSymLink(), l.link == ::symlink);
    }
}

}  // namespace
}  // namespace qw
