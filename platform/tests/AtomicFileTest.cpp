/*
 * Tests atomic rewrite, copy and append under hard conditions: a full tmpfs, a folder the writer
 * may not add files to, secret files other users may hold open, the longest legal names, and
 * symlinks. Most cases make the call and then read back the target's bytes, its mode and the
 * folder's listing. In the closed-folder cases the writer runs as an unprivileged child process,
 * and the parent opens the folder again before it checks. Table-driven cases name themselves with
 * SCOPED_TRACE, so a failure shows its label.
 */
#include "platform/AtomicFile.h"
#include "platform/TemporaryName.h"
#include "platform/TextFile.h"

#include "OpenElsewhere.h"
#include "RawFiles.h"
#include "TestHome.h"
#include "TmpfsMount.h"
#include "Unprivileged.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace {

using rawfile::bytesOf;
using rawfile::entriesOf;
using rawfile::modeOf;
using rawfile::writeRaw;

// Lets the unprivileged child reach and own what the parent prepared.
void handToChild(const QString& path)
{
    // Only root may chown. As any other user the call is skipped, and a failed chown is ignored.
    if (::geteuid() == 0)
        (void)::chown(QFile::encodeName(path).constData(), kUnprivilegedId, kUnprivilegedId);
}

// Reads whatever `fd` holds now, from its first byte.
QByteArray readFrom(int fd)
{
    QByteArray bytes;
    char piece[4096];
    // Each pread starts at the count of bytes read so far, so the descriptor's own offset never
    // moves and the read always begins at byte 0; it stops at end of file or on an error.
    for (ssize_t n; (n = ::pread(fd, piece, sizeof piece, bytes.size())) > 0;)
        bytes.append(piece, n);
    return bytes;
}

// Everything that comes through a pipe until its writer closes it.
QByteArray drain(int fd)
{
    QByteArray bytes;
    char piece[4096];
    // read answers 0 only once every write end of the pipe is closed, so the caller closes its own
    // copy first, as the lease test does.
    for (ssize_t n; (n = ::read(fd, piece, sizeof piece)) > 0;)
        bytes.append(piece, n);
    return bytes;
}

// A full tmpfs as the folder written to, with one file in it.
class FullDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        QW_SKIP_WITHOUT_TMPFS(disk);
    }
    // Puts the old file in place (or none) and fills the disk.
    void prepare(const std::optional<QByteArray>& old)
    {
        // Every case starts from an emptied disk and a removed target, so the old file is written
        // before the disk is filled up again.
        disk.Empty();
        QFile::remove(target);
        if (old)
            writeRaw(target, *old);
        ASSERT_TRUE(disk.Fill());
    }
    void expectUnchanged(const std::optional<QByteArray>& old)
    {
        // bytesOf answers nothing for a missing file, so the "no file yet" case checks that the
        // target was never created.
        EXPECT_EQ(bytesOf(target), old);
        // No temporary file is left behind to use up the last room.
        EXPECT_EQ(entriesOf(disk.path()), old ? QStringList({".filler", "file"}) : QStringList({".filler"}));
    }

    TestHome home;
    TmpfsMount disk{home.file("disk")};
    QString target = home.file("disk/file");
};

TEST_F(FullDisk, RewriteFailsAndKeepsEveryOldByte)
{
    // A rewrite must fail whether it grows or shrinks the file, fills a whole page, goes past the
    // write buffer, creates a new file, or writes a secret with links refused.
    const struct {
        const char* label;
        std::optional<QByteArray> old;
        QByteArray fresh;
        qw::WriteOptions options;
    } cases[] = {
        {"a small store", QByteArray("(2030-1-1 8:00)a\r\n\r\n"), "(2030-1-1 8:00)a\r\n(2030-1-2 8:00)b\r\n\r\n", {}},
        {"rewritten smaller", QByteArray("a\r\nb\r\n"), "\r\n", qw::FileAccess::OwnerOnly},
        {"a whole page", QByteArray(4096, 'o'), QByteArray(4096, 'n'), {}},
        {"larger than the write buffer", QByteArray("old"), QByteArray(40000, 'n'), {}},
        {"no file yet", std::nullopt, "new\r\n", qw::FileAccess::OwnerOnly},
        {"a tool's own file", QByteArray("\r\n"), "secret", {qw::FileAccess::Secret, qw::LinkRule::Refuse, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        prepare(c.old);
        // Every case expects false, and expectUnchanged then checks both the target's bytes and
        // the folder listing.
        EXPECT_FALSE(qw::RewriteFileAtomically(target, c.fresh, c.options));
        expectUnchanged(c.old);
    }
}

TEST_F(FullDisk, CopyFailsAndKeepsTheOldTarget)
{
    const QString source = home.file("source");
    writeRaw(source, QByteArray(3000, 's'));
    prepare(QByteArray("old picture"));
    // The 3000-byte source cannot land on the full disk, so the old 11-byte target must stay as it
    // was.
    EXPECT_FALSE(qw::CopyFileBytes(source, target));
    expectUnchanged(QByteArray("old picture"));
}

TEST_F(FullDisk, AppendFailsWholeAndCutsBackWhatFitted)
{
    const struct {
        const char* label;
        std::optional<QByteArray> old;
    } cases[] = {
        {"room for part of it", QByteArray(4090, 'c')},  // 6 of 12 bytes fit in the last page
        {"no room at all", QByteArray(4096, 'c')},
        {"no file yet", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        prepare(c.old);
        // Twelve bytes that are not ASCII. In the first case 4090 + 6 fills the 4096-byte page, so
        // half of them fit, and those must be cut back again.
        EXPECT_FALSE(qw::AppendToFile(target, "\xD6\xD0\xCE\xC4\xC3\xDC\xC2\xEB\xB2\xE2\xCA\xD4"));
        expectUnchanged(c.old);
    }
}

// A folder the user may not add files to, holding files they may write.
class ClosedFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The child must reach the folder as another user.
        ASSERT_EQ(::chmod(QFile::encodeName(home.root()).constData(), 0755), 0);
        ASSERT_TRUE(QDir().mkpath(folder));
        handToChild(folder);
    }
    // Opens the folder again, so that nothing is left unwritable when a test stops while the
    // folder is closed.
    void TearDown() override { ::chmod(QFile::encodeName(folder).constData(), 0755); }

    QString put(const QString& name, const QByteArray& bytes, unsigned mode)
    {
        const QString path = folder + "/" + name;
        writeRaw(path, bytes, mode);
        handToChild(path);
        return path;
    }
    // 0555 lets the child list and enter the folder but not add or remove names, so no temporary
    // file can be made beside the target.
    void close() { ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0); }

    TestHome home;
    QString folder = home.file("closed");
};

TEST_F(ClosedFolder, AnExistingWritableFileIsWrittenInPlace)
{
    const QString source = put("source", "copied bytes", 0644);
    // A file the child may write is written in place and keeps its own mode. A 0444 file fails,
    // and so does a missing file, which a closed folder cannot take.
    const struct {
        const char* label;
        const char* name;
        unsigned mode;
        std::function<bool(const QString&)> write;
        QByteArray expected;
        bool written;
    } cases[] = {
        {"a longer content", "longer", 0640,
         [](const QString& p) { return qw::RewriteFileAtomically(p, "new and longer content"); },
         "new and longer content", true},
        {"a shorter content", "shorter", 0604,
         [](const QString& p) { return qw::RewriteFileAtomically(p, "new", qw::FileAccess::OwnerOnly); }, "new", true},
        {"a copy", "copy", 0644, [&](const QString& p) { return qw::CopyFileBytes(source, p); }, "copied bytes", true},
        {"a read-only file", "readonly", 0444, [](const QString& p) { return qw::RewriteFileAtomically(p, "new"); },
         "old content", false},
        {"no file yet", nullptr, 0, [](const QString& p) { return qw::RewriteFileAtomically(p, "new"); }, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = c.name ? put(c.name, "old content", c.mode) : folder + "/missing";
        close();
        // The child answers 1 on success and 0 on failure; the folder is opened again right after,
        // so the parent can read it back.
        EXPECT_EQ(RunUnprivileged([&] { return c.write(path) ? 1 : 0; }), c.written ? 1 : 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        EXPECT_EQ(bytesOf(path), c.name ? std::optional<QByteArray>(c.expected) : std::nullopt);
        if (c.name) {
            // Writing in place keeps each file's mode even under OwnerOnly: the "shorter" file
            // stays 0604.
            EXPECT_EQ(modeOf(path), c.mode);
        }
    }
    // Only the five files put there remain: no temporary is left, and "missing" was never created.
    EXPECT_EQ(entriesOf(folder), QStringList({"copy", "longer", "readonly", "shorter", "source"}));
}

TEST_F(ClosedFolder, InPlaceOnAFullDiskFailsBeforeTouchingTheOldBytes)
{
    // The tmpfs is mounted over the closed folder, and the mount's root is handed to the child
    // again.
    TmpfsMount disk(folder);
    QW_SKIP_WITHOUT_TMPFS(disk);
    handToChild(folder);
    // The old bytes fill exactly one 4096-byte page, so 6000 new bytes would need a second page.
    const QByteArray old(4096, 'o');
    const QString path = put("picture.bmp", old, 0644);
    ASSERT_TRUE(disk.Fill());
    close();

    // Growing needs a page the disk no longer has.
    EXPECT_EQ(RunUnprivileged([&] { return qw::RewriteFileAtomically(path, QByteArray(6000, 'n')) ? 1 : 0; }), 0);
    EXPECT_EQ(bytesOf(path), old);
    // The same length fits in the pages the file already has.
    EXPECT_EQ(RunUnprivileged([&] { return qw::RewriteFileAtomically(path, QByteArray(4096, 'n')) ? 1 : 0; }), 1);
    EXPECT_EQ(bytesOf(path), QByteArray(4096, 'n'));
}

TEST_F(ClosedFolder, ASecretInPlaceIsTheWritersAloneFromItsFirstByte)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "writing and reading as two other users needs root";
    const QString ownFile = put("own", "old content", 0644);
    // Only the writer's own regular file takes the secret. Another user's file, even one writable
    // by all, and a link to the writer's own file are both refused before the first byte, and
    // their bytes and mode stay as they were.
    const struct {
        const char* label;
        const char* name;
        std::optional<unsigned> owner;  // none: a link to the writer's own file
        unsigned mode;
        bool written;
    } cases[] = {
        {"the writer's own file", "KvtTemp.tmp", kUnprivilegedId, 0644, true},
        {"another user's file it may write", "PassTmp.kvt", kOtherUserId, 0666, false},
        {"a link to the writer's own file", "KvtPa.tmp", std::nullopt, 0644, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QString path = folder + "/" + c.name;
        if (c.owner) {
            path = put(c.name, "old content", c.mode);
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), *c.owner, *c.owner), 0);
        } else {
            ASSERT_EQ(::symlink("own", QFile::encodeName(path).constData()), 0);
        }
        close();
        // The writer stops dead in the middle of the write, as a crash stops it.
        const int outcome = RunUnprivileged([&] {
            qw::AtomicFile file(path, {qw::FileAccess::Secret, qw::LinkRule::Refuse, true});
            if (!file.device())
                return 0;
            // After the flush the child kills itself with SIGKILL before any Commit, so no cleanup
            // code runs.
            if (!file.device()->write("the secret") || !file.device()->flush())
                return 2;
            ::kill(::getpid(), SIGKILL);
            return 3;
        });
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        if (c.written) {
            EXPECT_EQ(outcome, -1);
            // The 10-byte secret lands over 11 old bytes, so without a cut the file reads "the
            // secrett"; the check therefore looks only at the start.
            EXPECT_TRUE(bytesOf(path).value_or("").startsWith("the secret"));
            // The file is already 0600 while the write is cut off, so another user's open is
            // refused.
            EXPECT_EQ(modeOf(path), 0600u);
            const auto refusedToRead = [&] { return ::open(QFile::encodeName(path).constData(), O_RDONLY) < 0; };
            EXPECT_EQ(RunAsUser(kOtherUserId, refusedToRead), 1) << "another user can read the secret";
        } else {
            EXPECT_EQ(outcome, 0) << "refused before the first byte";
            EXPECT_EQ(bytesOf(path), QByteArray("old content"));
            EXPECT_EQ(modeOf(c.owner ? path : ownFile), c.mode);
        }
    }
}

// Shared by the secret-writing tests below.
const qw::WriteOptions kSecret{qw::FileAccess::Secret, qw::LinkRule::Refuse, true};

TEST_F(ClosedFolder, ASecretIsNotWrittenInPlaceWhileAnotherUserHasTheFileOpen)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "writing and reading as two other users needs root";
    for (const char* name : {"KvtTemp.tmp", "PassTmp.kvt"}) {
        SCOPED_TRACE(name);
        const QString path = put(name, "old content", 0644);
        // Opened while the file was open to all, maybe days ago.
        OpenElsewhere reader(path, O_RDONLY, kOtherUserId);
        ASSERT_TRUE(reader.opened());
        close();
        const int written = RunUnprivileged([&] { return qw::RewriteFileAtomically(path, "the secret", kSecret) ? 1 : 0; });
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        // An earlier reader could read whatever the file holds later, so the write is refused for
        // both names and leaves the mode at 0644.
        EXPECT_EQ(written, 0) << "written while another user could read it";
        EXPECT_EQ(reader.Read(), QByteArray("old content"));
        EXPECT_EQ(bytesOf(path), QByteArray("old content"));
        EXPECT_EQ(modeOf(path), 0644u) << "a refused write changes nothing";
    }

    // Once nobody else has it open, the user's own file takes the secret.
    const QString path = folder + "/KvtTemp.tmp";
    close();
    // The reader was local to each round and is closed by now, so the same write succeeds and sets
    // 0600.
    EXPECT_EQ(RunUnprivileged([&] { return qw::RewriteFileAtomically(path, "the secret", kSecret) ? 1 : 0; }), 1);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_EQ(bytesOf(path), QByteArray("the secret"));
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST_F(ClosedFolder, AnOpenWhileASecretIsWrittenInPlaceGetsTheOldBytesBack)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "writing as another user needs root";
    const QString path = put("PassTmp.kvt", "old content", 0644);
    close();
    // 0: the write failed and the opener read the old bytes.
    const int outcome = RunUnprivileged([&] {
        qw::AtomicFile file(path, kSecret);
        if (!file.device() || file.device()->write("the secret") != 10 || !file.device()->flush())
            return 1;
        int answer[2];
        if (::pipe(answer) != 0)
            return 1;
        const pid_t opener = ::fork();
        if (opener == 0) {
            ::close(answer[0]);
            ::close(file.device()->handle());  // the writer's, not the opener's
            // Anyone who may open it, here the writer's own other process.
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            // "<refused>" marks a failed open, so a refusal can be told apart from the old bytes
            // and the new ones.
            const QByteArray seen = fd < 0 ? QByteArray("<refused>") : readFrom(fd);
            (void)!::write(answer[1], seen.constData(), seen.size());
            ::_exit(0);
        }
        ::close(answer[1]);
        // The opener waits on the writer now.
        const QDeadlineTimer deadline(10000);
        // Waits up to 10 seconds until F_GETLEASE on the writer's descriptor stops answering
        // F_WRLCK, which happens once the opener's open has started to break the write lease.
        while (::fcntl(file.device()->handle(), F_GETLEASE) == F_WRLCK && !deadline.hasExpired())
            ::usleep(1000);
        const bool committed = file.Commit();
        const QByteArray seen = drain(answer[0]);
        ::waitpid(opener, nullptr, 0);
        // 2 means the secret was committed despite the opener; 3 means the commit failed but the
        // opener saw other bytes than the old ones; 1 above means the setup failed.
        return committed ? 2 : seen == "old content" ? 0 : 3;
    });
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(bytesOf(path), QByteArray("old content"));
}

TEST(FileModes, NewFilesTakeTheirAccessAndOldFilesKeepTheirMode)
{
    TestHome home;
    // umask 027 clears group write and every bit for others, so a new Normal file comes out 0640,
    // as 0666 masked by 027.
    const mode_t umaskBefore = ::umask(027);
    // An old file keeps its mode, except under Secret, which turns even an old 0644 file into
    // 0600.
    const struct {
        const char* label;
        std::optional<unsigned> oldMode;
        qw::FileAccess access;
        unsigned mode;
    } cases[] = {
        {"new, normal", std::nullopt, qw::FileAccess::Normal, 0640},
        {"new, owner-only", std::nullopt, qw::FileAccess::OwnerOnly, 0600},
        {"new, secret", std::nullopt, qw::FileAccess::Secret, 0600},
        {"old, normal", 0664u, qw::FileAccess::Normal, 0664},
        {"old, owner-only", 0644u, qw::FileAccess::OwnerOnly, 0644},
        {"old, secret", 0644u, qw::FileAccess::Secret, 0600},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = home.file(QString::number(++n));
        if (c.oldMode)
            writeRaw(path, "old", *c.oldMode);
        EXPECT_TRUE(qw::RewriteFileAtomically(path, "new", c.access));
        EXPECT_EQ(modeOf(path), c.mode);
    }
    ::umask(umaskBefore);
}

TEST(LongNames, ATargetOfTheLongestLegalNameIsWritten)
{
    TestHome home;
    const QString zhang = QStringLiteral("张");  // three bytes in a file name
    // 255 bytes is the longest name, so the temporary has to shorten the target's name to make
    // room for its suffix. 85 three-byte characters make 255 bytes, and "ab" plus 84 of them make
    // 254 bytes, so a cut at a fixed byte count falls inside a character.
    const struct {
        const char* label;
        QString name;
    } cases[] = {
        {"249 bytes", QString(249, 'a')},
        {"255 bytes", QString(255, 'n')},
        {"85 Chinese characters", zhang.repeated(85)},
        {"a cut that falls inside a character", "ab" + zhang.repeated(84)},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString folder = home.file(QString::number(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + "/" + c.name;
        writeRaw(path, "old");
        qw::AtomicFile file(path, qw::FileAccess::OwnerOnly, 3);
        ASSERT_TRUE(file.device());
        ASSERT_EQ(file.device()->write("new"), 3);
        // The temporary file beside it: a legal name, recognisably the target's.
        QStringList temporaries = entriesOf(folder);
        temporaries.removeOne(c.name);
        ASSERT_EQ(temporaries.size(), 1);
        const QString temporary = temporaries.first();
        const auto suffix = qsizetype(qw::kTemporarySuffix.size());
        EXPECT_LE(temporary.toUtf8().size(), 255);
        EXPECT_FALSE(temporary.contains(QChar::ReplacementCharacter)) << "a character was cut in half";
        EXPECT_TRUE(c.name.startsWith(temporary.chopped(suffix))) << temporary.toStdString();
        // The temporary is a prefix of the target's name plus kTemporarySuffix. The prefix may
        // lose at most two bytes more than the suffix needs, which is the most that backing out of
        // a three-byte character takes.
        EXPECT_GE(temporary.chopped(suffix).toUtf8().size(), 255 - suffix - 2);
        EXPECT_TRUE(qw::IsTemporaryNameOf(temporary.toStdString(), c.name.toStdString(), 255))
            << "the cleanup would not know it";
        ASSERT_TRUE(file.Commit());
        EXPECT_EQ(bytesOf(path), QByteArray("new"));
        // Commit has renamed the temporary over the target, so the folder lists only the target's
        // name.
        EXPECT_EQ(entriesOf(folder), QStringList{c.name});
    }
}

TEST(FileLinks, AFollowedLinkStaysALinkToTheRewrittenFile)
{
    TestHome home;
    writeRaw(home.file("real"), "old");
    // "link" is a relative symlink to "real" in the same folder.
    ASSERT_EQ(::symlink("real", QFile::encodeName(home.file("link")).constData()), 0);
    // The rewrite goes through the link: "real" takes the new bytes, and "link" must still be a
    // symlink afterwards, not a plain file put in its place.
    ASSERT_TRUE(qw::RewriteFileAtomically(home.file("link"), "new"));
    EXPECT_EQ(bytesOf(home.file("real")), QByteArray("new"));
    EXPECT_TRUE(QFileInfo(home.file("link")).isSymLink());
}

}  // namespace
