/*
 * Checks importing a file as the contacts store and exporting the store to a file. Import copies
 * the chosen file's bytes as they are and leaves the store alone when it fails. Export drops empty
 * lines and adds an empty last line, and the exported file imports back.
 */
#include "StoreFixture.h"

#include "app/contacts/ContactTransfer.h"
#include "platform/TextFile.h"

using qw::ReadStatus;

using ContactTransfer = StoreTest;

TEST_F(ContactTransfer, ImportReplacesTheStoreWithTheFileBytes)
{
    WriteStore("a long old store\r\nwith two lines\r\n");
    // An undecodable byte and a missing line end show that import copies bytes without parsing
    // them.
    const QByteArray chosen = Gb(QStringLiteral("姓名：新")) + "\x81 no line end";
    WriteBytes(home.file("in.dat"), chosen);
    ASSERT_TRUE(qw::ImportContactStore(home.file("in.dat")));
    EXPECT_EQ(StoreBytes(), chosen);
    EXPECT_EQ(ReadBytes(home.file("in.dat")), chosen);

    // The store itself: unchanged, and a success.
    ASSERT_TRUE(qw::ImportContactStore(qw::ContactStorePath()));
    EXPECT_EQ(StoreBytes(), chosen);
}

TEST_F(ContactTransfer, ImportCreatesAMissingStore)
{
    WriteBytes(home.file("in.dat"), "x\r\n");
    ASSERT_TRUE(qw::ImportContactStore(home.file("in.dat")));
    EXPECT_EQ(StoreBytes(), QByteArray("x\r\n"));
}

TEST_F(ContactTransfer, FailedImportLeavesTheStoreAsItWas)
{
    WriteStore("old\r\n");
    WriteBytes(home.file("empty.dat"), "");
    WriteBytes(home.file("in.dat"), "new\r\n");
    // An empty file, a missing file, a directory and a write failure are each refused, and none of
    // them changes the store.
    EXPECT_FALSE(qw::ImportContactStore(home.file("empty.dat")));
    EXPECT_FALSE(qw::ImportContactStore(home.file("none.dat")));
    EXPECT_FALSE(qw::ImportContactStore(home.root()));
    qw::InjectWriteFailures(1);
    EXPECT_FALSE(qw::ImportContactStore(home.file("in.dat")));
    EXPECT_EQ(StoreBytes(), QByteArray("old\r\n"));
}

TEST_F(ContactTransfer, ExportWritesNonEmptyLinesAndAnEmptyLastLine)
{
    struct Case {
        QByteArray store;
        QByteArray exported;
    };
    const Case cases[] = {
        {"A\r\n\r\n  \r\nB", "A\r\n  \r\nB\r\n\r\n"},
        {"\r\n\r\n", "\r\n"},
        {"", "\r\n"},
        {Gb(QStringLiteral("姓名：张三\r\n")), Gb(QStringLiteral("姓名：张三\r\n\r\n"))},
    };
    for (const Case& c : cases) {
        WriteStore(c.store);
        const qw::ExportText text = qw::BuildExportText();
        ASSERT_EQ(text.status, ReadStatus::Ok);
        ASSERT_TRUE(qw::WriteExportFile(home.file("out.txt"), text.bytes));
        EXPECT_EQ(ReadBytes(home.file("out.txt")), c.exported) << c.store.toStdString();
    }
    // The exported file imports back.
    ASSERT_TRUE(qw::ImportContactStore(home.file("out.txt")));
    EXPECT_EQ(StoreBytes(), Gb(QStringLiteral("姓名：张三\r\n\r\n")));
}

TEST_F(ContactTransfer, ExportReportsAMissingStoreAndAFailedWrite)
{
    EXPECT_EQ(qw::BuildExportText().status, ReadStatus::Missing);
    // A path under folders that do not exist fails instead of creating them.
    EXPECT_FALSE(qw::WriteExportFile(home.file("no/such/folder/out.dat"), "A\r\n"));
    MakeStoreUnusable();
    EXPECT_EQ(qw::BuildExportText().status, ReadStatus::Failed);
}
