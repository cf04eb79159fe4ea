/*
 * Checks the lowest layer of the store. It covers the store's path in the data root and splitting
 * the file into lines at CR LF. It also covers keeping each line's raw bytes beside its decoded
 * text, finding the first line that holds a key, gathering lines for a rewrite, and a failed
 * rewrite keeping the old file.
 */
#include "StoreFixture.h"

#include "app/contacts/ContactStore.h"
#include "platform/TextFile.h"

using qw::ReadStatus;

using ContactStore = StoreTest;

TEST_F(ContactStore, LiesInTheDataRoot)
{
    EXPECT_EQ(qw::ContactStorePath(), home.dataRoot() + "/WinPerson.dat");
}

TEST_F(ContactStore, ReadsLinesWithEmptyOnesAndAnUnendedLastLine)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    // Only CR LF ends a line: a lone LF or CR stays inside it, and a final unended line still
    // counts.
    const Case cases[] = {
        {"", {}},
        {"\r\n", {""}},
        {"A\r\n\r\nB\r\n", {"A", "", "B"}},
        {"A\r\nB", {"A", "B"}},
        {"A\nB\n\n", {"A\nB\n\n"}},  // lines end at CR LF only
        {"A\n\r\nB\rC", {"A\n", "B\rC"}},
        {"  \r\n", {"  "}},
    };
    for (const Case& c : cases) {
        WriteStore(c.bytes);
        const qw::ContactLines read = qw::ReadContactLines();
        EXPECT_EQ(read.status, ReadStatus::Ok);
        EXPECT_EQ(read.lines, c.lines) << c.bytes.toStdString();
        // One raw byte string is kept for each decoded line.
        EXPECT_EQ(read.bytes.size(), c.lines.size());
    }
}

TEST_F(ContactStore, ReportsMissingAndUnreadableStores)
{
    EXPECT_EQ(qw::ReadContactLines().status, ReadStatus::Missing);
    EXPECT_EQ(qw::FindContactLine("x").status, ReadStatus::Missing);
    MakeStoreUnusable();
    EXPECT_EQ(qw::ReadContactLines().status, ReadStatus::Failed);
    EXPECT_EQ(qw::ReadContactText().status, ReadStatus::Failed);
    EXPECT_EQ(qw::FindContactLine("x").status, ReadStatus::Failed);
    EXPECT_FALSE(qw::RewriteContactStore("x"));
}

TEST_F(ContactStore, DecodesChineseLinesAndKeepsTheirBytes)
{
    const QString line = QStringLiteral("姓名：张三 电话：1 手机： email： 住址：北京市 备注：");
    const QByteArray broken = "\x81\x20odd";  // no valid GB18030 character
    WriteStore(Gb(line) + "\r\n" + broken + "\r\n");
    const qw::ContactLines read = qw::ReadContactLines();
    ASSERT_EQ(read.lines.size(), 2);
    EXPECT_EQ(read.lines[0], line);
    EXPECT_EQ(read.bytes[0], Gb(line));
    // A line that cannot be decoded still keeps its original bytes.
    EXPECT_EQ(read.bytes[1], broken);
}

TEST_F(ContactStore, FindsTheFirstLineContainingTheKey)
{
    WriteStoreLines({"姓名：赵一 电话：1", "", "姓名：赵二 电话：12", "姓名：赵三 电话：12"});
    EXPECT_EQ(qw::FindContactLine(QStringLiteral(" 电话：12")).line, QStringLiteral("姓名：赵二 电话：12"));
    // The first match wins: 赵二 comes before 赵三, though both hold the key.
    EXPECT_EQ(qw::FindContactLine(QStringLiteral("姓名：赵")).line, QStringLiteral("姓名：赵一 电话：1"));
    EXPECT_FALSE(qw::FindContactLine(QStringLiteral("姓名：钱")).line.has_value());
}

TEST_F(ContactStore, MatchesCharactersNotBytes)
{
    // The bytes of 张三 hold those of 湃 across the character boundary.
    WriteStoreLines({"姓名：张三 电话：1"});
    ASSERT_TRUE(Gb(QStringLiteral("张三")).contains(Gb(QStringLiteral("湃"))));
    EXPECT_FALSE(qw::FindContactLine(QStringLiteral("湃")).line.has_value());
}

TEST_F(ContactStore, GathersOlderLinesReversedBeforeTheStartText)
{
    // Lines are written last to first, each with CR LF, and the start text goes at the end without
    // one. So A, B, C and R give C, B, A, then R.
    EXPECT_EQ(qw::GatherContactLines({"A", "B", "C"}, "R"), QByteArray("C\r\nB\r\nA\r\nR"));
    EXPECT_EQ(qw::GatherContactLines({"A", "", "B"}, ""), QByteArray("B\r\n\r\nA\r\n"));
    EXPECT_EQ(qw::GatherContactLines({}, "R"), QByteArray("R"));
}

TEST_F(ContactStore, RewriteEndsWithALineEndAndKeepsTheOldStoreOnFailure)
{
    // A missing final line end is added: A CR LF B becomes A CR LF B CR LF.
    ASSERT_TRUE(qw::RewriteContactStore("A\r\nB"));
    EXPECT_EQ(StoreBytes(), QByteArray("A\r\nB\r\n"));

    // After one injected write failure, the earlier content must still be intact.
    qw::InjectWriteFailures(1);
    EXPECT_FALSE(qw::RewriteContactStore("C"));
    EXPECT_EQ(StoreBytes(), QByteArray("A\r\nB\r\n"));
}
