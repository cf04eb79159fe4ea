/*
 * Checks that the hiding engine's two working files, the result and the password file in the work
 * folder, never lead a write, a chmod or a read to some other file. It also checks that a full
 * disk leaves the old working and saved files as they were, and that a user who may not write the
 * program folder works in a private folder of their own. The fixture prepares a work folder inside
 * a TestHome and puts each kind of Stranger in a working file's place. Every call that could block
 * on a FIFO goes through runWithoutBlocking, so a hang becomes a test failure. The root-only test
 * runs the whole hide, save, extract and reset cycle as an unprivileged user and then inspects
 * where the files ended up.
 */
#include "hiding/engine/WorkingFiles.h"

#include "BitmapFixtures.h"
#include "RawFiles.h"
#include "TestHome.h"
#include "TmpfsMount.h"
#include "Unprivileged.h"
#include "hiding/engine/HidingRun.h"
#include "hiding/engine/MIHS.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <unistd.h>

namespace qw {
namespace {

using rawfile::bytesOf;
using rawfile::entriesOf;
using rawfile::modeOf;
using rawfile::writeRaw;

// An interaction that ignores progress and always declines a deeper carrier, so HideInBitmap never
// waits on a person.
struct SilentRun : HideInteraction {
    void SetProgressRange(double) override {}
    void SetProgressValue(std::int64_t) override {}
    bool WantsDeeperCarrier() override { return false; }
};

// Runs `work`; should it block (on a FIFO with no reader), the test fails
// and a reader is opened so that the test can go on.
bool runWithoutBlocking(const QString& fifo, const std::function<bool()>& work)
{
    // std::launch::async puts work on its own thread, so wait_for can time out while that thread
    // is stuck in an open() of a FIFO.
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return done.get();
    ADD_FAILURE() << "blocked on " << fifo.toStdString();
    // O_NONBLOCK makes this read-side open return at once instead of waiting for a writer; the
    // reader stays open until done.get() has returned, and only then is it closed.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    const bool result = done.get();
    ::close(reader);
    return result;
}

// What a working file's name may be made to stand for by someone else; the
// file elsewhere must never be truncated, chmod'ed or read.
struct Stranger {
    // Shown through SCOPED_TRACE, so a failure names the case it came from.
    const char* label;
    // Called with the working file's path and the user's file; it must leave the working path
    // standing for that file, or fail the test.
    std::function<void(const QString& at, const QString& elsewhere)> make;
};

// Four cases. Each make uses ASSERT_EQ inside a lambda that returns void, so a failed setup
// returns only from that lambda, and the loop goes on with the next case.
const Stranger kStrangers[] = {
    {"a hard link",
     [](const QString& at, const QString& e) {
         ASSERT_EQ(::link(QFile::encodeName(e).constData(), QFile::encodeName(at).constData()), 0);
     }},
    {"a symbolic link",
     [](const QString& at, const QString& e) {
         ASSERT_EQ(::symlink(QFile::encodeName(e).constData(), QFile::encodeName(at).constData()), 0);
     }},
    {"a link that leads nowhere",
     [](const QString& at, const QString& e) {
         // The dangling link targets elsewhere + ".new", which expectElsewhereUntouched requires
         // never to exist, so any write that followed the link would leave a visible file.
         ASSERT_EQ(::symlink(QFile::encodeName(e + ".new").constData(), QFile::encodeName(at).constData()), 0);
     }},
    {"a FIFO", [](const QString& at, const QString&) {
         // With no reader, a plain open of this FIFO for writing waits forever, and a plain open
         // for reading waits for a writer; runWithoutBlocking turns either into a failure.
         ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
     }},
};

class WorkingFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The folder name contains a space.
        module.WorkFolder = home.file(QStringLiteral("program folder"));
        QDir().mkpath(module.WorkFolder);
    }
    void reset(const Stranger& stranger, const QString& at)
    {
        // Every entry left by the previous case or by a hide is removed first, because link,
        // symlink and mkfifo all fail on a name that already exists.
        for (const QString& name : entriesOf(module.WorkFolder))
            QFile::remove(module.WorkFolder + "/" + name);
        // The user's file is written again with mode 0644 on every reset, so a change made in one
        // case cannot hide or fake a change in the next.
        writeRaw(elsewhere, "the user's own file", 0644);
        stranger.make(at, elsewhere);
    }
    void expectElsewhereUntouched()
    {
        EXPECT_EQ(bytesOf(elsewhere), QByteArray("the user's own file"));
        EXPECT_EQ(modeOf(elsewhere), 0644u);
        EXPECT_FALSE(QFileInfo::exists(elsewhere + ".new"));
    }
    HideOutcome hide()
    {
        // Each call writes a fresh carrier and secret and fills every module field HideInBitmap
        // reads; HideDone is reset so an earlier run's state does not carry over.
        const QString carrier = home.file("carrier.bmp");
        const QString secret = home.file("secret.txt");
        WriteAll(carrier, MakeBitmap({24, 64, 16}));
        WriteAll(secret, "a secret");
        module.HidingPicture = OpenChosenFile(carrier);
        module.SecretFile = OpenChosenFile(secret);
        module.HidingFileExt = QStringLiteral("txt ");
        module.PassText = QStringLiteral("secret");
        module.HideDone = false;
        SilentRun ui;
        return HideInBitmap(module, ui);
    }
    QString resultPath() const { return WorkingResultPath(module.WorkFolder); }
    QString passwordPath() const { return WorkingPasswordPath(module.WorkFolder); }

    TestHome home;
    MIHS module;
    // Initialised from home, which is declared above it and so is constructed first.
    QString elsewhere = home.file("elsewhere");
};

// For every stranger, on both working paths: RewriteAsLineBreak must return false, a hide must end
// in WriteFailed, and copying the result out must fail; the user's file stays untouched
// throughout.
TEST_F(WorkingFilesTest, ALinkOrSpecialFileInTheirPlaceIsRefusedNeverFollowed)
{
    for (const Stranger& stranger : kStrangers) {
        SCOPED_TRACE(stranger.label);
        for (const QString& at : {passwordPath(), resultPath()}) {
            SCOPED_TRACE(QFileInfo(at).fileName().toStdString());
            reset(stranger, at);
            EXPECT_FALSE(runWithoutBlocking(at, [&] { return RewriteAsLineBreak(at); }));
            expectElsewhereUntouched();
        }

        for (const QString& at : {passwordPath(), resultPath()}) {
            reset(stranger, at);
            // The lambda reports true only for WriteFailed, so Done or any other outcome fails the
            // test just as a block does.
            EXPECT_TRUE(runWithoutBlocking(at, [&] { return hide() == HideOutcome::WriteFailed; }));
            expectElsewhereUntouched();
        }

        reset(stranger, resultPath());
        const QString saved = home.file("saved.bmp");
        EXPECT_FALSE(runWithoutBlocking(resultPath(), [&] { return CopyFileExactly(resultPath(), saved); }));
        // The copy must not leave even an empty or partial saved file behind.
        EXPECT_FALSE(QFileInfo::exists(saved));
        expectElsewhereUntouched();
    }
}

TEST_F(WorkingFilesTest, AFullDiskKeepsTheOldWorkingFilesAndSavedFiles)
{
    // The work folder itself becomes the mounted filesystem, so every file inside it shares the
    // space that Fill uses up.
    TmpfsMount disk(module.WorkFolder);
    QW_SKIP_WITHOUT_TMPFS(disk);
    const QByteArray old(4096, 'r');
    writeRaw(resultPath(), old, 0600);
    writeRaw(passwordPath(), "\r\n", 0600);
    const QString saved = module.WorkFolder + "/saved.bmp";
    writeRaw(saved, "an older picture");
    ASSERT_TRUE(disk.Fill());

    // With no space left, rewriting the result and hiding both fail, and the old 4096 bytes must
    // still be there byte for byte afterwards.
    EXPECT_FALSE(RewriteAsLineBreak(resultPath()));
    EXPECT_EQ(hide(), HideOutcome::WriteFailed);
    EXPECT_EQ(bytesOf(resultPath()), old);

    disk.Empty();
    // The copy's source lies in home, outside the mount; only its destination, saved.bmp, meets
    // the full disk.
    writeRaw(home.file("result"), MakeBitmap({24, 64, 16}));
    ASSERT_TRUE(disk.Fill());
    EXPECT_FALSE(CopyFileExactly(home.file("result"), saved));
    EXPECT_EQ(bytesOf(saved), QByteArray("an older picture"));
    // The folder must hold exactly these four names, so a failed copy leaves no extra or temporary
    // file beside them.
    EXPECT_EQ(entriesOf(module.WorkFolder), QStringList({".filler", "KvtPa.tmp", "KvtTemp.tmp", "saved.bmp"}));
}

// A program folder as users meet it, and where their working files lie.
struct ProgramFolderCase {
    // Shown through SCOPED_TRACE.
    const char* label;
    // Sets the folder's mode, owner and contents before the run as the user.
    std::function<void(const QString& folder)> prepare;
    // True when the working files are expected in the program folder itself; false when they are
    // expected under the user's VirtualStore.
    bool workingFilesThere;
};

void chown(const QString& path, unsigned user)
{
    // Sets both the owning user and the group to the same id; a failed ASSERT returns only from
    // this helper and reports the path.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), user, user), 0) << path.toStdString();
}

void chmod(const QString& path, unsigned mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// A hide, a save of the result picture, an extraction from it and the reset,
// as the dialog drives them; 0 when every step did what it should.
int HideExtractAndReset(MIHS& module, const QString& carrier, const QString& secret, const QString& saved)
{
    // The return values 1 to 5 name the first step that went wrong: hide, copy, extraction,
    // content check and reset.
    SilentRun ui;
    module.HidingPicture = OpenChosenFile(carrier);
    module.SecretFile = OpenChosenFile(secret);
    module.HidingFileExt = QStringLiteral("txt ");
    module.PassText = QStringLiteral("secret");
    if (HideInBitmap(module, ui) != HideOutcome::Done)
        return 1;
    if (!CopyFileExactly(WorkingResultPath(module.WorkFolder), saved))
        return 2;
    module.ExtractionPicture = OpenChosenFile(saved);
    if (ExtractFromBitmap(module, ui) != ExtractOutcome::Extracted)
        return 3;
    // Extraction writes the recovered secret to the working result path, which is why the check
    // reads it from there.
    if (bytesOf(WorkingResultPath(module.WorkFolder)) != QByteArray("a secret"))
        return 4;
    // The reset rewrites both working files; the caller then expects each to hold "\r\n".
    if (!RewriteAsLineBreak(WorkingResultPath(module.WorkFolder)) || !RewriteAsLineBreak(WorkingPasswordPath(module.WorkFolder)))
        return 5;
    return 0;
}

TEST(WorkingFilesFolder, AUserWhoMayNotWriteTheProgramFolderHidesAndExtractsInAPrivateFolder)
{
    // Changing file owners and switching to a second user both need root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a program folder of root's and a second user need root";
    TestHome home;
    chmod(home.root(), 0755);  // the user reaches the program folders and the pictures
    const QString users = home.file("users");  // where the user's data roots go
    ASSERT_TRUE(QDir().mkpath(users));
    // The unprivileged user must own this folder so that it can create its data roots inside it.
    chown(users, kUnprivilegedId);
    const QString carrier = home.file("carrier.bmp");
    const QString secret = home.file("secret.txt");
    WriteAll(carrier, MakeBitmap({24, 64, 16}));
    WriteAll(secret, "a secret");

    // Another user's working files in a folder every user may write.
    const auto othersWorkingFilesIn = [](mode_t mode) {
        // The folder mode is set first; both working files are then written with mode 0600 and
        // handed to another user, so the run's user can neither read nor write them.
        return [mode](const QString& f) {
            chmod(f, mode);
            for (const QString& path : {WorkingResultPath(f), WorkingPasswordPath(f)}) {
                writeRaw(path, "their secret", 0600);
                chown(path, kOtherUserId);
            }
        };
    };
    // Four cases; only the user's own folder expects the working files in the program folder
    // itself.
    const ProgramFolderCase cases[] = {
        {"root's folder, as an installation leaves it", [](const QString& f) { chmod(f, 0755); }, false},
        {"another user's working files in a folder open to all", othersWorkingFilesIn(01777), false},
        {"another user's working files in a folder all may write, without the sticky bit", othersWorkingFilesIn(0777),
         false},
        {"the user's own folder", [](const QString& f) { chown(f, kUnprivilegedId); }, true},
    };
    int n = 0;
    for (const ProgramFolderCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own folder, "program N/bin", with N counting up from 1, so the cases
        // do not share files.
        const QString program = home.file(QStringLiteral("program %1/bin").arg(++n));
        ASSERT_TRUE(QDir().mkpath(program));
        // The parent folder gets 0755 so the user can pass through it to bin.
        chmod(QFileInfo(program).path(), 0755);
        c.prepare(program);
        // A snapshot of the folder's entries, compared after the run to show the run added or
        // removed nothing.
        const QStringList before = entriesOf(program);
        const QString dataRoot = users + QStringLiteral("/data %1").arg(n);

        const int outcome = RunUnprivileged([&] {
            // Set inside the run, before WorkingFilesFolder is asked, and pointed at this case's
            // own data root; the expected store path below is built from the same value.
            qputenv("QUENWICK_HOME", QFile::encodeName(dataRoot));
            MIHS module;
            module.WorkFolder = WorkingFilesFolder(program);
            return HideExtractAndReset(module, carrier, secret, users + QStringLiteral("/saved %1.bmp").arg(n));
        });
        EXPECT_EQ(outcome, 0) << "the run as the user failed at its step " << outcome;

        // The private folder is the data root plus "/VirtualStore" plus the program folder's
        // absolute path, for example ".../data 2/VirtualStore/.../program 2/bin".
        const QString store = dataRoot + "/VirtualStore" + program;
        const QString folder = c.workingFilesThere ? program : store;
        for (const QString& path : {WorkingResultPath(folder), WorkingPasswordPath(folder)}) {
            EXPECT_EQ(bytesOf(path), QByteArray("\r\n")) << path.toStdString();
            EXPECT_EQ(modeOf(path), 0600u);
            EXPECT_EQ(QFileInfo(path).ownerId(), kUnprivilegedId);
        }
        if (!c.workingFilesThere) {
            EXPECT_EQ(entriesOf(program), before) << "nothing is written in the program folder";
            for (const QString& path : {WorkingResultPath(program), WorkingPasswordPath(program)}) {
                // Only files the prepare step made are checked; in root's folder no working files
                // existed beforehand.
                if (before.contains(QFileInfo(path).fileName())) {
                    EXPECT_EQ(bytesOf(path), QByteArray("their secret"));
                }
            }
            EXPECT_EQ(modeOf(store), 0700u) << "the folder is the user's alone";
            EXPECT_EQ(QFileInfo(store).ownerId(), kUnprivilegedId);
        } else {
            // In the user's own folder no private copy is made at all.
            EXPECT_FALSE(QFileInfo::exists(store));
        }
    }
}

}  // namespace
}  // namespace qw
