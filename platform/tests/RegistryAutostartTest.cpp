#include "platform/Registry.h"
#include "platform/registry/AutostartMirror.h"

#include "RegistryTestSupport.h"
#include "TestHome.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace qw;
using namespace regtest;

const QByteArray kRun = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

QString ReadEntry(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class RegistryAutostart : public ::testing::Test {
protected:
    QString Entry(const char* name) const { return home.autostartDir() + "/" + name + ".desktop"; }
    TestHome home;
};

TEST_F(RegistryAutostart, ARunValueOfEitherRootBecomesAnEntryThatRunsIt)
{
    const QString program = home.file("my programs/QW");
    QDir().mkpath(home.file("my programs"));
    QFile(program).open(QIODevice::WriteOnly);
    ASSERT_EQ(Put(HKEY_LOCAL_MACHINE, kRun, "Quenwick", REG_SZ, Sz(ToAnsi(program))), ERROR_SUCCESS);
    EXPECT_EQ(ReadEntry(Entry("Quenwick")), "[Desktop Entry]\nType=Application\nName=Quenwick\nExec=\"" + program +
                                                "\"\nX-Quenwick-Registry=Run\n");
    ASSERT_EQ(Put(HKEY_LOCAL_MACHINE, kRun, "QUENWICK", REG_SZ, Sz("/usr/bin/qw")), ERROR_SUCCESS);
    EXPECT_EQ(QDir(home.autostartDir()).entryList(QDir::Files), QStringList{"Quenwick.desktop"})
        << "the entry keeps the name's first spelling";
    EXPECT_TRUE(ReadEntry(Entry("Quenwick")).contains("\nExec=/usr/bin/qw\n"));

    ASSERT_EQ(Put(HKEY_CURRENT_USER, "software\\microsoft\\windows\\currentversion\\run", "Other", REG_SZ,
                  Sz("/usr/bin/tool --quiet")),
              ERROR_SUCCESS);
    EXPECT_TRUE(ReadEntry(Entry("Other")).contains("\nExec=/usr/bin/tool --quiet\n"));
}

TEST_F(RegistryAutostart, OtherKeysAndRootsWriteNoEntry)
{
    ASSERT_EQ(Put(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "a", REG_SZ, Sz("x")),
              ERROR_SUCCESS);
    ASSERT_EQ(Put(HKEY_USERS, kRun, "b", REG_SZ, Sz("x")), ERROR_SUCCESS);
    ASSERT_EQ(Put(HKEY_LOCAL_MACHINE, kRun + "\\Sub", "c", REG_SZ, Sz("x")), ERROR_SUCCESS);
    ASSERT_EQ(Put(HKEY_LOCAL_MACHINE, kRun, "", REG_SZ, Sz("x")), ERROR_SUCCESS);
    EXPECT_TRUE(QDir(home.autostartDir()).isEmpty());
}

TEST_F(RegistryAutostart, RemovingTheValueRemovesItsEntry)
{
    ASSERT_EQ(Put(HKEY_CURRENT_USER, kRun, "ByDelete", REG_SZ, Sz("a")), ERROR_SUCCESS);
    ASSERT_EQ(Put(HKEY_CURRENT_USER, kRun, "ByType", REG_SZ, Sz("b")), ERROR_SUCCESS);
    ASSERT_EQ(Put(HKEY_CURRENT_USER, kRun, "ByEmptying", REG_SZ, Sz("c")), ERROR_SUCCESS);
    ASSERT_EQ(Put(HKEY_LOCAL_MACHINE, kRun, "ByKey", REG_SZ, Sz("d")), ERROR_SUCCESS);
    for (const char* name : {"ByDelete", "ByType", "ByEmptying", "ByKey"})
        ASSERT_TRUE(QFile::exists(Entry(name))) << name;

    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kRun, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "bydelete"), ERROR_SUCCESS);
    EXPECT_EQ(Set(key, "ByType", REG_DWORD, QByteArray(4, '\0')), ERROR_SUCCESS);
    EXPECT_EQ(Set(key, "ByEmptying", REG_SZ, Sz("")), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRun), ERROR_SUCCESS);
    for (const char* name : {"ByDelete", "ByType", "ByEmptying", "ByKey"})
        EXPECT_FALSE(QFile::exists(Entry(name))) << name;
}

TEST_F(RegistryAutostart, AnEntryTheUserWroteIsNotRemoved)
{
    QDir().mkpath(home.autostartDir());
    QFile own(Entry("Mine"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("[Desktop Entry]\nType=Application\nExec=mine\n");
    own.close();
    ASSERT_EQ(Put(HKEY_CURRENT_USER, kRun, "Mine", REG_DWORD, QByteArray(4, '\0')), ERROR_SUCCESS);
    EXPECT_TRUE(QFile::exists(Entry("Mine")));
}

TEST_F(RegistryAutostart, ValueNamesBecomeSafeFileNames)
{
    const struct {
        QByteArray name;
        QString file;
    } cases[] = {
        {"../../evil", "..%2F..%2Fevil.desktop"},
        {"100%", "100%25.desktop"},
        {ToAnsi(QStringLiteral("定时")), QStringLiteral("定时.desktop")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(registry::AutostartEntryPath(c.name), home.autostartDir() + "/" + c.file);
}

TEST(RegistryAutostartExec, QuotesArgumentsByTheDesktopEntryRules)
{
    const struct {
        QString commandLine;
        QString exec;
    } cases[] = {
        {"/opt/qw/QW", "/opt/qw/QW"},
        {"\"/opt/my qw/QW\" -x", "\"/opt/my qw/QW\" -x"},
        {"/opt/qw/QW 50%", "/opt/qw/QW 50%%"},
        {"\"/opt/a$b/QW\"", "\"/opt/a\\\\$b/QW\""},
        {"\"C:\\Program Files\\QW.exe\"", "\"C:\\\\\\\\Program Files\\\\\\\\QW.exe\""},
        {"  /opt/qw/QW  ", "/opt/qw/QW"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(registry::DesktopExecValue(c.commandLine), c.exec) << c.commandLine.toStdString();
}

}  // namespace
