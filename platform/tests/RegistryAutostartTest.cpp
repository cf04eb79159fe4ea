/*
 * Tests how Run values in the registry become .desktop files in the test home's autostart folder.
 * A REG_SZ value under the Run key of HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER gives one entry per
 * name, with names compared without case. The entry's Exec is the command written last, and the
 * entry goes once no root holds a command. The small helpers read entries and pull out their Exec
 * line, and every test owns a TestHome through the fixture. Later cases cover files the user
 * wrote, names that cannot be file names as they are, and failed writes or deletions that must
 * leave both hive and folder as they were. The last cases call the path and Exec helpers directly.
 */
#include "platform/Registry.h"
#include "platform/registry/AutostartMirror.h"

#include "RegistryTestSupport.h"
#include "TestHome.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>

namespace {

using namespace qw;
using namespace regtest;

// Key paths compare without case, so the lower-case spelling in the first test reaches this same
// key.
const QByteArray kRun = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// A missing or unreadable file gives an empty string, as an empty file would. Comparisons against
// expected text then fail instead of aborting the test.
QString ReadEntry(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Opening WriteOnly truncates any file already there. A short write counts as failure, like a
// failed open.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The command line an entry runs.
QString ExecOf(const QString& path)
{
    // The search includes the newline, so only an Exec key that starts a line after the header
    // matches, and no key that merely ends in "Exec=".
    const QString text = ReadEntry(path);
    const qsizetype start = text.indexOf("\nExec=");
    // The 6 characters of "\nExec=" are skipped and the rest of that line is kept. For
    // "Name=Q\nExec=/usr/bin/qw\nX-…" this gives "/usr/bin/qw", and an entry with no Exec line
    // gives an empty string.
    return start < 0 ? QString() : text.mid(start + 6).section('\n', 0, 0);
}

LONG DeleteRunValue(HKEY root, const QByteArray& name)
{
    HKEY run = 0;
    // If the key cannot be opened, that error is returned and nothing is deleted; otherwise the
    // deletion's result is returned.
    LONG result = RegOpenKeyExA(root, kRun, 0, KEY_SET_VALUE, &run);
    if (result == ERROR_SUCCESS)
        result = RegDeleteValueA(run, name);
    RegCloseKey(run);
    return result;
}

class RegistryAutostart : public ::testing::Test {
protected:
    // The name goes into the path unescaped, so this matches only names the mirror uses as file
    // names unchanged.
    QString Entry(const char* name) const { return home.autostartDir() + "/" + name + ".desktop"; }
    // Regular files only, sorted by name, so list comparisons do not depend on directory order. A
    // missing folder gives an empty list.
    QStringList Entries() const { return QDir(home.autostartDir()).entryList(QDir::Files, QDir::Name); }
    TestHome home;
};

TEST_F(RegistryAutostart, ARunValueOfEitherRootBecomesAnEntryThatRunsIt)
{
    // The program's folder has a space in it, so the expected Exec line puts the path in quotes.
    const QString program = home.file("my programs/QW");
    QDir().mkpath(home.file("my programs"));
    QFile(program).open(QIODevice::WriteOnly);
    ASSERT_EQ(Put(HKEY_LOCAL_MACHINE, kRun, "Quenwick", REG_SZ, Sz(ToAnsi(program))), ERROR_SUCCESS);
    EXPECT_EQ(ReadEntry(Entry("Quenwick")), "[Desktop Entry]\nType=Application\nName=Quenwick\nExec=\"" + program +
                                                "\"\nX-Quenwick-Registry=Run\n");
    // Same root, a new spelling: the value is replaced, but its entry file keeps the first
    // spelling's name. A path without spaces is written without quotes.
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
    // RunOnce, HKEY_USERS, a subkey of Run and the unnamed value are all outside what is mirrored,
    // so the folder stays empty.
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

    // Three ways to give up a value through one open handle: delete it by a lower-case name,
    // change it to REG_DWORD, or empty it. The fourth value goes with its whole key under the
    // other root.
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

TEST_F(RegistryAutostart, AnEntryStaysWhileEitherRootHoldsItsValue)
{
    // Each way one root can give the value up; names compare without case.
    const struct {
        const char* how;
        // Gives up the value under the given root. Every way must return ERROR_SUCCESS, so the key
        // and value have to exist first.
        std::function<LONG(HKEY)> drop;
    } ways[] = {
        {"deleted", [](HKEY root) { return DeleteRunValue(root, "foo"); }},
        {"another type", [](HKEY root) { return Put(root, kRun, "FOO", REG_DWORD, QByteArray(4, '\0')); }},
        {"no command", [](HKEY root) { return Put(root, kRun, "Foo", REG_SZ, Sz("  ")); }},
        {"key deleted", [](HKEY root) { return RegDeleteKeyA(root, kRun); }},
    };
    for (const auto& way : ways) {
        // Each way runs twice, once for each root as the one that gives the value up, so neither
        // root's order is favoured.
        for (const auto& [kept, dropped] : {std::pair{HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER},
                                           std::pair{HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}}) {
            SCOPED_TRACE(std::string(way.how) + (dropped == HKEY_CURRENT_USER ? " under HKCU" : " under HKLM"));
            ASSERT_EQ(Put(kept, kRun, "Foo", REG_SZ, Sz("/usr/bin/kept")), ERROR_SUCCESS);
            ASSERT_EQ(Put(dropped, kRun, "Foo", REG_SZ, Sz("/usr/bin/dropped")), ERROR_SUCCESS);
            EXPECT_EQ(Entries(), QStringList{"Foo.desktop"});
            EXPECT_EQ(ExecOf(Entry("Foo")), "/usr/bin/dropped") << "the last write decides";

            ASSERT_EQ(way.drop(dropped), ERROR_SUCCESS);
            EXPECT_EQ(Entries(), QStringList{"Foo.desktop"});
            EXPECT_EQ(ExecOf(Entry("Foo")), "/usr/bin/kept");

            // With both roots empty the entry must go. The cleanup after this also removes values
            // that were only changed to another type.
            ASSERT_EQ(DeleteRunValue(kept, "Foo"), ERROR_SUCCESS);
            EXPECT_TRUE(Entries().isEmpty()) << "neither root holds a command";
            (void)DeleteRunValue(dropped, "Foo");
        }
    }
}

TEST_F(RegistryAutostart, CaseVariantsShareOneEntryThatKeepsItsFile)
{
    // Three spellings over two roots: all share one file, named after the first spelling, and Exec
    // follows the latest write.
    ASSERT_EQ(Put(HKEY_LOCAL_MACHINE, kRun, "Other", REG_SZ, Sz("/usr/bin/a")), ERROR_SUCCESS);
    ASSERT_EQ(Put(HKEY_CURRENT_USER, kRun, "OTHER", REG_SZ, Sz("/usr/bin/b")), ERROR_SUCCESS);
    EXPECT_EQ(Entries(), QStringList{"Other.desktop"});
    EXPECT_EQ(ExecOf(Entry("Other")), "/usr/bin/b");
    ASSERT_EQ(Put(HKEY_LOCAL_MACHINE, kRun, "other", REG_SZ, Sz("/usr/bin/c")), ERROR_SUCCESS);
    EXPECT_EQ(Entries(), QStringList{"Other.desktop"});
    EXPECT_EQ(ExecOf(Entry("Other")), "/usr/bin/c");

    // The file follows a spelling that one of the roots still holds.
    ASSERT_EQ(DeleteRunValue(HKEY_LOCAL_MACHINE, "Other"), ERROR_SUCCESS);
    // Only HKCU's "OTHER" is left, so the file is renamed to that spelling and takes its command.
    EXPECT_EQ(Entries(), QStringList{"OTHER.desktop"});
    EXPECT_EQ(ExecOf(Entry("OTHER")), "/usr/bin/b");
    // Adding the value back under HKLM with the old spelling does not rename the file again; only
    // Exec changes.
    ASSERT_EQ(Put(HKEY_LOCAL_MACHINE, kRun, "Other", REG_SZ, Sz("/usr/bin/d")), ERROR_SUCCESS);
    EXPECT_EQ(Entries(), QStringList{"OTHER.desktop"});
    EXPECT_EQ(ExecOf(Entry("OTHER")), "/usr/bin/d");
}

TEST_F(RegistryAutostart, EntriesOfEarlierVersionsMergeAndTheUsersFilesStay)
{
    // Earlier versions gave each spelling under each root a file of its own.
    const QByteArray earlier = "[Desktop Entry]\nType=Application\nName=OTHER\nExec=/usr/bin/b\nX-Quenwick-Registry=Run\n";
    // Unlike the stale entry above, this file has no X-Quenwick-Registry line, so it must be kept
    // as the user's own file.
    const QByteArray own = "[Desktop Entry]\nType=Application\nExec=mine\n";
    const struct {
        const char* what;
        QString path;
        QByteArray bytes;
        QStringList after;
    } cases[] = {
        {"an entry named after the other spelling", Entry("OTHER"), earlier, {"Other.desktop"}},
        {"its hashed form", registry::SpareAutostartEntryPath("OTHER"), earlier, {"Other.desktop"}},
        {"the user's own file", Entry("OTHER"), own, {"OTHER.desktop", "Other.desktop"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Put(HKEY_LOCAL_MACHINE, kRun, "Other", REG_SZ, Sz("/usr/bin/a")), ERROR_SUCCESS);
        ASSERT_EQ(Put(HKEY_CURRENT_USER, kRun, "OTHER", REG_SZ, Sz("/usr/bin/b")), ERROR_SUCCESS);
        // The file is planted after both values exist, so the next write finds it as a leftover
        // beside the current entry.
        ASSERT_TRUE(WriteFile(c.path, c.bytes));

        // This write folds a stale entry into Other.desktop but leaves a user's file beside it.
        ASSERT_EQ(Put(HKEY_LOCAL_MACHINE, kRun, "Other", REG_SZ, Sz("/usr/bin/c")), ERROR_SUCCESS);
        EXPECT_EQ(Entries(), c.after);
        EXPECT_EQ(ExecOf(Entry("Other")), "/usr/bin/c");
        // Deleting both keys removes every entry the mirror owns. Only the user's file may be
        // left, and it is then removed by hand.
        ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRun), ERROR_SUCCESS);
        ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kRun), ERROR_SUCCESS);
        if (c.bytes == own) {
            EXPECT_EQ(Entries(), QStringList{"OTHER.desktop"});
            EXPECT_EQ(ReadEntry(c.path).toUtf8(), own);
            ASSERT_TRUE(QFile::remove(c.path));
        }
        // The folder must be empty between cases, or the next case's Entries comparison would
        // fail.
        EXPECT_TRUE(Entries().isEmpty());
    }
}

TEST_F(RegistryAutostart, AnEntryTheUserWroteIsNeverTouched)
{
    const QByteArray own = "[Desktop Entry]\nType=Application\nExec=mine\n";
    QDir().mkpath(home.autostartDir());
    // The user's file has no X-Quenwick-Registry line, so the mirror must leave it alone.
    ASSERT_TRUE(WriteFile(Entry("Mine"), own));
    HKEY run = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kRun, 0, KEY_SET_VALUE, &run), ERROR_SUCCESS);

    // The value's entry goes to a file of its own beside the user's.
    ASSERT_EQ(Set(run, "Mine", REG_SZ, Sz("/usr/bin/ours")), ERROR_SUCCESS);
    EXPECT_EQ(ReadEntry(Entry("Mine")).toUtf8(), own);
    const QStringList files = Entries();
    ASSERT_EQ(files.size(), 2);
    // The second file's name is not fixed here, so it is taken as whichever of the two files is
    // not Mine.desktop.
    const QString ours = home.autostartDir() + "/" + (files[0] == "Mine.desktop" ? files[1] : files[0]);
    EXPECT_TRUE(ReadEntry(ours).contains("\nExec=/usr/bin/ours\n"));

    // Neither another type, nor a deletion, nor the key's deletion takes the user's file.
    EXPECT_EQ(Set(run, "Mine", REG_DWORD, QByteArray(4, '\0')), ERROR_SUCCESS);
    // Changing the type removes only the mirror's own file.
    EXPECT_EQ(Entries(), QStringList{"Mine.desktop"});
    ASSERT_EQ(Set(run, "Mine", REG_SZ, Sz("/usr/bin/ours")), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(run, "Mine"), ERROR_SUCCESS);
    EXPECT_EQ(Entries(), QStringList{"Mine.desktop"});
    ASSERT_EQ(Set(run, "Mine", REG_SZ, Sz("/usr/bin/ours")), ERROR_SUCCESS);
    RegCloseKey(run);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kRun), ERROR_SUCCESS);
    EXPECT_EQ(Entries(), QStringList{"Mine.desktop"});
    EXPECT_EQ(ReadEntry(Entry("Mine")).toUtf8(), own);

    // Once the user's file is gone the value takes its own name, and starts once.
    ASSERT_TRUE(QFile::remove(Entry("Mine")));
    ASSERT_EQ(Put(HKEY_CURRENT_USER, kRun, "Mine", REG_SZ, Sz("/usr/bin/ours")), ERROR_SUCCESS);
    // Copies the new Mine.desktop to the old second path, so one command now has two entries. The
    // next write must leave only Mine.desktop.
    ASSERT_TRUE(QFile::copy(Entry("Mine"), ours));  // as left by an earlier write
    ASSERT_EQ(Put(HKEY_CURRENT_USER, kRun, "Mine", REG_SZ, Sz("/usr/bin/ours")), ERROR_SUCCESS);
    EXPECT_EQ(Entries(), QStringList{"Mine.desktop"});
}

TEST_F(RegistryAutostart, EveryValueHasAnEntryOfItsOwn)
{
    // Names that cannot be file names as they stand: too long, and bytes that
    // are no text in the code page (0xFF is no GB18030 byte; 0xFE and 0x81
    // need a second byte), which all decode to one replacement character.
    const QByteArray names[] = {QByteArray(300, 'a'), "\xff", "\xfe", "\x81", "Plain"};
    // Five values. Each gets a distinct command, tool0 to tool4, so every entry can be traced back
    // to its value.
    const int count = int(std::size(names));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(Put(HKEY_CURRENT_USER, kRun, names[i], REG_SZ, Sz("/usr/bin/tool" + QByteArray::number(i))),
                  ERROR_SUCCESS)
            << i;
    const auto execs = [this] {
        QStringList found;
        for (const QString& file : Entries()) {
            // 255 bytes is the usual limit for one file name. The 300-byte name must therefore be
            // written under another name.
            EXPECT_LE(file.toUtf8().size(), 255) << file.toStdString();
            const QString text = ReadEntry(home.autostartDir() + "/" + file);
            // Takes the text from the first "Exec=" to the end of that line. The sorted result
            // does not depend on the order of the files.
            found.append(text.mid(text.indexOf("Exec=")).section('\n', 0, 0));
        }
        found.sort();
        return found;
    };
    EXPECT_EQ(execs(), (QStringList{"Exec=/usr/bin/tool0", "Exec=/usr/bin/tool1", "Exec=/usr/bin/tool2",
                                    "Exec=/usr/bin/tool3", "Exec=/usr/bin/tool4"}));

    // A value named like another value's entry file has a file of its own too.
    QStringList before = Entries();
    // Plain's file name is its own value name, so writing "Plain" would just update it and not
    // make a twin.
    before.removeOne("Plain.desktop");
    for (const QString& file : before) {
        // chopped(8) removes ".desktop". The stem becomes a new value name, which must get a sixth
        // file instead of taking over another value's entry.
        const QByteArray name = ToAnsi(file.chopped(8));
        ASSERT_EQ(Put(HKEY_CURRENT_USER, kRun, name, REG_SZ, Sz("/usr/bin/twin")), ERROR_SUCCESS);
        EXPECT_EQ(Entries().size(), count + 1) << name.toStdString();
        HKEY run = 0;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kRun, 0, KEY_SET_VALUE, &run), ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteValueA(run, name), ERROR_SUCCESS);
        RegCloseKey(run);
    }

    // Each deletion takes its own entry and no other.
    HKEY run = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kRun, 0, KEY_SET_VALUE, &run), ERROR_SUCCESS);
    // After deleting value i, count-i-1 entries remain: 4 after the first deletion, 0 after the
    // last. The deleted value's command must be among those gone.
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(RegDeleteValueA(run, names[i]), ERROR_SUCCESS) << i;
        EXPECT_FALSE(execs().contains("Exec=/usr/bin/tool" + QString::number(i))) << i;
        EXPECT_EQ(Entries().size(), count - i - 1) << i;
    }
    RegCloseKey(run);
}

TEST_F(RegistryAutostart, ANameThatJustFitsAFileNameKeepsItsOwnEntry)
{
    // "<name>.desktop" of 249 to 255 bytes.
    const QString names[] = {QString(241, 'a'), QString(247, 'b'), QStringLiteral("张").repeated(82)};
    for (const QString& name : names) {
        SCOPED_TRACE(name.size());
        ASSERT_EQ(Put(HKEY_CURRENT_USER, kRun, ToAnsi(name), REG_SZ, Sz("/usr/bin/long")), ERROR_SUCCESS);
        EXPECT_TRUE(ReadEntry(home.autostartDir() + "/" + name + ".desktop").contains("\nExec=/usr/bin/long\n"));
        // The value can also be read back under its full name, so fitting the file did not change
        // the value.
        EXPECT_EQ(Get(HKEY_CURRENT_USER, kRun, ToAnsi(name)).data, Sz("/usr/bin/long"));
    }
    EXPECT_EQ(Entries().size(), 3);
}

TEST_F(RegistryAutostart, AnEntryThatCannotBeWrittenFailsTheWriteAndLeavesTheHive)
{
    // The autostart folder's place is taken by a file; then both files a
    // value could use are the user's.
    ASSERT_TRUE(QDir().mkpath(home.file("config")));
    // A file takes the folder's place. The write must fail with ERROR_CANTWRITE and must not store
    // the value.
    ASSERT_TRUE(WriteFile(home.autostartDir(), "not a folder"));
    EXPECT_EQ(Put(HKEY_CURRENT_USER, kRun, "Blocked", REG_SZ, Sz("/usr/bin/tool")), ERROR_CANTWRITE);
    EXPECT_EQ(Get(HKEY_CURRENT_USER, kRun, "Blocked").code, ERROR_FILE_NOT_FOUND);

    ASSERT_TRUE(QFile::remove(home.autostartDir()));
    ASSERT_TRUE(QDir().mkpath(home.autostartDir()));
    const QByteArray own = "[Desktop Entry]\nExec=mine\n";
    // Both paths a value named Taken could use hold user files without the mirror's marker, so the
    // mirror has nowhere to write.
    for (const QString& path : {registry::AutostartEntryPath("Taken"), registry::SpareAutostartEntryPath("Taken")})
        ASSERT_TRUE(WriteFile(path, own));
    EXPECT_EQ(Put(HKEY_CURRENT_USER, kRun, "Taken", REG_SZ, Sz("/usr/bin/tool")), ERROR_CANTWRITE);
    EXPECT_EQ(Get(HKEY_CURRENT_USER, kRun, "Taken").code, ERROR_FILE_NOT_FOUND);
    // The failed write must leave both user files as they were, byte for byte.
    for (const QString& path : {registry::AutostartEntryPath("Taken"), registry::SpareAutostartEntryPath("Taken")})
        EXPECT_EQ(ReadEntry(path).toUtf8(), own);
}

// A file that is a mount point cannot be removed, not even by root.
class BindMount final {
public:
    // A bind mount shows the source at the target path. While it stays, the target cannot be
    // removed or renamed.
    BindMount(const QString& source, const QString& target)
        : target_(QFile::encodeName(target))
    {
        // mounted_ records success; on failure errno is left for the caller to report.
        mounted_ = ::mount(QFile::encodeName(source).constData(), target_.constData(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~BindMount()
    {
        // MNT_DETACH unmounts lazily, so cleanup works even if the target is still in use.
        if (mounted_)
            ::umount2(target_.constData(), MNT_DETACH);
    }
    // Copying is deleted so two objects can never unmount one target twice.
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    bool mounted() const { return mounted_; }

private:
    QByteArray target_;
    bool mounted_ = false;
};

TEST_F(RegistryAutostart, AnEntryThatCannotBeRemovedFailsTheDeletionAndPutsBackTheOthers)
{
    ASSERT_EQ(Put(HKEY_CURRENT_USER, kRun, "Alpha", REG_SZ, Sz("/usr/bin/alpha")), ERROR_SUCCESS);
    ASSERT_EQ(Put(HKEY_CURRENT_USER, kRun, "Beta", REG_SZ, Sz("/usr/bin/beta")), ERROR_SUCCESS);
    const QString alpha = ReadEntry(Entry("Alpha"));
    // The entry's own copy is bound over it, so the file still reads the same but cannot be
    // removed.
    const QString copy = home.file("beta-copy");
    ASSERT_TRUE(QFile::copy(Entry("Beta"), copy));
    BindMount pinned(copy, Entry("Beta"));
    if (!pinned.mounted())
        GTEST_SKIP() << "needs the right to mount (root): " << std::strerror(errno);

    // The key deletion removes Alpha's entry, then cannot remove Beta's. Alpha's entry is written
    // back and both values stay.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kRun), ERROR_CANTWRITE);
    EXPECT_EQ(ReadEntry(Entry("Alpha")), alpha) << "the entry removed before the failure is back";
    EXPECT_EQ(Get(HKEY_CURRENT_USER, kRun, "Alpha").data, Sz("/usr/bin/alpha"));
    HKEY run = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kRun, 0, KEY_SET_VALUE, &run), ERROR_SUCCESS);
    // Deleting Beta's value alone also fails, and the value keeps its data.
    EXPECT_EQ(RegDeleteValueA(run, "Beta"), ERROR_CANTWRITE);
    RegCloseKey(run);
    EXPECT_EQ(Get(HKEY_CURRENT_USER, kRun, "Beta").data, Sz("/usr/bin/beta"));
}

TEST_F(RegistryAutostart, AnEntryThatCannotMoveFailsTheDeletionAndStaysWhole)
{
    ASSERT_EQ(Put(HKEY_LOCAL_MACHINE, kRun, "Other", REG_SZ, Sz("/usr/bin/a")), ERROR_SUCCESS);
    ASSERT_EQ(Put(HKEY_CURRENT_USER, kRun, "OTHER", REG_SZ, Sz("/usr/bin/b")), ERROR_SUCCESS);
    const QString copy = home.file("other-copy");
    ASSERT_TRUE(QFile::copy(Entry("Other"), copy));
    // Pins Other.desktop, the entry that both spellings share.
    BindMount pinned(copy, Entry("Other"));
    if (!pinned.mounted())
        GTEST_SKIP() << "needs the right to mount (root): " << std::strerror(errno);

    // The entry would move to the spelling that stays, but its file cannot go.
    EXPECT_EQ(DeleteRunValue(HKEY_LOCAL_MACHINE, "Other"), ERROR_CANTWRITE);
    EXPECT_EQ(Entries(), QStringList{"Other.desktop"}) << "the file written before the failure is gone again";
    EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, kRun, "Other").data, Sz("/usr/bin/a"));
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
