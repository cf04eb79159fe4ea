/*
 * Tests that the tools' own files are opened, read or rewritten only when the path holds a plain
 * file or nothing. Each Kind in kKinds builds one thing at the path, records what OpenRegularFile
 * answers under LinkRule::Follow and LinkRule::Refuse, and records whether RewriteFileAtomically
 * replaces it. OwnFiles::make clears the path and resets the file elsewhere before each build.
 * Every check then confirms that elsewhere kept its bytes and its 0640 mode, and that no ".none"
 * file appeared beside it.
 */
#include "platform/RegularFile.h"
#include "platform/TextFile.h"

#include "RawFiles.h"
#include "TestHome.h"
#include "Unprivileged.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

namespace {

using qw::LinkRule;
using qw::OpenResult;
using rawfile::bytesOf;
using rawfile::modeOf;
using rawfile::writeRaw;

// What can stand where one of the tools' own files belongs. Each kind is
// made at `path`; `elsewhere` is a file outside that must never change.
struct Kind {
    const char* label;
    // Builds the kind at path; links point at elsewhere or at elsewhere plus ".none".
    std::function<void(const QString& path, const QString& elsewhere)> make;
    OpenResult followed;  // opened following links
    OpenResult refused;   // opened as one of the tools' own files
    bool replaced;        // rewritten as one of the tools' own files
    // Set for kinds built with chown to another user, which only root can do; the tests skip such
    // kinds for any other user.
    bool needsRoot = false;
};

const Kind kKinds[] = {
    {"a regular file", [](const QString& p, const QString&) { writeRaw(p, "own"); }, OpenResult::Opened,
     OpenResult::Opened, true},
    {"nothing", [](const QString&, const QString&) {}, OpenResult::Missing, OpenResult::Missing, true},
    // In a folder several users may write, one user's run never replaces
    // another's file (it may be their extraction not yet saved).
    {"another user's file",
     [](const QString& p, const QString&) {
         writeRaw(p, "theirs", 0600);
         ASSERT_EQ(::chown(QFile::encodeName(p).constData(), kOtherUserId, kOtherUserId), 0);
     },
     OpenResult::Opened, OpenResult::Opened, false, true},
    {"a link that leads nowhere",
     [](const QString& p, const QString& e) {
         // The link's target does not exist, so even a following open answers Refused, and nothing
         // may create that target.
         ASSERT_EQ(::symlink(QFile::encodeName(e + ".none").constData(), QFile::encodeName(p).constData()), 0);
     },
     OpenResult::Refused, OpenResult::Refused, false},
    {"a link to a file elsewhere",
     [](const QString& p, const QString& e) {
         ASSERT_EQ(::symlink(QFile::encodeName(e).constData(), QFile::encodeName(p).constData()), 0);
     },
     OpenResult::Opened, OpenResult::Refused, false},
    {"a hard link to a file elsewhere",
     [](const QString& p, const QString& e) {
         // A hard link shares elsewhere's inode: it opens when links are followed but is refused
         // as one of the tools' own files.
         ASSERT_EQ(::link(QFile::encodeName(e).constData(), QFile::encodeName(p).constData()), 0);
     },
     OpenResult::Opened, OpenResult::Refused, false},
    {"a FIFO", [](const QString& p, const QString&) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
     OpenResult::Refused, OpenResult::Refused, false},
    {"a folder", [](const QString& p, const QString&) { ASSERT_TRUE(QDir().mkdir(p)); }, OpenResult::Refused,
     OpenResult::Refused, false},
};

class OwnFiles : public ::testing::Test {
protected:
    // Removes whatever the previous kind left at the path, as a folder or a file, and rewrites
    // elsewhere with known bytes and mode 0640 before building the kind, so every round starts
    // alike.
    void make(const Kind& kind)
    {
        const QString path = at();
        if (QFileInfo(path).isDir())
            QDir().rmdir(path);
        else
            QFile::remove(path);
        writeRaw(elsewhere, "not ours", 0640);
        kind.make(path, elsewhere);
    }
    QString at() const { return home.file("KvtPa.tmp"); }
    void expectElsewhereUntouched()
    {
        EXPECT_EQ(bytesOf(elsewhere), QByteArray("not ours"));
        EXPECT_EQ(modeOf(elsewhere), 0640u);
        EXPECT_FALSE(QFileInfo::exists(elsewhere + ".none"));
    }

    TestHome home;
    // Declared after home, so home is constructed first and home.file can be called here.
    QString elsewhere = home.file("elsewhere");
};

TEST_F(OwnFiles, OpeningNeverFollowsALinkNorBlocks)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.label);
        if (kind.needsRoot && ::geteuid() != 0)
            continue;
        // Each access mode gets a freshly made kind, so a write-mode open cannot leave anything
        // behind for the next mode.
        for (const int flags : {O_RDONLY, O_WRONLY, O_RDWR}) {
            make(kind);
            EXPECT_EQ(qw::OpenRegularFile(at(), flags, LinkRule::Follow).result, kind.followed);
            EXPECT_EQ(qw::OpenRegularFile(at(), flags, LinkRule::Refuse).result, kind.refused);
            expectElsewhereUntouched();
        }
    }
}

TEST_F(OwnFiles, OnlyAMissingOrPlainFileIsWrittenOrRead)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.label);
        if (kind.needsRoot && ::geteuid() != 0)
            continue;
        make(kind);
        // Only what a plain file holds is read back: a FIFO would wait for a writer.
        const std::optional<QByteArray> before = QFileInfo(at()).isFile() ? bytesOf(at()) : std::nullopt;
        // Rewriting with LinkRule::Refuse must succeed exactly for the kinds marked replaced, and
        // the replaced file must come out 0600.
        EXPECT_EQ(qw::RewriteFileAtomically(at(), "\r\n", {qw::FileAccess::Secret, LinkRule::Refuse, false}),
                  kind.replaced);
        expectElsewhereUntouched();
        if (kind.replaced) {
            EXPECT_EQ(modeOf(at()), 0600u);
        } else if (before) {
            EXPECT_EQ(bytesOf(at()), before);
        }

        // The kind is built again because the rewrite may have replaced it.
        make(kind);
        const qw::ReadStatus read = qw::ReadOwnFileBytes(at()).status;
        // The read status follows the refused column: Opened reads Ok, Missing reads Missing, and
        // anything else reads Failed.
        EXPECT_EQ(read, kind.refused == OpenResult::Opened   ? qw::ReadStatus::Ok
                        : kind.refused == OpenResult::Missing ? qw::ReadStatus::Missing
                                                               : qw::ReadStatus::Failed);
    }
}

}  // namespace
