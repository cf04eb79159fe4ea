#include "platform/Registry.h"

#include "RegistryTestSupport.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

// Tests that need a second process: this test program starts itself again
// with QW_REGISTRY_CHILD set to the role the child plays.
namespace {

using namespace qw;
using namespace regtest;

constexpr int kValues = 40;
// Long enough for a loaded machine; a call that loops never gets there.
constexpr int kChildWaitMs = 60000;

QByteArray Role() { return qgetenv("QW_REGISTRY_CHILD"); }

QByteArray Number(int n) { return QByteArray(reinterpret_cast<const char*>(&n), 4); }

void WriteMany(const QByteArray& path)
{
    for (int i = 0; i < kValues; ++i)
        ASSERT_EQ(Put(HKEY_CURRENT_USER, path, "v" + QByteArray::number(i), REG_DWORD, Number(i)), ERROR_SUCCESS);
}

// --- Starting children -----------------------------------------------------

// A child still running when its QProcess goes is killed.
std::unique_ptr<QProcess> StartChild(const QByteArray& role)
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QW_REGISTRY_CHILD", QString::fromLatin1(role));
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::ForwardedChannels);
    child->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RegistryChildProcess.*"});
    return child;
}

// Waits for the child; one that does not end in time is killed, so that a
// call that never returns fails the test instead of hanging the suite.
void ExpectSuccess(std::unique_ptr<QProcess> child, const QByteArray& role)
{
    const bool finished = child->waitForFinished(kChildWaitMs);
    EXPECT_TRUE(finished) << role.constData() << ": the child did not end";
    if (!finished) {
        child->kill();
        child->waitForFinished();
    }
    EXPECT_EQ(child->exitStatus(), QProcess::NormalExit) << role.constData();
    EXPECT_EQ(child->exitCode(), 0) << role.constData();
}

// --- A hive whose parent chain loops ---------------------------------------

QString HivePath() { return qEnvironmentVariable("QUENWICK_HOME") + "/registry.db"; }

QByteArray HiveBytes()
{
    QFile file(HivePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs SQL on the hive behind the registry's back, as damage would.
void Damage(const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(HivePath().toLocal8Bit().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Key "A" (0x41) under HKEY_CURRENT_USER (id 2) and its subkey "B" (0x42).
struct LoopCase {
    const char* role;
    const char* damage;
    bool throughHandle;  // the loop lies off every root: only an open key reaches it
};

const LoopCase kLoops[] = {
    {"loop:root-is-its-own-parent", "UPDATE reg_keys SET parent = 2 WHERE id = 2", false},
    {"loop:root-under-its-grandchild",
     "UPDATE reg_keys SET parent = (SELECT id FROM reg_keys WHERE name = x'42') WHERE id = 2", false},
    {"loop:two-keys-parent-each-other",
     "UPDATE reg_keys SET parent = (SELECT id FROM reg_keys WHERE name = x'42') WHERE name = x'41'", true},
};

void PlayLoop(const LoopCase& c)
{
    ASSERT_EQ(Put(HKEY_CURRENT_USER, "A\\B", "v", REG_SZ, Sz("x")), ERROR_SUCCESS);
    HKEY open = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A\\B", 0, KEY_ALL_ACCESS, &open), ERROR_SUCCESS);
    Damage(c.damage);
    const QByteArray before = HiveBytes();
    ASSERT_FALSE(before.isEmpty());

    const HKEY base = c.throughHandle ? open : HKEY_CURRENT_USER;
    const QByteArray sub = c.throughHandle ? "" : "A\\B";
    const QByteArray run = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    HKEY key = 0;
    if (!c.throughHandle) {
        EXPECT_EQ(Put(HKEY_CURRENT_USER, run, "Loop", REG_SZ, Sz("/bin/true")), ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_QUERY_VALUE, &key), ERROR_REGISTRY_CORRUPT);
    }
    EXPECT_EQ(Set(base, "v", REG_SZ, Sz("y")), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(Query(base, "v").code, ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegDeleteValueA(base, "v"), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegCreateKeyA(base, "New", &key), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegDeleteKeyA(base, sub), ERROR_REGISTRY_CORRUPT);
    RegCloseKey(open);
    EXPECT_EQ(HiveBytes(), before) << "a damaged hive is not rewritten";
}

// --- Two first writers on one new data root --------------------------------

constexpr int kCreationRounds = 30;

// Beside the data root, which the first registry call creates.
QString BarrierFile(const char* name)
{
    return QDir::cleanPath(qEnvironmentVariable("QUENWICK_HOME") + "/../" + name);
}

// Says it is ready, then spins until told to go, so that both children
// reach their first registry call together.
void CreateTogether(const QByteArray& name)
{
    QFile ready(BarrierFile(name.constData()));
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.close();
    QElapsedTimer waiting;
    waiting.start();
    while (!QFile::exists(BarrierFile("go")))
        ASSERT_LT(waiting.elapsed(), kChildWaitMs) << "the parent never said go";
    EXPECT_EQ(Put(HKEY_CURRENT_USER, "Race", name, REG_DWORD, Number(7)), ERROR_SUCCESS) << name.constData();
}

// --- The child's side ------------------------------------------------------

// Skipped in an ordinary run.
TEST(RegistryChildProcess, PlaysItsRole)
{
    if (Role().isEmpty())
        GTEST_SKIP() << "runs only as a child of the tests below";
    if (Role() == "reader") {
        const Read read = Get(HKEY_LOCAL_MACHINE, "Shared", "Answer");
        EXPECT_EQ(read.code, ERROR_SUCCESS);
        EXPECT_EQ(read.type, REG_DWORD);
        EXPECT_EQ(read.data, Number(42));
        return;
    }
    if (Role() == "writer") {
        WriteMany("Concurrent\\Child");
        return;
    }
    if (Role().startsWith("creator:")) {
        CreateTogether(Role().mid(8));
        return;
    }
    for (const LoopCase& c : kLoops) {
        if (Role() == c.role) {
            PlayLoop(c);
            return;
        }
    }
    FAIL() << "unknown role " << Role().constData();
}

// --- The parent's side -----------------------------------------------------

TEST(RegistryTwoProcesses, AChildReadsWhatTheParentWrote)
{
    TestHome home;
    ASSERT_EQ(Put(HKEY_LOCAL_MACHINE, "Shared", "Answer", REG_DWORD, Number(42)), ERROR_SUCCESS);
    ExpectSuccess(StartChild("reader"), "reader");
}

TEST(RegistryTwoProcesses, WritesOfBothProcessesAllArrive)
{
    TestHome home;
    auto child = StartChild("writer");
    WriteMany("Concurrent\\Parent");
    ExpectSuccess(std::move(child), "writer");
    for (const char* path : {"Concurrent\\Parent", "Concurrent\\Child"}) {
        for (int i = 0; i < kValues; ++i)
            EXPECT_EQ(Get(HKEY_CURRENT_USER, path, "v" + QByteArray::number(i)).data, Number(i)) << path << i;
    }
}

TEST(RegistryTwoProcesses, BothFirstWritesOnANewDataRootLand)
{
    for (int round = 0; round < kCreationRounds; ++round) {
        TestHome home;
        const QByteArray names[] = {"first", "second"};
        std::unique_ptr<QProcess> children[] = {StartChild("creator:" + names[0]), StartChild("creator:" + names[1])};
        while (!QFile::exists(home.file("first")) || !QFile::exists(home.file("second"))) {
            if (children[0]->state() == QProcess::NotRunning || children[1]->state() == QProcess::NotRunning)
                break;
            QThread::msleep(1);
        }
        QFile go(home.file("go"));
        ASSERT_TRUE(go.open(QIODevice::WriteOnly));
        go.close();
        for (int i = 0; i < 2; ++i)
            ExpectSuccess(std::move(children[i]), "creator:" + names[i]);
        for (const QByteArray& name : names)
            EXPECT_EQ(Get(HKEY_CURRENT_USER, "Race", name).data, Number(7)) << "round " << round << " " << name.constData();
        if (HasFailure())
            break;
    }
}

TEST(RegistryTwoProcesses, AHiveWhoseParentChainLoopsAnswersCorruptAndStaysAsItWas)
{
    for (const LoopCase& c : kLoops) {
        TestHome home;
        ExpectSuccess(StartChild(c.role), c.role);
    }
}

}  // namespace
