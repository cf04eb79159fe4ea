/*
 * Starts the whole program through Module1::Main and checks what the start leaves behind: the day
 * display with today's events, or only the tray icon, along with the sounds, the version, and the
 * reports of missing components and of an unreadable store. A second part shows that a run whose
 * load could not read the store never rewrites it by any whole-list save. ShortOfMemory caps the
 * address space so that load fails, and a parameterised suite repeats the check once for each kind
 * of save. Later tests cover stores holding stray bytes, and the display's sound on activation.
 */
#include "AppFixture.h"
#include "MemoryLimit.h"

#include "app/planner/EventStore.h"
#include "common/MessageTitles.h"

#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWindow>
#include <sys/resource.h>

namespace qw {
namespace {

using StartupTest = AppFixture;

TEST_F(StartupTest, StartWithTodaysEventsShowsThemAndKeepsTheMainWindowHidden)
{
    // The empty line is dropped from the planned list, and today's two lines, though not adjacent,
    // both go into the display, each followed by a blank line.
    WriteStore({"(2011-1-23 9:5)早会", "(2011-1-24 8:00)明天的事", "", "(2011-1-23 18:30)回家"});

    ASSERT_TRUE(Module1::Main());

    ShowForm* display = Module1::LoadedDayDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->isVisible());
    EXPECT_EQ(display->windowTitle(), Module1::TodayCaption);
    EXPECT_EQ(display->Text(), "(2011-1-23 9:5)早会\r\n\r\n(2011-1-23 18:30)回家\r\n\r\n");
    // The main window stays hidden while the display is open, and comes up maximised once the
    // display closes.
    EXPECT_FALSE(Main().isVisible());
    EXPECT_EQ(Planned(), QStringList({"(2011-1-23 9:5)早会", "(2011-1-24 8:00)明天的事", "(2011-1-23 18:30)回家"}));
    // The display's load, then the main window's load inside it.
    ASSERT_GE(SoundNames().size(), 2);
    EXPECT_EQ(SoundNames().mid(0, 2), QStringList({"vipmail.WAV", "Notify.wav"}));

    display->close();
    EXPECT_TRUE(Main().isVisible());
    EXPECT_TRUE(Main().windowState() & Qt::WindowMaximized);
    EXPECT_EQ(programEnds, 0);
}

TEST_F(StartupTest, StartWithoutTodaysEventsLeavesOnlyTheIcon)
{
    WriteStore({"(2011-1-22 9:00)昨天的事"});

    ASSERT_TRUE(Module1::Main());

    ShowForm* display = Module1::LoadedDayDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_FALSE(display->isVisible());
    EXPECT_TRUE(display->Text().isEmpty());
    EXPECT_EQ(SoundNames(), QStringList({"vipmail.WAV", "Notify.wav"}));
    // No tray on the offscreen desktop: the window goes down instead of away.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        EXPECT_FALSE(Main().isVisible());
    else
        EXPECT_TRUE(Main().isMinimized());
    // The tray tooltip carries the build's version text.
    EXPECT_EQ(Main().TrayIcon()->toolTip(), "Orvek之Quenwick(4.2.10)");
}

TEST_F(StartupTest, VersionComesFromTheBuild)
{
    EXPECT_EQ(Module1::VersionText(), "4.2.10");
}

TEST_F(StartupTest, MissingComponentsAreReportedAndTheStartGoesOn)
{
    ASSERT_TRUE(Module1::Main());

    int failures = 0;
    // Counts the boxes whose text starts with the missing-component message; each of them must
    // also be a critical notice.
    for (const MessageBoxRecord& box : boxes.shown) {
        if (box.text.startsWith(QStringLiteral("无法创建所需的组件"))) {
            ++failures;
            EXPECT_EQ(box.title, NoticeTitle);
            EXPECT_EQ(box.icon, MsgIcon::Critical);
        }
    }
    // The application information, the start-up engine and the registry.
    EXPECT_EQ(failures, 3);
    // The start still goes on to build the main form.
    EXPECT_NE(Module1::LoadedMainForm(), nullptr);
}

TEST_F(StartupTest, UnreadableStoreIsReportedAndLoadsNothing)
{
    ASSERT_TRUE(QDir().mkpath(StorePath()));  // a folder where the file should be

    // Building the main window reads the store; the folder makes that reading fail, so nothing is
    // planned and a critical notice reports it.
    Main();

    EXPECT_TRUE(Planned().isEmpty());
    const auto reported = BoxesWithTitle(NoticeTitle);
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.first().text, EventStoreFailureText);
    EXPECT_EQ(reported.first().icon, MsgIcon::Critical);
}

TEST_F(StartupTest, UnreadableStoreAtStartIsReportedOnce)
{
    ASSERT_TRUE(QDir().mkpath(StorePath()));

    ASSERT_TRUE(Module1::Main());
    // Compared as whole records, so exactly one box with this text, title, icon and Ok button may
    // appear during the start.
    EXPECT_EQ(BoxesWithTitle(NoticeTitle).count(MessageBoxRecord{EventStoreFailureText, NoticeTitle,
                                                                 MsgIcon::Critical, MsgButtons::Ok}),
              1);

    // A later reading, such as a query's, reports it again.
    Module1::LoadDayEvents(now.date());
    // The reading just above adds the second notice, so a failed reading after the start reports
    // again.
    EXPECT_EQ(BoxesWithTitle(NoticeTitle).size(), 2);
}

// The soft address-space limit lowered to what the process uses now and a
// little more while it lives.
class ShortOfMemory final {
public:
    ShortOfMemory()
    {
        // Limits only when the current limit could be saved first; 256 << 20 is 256 MiB, handed to
        // LimitMemory with the address-space kind.
        limited_ = ::getrlimit(RLIMIT_AS, &saved_) == 0 && LimitMemory(MemoryLimit::AddressSpace, 256 << 20);
    }
    // Restores the limits saved at construction.
    ~ShortOfMemory() { ::setrlimit(RLIMIT_AS, &saved_); }
    // Copying is deleted so that just one object restores the limit.
    ShortOfMemory(const ShortOfMemory&) = delete;
    ShortOfMemory& operator=(const ShortOfMemory&) = delete;
    bool limited() const { return limited_; }

private:
    rlimit saved_{};
    bool limited_ = false;
};

// Every rewrite of the store from the list, in a run whose load could not
// read the store (there was too little memory for it then): the list lacks
// the store's events, so the store stays as it is.
enum class WholeListSave { PowerAction, SessionEnd, ExitCommand, CloseBox };

// Runs NeverRewritesTheStore once for each way the whole list can be saved.
class UnreadStoreRun : public AppFixture, public ::testing::WithParamInterface<WholeListSave> {};

TEST_P(UnreadStoreRun, NeverRewritesTheStore)
{
    if (!kMemoryCanBeLimited)
        GTEST_SKIP() << "memory limits cannot be tried under AddressSanitizer";
    const QStringList events = {"(2011-1-24 7:00)明早"};
    WriteStore(events);
    const qint64 size = QFileInfo(StorePath()).size();
    // Growing the store to 1 GiB makes reading it need more than the 256 MiB limit allows, so the
    // load under the limit fails.
    ASSERT_TRUE(QFile::resize(StorePath(), qint64{1} << 30));
    now = QDateTime(QDate(2011, 1, 23), QTime(21, 59, 50));
    {
        // The limit holds only while the main window is built, and is lifted when this block ends.
        const ShortOfMemory shortOfMemory;
        ASSERT_TRUE(shortOfMemory.limited());
        Main();
    }
    // Exactly one notice so far, the failed load's.
    ASSERT_EQ(BoxesWithTitle(NoticeTitle).size(), 1);
    // The store can be read again, but the list still lacks its events.
    ASSERT_TRUE(QFile::resize(StorePath(), size));
    // A line the timed-shutdown dialog hands back.
    const QString shutDown = QStringLiteral("(2011-1-23 22:00)关闭计算机");
    // An event added after the failed load is planned, so a save now would write a list that lacks
    // the store's own event.
    Main().AppendEvent(shutDown);
    // This tick comes ten seconds before the added event's minute.
    Main().Timer1Tick();
    boxes.shown.clear();

    // The exit and close cases end the run; the other two leave it running.
    const bool exits = GetParam() == WholeListSave::ExitCommand || GetParam() == WholeListSave::CloseBox;
    switch (GetParam()) {
    case WholeListSave::PowerAction:
        now = QDateTime(QDate(2011, 1, 23), QTime(22, 0, 0));
        Main().Timer1Tick();
        EXPECT_TRUE(commands.started.isEmpty()) << "no power action without the list saved";
        EXPECT_EQ(Planned(), QStringList({shutDown}));
        break;
    case WholeListSave::SessionEnd:
        // The session-end save fails quietly: it shows no box and returns false.
        EXPECT_FALSE(Main().SaveQuietly());
        break;
    case WholeListSave::ExitCommand:
        Find<QAction>(&Main(), "MyExit")->trigger();
        break;
    case WholeListSave::CloseBox:
        EXPECT_TRUE(Main().close());
        break;
    }

    // In every case the store still holds exactly the original event.
    EXPECT_EQ(StoreBytes(), CrLf(events));
    const QList<MessageBoxRecord> told = BoxesWithTitle(NoticeTitle);
    if (GetParam() == WholeListSave::SessionEnd) {
        EXPECT_TRUE(told.isEmpty());
    } else {
        EXPECT_EQ(told, (QList<MessageBoxRecord>{
                            {EventStoreFailureText, NoticeTitle, MsgIcon::Critical, MsgButtons::Ok}}));
    }
    if (exits) {
        // This run can never save: the exit goes on to tomorrow's stored events.
        ShowForm* display = Module1::LoadedDayDisplay();
        ASSERT_NE(display, nullptr);
        EXPECT_TRUE(display->isVisible());
        // The display shows the event read from the store, not the added shutdown line.
        EXPECT_EQ(display->Text(), "(2011-1-24 7:00)明早\r\n\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(StartupTest, UnreadStoreRun,
                         ::testing::Values(WholeListSave::PowerAction, WholeListSave::SessionEnd,
                                           WholeListSave::ExitCommand, WholeListSave::CloseBox),
                         [](const ::testing::TestParamInfo<WholeListSave>& info) -> std::string {
                             // Turns each value into a readable test name; the final empty return
                             // covers values outside the enum.
                             switch (info.param) {
                             case WholeListSave::PowerAction: return "PowerAction";
                             case WholeListSave::SessionEnd: return "SessionEnd";
                             case WholeListSave::ExitCommand: return "ExitCommand";
                             case WholeListSave::CloseBox: return "CloseBox";
                             }
                             return {};
                         });

TEST_F(StartupTest, StoreWithForeignBytesLoadsAsTextWithoutHarm)
{
    {
        QFile file(StorePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The 46-byte length is given explicitly, so the embedded zero byte and the line of stray
        // bytes reach the file as written.
        file.write(QByteArray("(2011-1-24 8:00)A\0B\r\n\xff\xfe\x81\r\n(2011-1-23 9:00)\xc4\xe3\xba\xc3\r\n", 46));
    }
    ASSERT_TRUE(Module1::Main());

    // Each line, readable or not, becomes one planned entry; only the third is today's and shown.
    ASSERT_EQ(Planned().size(), 3);
    EXPECT_EQ(Planned()[2], "(2011-1-23 9:00)你好");
    EXPECT_EQ(Module1::LoadedDayDisplay()->Text(), "(2011-1-23 9:00)你好\r\n\r\n");
    EXPECT_TRUE(Main().SaveQuietly());
    // Saving writes today's line back in its original bytes, not re-encoded.
    EXPECT_TRUE(StoreBytes().endsWith("\r\n(2011-1-23 9:00)\xc4\xe3\xba\xc3\r\n\r\n"));
}

TEST_F(StartupTest, TodaysDisplayPlaysItsSoundEachTimeItBecomesActive)
{
    WriteStore({"(2011-1-23 9:5)早会"});
    ASSERT_TRUE(Module1::Main());
    ShowForm* display = Module1::LoadedDayDisplay();
    // Pending events run first, so the display's first activation is already counted in before.
    QApplication::processEvents();
    const auto vipmails = [this] { return SoundNames().count("vipmail.WAV"); };
    const qsizetype before = vipmails();

    for (int round = 1; round <= 2; ++round) {
        Main().ShowMainWindow();
        QApplication::processEvents();
        // In each round the main window takes the focus, then the display is activated again and
        // must play one more load sound.
        display->activateWindow();
        QApplication::processEvents();
        ASSERT_TRUE(display->isActiveWindow());
        EXPECT_EQ(vipmails(), before + round);
    }
}

TEST_F(StartupTest, TodaysDisplayIsSilentWhenTheUserComesBackFromAnotherProgram)
{
    WriteStore({"(2011-1-23 9:5)早会"});
    ASSERT_TRUE(Module1::Main());
    ShowForm* display = Module1::LoadedDayDisplay();
    display->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(display));
    const qsizetype before = SoundNames().count("vipmail.WAV");

    // Activating a plain QWindow, which belongs to none of the program's forms, takes the focus
    // outside them before the display is activated again.
    QWindow otherProgram;
    otherProgram.show();
    otherProgram.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&otherProgram));
    display->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(display));
    EXPECT_EQ(SoundNames().count("vipmail.WAV"), before);
}

}  // namespace
}  // namespace qw
