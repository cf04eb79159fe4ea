#include "hiding/engine/WorkingFiles.h"

#include "BitmapFixtures.h"
#include "RawFiles.h"
#include "TestHome.h"
#include "TmpfsMount.h"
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

struct SilentRun : HideInteraction {
    void SetProgressRange(double) override {}
    void SetProgressValue(std::int64_t) override {}
    bool WantsDeeperCarrier() override { return false; }
};

// Runs `work`; should it block (on a FIFO with no reader), the test fails
// and a reader is opened so that the test can go on.
bool runWithoutBlocking(const QString& fifo, const std::function<bool()>& work)
{
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return done.get();
    ADD_FAILURE() << "blocked on " << fifo.toStdString();
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    const bool result = done.get();
    ::close(reader);
    return result;
}

// What a working file's name may be made to stand for by someone else; the
// file elsewhere must never be truncated, chmod'ed or read.
struct Stranger {
    const char* label;
    std::function<void(const QString& at, const QString& elsewhere)> make;
};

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
         ASSERT_EQ(::symlink(QFile::encodeName(e + ".new").constData(), QFile::encodeName(at).constData()), 0);
     }},
    {"a FIFO", [](const QString& at, const QString&) {
         ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
     }},
};

class WorkingFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        module.WorkFolder = home.file(QStringLiteral("program folder"));
        QDir().mkpath(module.WorkFolder);
    }
    void reset(const Stranger& stranger, const QString& at)
    {
        for (const QString& name : entriesOf(module.WorkFolder))
            QFile::remove(module.WorkFolder + "/" + name);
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
    QString elsewhere = home.file("elsewhere");
};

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
            EXPECT_TRUE(runWithoutBlocking(at, [&] { return hide() == HideOutcome::WriteFailed; }));
            expectElsewhereUntouched();
        }

        reset(stranger, resultPath());
        const QString saved = home.file("saved.bmp");
        EXPECT_FALSE(runWithoutBlocking(resultPath(), [&] { return CopyFileExactly(resultPath(), saved); }));
        EXPECT_FALSE(QFileInfo::exists(saved));
        expectElsewhereUntouched();
    }
}

TEST_F(WorkingFilesTest, AFullDiskKeepsTheOldWorkingFilesAndSavedFiles)
{
    TmpfsMount disk(module.WorkFolder);
    QW_SKIP_WITHOUT_TMPFS(disk);
    const QByteArray old(4096, 'r');
    writeRaw(resultPath(), old, 0600);
    writeRaw(passwordPath(), "\r\n", 0600);
    const QString saved = module.WorkFolder + "/saved.bmp";
    writeRaw(saved, "an older picture");
    ASSERT_TRUE(disk.Fill());

    EXPECT_FALSE(RewriteAsLineBreak(resultPath()));
    EXPECT_EQ(hide(), HideOutcome::WriteFailed);
    EXPECT_EQ(bytesOf(resultPath()), old);

    disk.Empty();
    writeRaw(home.file("result"), MakeBitmap({24, 64, 16}));
    ASSERT_TRUE(disk.Fill());
    EXPECT_FALSE(CopyFileExactly(home.file("result"), saved));
    EXPECT_EQ(bytesOf(saved), QByteArray("an older picture"));
    EXPECT_EQ(entriesOf(module.WorkFolder), QStringList({".filler", "KvtPa.tmp", "KvtTemp.tmp", "saved.bmp"}));
}

}  // namespace
}  // namespace qw
