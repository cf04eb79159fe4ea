/*
 * Exercises the registry calls against the hive that TestHome's data root holds. The checks cover
 * values keeping their type and bytes, names matching without regard to case, checks on paths,
 * handles and the rights a handle carries, and a damaged or unbuildable hive being reported and
 * left as it is. Most tests go through the Put, Get, Set and Query helpers, which create or open a
 * key, make one call and close it. A few call RegQueryValueExA directly or open registry.db with
 * SQLite to see what was actually stored.
 */
#include "platform/Registry.h"

#include "RegistryTestSupport.h"
#include "TestHome.h"
#include "TmpfsMount.h"
#include "platform/CodePage.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

using namespace qw;
using namespace regtest;

// gtest builds a new fixture for each test, so every test gets its own TestHome and with it its
// own data root and registry.db.
class Registry : public ::testing::Test {
protected:
    TestHome home;
};

TEST_F(Registry, ValuesKeepTheirTypeAndBytes)
{
    struct Case {
        const char* name;
        DWORD type;
        QByteArray data;
    };
    // Covers a terminated text, a text in the code page made by ToAnsi, a REG_SZ with no
    // terminating zero, binary bytes with zeros inside, an empty binary value, a DWORD of four
    // 0xff bytes and the key's default value under the empty name; each must come back unchanged,
    // so nothing may be appended or trimmed on the way.
    const Case cases[] = {
        {"Text", REG_SZ, Sz("C:\\Program Files\\QW.exe")},
        {"Chinese", REG_SZ, Sz(ToAnsi(QStringLiteral("定时关机")))},
        {"Unterminated", REG_SZ, "abc"},
        {"Bytes", REG_BINARY, QByteArray("\x00\xff\x10\x00", 4)},
        {"NoBytes", REG_BINARY, QByteArray()},
        {"Number", REG_DWORD, QByteArray("\xff\xff\xff\xff", 4)},
        {"", REG_SZ, Sz("default value")},
    };
    // Every value is written before any is read, so a later write to the same key that disturbed
    // an earlier value would show up.
    for (const Case& c : cases)
        ASSERT_EQ(Put(HKEY_CURRENT_USER, "Software\\Test", c.name, c.type, c.data), ERROR_SUCCESS) << c.name;
    for (const Case& c : cases) {
        const Read read = Get(HKEY_CURRENT_USER, "Software\\Test", c.name);
        EXPECT_EQ(read.code, ERROR_SUCCESS) << c.name;
        EXPECT_EQ(read.type, c.type) << c.name;
        EXPECT_EQ(read.data, c.data) << c.name;
    }
}

TEST_F(Registry, OverwritingAValueReplacesTypeAndData)
{
    ASSERT_EQ(Put(HKEY_LOCAL_MACHINE, "A", "v", REG_SZ, Sz("a long text value")), ERROR_SUCCESS);
    // The second write spells the name "V": it reaches the same value, and its DWORD type and four
    // bytes replace the longer text outright.
    ASSERT_EQ(Put(HKEY_LOCAL_MACHINE, "A", "V", REG_DWORD, QByteArray("\x01\x00\x00\x00", 4)), ERROR_SUCCESS);
    const Read read = Get(HKEY_LOCAL_MACHINE, "A", "v");
    EXPECT_EQ(read.type, REG_DWORD);
    EXPECT_EQ(read.data, QByteArray("\x01\x00\x00\x00", 4));
}

TEST_F(Registry, QueryAnswersTheSizeAndRefusesASmallBuffer)
{
    ASSERT_EQ(Put(HKEY_CURRENT_USER, "K", "v", REG_SZ, Sz("12345")), ERROR_SUCCESS);
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "K", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);

    DWORD size = 0;
    // With no buffer the call only reports the size: six bytes, the five characters plus the zero
    // Sz appends.
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);

    std::uint8_t buffer[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    // A buffer one byte short is refused with ERROR_MORE_DATA, and size is set to the six bytes
    // actually needed.
    size = 5;
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(buffer[0], 'x') << "a refused read leaves the buffer alone";

    size = 8;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(type, REG_SZ);
    // Only the six stored bytes are written, so the last two of the eight still hold 'x'.
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buffer), 8), QByteArray("12345\0xx", 8));

    // A buffer with no size to bound it, and a non-null reserved pointer, are both rejected as bad
    // parameters.
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
    DWORD reserved = 0;
    EXPECT_EQ(RegQueryValueExA(key, "v", &reserved, nullptr, nullptr, &size), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(Registry, MissingKeysAndValuesAnswerFileNotFound)
{
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "No\\Such\\Key", 0, KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND);
    // A failed open leaves the out-handle at zero.
    EXPECT_EQ(key, 0u);
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Present", &key), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "absent").code, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Query(key, "").code, ERROR_FILE_NOT_FOUND) << "a key's default value is unset until written";
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Present\\Absent"), ERROR_FILE_NOT_FOUND);
    // The handle here is the root itself, so "absent" is looked up as a value directly on
    // HKEY_CURRENT_USER.
    EXPECT_EQ(RegDeleteValueA(HKEY_CURRENT_USER, "absent"), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, NamesCompareWithoutCaseAndKeepTheirSpelling)
{
    ASSERT_EQ(Put(HKEY_USERS, "Vendor\\MyApp", "InstallPath", REG_SZ, Sz("x")), ERROR_SUCCESS);
    // The path and the value name are both matched without regard to case.
    EXPECT_EQ(Get(HKEY_USERS, "VENDOR\\myapp", "installpath").data, Sz("x"));
    // A write through a differently cased path reaches the same key and value and replaces its
    // data rather than adding a twin.
    ASSERT_EQ(Put(HKEY_USERS, "vendor\\MYAPP", "INSTALLPATH", REG_SZ, Sz("y")), ERROR_SUCCESS);
    EXPECT_EQ(Get(HKEY_USERS, "Vendor\\MyApp", "InstallPath").data, Sz("y"));

    // Reads the hive file directly: first the keys whose parent id is 4 and their children in id
    // order, then every value name.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QString(home.dataRoot() + "/registry.db").toLocal8Bit().constData(), &db), SQLITE_OK);
    QList<QByteArray> names;
    for (const char* sql : {"SELECT name FROM reg_keys WHERE parent = 4 OR parent IN (SELECT id FROM reg_keys WHERE parent = 4)"
                            " ORDER BY id",
                            "SELECT name FROM reg_values"}) {
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK);
        // Reading the name as a blob with its byte count keeps the stored bytes exactly as
        // written, whatever their case.
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names.append(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, 0)), sqlite3_column_bytes(stmt, 0)));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    EXPECT_EQ(names, (QList<QByteArray>{"Vendor", "MyApp", "InstallPath"})) << "one key each, first spelling kept";
}

TEST_F(Registry, DoubleByteNamesWhoseTrailBytesDifferInCaseStayApart)
{
    // In GB18030 these trail bytes read as "A" and "a"; the characters differ.
    const QByteArray upper("\xb0\x41"), lower("\xb0\x61");
    // Guards the premise: decoded, the two names still differ after upper-casing, so folding case
    // byte by byte would merge two distinct keys.
    ASSERT_NE(FromAnsi(upper).toUpper(), FromAnsi(lower).toUpper());
    ASSERT_EQ(Put(HKEY_CURRENT_USER, upper, "v", REG_SZ, Sz("upper")), ERROR_SUCCESS);
    ASSERT_EQ(Put(HKEY_CURRENT_USER, lower, "v", REG_SZ, Sz("lower")), ERROR_SUCCESS);
    EXPECT_EQ(Get(HKEY_CURRENT_USER, upper, "v").data, Sz("upper"));
    EXPECT_EQ(Get(HKEY_CURRENT_USER, lower, "v").data, Sz("lower"));
}

TEST_F(Registry, CreateMakesEveryMissingKeyAndOpensAnExistingOne)
{
    HKEY key = 0;
    // All three levels are missing and are made in one call.
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "One\\Two\\Three", &key), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, "v", REG_SZ, Sz("deep")), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "One\\Two\\Three", &key), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "v").data, Sz("deep")) << "creating an existing key keeps its values";
    RegCloseKey(key);
    HKEY two = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "One\\Two", 0, KEY_QUERY_VALUE, &two), ERROR_SUCCESS);
    HKEY three = 0;
    EXPECT_EQ(RegOpenKeyExA(two, "three", 0, KEY_QUERY_VALUE, &three), ERROR_SUCCESS) << "relative to an open key";
    RegCloseKey(three);
    RegCloseKey(two);

    // An empty sub-key creates nothing and returns the caller's root handle.
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "", &key), ERROR_SUCCESS);
    EXPECT_EQ(key, HKEY_CURRENT_USER) << "an empty sub-key gives the caller's handle back";
    // Closing that predefined root handle still answers success.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(Registry, EmptyKeyNamesInAPathAreRefused)
{
    HKEY key = 0;
    // A leading, doubled or trailing backslash each leaves an empty name in the path, and both
    // create and open refuse it rather than skip it.
    for (const char* path : {"\\Software", "Software\\\\Test", "Software\\"}) {
        EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, path, &key), ERROR_BAD_PATHNAME) << path;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, &key), ERROR_BAD_PATHNAME) << path;
    }
}

TEST_F(Registry, AKeyWithSubkeysIsNotDeleted)
{
    ASSERT_EQ(Put(HKEY_CURRENT_USER, "Parent\\Child", "v", REG_SZ, Sz("child")), ERROR_SUCCESS);
    ASSERT_EQ(Put(HKEY_CURRENT_USER, "Parent", "v", REG_SZ, Sz("parent")), ERROR_SUCCESS);
    // Parent still has a subkey, so the delete is refused and Parent's own value survives.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Parent"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Get(HKEY_CURRENT_USER, "Parent", "v").data, Sz("parent"));

    // The child is named in another case and is still found; once it is gone, Parent has no
    // subkeys left and can be deleted.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "PARENT\\child"), ERROR_SUCCESS);
    EXPECT_EQ(Get(HKEY_CURRENT_USER, "Parent\\Child", "v").code, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Parent"), ERROR_SUCCESS);

    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Parent", &key), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "v").code, ERROR_FILE_NOT_FOUND) << "the values went with the key";
    RegCloseKey(key);

    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED) << "a root key stays";

    // An empty sub-key deletes the key the handle stands for.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Parent", 0, DELETE, &key), ERROR_SUCCESS);
    // The handle was opened with DELETE alone, and an empty sub-key deletes the key it stands for.
    EXPECT_EQ(RegDeleteKeyA(key, ""), ERROR_SUCCESS);
    // Closing a handle whose key was just deleted through it still succeeds.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Parent", 0, KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, ANewHiveHoldsTheRunKeys)
{
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        HKEY key = 0;
        // No test has written to this hive, so the Run key must already exist under both roots
        // when the hive is new.
        EXPECT_EQ(RegOpenKeyExA(root, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_SET_VALUE, &key),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
}

TEST_F(Registry, AHandleGrantsOnlyTheRightsItWasOpenedWith)
{
    ASSERT_EQ(Put(HKEY_CURRENT_USER, "K", "v", REG_SZ, Sz("x")), ERROR_SUCCESS);
    struct Case {
        REGSAM access;
        LONG query;
        LONG set;
    };
    // Each row gives the right the handle is opened with, then what a query and a set through it
    // must answer.
    const Case cases[] = {
        {KEY_QUERY_VALUE, ERROR_SUCCESS, ERROR_ACCESS_DENIED},
        {KEY_SET_VALUE, ERROR_ACCESS_DENIED, ERROR_SUCCESS},
        {DELETE, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
        {KEY_ALL_ACCESS, ERROR_SUCCESS, ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        HKEY key = 0;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "K", 0, c.access, &key), ERROR_SUCCESS);
        EXPECT_EQ(Query(key, "v").code, c.query) << std::hex << c.access;
        EXPECT_EQ(Set(key, "v", REG_SZ, Sz("x")), c.set) << std::hex << c.access;
        // Deleting a value is allowed exactly when setting one is.
        EXPECT_EQ(RegDeleteValueA(key, "v") == ERROR_ACCESS_DENIED, c.set == ERROR_ACCESS_DENIED);
        // The value is put back so the next case still finds it to query.
        if (c.set == ERROR_SUCCESS) {
            ASSERT_EQ(Set(key, "v", REG_SZ, Sz("x")), ERROR_SUCCESS);
        }
        HKEY child = 0;
        // Creating a subkey through the handle succeeds only with KEY_ALL_ACCESS.
        EXPECT_EQ(RegCreateKeyA(key, "Child", &child) == ERROR_ACCESS_DENIED, c.access != KEY_ALL_ACCESS);
        RegCloseKey(child);
        RegCloseKey(key);
    }
}

TEST_F(Registry, ClosedForeignAndStaleHandlesAreInvalid)
{
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "K", &key), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A second close of the same handle is refused, and so are query, set and open through it.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Query(key, "v").code, ERROR_INVALID_HANDLE);
    EXPECT_EQ(Set(key, "v", REG_SZ, Sz("x")), ERROR_INVALID_HANDLE);
    HKEY other = 0;
    EXPECT_EQ(RegOpenKeyExA(key, "", 0, KEY_QUERY_VALUE, &other), ERROR_INVALID_HANDLE);

    // None of these numbers was returned by an open or create here, so each is answered as an
    // invalid handle.
    for (HKEY foreign : {0u, 1u, 0x1234567u, 0x80000007u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Query(foreign, "v").code, ERROR_INVALID_HANDLE) << foreign;
        EXPECT_EQ(RegCloseKey(foreign), ERROR_INVALID_HANDLE) << foreign;
    }

    // A key deleted behind an open handle.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "K", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // The key is deleted by path while the handle is still open; a write through the handle then
    // answers ERROR_KEY_DELETED, yet the handle can still be closed.
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "K"), ERROR_SUCCESS);
    EXPECT_EQ(Set(key, "v", REG_SZ, Sz("x")), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(Registry, AHandleBelongsToTheDataRootItWasOpenedIn)
{
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "K", &key), ERROR_SUCCESS);
    {
        // While a second TestHome is in scope the handle from the first answers
        // ERROR_INVALID_HANDLE; once the second goes out of scope the same handle works again.
        TestHome other;
        EXPECT_EQ(Set(key, "v", REG_SZ, Sz("x")), ERROR_INVALID_HANDLE);
    }
    EXPECT_EQ(Set(key, "v", REG_SZ, Sz("x")), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(Registry, PredefinedRootsAnswerAsOnNt)
{
    HKEY key = 0;
    // Every persistent root holds keys and values of its own.
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG}) {
        // Each root writes a DWORD whose four bytes are its handle's low byte, so reading the same
        // path back from each root shows whether any two roots share storage.
        ASSERT_EQ(Put(root, "Same", "root", REG_DWORD, QByteArray(4, char(root & 0xff))), ERROR_SUCCESS) << root;
        ASSERT_EQ(Set(root, "OnRoot", REG_SZ, Sz("x")), ERROR_SUCCESS) << root;
    }
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG}) {
        EXPECT_EQ(Get(root, "Same", "root").data, QByteArray(4, char(root & 0xff))) << root;
        // An empty path opens the root itself, where OnRoot was set directly on the root handle.
        EXPECT_EQ(Get(root, "", "OnRoot").data, Sz("x")) << root;
    }

    // HKEY_PERFORMANCE_DATA opens only as itself with an empty path: it holds no subkeys or
    // values, and every create, set or delete on it is refused.
    EXPECT_EQ(RegOpenKeyExA(HKEY_PERFORMANCE_DATA, "", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    EXPECT_EQ(key, HKEY_PERFORMANCE_DATA);
    EXPECT_EQ(RegOpenKeyExA(HKEY_PERFORMANCE_DATA, "Sub", 0, KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCreateKeyA(HKEY_PERFORMANCE_DATA, "Sub", &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Query(HKEY_PERFORMANCE_DATA, "Global").code, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Set(HKEY_PERFORMANCE_DATA, "v", REG_SZ, Sz("x")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_PERFORMANCE_DATA, "Sub"), ERROR_ACCESS_DENIED);

    // HKEY_DYN_DATA is not accepted as a handle at all, even for an empty path.
    EXPECT_EQ(RegOpenKeyExA(HKEY_DYN_DATA, "", 0, KEY_QUERY_VALUE, &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCreateKeyA(HKEY_DYN_DATA, "Sub", &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Set(HKEY_DYN_DATA, "v", REG_SZ, Sz("x")), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteKeyA(HKEY_DYN_DATA, "Sub"), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, NamesEndAtTheirFirstZeroByte)
{
    // The 11-byte key name and the 3-byte value name are each cut at their zero, so they read back
    // as "Key" and "v".
    ASSERT_EQ(Put(HKEY_CURRENT_USER, QByteArray("Key\0ignored", 11), QByteArray("v\0x", 3), REG_SZ, Sz("z")),
              ERROR_SUCCESS);
    EXPECT_EQ(Get(HKEY_CURRENT_USER, "Key", "v").data, Sz("z"));
}

TEST_F(Registry, TheHiveAndItsCompanionFilesAreTheUsersAlone)
{
    // With a umask of 022, new files would come out 0644, so the 0600 checked below cannot come
    // from the umask. The old umask is restored at the end of the test.
    const mode_t umask = ::umask(022);
    ASSERT_EQ(Put(HKEY_CURRENT_USER, "K", "v", REG_SZ, Sz("x")), ERROR_SUCCESS);
    // A reader's connection brings up the -wal and -shm files.
    const QString hive = home.dataRoot() + "/registry.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(hive.toLocal8Bit().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM reg_keys", nullptr, nullptr, nullptr), SQLITE_OK);
    // The empty suffix stands for the hive file itself.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(hive + suffix).constData(), &info), 0) << suffix;
        // Only the permission bits are compared: read and write for the owner, nothing for group
        // or others.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << suffix;
    }
    sqlite3_close(db);
    ::umask(umask);
}

TEST_F(Registry, ADamagedHiveAnswersACodeAndIsLeftAlone)
{
    const QString hive = home.dataRoot() + "/registry.db";
    struct Case {
        QByteArray content;
        LONG code;
    };
    // A file that is no database at all, and one whose table pages are garbage.
    ASSERT_EQ(Put(HKEY_CURRENT_USER, "K", "v", REG_SZ, Sz("x")), ERROR_SUCCESS);
    QFile file(hive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray corrupt = file.readAll();
    file.close();
    // The hive must reach past its first 4096 bytes, so that the overwrite below hits table pages.
    ASSERT_GE(corrupt.size(), 4096);
    // Every byte from offset 100 on is overwritten; the 100-byte SQLite file header survives, so
    // the file still opens as a database whose pages are garbage.
    for (qsizetype i = 100; i < corrupt.size(); ++i)
        corrupt[i] = char(0xA5);
    const Case cases[] = {
        {QByteArray(4096, 'x'), ERROR_BADDB},
        {corrupt, ERROR_REGISTRY_CORRUPT},
    };
    for (const Case& c : cases) {
        // Leftover -wal and -shm files are removed so SQLite sees only the content written here.
        for (const char* suffix : {"-wal", "-shm"})
            QFile::remove(hive + suffix);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();

        HKEY key = 0;
        // Every kind of call on the damaged hive answers the case's code, and none of them may
        // rebuild the file.
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "K", 0, KEY_QUERY_VALUE, &key), c.code);
        EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "New", &key), c.code);
        EXPECT_EQ(Set(HKEY_CURRENT_USER, "v", REG_SZ, Sz("x")), c.code);
        EXPECT_EQ(Query(HKEY_CURRENT_USER, "v").code, c.code);
        EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "K"), c.code);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.content) << "the damaged file is not overwritten";
        file.close();
    }
}

TEST_F(Registry, AHiveBuildThatFailsForRoomLeavesNoFileOfIt)
{
    // Disks that run out at each step of the build in turn (the -shm and -wal
    // files, the tables, the commit, the checkpoint into the file), up to
    // one with room for the whole hive.
    const QString root = home.dataRoot();
    // Each size from 4 to 96 KiB in steps of 4 mounts a fresh tmpfs over the data root, so
    // building the hive runs out of room at a different step each round.
    for (int kib = 4; kib <= 96; kib += 4) {
        SCOPED_TRACE(kib);
        TmpfsMount disk(root, kib);
        QW_SKIP_WITHOUT_TMPFS(disk);
        HKEY key = 0;
        const LONG result = RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Test", &key);
        // Hidden and system entries are listed too, so any leftover -wal or -shm file would show
        // up.
        const QString left =
            QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).join(' ');
        if (result == ERROR_SUCCESS)
            RegCloseKey(key);
        // A successful create must leave only registry.db behind, and a failed one must leave
        // nothing at all.
        EXPECT_EQ(left.toStdString(), result == ERROR_SUCCESS ? "registry.db" : "") << "result " << result;
    }
}

}  // namespace
