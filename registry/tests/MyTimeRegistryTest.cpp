/*
 * Tests the registry helpers against fixed tables. ParseKeyPath cuts a path into a root handle and
 * the text after the first backslash, and leaves that backslash's position in the module state.
 * GetRootKeyHandle maps root-key names to handles, and GetErrorText maps result codes to texts.
 * Message boxes go to a scripted service so a test can read what would have been shown.
 */
#include "registry/MyTime_registry.h"

#include "common/MessageBoxService.h"

#include <gtest/gtest.h>

namespace {

using namespace qw;

// Installs the scripted message boxes for each test and removes them afterwards, so no later test
// sees this fixture's service.
class KeyPath : public ::testing::Test {
protected:
    void SetUp() override { SetMessageBoxService(&boxes); }
    void TearDown() override { SetMessageBoxService(nullptr); }
    ScriptedMessageBoxes boxes;
};

TEST_F(KeyPath, SplitsIntoRootAndSubPath)
{
    struct Case {
        QString path;
        HKEY root;
        QString subPath;
        // The one-based position of the first backslash as ParseKeyPath stores it in LastResult,
        // or 0 when there is none: in "HKEY_CLASSES_ROOT\CLSID" the root name has 17 characters,
        // so the backslash sits at 18.
        std::int32_t slash;
    };
    const Case cases[] = {
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", HKEY_LOCAL_MACHINE,
         "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 19},
        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER, "", 0},
        {"HKEY_CLASSES_ROOT\\CLSID", HKEY_CLASSES_ROOT, "CLSID", 18},
        {"HKEY_DYN_DATA\\x", HKEY_DYN_DATA, "x", 14},
        {"HKEY_LOCAL_MACHINE\\\\SOFTWARE", HKEY_LOCAL_MACHINE, "\\SOFTWARE", 19},
        // A root-key name outside the table: no root, no message, still cut.
        {"HKEY_NOWHERE\\Software\\X", 0, "Software\\X", 13},
        {"HKEY_local_machine\\X", 0, "X", 19},
        {"HKEY_", 0, "", 0},
    };
    for (const Case& c : cases) {
        QString path = c.path;
        // Starts from a nonzero value so the check shows that an unknown root name writes 0 rather
        // than leaving the handle alone.
        HKEY root = 0xDEAD;
        ParseKeyPath(path, root);
        EXPECT_EQ(root, c.root) << c.path.toStdString();
        EXPECT_EQ(path, c.subPath) << c.path.toStdString();
        EXPECT_EQ(ModuleState().LastResult, c.slash) << c.path.toStdString();
    }
    // No input here, unknown root names included, may show a message.
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(KeyPath, RefusesABadFormatWithTheLibrarysMessage)
{
    // These texts are empty, lack an exact upper-case "HKEY_" start or end in a backslash; each
    // must leave root 0, the text untouched and one format message titled QW008.
    const QString refused[] = {
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\", "hkey_local_machine\\SOFTWARE", " HKEY_CURRENT_USER", "", "HKEY", "\\",
        "HKEY_USERS\\",
    };
    for (const QString& given : refused) {
        QString path = given;
        HKEY root = 0xDEAD;
        ParseKeyPath(path, root);
        EXPECT_EQ(root, 0u) << given.toStdString();
        EXPECT_EQ(path, given) << "the caller's text stays as it was";
        ASSERT_FALSE(boxes.shown.isEmpty());
        EXPECT_EQ(boxes.shown.takeLast(),
                  (MessageBoxRecord{"Incorrect Format:\n\n" + given, "QW008", MsgIcon::None, MsgButtons::Ok}));
    }
}

// Names must match exactly, so a change of case or a trailing space yields 0.
TEST(RootKeys, NamesGiveThePredefinedHandlesExactly)
{
    const std::pair<QString, HKEY> cases[] = {
        {"HKEY_CLASSES_ROOT", 0x80000000u},     {"HKEY_CURRENT_USER", 0x80000001u},
        {"HKEY_LOCAL_MACHINE", 0x80000002u},    {"HKEY_USERS", 0x80000003u},
        {"HKEY_PERFORMANCE_DATA", 0x80000004u}, {"HKEY_CURRENT_CONFIG", 0x80000005u},
        {"HKEY_DYN_DATA", 0x80000006u},         {"HKEY_USERS ", 0u},
        {"hkey_users", 0u},                     {"HKEY_", 0u},
        {"", 0u},
    };
    for (const auto& [name, handle] : cases)
        EXPECT_EQ(GetRootKeyHandle(name), handle) << name.toStdString();
}

TEST(ErrorTexts, EveryCodeHasAText)
{
    // Several codes share a text, as 8 and 14 or 2 and 1010 do; an unknown code gets two spaces
    // and then the number with a space in place of a plus sign, so 6 gives "   6" and -1 gives "
    // -1".
    const std::pair<std::int32_t, QString> cases[] = {
        {2, "Bad Key Name"},
        {4, "Can't Read Key"},
        {5, "Access to this key is denied"},
        {8, "Out of memory"},
        {14, "Out of memory"},
        {87, "Invalid Parameter"},
        {234, "There is more data than the buffer has been allocated to hold."},
        {1009, "The Registry Database is corrupt!"},
        {1010, "Bad Key Name"},
        {1011, "Can't Open Key"},
        {1012, "Can't Read Key"},
        {1013, "Can't Write Key"},
        {1015, "The Registry Database is corrupt!"},
        {0, "Undefined Error Code:   0"},
        {6, "Undefined Error Code:   6"},
        {1014, "Undefined Error Code:   1014"},
        {-1, "Undefined Error Code:  -1"},
        {INT32_MIN, "Undefined Error Code:  -2147483648"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(GetErrorText(code), text) << code;
}

}  // namespace
