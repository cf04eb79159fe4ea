#include "platform/Registry.h"

#include "RegistryTestSupport.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

// Two processes on one hive: this test program starts itself again with
// QW_REGISTRY_CHILD set to the role the child plays.
namespace {

using namespace qw;
using namespace regtest;

constexpr int kValues = 40;

QByteArray Role() { return qgetenv("QW_REGISTRY_CHILD"); }

QByteArray Number(int n) { return QByteArray(reinterpret_cast<const char*>(&n), 4); }

void WriteMany(const QByteArray& path)
{
    for (int i = 0; i < kValues; ++i)
        ASSERT_EQ(Put(HKEY_CURRENT_USER, path, "v" + QByteArray::number(i), REG_DWORD, Number(i)), ERROR_SUCCESS);
}

// The child's side; skipped in an ordinary run.
TEST(RegistryChildProcess, PlaysItsRole)
{
    if (Role().isEmpty())
        GTEST_SKIP() << "runs only as the child of RegistryTwoProcesses";
    if (Role() == "reader") {
        const Read read = Get(HKEY_LOCAL_MACHINE, "Shared", "Answer");
        EXPECT_EQ(read.code, ERROR_SUCCESS);
        EXPECT_EQ(read.type, REG_DWORD);
        EXPECT_EQ(read.data, Number(42));
    } else if (Role() == "writer") {
        WriteMany("Concurrent\\Child");
    } else {
        FAIL() << "unknown role " << Role().constData();
    }
}

QProcess* StartChild(const QByteArray& role)
{
    auto* child = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QW_REGISTRY_CHILD", QString::fromLatin1(role));
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::ForwardedChannels);
    child->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RegistryChildProcess.*"});
    return child;
}

void ExpectSuccess(QProcess* child)
{
    EXPECT_TRUE(child->waitForFinished(60000));
    EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child->exitCode(), 0);
    delete child;
}

TEST(RegistryTwoProcesses, AChildReadsWhatTheParentWrote)
{
    TestHome home;
    ASSERT_EQ(Put(HKEY_LOCAL_MACHINE, "Shared", "Answer", REG_DWORD, Number(42)), ERROR_SUCCESS);
    ExpectSuccess(StartChild("reader"));
}

TEST(RegistryTwoProcesses, WritesOfBothProcessesAllArrive)
{
    TestHome home;
    QProcess* child = StartChild("writer");
    WriteMany("Concurrent\\Parent");
    ExpectSuccess(child);
    for (const char* path : {"Concurrent\\Parent", "Concurrent\\Child"}) {
        for (int i = 0; i < kValues; ++i)
            EXPECT_EQ(Get(HKEY_CURRENT_USER, path, "v" + QByteArray::number(i)).data, Number(i)) << path << i;
    }
}

}  // namespace
