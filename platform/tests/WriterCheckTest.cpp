#include "platform/WriterCheck.h"

#include "OpenElsewhere.h"
#include "RawFiles.h"
#include "TestHome.h"
#include "Unprivileged.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(WriterCheck, AnyoneWhoHoldsTheFileOpenForWritingCounts)
{
    TestHome home;
    const QString path = home.file("log.txt");
    rawfile::writeRaw(path, "line 1\n", 0644);
    const struct {
        const char* label;
        int flags;
        bool nobodyWrites;
    } cases[] = {
        {"a reader", O_RDONLY, true},
        {"a program appending", O_WRONLY | O_APPEND, false},
        {"a program writing", O_WRONLY, false},
        {"a program reading and writing", O_RDWR, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        OpenElsewhere other(path, c.flags);
        ASSERT_TRUE(other.opened());
        EXPECT_EQ(qw::NobodyWrites(path), c.nobodyWrites);
        other.Close();
        EXPECT_TRUE(qw::NobodyWrites(path));
    }

    // The caller's own descriptor for writing counts as well.
    const int own = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(own, 0);
    EXPECT_FALSE(qw::NobodyWrites(path));
    ::close(own);
}

TEST(WriterCheck, WhatCannotBeToldCountsAsWritten)
{
    TestHome home;
    EXPECT_FALSE(qw::NobodyWrites(home.file("missing")));
    EXPECT_FALSE(qw::NobodyWrites(home.root()));

    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file needs root to set up";
    ASSERT_EQ(::chmod(QFile::encodeName(home.root()).constData(), 0755), 0);
    const QString path = home.file("theirs.txt");
    rawfile::writeRaw(path, "data", 0666);
    // Nobody writes it, but a user who may not lease it cannot know.
    EXPECT_TRUE(qw::NobodyWrites(path));
    EXPECT_EQ(RunUnprivileged([&] { return qw::NobodyWrites(path) ? 1 : 0; }), 0);
}

}  // namespace
