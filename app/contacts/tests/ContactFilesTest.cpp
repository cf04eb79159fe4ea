/*
 * Checks the file rules shared by the commands that read or write the contacts book. On a full
 * disk, each failure leaves the old files unchanged. Newly created files get owner-only
 * permissions, while rewrites keep the existing mode. A link in the store's place is refused. Each
 * test runs its commands from a table of labelled lambdas, and SCOPED_TRACE names the one that
 * fails.
 */
#include "StoreFixture.h"

#include "app/contacts/ContactListing.h"
#include "app/contacts/ContactRecord.h"
#include "app/contacts/ContactSearch.h"
#include "app/contacts/ContactTransfer.h"
#include "app/contacts/FriendEdits.h"

#include "RawFiles.h"
#include "TmpfsMount.h"

#include <QFileInfo>
#include <functional>
#include <string>
#include <unistd.h>

using qw::ContactFields;
using rawfile::modeOf;

namespace {
// Every record here has the same phone, so records differ only by name.
ContactFields Named(const QString& name) { return {name, QStringLiteral("010"), {}, {}, {}, {}}; }
}  // namespace

using ContactFiles = StoreTest;

// Every write of the contacts book on a full disk: each reports its failure
// and leaves the old file byte for byte.
TEST_F(ContactFiles, AFullDiskKeepsTheStoreAndTheExportAsTheyWere)
{
    TmpfsMount disk(home.dataRoot());
    QW_SKIP_WITHOUT_TMPFS(disk);
    const QByteArray store = Gb(qw::FormatContactRecord(Named(QStringLiteral("张三"))) + "\r\n\r\n");
    WriteStore(store);
    const QString exported = home.dataRoot() + "/export.txt";
    WriteBytes(exported, "an older export\r\n");
    WriteBytes(home.file("import.dat"), Gb(QStringLiteral("姓名：李四\r\n")));
    // The disk is filled after all setup writes, so only the commands under test meet the full
    // disk.
    ASSERT_TRUE(disk.Fill());

    const struct {
        const char* label;
        std::function<bool()> write;
    } writers[] = {
        {"add", [] { return qw::AddFriend(Named(QStringLiteral("王五"))) == qw::AddOutcome::Saved; }},
        {"modify", [] { return qw::ModifyFriend(Named(QStringLiteral("张三"))) == qw::ModifyOutcome::Saved; }},
        {"import", [&] { return qw::ImportContactStore(home.file("import.dat")); }},
        {"export", [&] { return qw::WriteExportFile(exported, qw::BuildExportText().bytes); }},
    };
    // All writers run one after another on the same full disk, so each later check also confirms
    // that the earlier failures left nothing behind.
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.label);
        EXPECT_FALSE(writer.write());
        EXPECT_EQ(StoreBytes(), store);
        EXPECT_EQ(ReadBytes(exported), QByteArray("an older export\r\n"));
    }
    // Only the filler and the two original files remain, so no failed write left a partial or
    // extra file in the data root.
    EXPECT_EQ(rawfile::entriesOf(home.dataRoot()), QStringList({".filler", "WinPerson.dat", "export.txt"}));
}

TEST_F(ContactFiles, TheBookAndItsExportsAreCreatedForTheirOwnerOnly)
{
    // With a umask of 022, default new files would be 0644, so the 0600 checked below shows the
    // mode is chosen by the code itself.
    const mode_t umaskBefore = ::umask(022);
    WriteBytes(home.file("import.dat"), "x\r\n");
    const auto modify = [] { return qw::ModifyFriend(Named(QStringLiteral("张三"))) == qw::ModifyOutcome::Saved; };
    const auto exportTo = [&] { return qw::WriteExportFile(home.file("out.txt"), "x\r\n"); };
    const struct {
        const char* label;
        std::function<bool()> create;
        std::function<bool()> rewrite;
        QString path;
    } files[] = {
        {"the store, added to", [] { return qw::AddFriend(Named(QStringLiteral("张三"))) == qw::AddOutcome::Saved; },
         modify, qw::ContactStorePath()},
        {"the store, imported", [&] { return qw::ImportContactStore(home.file("import.dat")); }, modify,
         qw::ContactStorePath()},
        {"an export", exportTo, exportTo, home.file("out.txt")},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.label);
        // The file is removed first, so create() makes a new file instead of rewriting an existing
        // one.
        QFile::remove(file.path);
        ASSERT_TRUE(file.create());
        EXPECT_EQ(modeOf(file.path), 0600u);
        // Rewritten, a file keeps the mode its owner gave it.
        ASSERT_EQ(::chmod(QFile::encodeName(file.path).constData(), 0640), 0);
        ASSERT_TRUE(file.rewrite());
        EXPECT_EQ(modeOf(file.path), 0640u);
    }
    ::umask(umaskBefore);
}

// The store is the data root's own file: a link in its place, of either
// kind, is read by no command and written by none, so that no file elsewhere
// is shown as the book or overwritten with it; the link stays as it was.
TEST_F(ContactFiles, ALinkInTheStoresPlaceIsNeverReadNorWrittenThrough)
{
    const QString elsewhere = home.file("thesis.txt");
    const QByteArray thesis = Gb(qw::FormatContactRecord(Named(QStringLiteral("张三"))) + "\r\n");
    WriteBytes(home.file("import.dat"), Gb(QStringLiteral("姓名：李四\r\n")));
    const struct {
        const char* what;
        int (*link)(const char* target, const char* path);
    } links[] = {{"a symbolic link", ::symlink}, {"a hard link", ::link}};
    const struct {
        const char* label;
        std::function<bool()> refused;
    } commands[] = {
        {"add", [] { return qw::AddFriend(Named(QStringLiteral("王五"))) == qw::AddOutcome::StoreError; }},
        {"modify", [] { return qw::ModifyFriend(Named(QStringLiteral("张三"))) == qw::ModifyOutcome::StoreError; }},
        {"exact query", [] { return qw::QueryFriend(Named(QStringLiteral("张三"))).kind == qw::QueryOutcome::StoreError; }},
        {"search", [] { return qw::SearchContacts(QString()).status == qw::ReadStatus::Failed; }},
        {"listing", [] { return qw::BuildContactListing().status == qw::ReadStatus::Failed; }},
        {"export", [] { return qw::BuildExportText().status == qw::ReadStatus::Failed; }},
        {"import", [&] { return !qw::ImportContactStore(home.file("import.dat")); }},
    };
    for (const auto& l : links) {
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(l.what) + ", " + command.label);
            // The target is rewritten and the store removed for every pair, so each command meets
            // a fresh link and an intact target.
            WriteBytes(elsewhere, thesis);
            QFile::remove(qw::ContactStorePath());
            // Both link functions take the existing target first and the new path second.
            ASSERT_EQ(l.link(QFile::encodeName(elsewhere).constData(), QFile::encodeName(qw::ContactStorePath()).constData()),
                      0);
            EXPECT_TRUE(command.refused());
            EXPECT_EQ(ReadBytes(elsewhere), thesis);
            // The symbolic link must still be a link afterwards, which shows no command replaced
            // it with a new store file.
            EXPECT_EQ(QFileInfo(qw::ContactStorePath()).isSymLink(), l.link == ::symlink);
            // The data root holds only the store's name, so no command left a temporary file
            // beside it.
            EXPECT_EQ(rawfile::entriesOf(home.dataRoot()), QStringList({"WinPerson.dat"}));
        }
    }
}
