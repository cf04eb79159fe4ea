// A data root that its user may enter but neither read nor add to cannot hold
// the single-instance lock: it is taken in a folder of the user's own that
// nobody else may add to, and without one the start is not let through.
#include "platform/SingleInstance.h"

#include "RawFiles.h"
#include "TestHome.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using rawfile::modeOf;

void makeFolder(const QString& path, uid_t owner, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::mkdir(name.constData(), mode), 0);
    ASSERT_EQ(::chown(name.constData(), owner, owner), 0);
    ASSERT_EQ(::chmod(name.constData(), mode), 0);
}

TEST(SingleInstanceOutsideTheDataRoot, IsHeldOnlyInAFolderOfTheUsersOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "folder modes stop only a user who is not root: the check runs as a second user, "
                        "which needs root";
    constexpr uid_t kUser = kUnprivilegedId;
    constexpr uid_t kOther = 0;
    enum class Held { InRuntime, InCache, Nowhere };
    const struct {
        const char* what;
        bool runtimeSet;
        uid_t runtimeOwner;
        mode_t runtimeMode;
        uid_t cacheOwner;
        Held held;
    } cases[] = {
        {"the user's runtime folder", true, kUser, 0700, kUser, Held::InRuntime},
        {"no runtime folder set", false, kUser, 0700, kUser, Held::InCache},
        {"a runtime folder that others may write to", true, kUser, 0777, kUser, Held::InCache},
        {"another user's runtime folder", true, kOther, 0777, kUser, Held::InCache},
        {"no folder of the user's own", false, kUser, 0700, kOther, Held::Nowhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHome home;
        ASSERT_EQ(::chown(QFile::encodeName(home.root()).constData(), kUser, kUser), 0);
        makeFolder(home.dataRoot(), kUser, 0100);
        const QString runtime = home.file("runtime");
        const QString cache = home.file("cache");
        makeFolder(runtime, c.runtimeOwner, c.runtimeMode);
        makeFolder(cache, c.cacheOwner, 0755);

        // Bit 0: the first instance holds the data root; bit 1: a second one does too.
        const int held = RunUnprivileged([&] {
            if (c.runtimeSet)
                qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
            else
                qunsetenv("XDG_RUNTIME_DIR");
            qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
            qw::SingleInstance first("QW");
            qw::SingleInstance second("QW");
            return (first.TryAcquire() ? 1 : 0) | (second.TryAcquire() ? 2 : 0);
        });
        EXPECT_EQ(held, c.held == Held::Nowhere ? 0 : 1);

        struct stat root {};
        ASSERT_EQ(::stat(QFile::encodeName(home.dataRoot()).constData(), &root), 0);
        const QString lockFile = QStringLiteral("/QW-%1-%2.lock").arg(root.st_dev).arg(root.st_ino);
        const QString inRuntime = runtime + "/quenwick";
        const QString inCache = cache + "/quenwick";
        EXPECT_EQ(QFile::exists(inRuntime + lockFile), c.held == Held::InRuntime);
        EXPECT_EQ(QFile::exists(inCache + lockFile), c.held == Held::InCache);
        EXPECT_EQ(QDir(inRuntime).exists(), c.held == Held::InRuntime) << "made where it is not used";
        if (c.held != Held::Nowhere) {
            const QString folder = c.held == Held::InRuntime ? inRuntime : inCache;
            EXPECT_EQ(modeOf(folder), 0700u);
            EXPECT_EQ(modeOf(folder + lockFile), 0600u);
        }
    }
}

}  // namespace
