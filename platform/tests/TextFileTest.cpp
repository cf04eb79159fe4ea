/*
 * Checks the text-file helpers: splitting bytes into lines on either ending or on CR LF only, and
 * reading store files into decoded lines kept beside their raw bytes. It also checks that a failed
 * rewrite leaves the old file whole, owner-only modes, joining in the code page, appends and
 * copies, and an append that races another program's. writeRaw and readRaw go through QFile
 * directly, so setup and checks do not depend on the code under test.
 */
#include "platform/TextFile.h"

#include "OpenElsewhere.h"
#include "SyscallStop.h"
#include "TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A failed open ends only this helper through ASSERT_TRUE; the calling test goes on.
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty.
QByteArray readRaw(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file's bytes and the lines a reader makes of them.
struct LineCase {
    QByteArray data;
    QList<QByteArray> lines;
};

// A final line end adds no empty line, yet "\r\n" alone is one empty line; a lone CR stays inside
// its line.
TEST(TextFile, SplitsLinesOfEitherEnding)
{
    const LineCase cases[] = {
        {"", {}},
        {"\r\n", {""}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\n\r\nb\r\n\r\n", {"a", "", "b", ""}},
        {"a\rb\n", {"a\rb"}},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(qw::SplitLines(c.data), c.lines) << c.data.toStdString();
}

// Only CR LF ends a line: in "\n\r\r\n\n" the first line is "\n\r", and the trailing LF, with no
// CR before it, is a last line of its own.
TEST(TextFile, StoreLinesEndAtCrLfOnly)
{
    const LineCase cases[] = {
        {"", {}},
        {"\r\n", {""}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\r\n", {"a\nb"}},
        {"a\rb\r\nc\n", {"a\rb", "c\n"}},
        {"a\r\n\r\nb\r\n\r\n", {"a", "", "b", ""}},
        {"\n\r\r\n\n", {"\n\r", "\n"}},
        {"\n\r\nab\r\r\r\n", {"\n", "ab\r\r"}},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(qw::SplitCrLfLines(c.data), c.lines) << c.data.toHex().toStdString();
        // The decoded text splits alike.
        const QString text = QString::fromLatin1(c.data);
        // fromLatin1 and toLatin1 map each byte to one character and back, so both splitters see
        // the same positions.
        QList<QByteArray> lines;
        qw::ForEachCrLfLine(QStringView(text), [&lines](QStringView line) { lines.append(line.toLatin1()); });
        EXPECT_EQ(lines, c.lines) << c.data.toHex().toStdString();
    }
}

TEST(TextFile, ReadsMissingRegularAndSpecialFiles)
{
    TestHome home;
    EXPECT_EQ(qw::ReadStoreLines(home.file("none.dat")).status, qw::ReadStatus::Missing);

    // The empty middle line comes from CR LF CR LF; the bare LF of "x\ny" stays inside the last
    // line.
    writeRaw(home.file("a.dat"), "(2011-1-23 8:05)\xBF\xAA\xBB\xE1\r\n\r\nx\ny");
    const qw::StoreLines lines = qw::ReadStoreLines(home.file("a.dat"));
    ASSERT_EQ(lines.status, qw::ReadStatus::Ok);
    EXPECT_EQ(lines.lines, QStringList({QStringLiteral("(2011-1-23 8:05)开会"), "", "x\ny"}));
    EXPECT_EQ(lines.bytes, QList<QByteArray>({"(2011-1-23 8:05)\xBF\xAA\xBB\xE1", "", "x\ny"}));

    // A FIFO and the directory itself must both report Failed, not Missing.
    ASSERT_EQ(mkfifo(home.file("fifo").toLocal8Bit().constData(), 0600), 0);
    EXPECT_EQ(qw::ReadFileBytes(home.file("fifo")).status, qw::ReadStatus::Failed);
    EXPECT_EQ(qw::ReadFileBytes(home.root()).status, qw::ReadStatus::Failed);
}

// Invalid lead bytes must not swallow the CR LF after them; only the first character of each
// decoded line is checked, since the text made from invalid bytes is left open.
TEST(TextFile, StoreLinesWithInvalidBytesKeepTheirEnds)
{
    TestHome home;
    // Lead bytes without their trail, right before a line end or at the end.
    const QByteArray data("a\x81\r\nb\xFE\r\n\x81\x30\r\nc\x81");
    writeRaw(home.file("s.dat"), data);
    const qw::StoreLines read = qw::ReadStoreLines(home.file("s.dat"));
    ASSERT_EQ(read.bytes, QList<QByteArray>({"a\x81", "b\xFE", "\x81\x30", "c\x81"}));
    ASSERT_EQ(read.lines.size(), 4);
    EXPECT_TRUE(read.lines[0].startsWith(u'a'));
    EXPECT_TRUE(read.lines[1].startsWith(u'b'));
    EXPECT_TRUE(read.lines[3].startsWith(u'c'));
}

TEST(TextFile, FailedRewriteLeavesOldFileWhole)
{
    TestHome home;
    const QString path = home.file("WinEvent.dat");
    ASSERT_TRUE(qw::RewriteFileAtomically(path, "old\r\n"));
    // Only the next write fails; the old content survives it, and the successful rewrite
    // afterwards shows that the injected failure was used up.
    qw::InjectWriteFailures(1);
    EXPECT_FALSE(qw::RewriteFileAtomically(path, "new\r\n"));
    EXPECT_EQ(readRaw(path), "old\r\n");
    EXPECT_FALSE(qw::RewriteFileAtomically(home.file("no/such/folder/x"), "new"));
    EXPECT_TRUE(qw::RewriteFileAtomically(path, "new\r\n"));
    EXPECT_EQ(readRaw(path), "new\r\n");
}

TEST(TextFile, OwnerOnlyFilesAreCreated0600)
{
    TestHome home;
    ASSERT_TRUE(qw::RewriteFileAtomically(home.file("secret"), "s", qw::FileAccess::OwnerOnly));
    ASSERT_TRUE(qw::AppendToFile(home.file("appended"), "s", qw::FileAccess::OwnerOnly));
    for (const char* name : {"secret", "appended"}) {
        struct stat info {};
        ASSERT_EQ(stat(home.file(name).toLocal8Bit().constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
}

TEST(TextFile, JoinsLinesWithCrLfInTheCodePage)
{
    // Every line, the last one too, is followed by CR LF, so an empty last line becomes a bare
    // "\r\n".
    EXPECT_EQ(qw::JoinCrLfLines({QStringLiteral("中"), ""}), QByteArray("\xD6\xD0\r\n\r\n"));
}

TEST(TextFile, AppendAndCopy)
{
    TestHome home;
    ASSERT_TRUE(qw::AppendToFile(home.file("a"), "1"));
    ASSERT_TRUE(qw::AppendToFile(home.file("a"), "2"));
    ASSERT_TRUE(qw::CopyFileBytes(home.file("a"), home.file("b")));
    EXPECT_EQ(readRaw(home.file("b")), "12");
    // A failed copy leaves the existing target as it was.
    EXPECT_FALSE(qw::CopyFileBytes(home.file("missing"), home.file("b")));
    EXPECT_EQ(readRaw(home.file("b")), "12");
}

// Another program appends to the file just as we do: what we append goes
// after its line, whole, and we are told where; nothing of it is overwritten.
TEST(TextFile, AnAppendGoesAfterWhatAnotherProgramAppendedMeanwhile)
{
    TestHome home;
    const QString path = home.file("app.log");
    writeRaw(path, "line 1\n");
    // The run may stop at a write or pwrite64 call. The second callable plays the other program
    // appending its line, and the third is the append under test, whose offset becomes the result,
    // with 255 meaning it failed.
    const StoppedRun run = RunAsUserStoppedAt(
        ::getuid(),
        [](const SystemCall& call) { return call.number == SYS_write || call.number == SYS_pwrite64; },
        [&] {
            OpenElsewhere program(path, O_WRONLY | O_APPEND);
            EXPECT_TRUE(program.Write("line 2\n"));
        },
        [&] {
            qint64 at = -1;
            return qw::AppendToFile(path, "XYZ", qw::FileAccess::Normal, &at) ? static_cast<int>(at) : 255;
        });
    // whyNot is set when the race cannot be staged here; the test is then skipped, not failed.
    if (!run.whyNot.isEmpty())
        GTEST_SKIP() << run.whyNot.toStdString();
    ASSERT_TRUE(run.stopped);
    EXPECT_EQ(run.result, 14);
    EXPECT_EQ(readRaw(path), "line 1\nline 2\nXYZ");
}

}  // namespace
