/*
 * Tests the event store on disk: where it lives, how its bytes split into lines, how one day's
 * lines are picked out, and how the two rewrites lay out the file. Each test gets its own
 * TestHome, whose data root holds the store. writeStore puts raw bytes there and storeBytes reads
 * them back, so the tests compare the file byte for byte. Reads go through ReadEventStore, which
 * drops empty lines, and ReadEventStoreAllLines, which keeps them. Failing rewrites are forced
 * with InjectWriteFailures.
 */
#include "app/planner/EventStore.h"
#include "app/planner/tests/StoreText.h"

#include "TestHome.h"
#include "platform/CodePage.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace qw {
namespace {

class EventStoreTest : public ::testing::Test {
protected:
    // Writes the bytes exactly as given, with no encoding and no line ending added, so a test can
    // build any file it needs. QFile closes when `file` leaves scope, so the bytes are on disk
    // before the test reads them.
    void writeStore(const QByteArray& bytes)
    {
        QFile file(EventStorePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray storeBytes() const { return ReadFileBytes(EventStorePath()).bytes; }

    // The store lives under this home's data root. MissingStoreIsEmpty reads before anything is
    // written and expects to find no lines.
    TestHome home;
};

TEST_F(EventStoreTest, LivesInTheDataRoot)
{
    EXPECT_EQ(EventStorePath(), home.dataRoot() + "/WinEvent.dat");
}

TEST_F(EventStoreTest, MissingStoreIsEmpty)
{
    // A missing file counts as a successful read with no lines, unlike an unreadable one.
    const EventStoreRead read = ReadEventStore();
    EXPECT_TRUE(read.ok);
    EXPECT_TRUE(read.lines.isEmpty());
    EXPECT_TRUE(LoadDayEventsText(QDate(2011, 1, 23)).ok);
    EXPECT_TRUE(LoadDayEventsText(QDate(2011, 1, 23)).text.isEmpty());
}

TEST_F(EventStoreTest, ReadSkipsEmptyLinesAndKeepsFileOrder)
{
    // The CR LF pairs at the start, in the middle and at the end make three empty lines, five
    // lines in all. ReadEventStore keeps the two with text in file order, not date order.
    writeStore(ToAnsi("\r\n(2011-1-23 8:05)起床\r\n\r\n(2011-1-22 08:05)早饭\r\n\r\n"));
    EXPECT_EQ(ReadEventStore().lines,
              QStringList({"(2011-1-23 8:05)起床", "(2011-1-22 08:05)早饭"}));
    EXPECT_EQ(ReadEventStoreAllLines().lines,
              QStringList({"", "(2011-1-23 8:05)起床", "", "(2011-1-22 08:05)早饭", ""}));
}

TEST_F(EventStoreTest, LinesEndAtCrLfOnly)
{
    // Only CR LF ends a line. The lone LF in the first line and the lone CR in the last stay
    // inside their lines. The LF just before a CR LF becomes a line holding only an LF; that line
    // is not empty, so it is kept.
    writeStore(ToAnsi("(2011-1-23 8:05)起\n床\r\n\n\r\n(2011-1-23 9:05)a\rb\r\n"));
    EXPECT_EQ(ReadEventStore().lines, QStringList({"(2011-1-23 8:05)起\n床", "\n", "(2011-1-23 9:05)a\rb"}));
    // The day text follows each of the day's lines with CR LF CR LF, so a blank line stands after
    // each. The line holding only an LF has no date, so it is left out.
    EXPECT_EQ(LoadDayEventsText(QDate(2011, 1, 23)).text,
              QString("(2011-1-23 8:05)起\n床\r\n\r\n(2011-1-23 9:05)a\rb\r\n\r\n"));
}

TEST_F(EventStoreTest, RewriteEndsWithOneEmptyLine)
{
    // Each line is encoded in the ANSI code page and ended with CR LF, and one more CR LF closes
    // the file.
    ASSERT_TRUE(RewriteEventStoreText({"(2011-1-23 8:05)起床", "(2011-1-23 9:00)开会"}));
    EXPECT_EQ(storeBytes(), ToAnsi("(2011-1-23 8:05)起床\r\n(2011-1-23 9:00)开会\r\n\r\n"));
    EXPECT_EQ(ReadEventStore().lines, QStringList({"(2011-1-23 8:05)起床", "(2011-1-23 9:00)开会"}));

    // With no lines only the closing CR LF is written. It reads back as one empty line, which
    // ReadEventStore drops.
    ASSERT_TRUE(RewriteEventStoreText({}));
    EXPECT_EQ(storeBytes(), QByteArray("\r\n"));
    EXPECT_TRUE(ReadEventStore().lines.isEmpty());
}

TEST_F(EventStoreTest, FailedRewriteLeavesTheOldStoreWhole)
{
    writeStore("(2011-1-23 8:05)a\r\n\r\n");
    // Each rewrite gets one injected failure of its own. After both fail, the file must still hold
    // the bytes written above.
    InjectWriteFailures(1);
    EXPECT_FALSE(RewriteEventStoreText({}));
    InjectWriteFailures(1);
    EXPECT_FALSE(RewriteEventStoreAfterAdd(ReadEventStoreAllLines(), "(2011-1-23 9:05)b"));
    EXPECT_EQ(storeBytes(), QByteArray("(2011-1-23 8:05)a\r\n\r\n"));
}

TEST_F(EventStoreTest, UnreadableStoreIsReportedNotEmpty)
{
    // Every reader then reports ok false rather than an empty store, so a caller can tell a broken
    // store from a missing one.
    ASSERT_TRUE(QDir().mkpath(EventStorePath()));  // a folder where the file should be
    EXPECT_FALSE(ReadEventStore().ok);
    EXPECT_FALSE(ReadEventStoreAllLines().ok);
    EXPECT_FALSE(LoadDayEventsText(QDate(2011, 1, 23)).ok);
}

TEST_F(EventStoreTest, AddRewriteReversesTheOldLinesAndPutsTheNewLast)
{
    // With no store there are no old lines, so only the new line is written, with no closing empty
    // line.
    ASSERT_TRUE(RewriteEventStoreAfterAdd(ReadEventStoreAllLines(), "A"));
    EXPECT_EQ(storeBytes(), QByteArray("A\r\n"));

    writeStore("A\r\nB\r\n");
    // Worked example: the file A, B reads back as the lines A and B. The add writes them reversed
    // as B, A and puts C last.
    ASSERT_TRUE(RewriteEventStoreAfterAdd(ReadEventStoreAllLines(), "C"));
    EXPECT_EQ(storeBytes(), QByteArray("B\r\nA\r\nC\r\n"));
    // The stored lines B, A, C reversed give C, A, B, and D follows them.
    ASSERT_TRUE(RewriteEventStoreAfterAdd(ReadEventStoreAllLines(), "D"));
    EXPECT_EQ(storeBytes(), QByteArray("C\r\nA\r\nB\r\nD\r\n"));

    // After a rewrite from the list the store ends with an empty line, which an
    // add puts first.
    ASSERT_TRUE(RewriteEventStoreText({"A", "B"}));
    // The stored lines A, B and the empty line reverse to empty, B, A, so the file now starts with
    // a CR LF.
    ASSERT_TRUE(RewriteEventStoreAfterAdd(ReadEventStoreAllLines(), "C"));
    EXPECT_EQ(storeBytes(), QByteArray("\r\nB\r\nA\r\nC\r\n"));
}

TEST_F(EventStoreTest, DuplicateTestSearchesTheStoreText)
{
    // An empty line stands between the two events, as ReadEventStoreAllLines would return it.
    const QStringList stored{"(2011-1-23 8:05)起床", "", "(2011-1-24 9:00)开会讨论"};
    struct Case {
        const char* line;
        bool duplicate;
    };
    // A line counts as a duplicate whenever the store text contains it, so the beginning of a
    // stored line matches. Writing the hour differently (08 for 8) or adding a character does not
    // match.
    const Case cases[] = {
        {"(2011-1-23 8:05)起床", true},
        {"(2011-1-24 9:00)开会", true},  // the beginning of a stored line
        {"(2011-1-23 08:05)起床", false},
        {"(2011-1-23 8:05)起", true},
        {"(2011-1-24 9:00)开会讨论!", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EventStoreTextContains(stored, QString::fromUtf8(c.line)), c.duplicate) << c.line;
}

TEST_F(EventStoreTest, DayTextListsThatDaysLinesInFileOrder)
{
    // Lines of another day, without a date, or with hour 25 are left out. A month written with a
    // leading zero still matches, and text after the closing bracket is kept as written.
    writeStore(ToAnsi("(2011-1-23 9:00)开会\r\n"
                      "(2011-1-24 8:00)明天\r\n"
                      "\r\n"
                      "(2011-1-23 08:05)起床: (早)\r\n"
                      "乱写的一行\r\n"
                      "(2011-1-23 25:00)坏时间\r\n"
                      "(2011-01-23 7:00)月份带零\r\n"));
    // Lines come in file order, not time order: 9:00, then 08:05, then 7:00.
    EXPECT_EQ(LoadDayEventsText(QDate(2011, 1, 23)).text,
              QString("(2011-1-23 9:00)开会\r\n\r\n(2011-1-23 08:05)起床: (早)\r\n\r\n"
                      "(2011-01-23 7:00)月份带零\r\n\r\n"));
    EXPECT_EQ(LoadDayEventsText(QDate(2011, 1, 24)).text, QString("(2011-1-24 8:00)明天\r\n\r\n"));
    EXPECT_TRUE(LoadDayEventsText(QDate(2011, 1, 25)).text.isEmpty());
}

TEST_F(EventStoreTest, ForeignBytesAndNulsNeverBreakReading)
{
    // This input mixes bytes that are no character, NUL bytes and UTF-8 text. It must still split
    // into four lines at the CR LF pairs, and the line of two NULs is not treated as empty.
    const QByteArray bytes = QByteArrayLiteral("(2011-1-23 8:05)\xff\xfe\x00x\r\n"
                                               "\x00\x00\r\n(2011-1-23 9:00)ok\r\n"
                                               "\xc3\xa9t\xc3\xa9 (utf-8)\r\n");
    writeStore(bytes);
    const EventStoreRead read = ReadEventStore();
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.lines.size(), 4);
    EXPECT_EQ(read.lines[2], "(2011-1-23 9:00)ok");
    // Two of the four lines carry the 2011-1-23 date, so the day text holds two CR LF CR LF
    // separators.
    EXPECT_EQ(LoadDayEventsText(QDate(2011, 1, 23)).text.count("\r\n\r\n"), 2);
    // Writing the decoded lines back and reading again still gives four lines. So neither the NULs
    // nor the foreign bytes split or swallowed a line.
    ASSERT_TRUE(RewriteEventStoreText(read.lines));
    EXPECT_EQ(ReadEventStore().lines.size(), 4);
}

TEST_F(EventStoreTest, RewritesKeepTheBytesOfEveryLineTheyDoNotChange)
{
    // Bytes that are no character, a lone LF and a lone CR inside lines.
    const QByteArray old = QByteArrayLiteral("(2011-1-23 8:05)\xff\x81\r\n(2011-1-23 9:00)a\nb\rc\r\n\r\n");
    writeStore(old);
    // The add reuses the original bytes of each old line. It writes the two lines and the closing
    // empty line back reversed and encodes only the new line.
    ASSERT_TRUE(RewriteEventStoreAfterAdd(ReadEventStoreAllLines(), QStringLiteral("(2011-1-24 7:00)新")));
    EXPECT_EQ(storeBytes(), QByteArrayLiteral("\r\n(2011-1-23 9:00)a\nb\rc\r\n(2011-1-23 8:05)\xff\x81\r\n") +
                                ToAnsi(QStringLiteral("(2011-1-24 7:00)新\r\n")));

    writeStore(old);
    const EventStoreRead read = ReadEventStore();
    // read.bytes holds the raw bytes of the two non-empty lines. RewriteEventStoreBytes can then
    // reorder them around a newly encoded line and add the closing empty line, without re-encoding
    // the old ones.
    ASSERT_EQ(read.bytes.size(), 2);
    ASSERT_TRUE(RewriteEventStoreBytes({read.bytes[1], ToAnsi(QStringLiteral("(2011-1-24 7:00)新")), read.bytes[0]}));
    EXPECT_EQ(storeBytes(), QByteArrayLiteral("(2011-1-23 9:00)a\nb\rc\r\n") +
                                ToAnsi(QStringLiteral("(2011-1-24 7:00)新\r\n")) +
                                QByteArrayLiteral("(2011-1-23 8:05)\xff\x81\r\n\r\n"));
}

}  // namespace
}  // namespace qw
