// The reason QW gives when the data root's hive cannot be opened, for each
// usual cause made real: in Chinese.
#include "TestHome.h"
#include "TmpfsMount.h"
#include "Unprivileged.h"
#include "app/ComponentSetup.h"
#include "platform/registry/Hive.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using qw::registry::Hive;

// Fails the test if the file cannot be opened or if fewer bytes than given are written.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The message as `user` gets it, after a real attempt to open the hive.
std::string HiveTextAs(unsigned user)
{
    // The hive is opened inside TextAsUser as `user`, and only the text for its status comes back;
    // when no answer comes, the marker used instead never matches an expected prefix.
    return TextAsUser(user, [] { return qw::UnusableHiveText(Hive(Hive::CurrentPath()).status()).toStdString(); })
        .value_or("<no answer: the attempt failed or hung>");
}

void GiveDataRootTo(const TestHome& home, unsigned user)
{
    // Gives both the data root and the hive path to the second user; lchown changes each entry
    // itself, not anything a link would point to.
    for (const QString& path : {home.dataRoot(), Hive::CurrentPath()})
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), user, user), 0) << path.toStdString();
}

TEST(HiveProblemText, TheUsualCausesAreToldInChinese)
{
    // The test is skipped unless it runs as root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "the causes need root: a second user, a tmpfs made read-only or full";
    const struct {
        const char* label;
        std::function<void(TestHome&, std::unique_ptr<TmpfsMount>&)> prepare;
        unsigned user;
        const char* reason;
    } cases[] = {
        {"the data root is a file",
         [](TestHome& home, auto&) { Write(home.dataRoot(), "not a folder"); }, 0, "不是文件夹"},
        {"the data root is another user's",
         [](TestHome& home, auto&) { ASSERT_TRUE(QDir().mkpath(home.dataRoot())); }, kUnprivilegedId,
         "没有访问权限"},
        {"the hive is another user's",
         [](TestHome& home, auto&) {
             ASSERT_TRUE(QDir().mkpath(home.dataRoot()));
             // The folder goes to the second user, then root opens the hive in it, so the second
             // user owns the folder but not the hive file.
             ASSERT_EQ(::chown(QFile::encodeName(home.dataRoot()).constData(), kUnprivilegedId, kUnprivilegedId), 0);
             ASSERT_EQ(Hive(Hive::CurrentPath()).status(), qw::ERROR_SUCCESS);
         },
         kUnprivilegedId, "没有访问权限"},
        {"a read-only file system",
         [](TestHome& home, auto& disk) {
             disk = std::make_unique<TmpfsMount>(home.dataRoot());
             ASSERT_TRUE(disk->mounted()) << disk->whyNot().toStdString();
             // The tmpfs is remounted read-only, so nothing can be created in the data root.
             ASSERT_EQ(::mount(nullptr, QFile::encodeName(home.dataRoot()).constData(), nullptr,
                               MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr),
                       0)
                 << std::strerror(errno);
         },
         0, "文件系统是只读的"},
        {"a full disk",
         [](TestHome& home, auto& disk) {
             disk = std::make_unique<TmpfsMount>(home.dataRoot());
             ASSERT_TRUE(disk->mounted()) << disk->whyNot().toStdString();
             // Fill leaves the tmpfs with no free space.
             ASSERT_TRUE(disk->Fill());
         },
         0, "磁盘空间不足"},
        {"a damaged hive",
         [](TestHome& home, auto&) {
             ASSERT_TRUE(QDir().mkpath(home.dataRoot()));
             // 4096 bytes of 'x' stand where the hive belongs and are not a readable hive.
             Write(Hive::CurrentPath(), QByteArray(4096, 'x'));
         },
         0, "文件已损坏"},
        {"a FIFO in the hive's place, as its owner finds it",
         [](TestHome& home, auto&) {
             ASSERT_TRUE(QDir().mkpath(home.dataRoot()));
             // A read-only FIFO takes the hive's place, and both it and the data root are then
             // handed to the second user, so the reason is the one the FIFO's owner receives.
             ASSERT_EQ(::mkfifo(QFile::encodeName(Hive::CurrentPath()).constData(), 0444), 0);
             GiveDataRootTo(home, kUnprivilegedId);
         },
         kUnprivilegedId, "registry.db 不是普通文件"},
        {"a folder in the place of the hive's write-ahead log",
         [](TestHome&, auto&) { ASSERT_TRUE(QDir().mkpath(Hive::CurrentPath() + "-wal")); }, 0,
         "registry.db-wal 不是普通文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestHome home;
        ASSERT_EQ(::chmod(QFile::encodeName(home.root()).constData(), 0755), 0);  // the second user reaches it
        // The mount is held here until the iteration ends, so it outlives the attempt made as the
        // user.
        std::unique_ptr<TmpfsMount> disk;
        c.prepare(home, disk);
        // Only the start of the text is compared, so anything after the CR LF may vary; the data
        // root's path is part of the expected line.
        const QString expected = QStringLiteral("数据目录 %1 中的注册表无法打开：%2\r\n").arg(home.dataRoot(), c.reason);
        const std::string text = HiveTextAs(c.user);
        EXPECT_TRUE(text.starts_with(expected.toStdString())) << text << "\nexpected to start with\n"
                                                              << expected.toStdString();
    }
}

}  // namespace
