#include "platform/WriterCheck.h"

#include "platform/FileIo.h"

#include "OpenElsewhere.h"
#include "RawFiles.h"
#include "TestHome.h"
#include "Unprivileged.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool nobodyWrites(const QString& path) { return qw::WriterCheck(path).Hold(); }

// Other programs that hold the file open; all but the reader write it.
const struct {
    const char* label;
    int flags;
    bool writes;
} kOthers[] = {
    {"a reader", O_RDONLY, false},
    {"a program appending", O_WRONLY | O_APPEND, true},
    {"a program writing", O_WRONLY, true},
    {"a program reading and writing", O_RDWR, true},
    {"a program emptying it", O_WRONLY | O_TRUNC, true},
};

TEST(WriterCheck, AnyoneWhoHoldsTheFileOpenForWritingCounts)
{
    TestHome home;
    const QString path = home.file("log.txt");
    rawfile::writeRaw(path, "line 1\n", 0644);
    for (const auto& other : kOthers) {
        SCOPED_TRACE(other.label);
        OpenElsewhere program(path, other.flags);
        ASSERT_TRUE(program.opened());
        EXPECT_EQ(nobodyWrites(path), !other.writes);
        program.Close();
        EXPECT_TRUE(nobodyWrites(path));
        rawfile::writeRaw(path, "line 1\n", 0644);
    }

    // The caller's own descriptor for writing counts as well.
    const int own = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(own, 0);
    EXPECT_FALSE(nobodyWrites(path));
    ::close(own);
}

// While the check is held, an open for writing waits for it; one that may not
// wait fails at once, having asked all the same. Either way the check sees
// it, and nothing is written; readers go by.
TEST(WriterCheck, AnOpenForWritingWhileTheCheckIsHeldIsSeen)
{
    TestHome home;
    const QString path = home.file("log.txt");
    rawfile::writeRaw(path, "line 1\n", 0644);
    for (const auto& other : kOthers) {
        SCOPED_TRACE(other.label);
        qw::WriterCheck check(path);
        ASSERT_TRUE(check.Hold());
        ASSERT_TRUE(check.Held());
        OpenElsewhere program(path, other.flags | O_NONBLOCK);
        EXPECT_EQ(program.opened(), !other.writes);
        EXPECT_EQ(check.Held(), !other.writes);
        check.Release();
        EXPECT_FALSE(check.Held());
        EXPECT_EQ(rawfile::bytesOf(path), "line 1\n");
    }

    // Once released, writers open as ever, and a new check sees them.
    qw::WriterCheck check(path);
    ASSERT_TRUE(check.Hold());
    check.Release();
    OpenElsewhere writer(path, O_WRONLY | O_APPEND | O_NONBLOCK);
    EXPECT_TRUE(writer.opened());
    EXPECT_FALSE(check.Hold());
}

TEST(WriterCheck, ItReadsTheFileAlsoOnceNobodyMayOpenIt)
{
    TestHome home;
    const QString path = home.file("notes.txt");
    rawfile::writeRaw(path, "notes", 0644);
    qw::WriterCheck check(path);
    ASSERT_GE(check.fd(), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    EXPECT_EQ(qw::ReadAllAt(check.fd(), 3, 2), "tes");
}

TEST(WriterCheck, WhatCannotBeToldCountsAsWritten)
{
    TestHome home;
    EXPECT_FALSE(nobodyWrites(home.file("missing")));
    EXPECT_FALSE(nobodyWrites(home.root()));

    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file needs root to set up";
    ASSERT_EQ(::chmod(QFile::encodeName(home.root()).constData(), 0755), 0);
    const QString path = home.file("theirs.txt");
    rawfile::writeRaw(path, "data", 0666);
    // Nobody writes it, but a user who may not lease it cannot know.
    EXPECT_TRUE(nobodyWrites(path));
    EXPECT_EQ(RunUnprivileged([&] { return nobodyWrites(path) ? 1 : 0; }), 0);
}

}  // namespace
