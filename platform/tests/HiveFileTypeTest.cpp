// A hive whose file, or a file SQLite keeps beside it, is no regular file (a
// FIFO, a device, a folder) is unusable: every open answers at once, as the
// data root's owner finds it, and leaves the file alone. A FIFO blocks its
// opener only where the opener may not write it, so the cases run as the
// second user when the tests run as root.
#include "platform/Registry.h"
#include "platform/registry/Hive.h"

#include "TestHome.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace qw;
using registry::Hive;

QByteArray Name(const QString& path) { return QFile::encodeName(path); }

unsigned DataRootOwner() { return ::geteuid() == 0 ? kUnprivilegedId : ::geteuid(); }

// A data root that its owner (the second user under root) may use.
class HiveFileType : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::chmod(Name(home.root()).constData(), 0755), 0);
        ASSERT_TRUE(QDir().mkpath(home.dataRoot()));
        ASSERT_EQ(::chown(Name(home.dataRoot()).constData(), DataRootOwner(), DataRootOwner()), 0);
    }

    TestHome home;
    const QString hive = home.dataRoot() + "/registry.db";
};

TEST_F(HiveFileType, WhatIsNoRegularFileIsToldAtOnceAndLeftAlone)
{
    const auto fifo = [](const QString& path) { return ::mkfifo(Name(path).constData(), 0444) == 0; };
    const auto folder = [](const QString& path) { return ::mkdir(Name(path).constData(), 0700) == 0; };
    const auto device = [](const QString& path) { return ::symlink("/dev/null", Name(path).constData()) == 0; };
    const struct {
        const char* what;
        bool realHive;  // a sound hive lies there first
        const char* file;
        std::function<bool(const QString&)> make;
        mode_t type;
    } cases[] = {
        {"a FIFO as the hive", false, "registry.db", fifo, S_IFIFO},
        {"a FIFO as its write-ahead log", true, "registry.db-wal", fifo, S_IFIFO},
        {"a FIFO as its shared memory", true, "registry.db-shm", fifo, S_IFIFO},
        {"a FIFO as its rollback journal", true, "registry.db-journal", fifo, S_IFIFO},
        {"a folder as the hive", false, "registry.db", folder, S_IFDIR},
        {"a folder as its write-ahead log", true, "registry.db-wal", folder, S_IFDIR},
        {"a device as the hive", false, "registry.db", device, S_IFCHR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString odd = home.dataRoot() + "/" + c.file;
        const std::optional<std::string> answer = TextAsUser(DataRootOwner(), [&]() -> std::string {
            if (c.realHive && Hive(hive).status() != ERROR_SUCCESS)
                return "no sound hive to start from";
            if (!c.make(odd))
                return "cannot make the file";
            const LONG status = Hive(hive).status();
            HKEY key = 0;
            const LONG open = RegOpenKeyExA(HKEY_CURRENT_USER, "", 0, KEY_QUERY_VALUE, &key);
            return std::to_string(status) + " " + std::to_string(open) + " " +
                   Hive::NonRegularFile(hive).toStdString();
        }, 20);
        EXPECT_EQ(answer.value_or("<the open hung or failed>"), "1011 1011 " + std::string(c.file));
        struct stat info {};
        EXPECT_EQ(::stat(Name(odd).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & S_IFMT, c.type) << "the file was replaced";

        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            const QString path = hive + suffix;
            if (!QFile::remove(path))
                QDir().rmdir(path);
        }
    }
}

// The check before the open leaves a moment in which the hive may be swapped
// for a FIFO; SQLite's own opens must not wait in it either.
TEST_F(HiveFileType, AHiveSwappedWithAFifoAgainAndAgainNeverHangsAnOpen)
{
    const QString other = home.dataRoot() + "/swapped";
    const std::optional<std::string> answer = TextAsUser(DataRootOwner(), [&]() -> std::string {
        if (Hive(hive).status() != ERROR_SUCCESS || ::mkfifo(Name(other).constData(), 0444) != 0)
            return "cannot prepare";
        std::atomic<bool> done = false;
        std::thread swapper([&] {
            while (!done)
                ::renameat2(AT_FDCWD, Name(hive).constData(), AT_FDCWD, Name(other).constData(), RENAME_EXCHANGE);
        });
        int refused = 0;
        for (int i = 0; i < 10000; ++i)
            refused += Hive(hive).status() != ERROR_SUCCESS;
        done = true;
        swapper.join();
        return refused > 0 ? "returned" : "never met the FIFO";
    }, 60);
    ASSERT_TRUE(answer) << "an open hung on the FIFO";
    EXPECT_EQ(*answer, "returned");
}

}  // namespace
