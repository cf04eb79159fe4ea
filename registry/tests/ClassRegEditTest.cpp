/*
 * Tests ClassRegEdit against the registry, checking stored values through Get and Put rather than
 * through the class. The fixture makes sure HKEY_CURRENT_USER\Software\Test exists and sends
 * message boxes to a script that records them. Its helpers copy their arguments, because every
 * member takes references and cuts the path. Cases cover round trips and buffer limits of strings,
 * double words and binary values, the per-thread state, creating and deleting keys, and paths that
 * fail at the parse or at the open.
 */
#include "registry/ClassRegEdit.h"

#include "TestHome.h"
#include "common/MessageBoxService.h"
#include "platform/CodePage.h"
#include "platform/tests/RegistryTestSupport.h"
#include "registry/MyTime_registry.h"

#include <QFile>
#include <gtest/gtest.h>
#include <thread>

namespace qw {
// Lets gtest print a Variant in a failure message, telling empty, integer and text apart; it sits
// in namespace qw so that argument-dependent lookup finds it.
void PrintTo(const Variant& value, std::ostream* out)
{
    *out << (value.isEmpty() ? "empty" : value.isInt() ? "int " : "text ") << value.toText().toStdString();
}
}  // namespace qw

namespace {

using namespace qw;
using regtest::Get;
using regtest::Put;
using regtest::Sz;

const QString kRunPath = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const QString kTestPath = "HKEY_CURRENT_USER\\Software\\Test";
const Variant kEmpty;
// What every reading member returns when the open or read fails.
const Variant kError(QStringLiteral("Error"));

class ClassRegEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed for each test and removed in TearDown; the boxes shown collect in boxes.shown.
        SetMessageBoxService(&boxes);
        HKEY key = 0;
        ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Test", &key), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void TearDown() override { SetMessageBoxService(nullptr); }

    Variant SetString(const QString& entry, const QString& value)
    {
        // Works on copies, because the member cuts the path in place and kTestPath must stay
        // whole.
        QString path = kTestPath, name = entry, data = value;
        return reg.SetStringValue(path, name, data);
    }
    Variant GetString(const QString& entry)
    {
        QString path = kTestPath, name = entry;
        return reg.GetStringValue(path, name);
    }
    Variant GetDword(const QString& entry)
    {
        QString path = kTestPath, name = entry;
        return reg.GetDWORDValue(path, name);
    }
    Variant GetBinary(const QString& entry)
    {
        QString path = kTestPath, name = entry;
        return reg.GetBinaryValue(path, name);
    }
    regtest::Read Stored(const QByteArray& entry) { return Get(HKEY_CURRENT_USER, "Software\\Test", entry); }
    // Writes raw bytes, as another program could.
    void StoreRaw(const QByteArray& entry, DWORD type, const QByteArray& data)
    {
        ASSERT_EQ(Put(HKEY_CURRENT_USER, "Software\\Test", entry, type, data), ERROR_SUCCESS);
    }

    TestHome home;
    ScriptedMessageBoxes boxes;
    ClassRegEdit reg;
};

TEST_F(ClassRegEditTest, TheAutostartCallWritesTheProgramPath)
{
    QString subKey = kRunPath, entry = "Quenwick", value = "/opt/程序/QW";
    EXPECT_EQ(reg.SetStringValue(subKey, entry, value), kEmpty);
    // The caller's path is cut to the sub-path; entry and value are left as they were.
    EXPECT_EQ(subKey, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
    EXPECT_EQ(entry, "Quenwick");
    EXPECT_EQ(value, "/opt/程序/QW");
    const regtest::Read stored = Get(HKEY_LOCAL_MACHINE, subKey.toLatin1(), "Quenwick");
    EXPECT_EQ(stored.code, ERROR_SUCCESS);
    // LastResult reflects the close that follows the write.
    EXPECT_EQ(ModuleState().LastResult, ERROR_SUCCESS);
    EXPECT_EQ(stored.type, REG_SZ);
    EXPECT_EQ(stored.data, ToAnsi(value) + '\0');
    // 8 single-byte and 2 double-byte characters plus the zero byte make 13.
    EXPECT_EQ(stored.data.size(), 13) << "each Chinese character counts two bytes";
    EXPECT_TRUE(QFile::exists(home.autostartDir() + "/Quenwick.desktop"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(ClassRegEditTest, StringsComeBackAsTheReadsBufferRulesGive)
{
    struct Case {
        QString written;
        Variant read;
    };
    // 254 single-byte or 127 double-byte characters plus the zero fill the 255-byte buffer; one
    // more needs 256 bytes and the read fails. Leading blanks are trimmed away, while trailing
    // ones survive behind the zero.
    const Case cases[] = {
        {"plain", Variant(QStringLiteral("plain"))},
        {"  leading lost, trailing kept  ", Variant(QStringLiteral("leading lost, trailing kept  "))},
        {"", Variant(QString())},
        {"定时关机", Variant(QStringLiteral("定时关机"))},
        {QString(254, 'a'), Variant(QString(254, 'a'))},
        {QString(127, QChar(0x5B9A)), Variant(QString(127, QChar(0x5B9A)))},
        {QString(255, 'a'), kError},
        {QString(128, QChar(0x5B9A)), kError},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetString("v", c.written), kEmpty);
        EXPECT_EQ(GetString("v"), c.read) << c.written.size();
    }
}

TEST_F(ClassRegEditTest, StringsStoredByOthersLoseTheirLastCharacter)
{
    struct Case {
        QByteArray stored;
        QString read;
    };
    // Without a zero byte, the last real character is the one dropped; the trailing blanks of "abc
    // " merge with the buffer's blanks and are trimmed first. An empty value leaves only blanks
    // and reads as empty, and "a\0b\0" keeps its inner zero.
    const Case cases[] = {
        {"abc", "ab"},
        {"abc   ", "ab"},
        {QByteArray(), ""},
        {QByteArray(1, '\0'), ""},
        {QByteArray("a\0b\0", 4), QString::fromLatin1("a\0b", 3)},
    };
    for (const Case& c : cases) {
        StoreRaw("raw", REG_SZ, c.stored);
        EXPECT_EQ(GetString("raw"), Variant(c.read)) << c.stored.toStdString();
    }
}

TEST_F(ClassRegEditTest, DwordsAreFourBytesLowByteFirst)
{
    // INT32_MIN, for one, is stored as 00 00 00 80.
    for (std::int32_t value : {0, 1, -1, 0x12345678, INT32_MIN}) {
        QString path = kTestPath, name = "n";
        EXPECT_EQ(reg.SetDWORDValue(path, name, value), kEmpty);
        const regtest::Read stored = Stored("n");
        EXPECT_EQ(stored.type, REG_DWORD);
        const auto bits = static_cast<std::uint32_t>(value);
        const char lowFirst[] = {char(bits), char(bits >> 8), char(bits >> 16), char(bits >> 24)};
        EXPECT_EQ(stored.data, QByteArray(lowFirst, 4));
        EXPECT_EQ(GetDword("n"), Variant(value));
    }
    StoreRaw("text", REG_SZ, QByteArray("abc\0", 4));
    // The four bytes "abc\0" are read low byte first: 0x61, 0x62, 0x63 and 0 give 0x00636261.
    EXPECT_EQ(GetDword("text"), Variant(std::int32_t(0x00636261))) << "the type is not tested";
    StoreRaw("long", REG_BINARY, "12345");
    // Five bytes do not fit the four-byte buffer, so the read fails.
    EXPECT_EQ(GetDword("long"), kError);
    EXPECT_EQ(GetDword("missing"), kError);
}

TEST_F(ClassRegEditTest, AShortDwordKeepsTheHighBytesOfTheThreadsLastRead)
{
    StoreRaw("four", REG_DWORD, QByteArray("\x44\x33\x22\x11", 4));
    StoreRaw("two", REG_BINARY, QByteArray("\xAA\xBB", 2));
    std::int32_t onOtherThread = -1;
    std::thread([&] {
        ClassRegEdit other;
        QString path = kTestPath, name = "two";
        onOtherThread = other.GetDWORDValue(path, name).toInt();
    }).join();
    // The other thread's record starts at zero, so the two bytes AA BB give 0xBBAA.
    EXPECT_EQ(onOtherThread, 0xBBAA) << "a fresh thread starts from zero";

    EXPECT_EQ(GetDword("four"), Variant(std::int32_t(0x11223344)));
    ClassRegEdit second;  // objects on one thread share its state
    QString path = kTestPath, name = "two";
    // After the read of 0x11223344 on this thread, a second object's read of AA BB replaces only
    // the low two bytes.
    EXPECT_EQ(second.GetDWORDValue(path, name), Variant(std::int32_t(0x1122BBAA)));
    EXPECT_EQ(GetDword("missing"), kError);
    // The failed read just before left the carried bytes as they were.
    EXPECT_EQ(GetDword("two"), Variant(std::int32_t(0x1122BBAA)));
}

TEST_F(ClassRegEditTest, BinaryValuesAreOneBytePerCharacter)
{
    struct Case {
        QString written;
        QByteArray stored;
    };
    const Case cases[] = {
        {"", QByteArray()},
        {"AB\x01", QByteArray("AB\x01")},
        {QString(QChar(0)), QByteArray(1, '\0')},
        {QString(32766, 'x'), QByteArray(32766, 'x')},
    };
    // 32766 characters is the longest text that is written; QChar(0) is kept as a zero byte.
    for (const Case& c : cases) {
        QString path = kTestPath, name = "b", value = c.written;
        EXPECT_EQ(reg.SetBinaryValue(path, name, value), kEmpty);
        const regtest::Read stored = Stored("b");
        EXPECT_EQ(stored.type, REG_BINARY);
        EXPECT_EQ(stored.data, c.stored);
        EXPECT_EQ(GetBinary("b"), Variant(c.written)) << c.written.size();
    }
    EXPECT_EQ(GetBinary("missing"), kError);
    StoreRaw("s", REG_SZ, Sz(ToAnsi("定时")));
    // The binary reader does not check the type, and the value's trailing zero comes back as
    // QChar(0).
    EXPECT_EQ(GetBinary("s"), Variant(QString("定时") + QChar(0))) << "double-byte characters decode whole";
}

TEST_F(ClassRegEditTest, BinaryTextsBeyondOneBytePerCharacterWriteNothing)
{
    // "中" needs two bytes in the code page and 32767 is one past the limit, so neither writes
    // anything.
    for (const QString& value : {QString("中"), QString(32767, 'x')}) {
        QString path = kTestPath, name = "b", data = value;
        EXPECT_EQ(reg.SetBinaryValue(path, name, data), kEmpty);
        EXPECT_EQ(Stored("b").code, ERROR_FILE_NOT_FOUND) << value.size();
        EXPECT_EQ(ModuleState().LastResult, ERROR_SUCCESS) << "the opened key was closed";
    }
}

TEST_F(ClassRegEditTest, ACharacterTheCodePageLacksIsWrittenAsQuestionMark)
{
    const QByteArray saved = qgetenv("QUENWICK_CODEPAGE");
    // In windows-1252 "é" is one byte and "中" is missing, so ToAnsi gives "?" and the write goes
    // ahead.
    qputenv("QUENWICK_CODEPAGE", "windows-1252");
    QString path = kTestPath, name = "b", value = QStringLiteral("é中");
    EXPECT_EQ(reg.SetBinaryValue(path, name, value), kEmpty);
    EXPECT_EQ(Stored("b").data, QByteArray("\xE9?"));
    // Restored by hand; the EXPECTs above do not stop the test, so this runs even when they fail.
    qputenv("QUENWICK_CODEPAGE", saved);
}

TEST_F(ClassRegEditTest, KeysAreCreatedAndDeletedOnlyWithoutSubkeys)
{
    QString path = "HKEY_CURRENT_USER\\A\\B\\C";
    // All three levels are created in one call.
    EXPECT_EQ(reg.CreateKey(path), kEmpty);
    EXPECT_EQ(path, "A\\B\\C");
    StoreRaw("keep", REG_SZ, Sz("x"));
    for (QString again : {kTestPath, QString("HKEY_CURRENT_USER")})
        EXPECT_EQ(reg.CreateKey(again), kEmpty);
    EXPECT_EQ(Stored("keep").data, Sz("x")) << "creating an existing key changes nothing";

    // A\B still has the subkey C, and No\Such does not exist; neither is deleted, and both calls
    // return empty.
    for (QString parent : {QString("HKEY_CURRENT_USER\\A\\B"), QString("HKEY_CURRENT_USER\\No\\Such")})
        EXPECT_EQ(reg.DeleteKey(parent), kEmpty);
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A\\B\\C", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    QString leaf = "HKEY_CURRENT_USER\\A\\B\\C";
    EXPECT_EQ(reg.DeleteKey(leaf), kEmpty);
    EXPECT_EQ(leaf, "A\\B\\C");
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A\\B\\C", 0, KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A\\B", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(ClassRegEditTest, AFailedOpenGivesErrorToReadsAndNothingToWrites)
{
    // The first path names a missing key; the second names a known root whose open fails here.
    // Both parse, so no box is shown.
    for (const QString& given : {QString("HKEY_CURRENT_USER\\No\\Such"), QString("HKEY_DYN_DATA\\X")}) {
        QString path = given, name = "v", value = "x";
        std::int32_t number = 1;
        EXPECT_EQ(reg.GetStringValue(path = given, name), kError);
        EXPECT_EQ(reg.GetDWORDValue(path = given, name), kError);
        EXPECT_EQ(reg.GetBinaryValue(path = given, name), kError);
        EXPECT_EQ(reg.SetStringValue(path = given, name, value), kEmpty);
        EXPECT_EQ(reg.SetDWORDValue(path = given, name, number), kEmpty);
        EXPECT_EQ(reg.SetBinaryValue(path = given, name, value), kEmpty);
    }
    HKEY key = 0;
    // Writers open through OpenKey and never create a key.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "No", 0, KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND)
        << "writing members do not create keys";
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Every member, on a path it must not take to the registry.
TEST_F(ClassRegEditTest, PathsWithoutARootMakeNoRegistryCall)
{
    using Member = std::function<Variant(QString&)>;
    QString name = "v", value = "x";
    std::int32_t number = 7;
    const std::pair<const char*, Member> members[] = {
        {"SetDWORDValue", [&](QString& p) { return reg.SetDWORDValue(p, name, number); }},
        {"GetDWORDValue", [&](QString& p) { return reg.GetDWORDValue(p, name); }},
        {"SetBinaryValue", [&](QString& p) { return reg.SetBinaryValue(p, name, value); }},
        {"GetBinaryValue", [&](QString& p) { return reg.GetBinaryValue(p, name); }},
        {"DeleteKey", [&](QString& p) { return reg.DeleteKey(p); }},
        {"CreateKey", [&](QString& p) { return reg.CreateKey(p); }},
        {"SetStringValue", [&](QString& p) { return reg.SetStringValue(p, name, value); }},
        {"GetStringValue", [&](QString& p) { return reg.GetStringValue(p, name); }},
    };
    // HKEY_NOWHERE is cut from the path but has no handle; 13 is the backslash's index 12 plus
    // one. The refused path ends in a backslash, stays whole and leaves 18, from index 17.
    for (const auto& [member, call] : members) {
        QString unknownRoot = "HKEY_NOWHERE\\Software\\Test";
        EXPECT_EQ(call(unknownRoot), kEmpty) << member;
        EXPECT_EQ(unknownRoot, "Software\\Test") << member;
        EXPECT_EQ(ModuleState().LastResult, 13) << member << ": no call after the parse";

        QString refused = "HKEY_CURRENT_USER\\Software\\";
        EXPECT_EQ(call(refused), kEmpty) << member;
        EXPECT_EQ(refused, "HKEY_CURRENT_USER\\Software\\") << member;
        EXPECT_EQ(ModuleState().LastResult, 18) << member;
        ASSERT_EQ(boxes.shown.size(), 1) << member;
        // takeFirst empties the list, so the next member's box count starts at zero.
        EXPECT_EQ(boxes.shown.takeFirst().text, "Incorrect Format:\n\nHKEY_CURRENT_USER\\Software\\");
    }
    // No member changes its entry, value or number arguments.
    EXPECT_EQ(name, "v");
    EXPECT_EQ(value, "x");
    EXPECT_EQ(number, 7);
}

}  // namespace
