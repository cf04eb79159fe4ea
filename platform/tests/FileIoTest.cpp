/*
 * Checks qw::CutOutAt, which removes count bytes at offset from a file open for reading and
 * writing and moves everything after them up, so the file gets shorter. Each case writes the file
 * afresh, opens it, cuts, closes it, then compares the whole content, covering the start, middle
 * and end, a tail longer than one piece of the move, a zero count and a range past the end.
 */
#include "platform/FileIo.h"

#include "RawFiles.h"
#include "TestHome.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(FileIo, CutOutAtTakesTheBytesOutAndMovesWhatFollowsUp)
{
    TestHome home;
    // Longer than one piece of the move, and not a whole number of them.
    QByteArray longTail;
    // A repeating alphabet, so a piece moved to the wrong place shows as letters out of order.
    for (int i = 0; i < 150000; ++i)
        longTail += static_cast<char>('a' + i % 26);
    // A zero count succeeds and changes nothing; a range past the end, such as 3 bytes at offset 5
    // of a 7-byte file, returns false and leaves the file as it was.
    const struct {
        const char* label;
        QByteArray content;
        qint64 offset;
        qint64 count;
        bool cut;
        QByteArray after;
    } cases[] = {
        {"in the middle", "line 1\nXYZline 2\n", 7, 3, true, "line 1\nline 2\n"},
        {"at the end", "line 1\nXYZ", 7, 3, true, "line 1\n"},
        {"at the start", "XYZline 1\n", 0, 3, true, "line 1\n"},
        {"before a long tail", "head" + QByteArray("XYZ") + longTail, 4, 3, true, "head" + longTail},
        {"nothing", "line 1\n", 3, 0, true, "line 1\n"},
        {"past the end", "line 1\n", 5, 3, false, "line 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = home.file("file.bin");
        rawfile::writeRaw(path, c.content);
        // The descriptor must allow writing as well as reading, since the bytes after the cut are
        // read and written back through it.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(qw::CutOutAt(fd, c.offset, c.count), c.cut);
        ::close(fd);
        EXPECT_EQ(rawfile::bytesOf(path), c.after);
    }
}

}  // namespace
