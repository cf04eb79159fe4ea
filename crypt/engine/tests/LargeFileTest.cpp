/*
 * Writes random bytes of several sizes to a file and checks that ReadLargeFile returns them whole
 * with status Ok. It then checks the status for a path that does not exist (Missing) and for a
 * folder and a FIFO (Failed).
 */
#include "crypt/engine/LargeFile.h"

#include "TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <sys/stat.h>

namespace {

// True only when the file opened and every byte was written; a short write counts as failure.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(LargeFile, ReadsWholeFilesOfEverySize)
{
    TestHome home;
    // A fixed seed gives the same bytes on every run, so a failure repeats.
    QRandomGenerator random(5);
    // Empty, one byte, and more than two of the 8 MiB slices with a ragged end.
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype((16 << 20) + 123)}) {
        SCOPED_TRACE(size);
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& c : bytes)
            c = char(random.bounded(256));
        // Every size reuses one path; opening WriteOnly truncates, so no bytes of an earlier size
        // remain in the file.
        const QString path = home.file(QStringLiteral("plain.bin"));
        ASSERT_TRUE(WriteFile(path, bytes));
        const qw::FileBytes read = qw::ReadLargeFile(path);
        EXPECT_EQ(read.status, qw::ReadStatus::Ok);
        EXPECT_TRUE(read.bytes == bytes);
    }
}

TEST(LargeFile, MissingAndSpecialFilesAreNotRead)
{
    TestHome home;
    EXPECT_EQ(qw::ReadLargeFile(home.file(QStringLiteral("absent"))).status, qw::ReadStatus::Missing);
    ASSERT_TRUE(QDir(home.root()).mkdir(QStringLiteral("folder")));
    // A folder exists, so it is reported as Failed rather than Missing.
    EXPECT_EQ(qw::ReadLargeFile(home.file(QStringLiteral("folder"))).status, qw::ReadStatus::Failed);
    // A FIFO would block a reader forever.
    const QString fifo = home.file(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(qw::ReadLargeFile(fifo).status, qw::ReadStatus::Failed);
}

}  // namespace
