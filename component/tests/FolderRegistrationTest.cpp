/*
 * Checks RegisterFolderComponents on a private program folder holding copies of QW008.so and
 * libqw_common.so: which earlier registrations get replaced by the folder's own copy, that a
 * library which cannot be loaded is reported while the others still register, and that an
 * unreadable hive is reported and left byte for byte as it was.
 */
#include "component/ComponentRuntime.h"

#include "TestHome.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/tests/RegistryTestSupport.h"
#include "registry/ClassRegEditInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using namespace qw;

// Absolute, to compare with the paths the hive returns.
QString BuiltLibrary(const char* name) { return QFileInfo(GetProgramFolder() + "/" + name).absoluteFilePath(); }

void PointClassAt(const QUuid& clsid, const QString& libraryPath)
{
    const QString key = "CLSID\\" + clsid.toString(QUuid::WithBraces).toUpper() + "\\InprocServer32";
    ASSERT_EQ(regtest::Put(HKEY_CLASSES_ROOT, ToAnsi(key), "", REG_SZ, regtest::Sz(ToAnsi(libraryPath))),
              ERROR_SUCCESS);
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // A marker for an unreadable file, so it cannot equal the bytes it is compared with.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A program folder of its own holding a copy of the registry library.
class FolderRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        // A copy, so its path differs from the built library's path that one case registers.
        ASSERT_TRUE(QFile::copy(BuiltLibrary("QW008.so"), library));
        // The one library it needs that this test does not link: found beside it.
        ASSERT_TRUE(QFile::copy(BuiltLibrary("libqw_common.so"), folder + "/libqw_common.so"));
    }

    TestHome home;
    const QString folder = home.file("program");
    const QString library = folder + "/QW008.so";
};

TEST_F(FolderRegistration, ClassesRegisteredAnywhereButToTheFoldersOwnLibraryAreRegisteredAgain)
{
    const struct {
        const char* what;
        QString registeredBefore;  // empty: not registered
        QString registeredAfter;
    } cases[] = {
        {"not registered", QString(), library},
        {"registered to a vanished file", home.file("gone/QW008.so"), library},
        {"registered to another existing copy", BuiltLibrary("QW008.so"), library},
        {"registered to the folder's own library", library, library},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHome caseHome;
        if (!c.registeredBefore.isEmpty())
            PointClassAt(CLSID_ClassRegEdit, c.registeredBefore);

        // In the last case the library is already registered to itself and is left alone, yet the
        // result is the same.
        const qw::FolderRegistration result = RegisterFolderComponents(folder);

        EXPECT_EQ(result.hive, ERROR_SUCCESS);
        EXPECT_TRUE(result.failures.isEmpty()) << result.failures.join('\n').toStdString();
        // Every case ends with the folder's copy registered; another existing copy does not count.
        EXPECT_EQ(RegisteredLibraryOf(CLSID_ClassRegEdit), c.registeredAfter);
    }
}

TEST_F(FolderRegistration, ALibraryThatCannotBeLoadedIsNamedAndTheOthersAreRegistered)
{
    // Matches QW*.so, so the folder scan tries it beside QW008.so and fails to load it.
    QFile broken(folder + "/QW999.so");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a library");
    broken.close();

    const qw::FolderRegistration result = RegisterFolderComponents(folder);

    // Exactly one failure, the broken file; the good copy is still registered.
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_TRUE(result.failures.first().contains(folder + "/QW999.so")) << result.failures.first().toStdString();
    EXPECT_EQ(RegisteredLibraryOf(CLSID_ClassRegEdit), library);
}

TEST_F(FolderRegistration, AHiveThatCannotBeOpenedIsToldAndLeftAlone)
{
    // Overwrites the data root's hive file with bytes that are not a hive.
    const QString hive = GetSystemFolder() + "/registry.db";
    QFile file(hive);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();

    const qw::FolderRegistration result = RegisterFolderComponents(folder);

    EXPECT_EQ(result.hive, ERROR_BADDB);
    EXPECT_TRUE(result.failures.isEmpty());
    // Nothing was written: the junk bytes are unchanged.
    EXPECT_EQ(FileBytes(hive), QByteArray(4096, 'x'));
    // Creating a class then names the hive, not a missing registration.
    QString error;
    EXPECT_FALSE(CreateObject(CLSID_ClassRegEdit, &error));
    // CreateObject takes its hive-failure branch, not the one for an unregistered class.
    EXPECT_TRUE(error.contains("registry hive answers error 1009")) << error.toStdString();
}

}  // namespace
