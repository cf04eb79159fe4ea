/*
 * Drives the runtime against the QW008 registry library built beside the tests: the keys that
 * registration writes and unregistration removes, creation by class id, the library staying loaded
 * across objects, unload readiness following live objects, the error text for each failing step,
 * and the exit codes of qwregsvr. Every test gets the fixture's own TestHome.
 */
#include "component/ComponentRuntime.h"

#include "TestHome.h"
#include "component/ComponentLibrary.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/tests/RegistryTestSupport.h"
#include "registry/ClassRegEditInterface.h"

#include <QFile>
#include <QPluginLoader>
#include <QProcess>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace qw;

// Same uppercase braced form the runtime uses for its key names.
const QString kClassKey = "CLSID\\" + CLSID_ClassRegEdit.toString(QUuid::WithBraces).toUpper();

QString Library(const char* name) { return GetProgramFolder() + "/" + name; }

QString DefaultValue(HKEY root, const QString& path, const QByteArray& name = {})
{
    const regtest::Read read = regtest::Get(root, ToAnsi(path), name);
    // chopped(1) drops the NUL stored with the string; a missing value gives empty.
    return read.code == ERROR_SUCCESS ? FromAnsi(read.data).chopped(1) : QString();
}

// Points a class at a library path without asking any library.
void RegisterByHand(const QUuid& clsid, const QString& libraryPath)
{
    // Writes only InprocServer32's default value, so these classes have no ProgID or type library
    // keys.
    const QString key = "CLSID\\" + clsid.toString(QUuid::WithBraces).toUpper() + "\\InprocServer32";
    ASSERT_EQ(regtest::Put(HKEY_CLASSES_ROOT, ToAnsi(key), "", REG_SZ, regtest::Sz(ToAnsi(libraryPath))),
              ERROR_SUCCESS);
}

class ComponentRuntime : public ::testing::Test {
protected:
    TestHome home;
};

TEST_F(ComponentRuntime, RegistrationWritesTheClassAndTypeLibraryKeys)
{
    QString error;
    // A relative path goes in; the test below expects the absolute one in the hive.
    ASSERT_TRUE(RegisterComponentLibrary(Library("QW008.so"), &error)) << error.toStdString();
    const QString path = QFileInfo(Library("QW008.so")).absoluteFilePath();
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, kClassKey + "\\InprocServer32"), path);
    // ThreadingModel is a named value beside the default one.
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, kClassKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, kClassKey + "\\ProgID"), "QW008.ClassRegEdit");
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, "QW008.ClassRegEdit\\CLSID"),
              CLSID_ClassRegEdit.toString(QUuid::WithBraces).toUpper());
    // The type library key holds its version as a subkey whose default value is the library name.
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, "TypeLib\\" + LIBID_QW008.toString(QUuid::WithBraces).toUpper() + "\\4.0"),
              "QW008");
    EXPECT_EQ(RegisteredLibraryOf(CLSID_ClassRegEdit), path);

    ASSERT_TRUE(UnregisterComponentLibrary(Library("QW008.so"), &error)) << error.toStdString();
    EXPECT_EQ(RegisteredLibraryOf(CLSID_ClassRegEdit), QString());
    HKEY key = 0;
    // Unregistering removes the whole CLSID and ProgID keys, not only their values.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, ToAnsi(kClassKey), 0, KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "QW008.ClassRegEdit", 0, KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(ComponentRuntime, ARegisteredClassIsCreatedByItsId)
{
    ASSERT_TRUE(RegisterComponentLibrary(Library("QW008.so")));
    QString error;
    ComPtr<_ClassRegEdit> reg = CreateInstance<_ClassRegEdit>(CLSID_ClassRegEdit, &error);
    ASSERT_TRUE(reg) << error.toStdString();
    // CreateInstance writes error only on failure, so success leaves it empty.
    EXPECT_TRUE(error.isEmpty());

    QString path = "HKEY_CURRENT_USER\\Software\\Quenwick", entry = "Answer", value = "42";
    reg->CreateKey(path);
    path = "HKEY_CURRENT_USER\\Software\\Quenwick";
    // A successful set returns an empty Variant.
    EXPECT_EQ(reg->SetStringValue(path, entry, value), Variant());
    path = "HKEY_CURRENT_USER\\Software\\Quenwick";
    EXPECT_EQ(reg->GetStringValue(path, entry), Variant(QStringLiteral("42")));

    // The interface id decides what an object answers for.
    std::unique_ptr<ComponentObject> object = CreateObject(CLSID_ClassRegEdit);
    ASSERT_TRUE(object);
    // An object answers for the interface id it implements and gives null for any other id.
    EXPECT_NE(object->QueryInterface(_ClassRegEdit::IID), nullptr);
    EXPECT_EQ(object->QueryInterface(QUuid::createUuid()), nullptr);
}

TEST_F(ComponentRuntime, TheLibraryStaysLoadedSoItsThreadStateLivesOn)
{
    ASSERT_TRUE(RegisterComponentLibrary(Library("QW008.so")));
    ASSERT_EQ(regtest::Put(HKEY_CURRENT_USER, "T", "four", REG_DWORD, QByteArray("\x44\x33\x22\x11", 4)), ERROR_SUCCESS);
    ASSERT_EQ(regtest::Put(HKEY_CURRENT_USER, "T", "two", REG_BINARY, QByteArray("\xAA\xBB", 2)), ERROR_SUCCESS);
    auto read = [](const char* entry) {
        ComPtr<_ClassRegEdit> reg = CreateInstance<_ClassRegEdit>(CLSID_ClassRegEdit);
        QString path = "HKEY_CURRENT_USER\\T", name = entry;
        // -1 when creation fails, so a failed creation cannot pass for a read.
        return reg ? reg->GetDWORDValue(path, name).toInt() : -1;
    };
    // Each read by its own object, released at once; the state is the thread's.
    EXPECT_EQ(read("four"), 0x11223344);
    // This read uses a new object, yet its result depends on the earlier read on this thread,
    // which holds only if the library and its per-thread state survived between objects.
    EXPECT_EQ(read("two"), 0x1122BBAA);
    std::int32_t onOtherThread = -1;
    // A new thread starts with fresh state, so the same read gives another result there.
    std::thread([&] { onOtherThread = read("two"); }).join();
    EXPECT_EQ(onOtherThread, 0xBBAA);
}

TEST_F(ComponentRuntime, TheLibraryCanUnloadOnlyWithoutLiveObjects)
{
    ASSERT_TRUE(RegisterComponentLibrary(Library("QW008.so")));
    // A separate loader on the same file, used only to reach the library's root and ask about
    // unloading.
    QPluginLoader loader(QFileInfo(Library("QW008.so")).absoluteFilePath());
    auto* library = qobject_cast<ComponentLibrary*>(loader.instance());
    ASSERT_NE(library, nullptr);
    {
        ComPtr<_ClassRegEdit> reg = CreateInstance<_ClassRegEdit>(CLSID_ClassRegEdit);
        ASSERT_TRUE(reg);
        // A live object keeps the library from unloading; once reg leaves the scope it may unload.
        EXPECT_FALSE(library->DllCanUnloadNow());
    }
    EXPECT_TRUE(library->DllCanUnloadNow());
}

TEST_F(ComponentRuntime, FailuresNameTheClassAndTheLibrary)
{
    const QUuid unregistered = QUuid::createUuid();
    const QUuid missingLibrary = QUuid::createUuid();
    const QUuid foreignClass = QUuid::createUuid();
    const QUuid notAComponent = QUuid::createUuid();
    // Under the test home and never created, so loading it fails.
    const QString missingPath = home.file("gone/QW404.so");
    RegisterByHand(missingLibrary, missingPath);
    RegisterByHand(foreignClass, QFileInfo(Library("QW008.so")).absoluteFilePath());
    // A real shared object that is not a component library.
    RegisterByHand(notAComponent, Library("libqw_platform.so"));
    const struct {
        QUuid clsid;
        QString library;
    } cases[] = {
        {unregistered, QString()},
        {missingLibrary, missingPath},
        {foreignClass, QFileInfo(Library("QW008.so")).absoluteFilePath()},
        {notAComponent, Library("libqw_platform.so")},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(CreateInstance<_ClassRegEdit>(c.clsid, &error));
        // Case-insensitive because the runtime prints the id in uppercase and QUuid::toString
        // gives lowercase.
        EXPECT_TRUE(error.contains(c.clsid.toString(QUuid::WithBraces), Qt::CaseInsensitive)) << error.toStdString();
        EXPECT_TRUE(error.contains(c.library)) << error.toStdString();
    }

    QString error;
    // Registering a file that cannot be loaded names its path.
    EXPECT_FALSE(RegisterComponentLibrary(missingPath, &error));
    EXPECT_TRUE(error.contains(missingPath)) << error.toStdString();
}

TEST_F(ComponentRuntime, TheRegistrationToolRegistersAndUnregisters)
{
    const QString tool = GetProgramFolder() + "/qwregsvr";
    auto run = [&](const QStringList& arguments) {
        QProcess process;
        process.start(tool, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        return process.exitCode();
    };
    // Exit codes: 0 when every library succeeds, 1 when one fails, 2 for the usage message without
    // arguments.
    EXPECT_EQ(run({Library("QW008.so")}), 0);
    EXPECT_FALSE(RegisteredLibraryOf(CLSID_ClassRegEdit).isEmpty()) << "registered in this data root";
    EXPECT_EQ(run({"/u", Library("QW008.so")}), 0);
    EXPECT_TRUE(RegisteredLibraryOf(CLSID_ClassRegEdit).isEmpty());
    EXPECT_EQ(run({home.file("missing.so")}), 1);
    EXPECT_EQ(run({}), 2);
}

}  // namespace
