/*
 * Tests PlannerTimer, which walks the host's event list on each Tick. A start-up sweep moves lines
 * whose minute has passed to the second list, and later each minute's lines raise a reminder box
 * or start a power command. The fixture installs recording sound, command and message-box services
 * and removes them again, so tests can check what was played, started and shown. FakePlannerHost
 * holds both lists and saves to the real store. Ticks carry explicit times, so each test drives
 * the clock itself, including gaps of more than a minute, which sweep again.
 */
#include "app/planner/PlannerTimer.h"

#include "FakePlannerHost.h"
#include "StoreText.h"
#include "TestHome.h"
#include "app/planner/EventStore.h"
#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"
#include "common/PlannedEventLine.h"
#include "platform/CodePage.h"
#include "platform/CommandRunner.h"
#include "platform/Folders.h"
#include "platform/PowerCommands.h"
#include "platform/SoundPlayer.h"
#include "platform/TextFile.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace qw {
namespace {

// Every event line in these tests is dated relative to this day, and At uses it by default.
const QDate kToday(2011, 1, 23);

// Builds a local time. The daylight-saving test builds its own QDateTime with a zone instead.
QDateTime At(int hour, int minute, int second = 0, const QDate& day = kToday)
{
    return QDateTime(day, QTime(hour, minute, second));
}

// The date, hour and minute are copied as the line spelled them. The event text follows a CR LF
// and ends with an exclamation mark.
QString Reminder(const char* dateHourMinute, const char* text)
{
    return QStringLiteral("现在时间是") + QString::fromUtf8(dateHourMinute) +
           QStringLiteral(",别忘了您要做的事情：\r\n") + QString::fromUtf8(text) + QStringLiteral("!");
}

class PlannerTimerTest : public ::testing::Test {
protected:
    // The three services are process-wide, so installing the recorders here routes every sound,
    // command and box of the test to them.
    PlannerTimerTest()
    {
        SetSoundPlayer(&sounds);
        SetCommandRunner(&commands);
        SetMessageBoxService(&boxes);
    }
    // Uninstalling the recorders and clearing leftover write failures keeps the next test from
    // seeing this test's recorders or failing writes.
    ~PlannerTimerTest() override
    {
        SetSoundPlayer(nullptr);
        SetCommandRunner(nullptr);
        SetMessageBoxService(nullptr);
        InjectWriteFailures(0);
    }

    // Sounds are recorded by full path under the program folder, so Played counts exact matches of
    // that path.
    static QString Wav(const char* name) { return GetProgramFolder() + "/wav/" + name; }
    int Played(const char* name) const { return sounds.played.count(Wav(name)); }
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const MessageBoxRecord& box : boxes.shown)
            texts.append(box.text);
        return texts;
    }
    // Runs the start-up sweep to its end one second before `time`.
    void SettleBefore(const QDateTime& time)
    {
        timer.Tick(time.addSecs(-1));
        ASSERT_TRUE(timer.SweepDone());
        sounds.played.clear();
    }

    TestHome home;
    RecordingSoundPlayer sounds;
    RecordingCommandRunner commands;
    ScriptedMessageBoxes boxes;
    FakePlannerHost host;
    PlannerTimer timer{host};
};

TEST_F(PlannerTimerTest, StartupSweepMovesPassedEventsAndCatchesUpTodaysShutDownAtTheNextFullMinute)
{
    // The sweep moves passed lines whatever their text, including yesterday's shut-down and a line
    // that only mentions shutting down. Today's passed shut-down is kept for the catch-up. Lines
    // of the current minute, later lines, undated lines and tomorrow's lines stay.
    host.jobBase = QStringList{
        "(2011-1-22 23:59)昨天的事",
        "(2011-1-23 7:59)已过的事",
        "(2011-1-23 7:00)关闭计算机",
        "(2011-1-22 7:00)关闭计算机",
        "(2011-1-23 6:00)记得关闭计算机",
        "(2011-1-23 8:05)这一分钟的事",
        "(2011-1-23 8:06)未来的事",
        "没有日期的一行",
        "(2011-1-24 0:00)明天的事",
    };
    timer.Reset(At(8, 5, 29));  // the load
    // Reset made 8:05 the load's minute, which is never scanned, so the 8:05 line stays in the
    // list.
    timer.Tick(At(8, 5, 30));

    EXPECT_EQ(host.finshjob, QStringList({"(2011-1-22 23:59)昨天的事", "(2011-1-23 7:59)已过的事",
                                          "(2011-1-22 7:00)关闭计算机", "(2011-1-23 6:00)记得关闭计算机"}));
    // One Message.wav plays per moved line: four lines, four sounds.
    EXPECT_EQ(Played("Message.wav"), 4);
    EXPECT_FALSE(timer.SweepDone());
    // This tick finds nothing more to move and ends the sweep without playing a sound.
    timer.Tick(At(8, 5, 31));
    EXPECT_TRUE(timer.SweepDone());
    EXPECT_EQ(Played("Message.wav"), 4);
    // The user gets the rest of the minute the run started in.
    EXPECT_TRUE(commands.started.isEmpty());

    // The shut-down of today is carried out at the next full minute and goes
    // to neither list; the event of the start's minute is neither moved nor reminded.
    timer.Tick(At(8, 6));
    EXPECT_EQ(commands.started, QList<QStringList>({PowerCommandLine(PowerActionKind::ShutDown)}));
    const QStringList left{"(2011-1-23 8:05)这一分钟的事", "没有日期的一行", "(2011-1-24 0:00)明天的事"};
    EXPECT_EQ(host.jobBase, left);
    // Saved before the walk reached the minute's reminder.
    EXPECT_EQ(ReadEventStore().lines, QStringList({"(2011-1-23 8:05)这一分钟的事", "(2011-1-23 8:06)未来的事",
                                                   "没有日期的一行", "(2011-1-24 0:00)明天的事"}));
    EXPECT_EQ(BoxTexts(), QStringList({Reminder("2011-1-23 8:06", "未来的事")}));
}

TEST_F(PlannerTimerTest, SweepWaitsForTheFirstEntry)
{
    // With an empty list the sweep stays open, so a passed line added later is still moved. A tick
    // that sees a list with nothing passed closes the sweep, and Reset opens it again.
    timer.Tick(At(8, 0, 0));
    timer.Tick(At(8, 0, 1));
    EXPECT_FALSE(timer.SweepDone());

    host.jobBase.append("(2011-1-23 7:30)后来加的已过事件");
    timer.Tick(At(8, 0, 2));
    EXPECT_EQ(host.finshjob, QStringList({"(2011-1-23 7:30)后来加的已过事件"}));
    EXPECT_EQ(Played("Message.wav"), 1);

    host.jobBase.append("(2011-1-23 9:00)以后");
    timer.Tick(At(8, 0, 3));
    EXPECT_TRUE(timer.SweepDone());
    timer.Reset(At(8, 0, 4));
    EXPECT_FALSE(timer.SweepDone());
}

TEST_F(PlannerTimerTest, ReminderMatchesHourAndMinuteByValueAndShowsThemAsTyped)
{
    struct Case {
        const char* line;
        QDateTime clock;
        QString expectedBox;  // empty: no reminder
    };
    // Hour and minute are compared as numbers, so 8:5, 08:05 and 008:5 all match 8:05, while 8:50
    // does not. The box repeats the time as the line wrote it. The text after the bracket may
    // contain its own colons and brackets.
    const Case cases[] = {
        {"(2011-1-23 8:5)起床", At(8, 5), Reminder("2011-1-23 8:5", "起床")},
        {"(2011-1-23 08:05)起床", At(8, 5), Reminder("2011-1-23 08:05", "起床")},
        {"(2011-1-23 008:5)起床", At(8, 5), Reminder("2011-1-23 008:5", "起床")},
        {"(2011-1-23 0:0)午夜", At(0, 0), Reminder("2011-1-23 0:0", "午夜")},
        {"(2011-1-23 23:59)开会: (带括号)", At(23, 59), Reminder("2011-1-23 23:59", "开会: (带括号)")},
        {"(2011-1-23 8:50)起床", At(8, 5), {}},
        {"(2011-1-24 8:05)明天", At(8, 5), {}},
        {"(2011-1-23 9:05)别的小时", At(8, 5), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh host and timer per case means each case runs its own sweep. The tick one second
        // before the clock ends that sweep, and the tick at the clock scans the case's minute.
        FakePlannerHost caseHost;
        PlannerTimer caseTimer(caseHost);
        caseHost.jobBase = QStringList{QString::fromUtf8(c.line)};
        boxes.shown.clear();
        sounds.played.clear();

        caseTimer.Tick(c.clock.addSecs(-1));
        caseTimer.Tick(c.clock);

        if (c.expectedBox.isEmpty()) {
            EXPECT_TRUE(boxes.shown.isEmpty());
            EXPECT_EQ(caseHost.jobBase.size(), 1);
            continue;
        }
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0],
                  (MessageBoxRecord{c.expectedBox, ReminderTitle, MsgIcon::Information, MsgButtons::Ok}));
        // Each reminder plays Reminder.wav three times before its box, raises the main window once
        // and moves its line to the second list.
        EXPECT_EQ(Played("Reminder.wav"), 3);
        EXPECT_EQ(caseHost.mainWindowShown, 1);
        EXPECT_TRUE(caseHost.jobBase.isEmpty());
        EXPECT_EQ(caseHost.finshjob, QStringList{QString::fromUtf8(c.line)});
    }
    EXPECT_TRUE(commands.started.isEmpty());
}

TEST_F(PlannerTimerTest, RemindersOfOneMinuteComeInListOrderEachAfterItsSounds)
{
    host.jobBase = QStringList{"(2011-1-23 8:05)甲", "(2011-1-23 9:00)以后", "(2011-1-23 08:5)乙"};
    SettleBefore(At(8, 5));
    QList<int> soundsAtBox;
    // Records how many reminder sounds had played when each box appeared. The counts 3 and 6 show
    // each box comes after its own three sounds.
    boxes.onShow = [&](const MessageBoxRecord&) { soundsAtBox.append(Played("Reminder.wav")); };

    timer.Tick(At(8, 5));

    EXPECT_EQ(BoxTexts(), QStringList({Reminder("2011-1-23 8:05", "甲"), Reminder("2011-1-23 08:5", "乙")}));
    EXPECT_EQ(soundsAtBox, QList<int>({3, 6}));
    EXPECT_EQ(host.mainWindowShown, 2);
    EXPECT_EQ(host.finshjob, QStringList({"(2011-1-23 8:05)甲", "(2011-1-23 08:5)乙"}));
    EXPECT_EQ(host.jobBase, QStringList({"(2011-1-23 9:00)以后"}));
    // Reminders alone never save the store.
    EXPECT_EQ(host.saves, 0);
}

TEST_F(PlannerTimerTest, EachPowerActionTextStartsItsCommandAfterTheSave)
{
    const QList<QPair<const char*, PowerActionKind>> cases{
        {"重启计算机", PowerActionKind::Restart},
        {"关闭计算机", PowerActionKind::ShutDown},
        {"休眠计算机", PowerActionKind::Hibernate},
        {"注销当前用户", PowerActionKind::LogOff},
    };
    for (const auto& [text, kind] : cases) {
        SCOPED_TRACE(text);
        commands.started.clear();
        FakePlannerHost caseHost;
        PlannerTimer caseTimer(caseHost);
        const QString line = QStringLiteral("(2011-1-23 8:05)") + QString::fromUtf8(text);
        // The power line stands after a later line. Its save writes the list with the power line
        // already removed, and the command starts only after that save.
        caseHost.jobBase = QStringList{"(2011-1-23 9:00)以后", line};
        caseTimer.Tick(At(8, 4, 59));
        caseTimer.Tick(At(8, 5));

        EXPECT_EQ(commands.started, QList<QStringList>({PowerCommandLine(kind)}));
        EXPECT_EQ(caseHost.saves, 1);
        EXPECT_EQ(ReadEventStore().lines, QStringList({"(2011-1-23 9:00)以后"}));
        EXPECT_EQ(caseHost.finshjob, QStringList{line});
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(PlannerTimerTest, PowerActionEndsTheTickBeforeALaterReminder)
{
    host.jobBase = QStringList{"(2011-1-23 8:05)重启计算机", "(2011-1-23 8:05)提醒"};
    SettleBefore(At(8, 5));
    // The restart ends this tick's walk, so the later reminder of the same minute is not shown and
    // stays in the list.
    timer.Tick(At(8, 5));
    EXPECT_EQ(commands.started, QList<QStringList>({PowerCommandLine(PowerActionKind::Restart)}));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(host.jobBase, QStringList({"(2011-1-23 8:05)提醒"}));

    // A reminder before it in the list comes first.
    host.jobBase = QStringList{"(2011-1-23 8:07)提醒", "(2011-1-23 8:07)重启计算机"};
    timer.Tick(At(8, 7));
    EXPECT_EQ(BoxTexts(), QStringList({Reminder("2011-1-23 8:07", "提醒")}));
    EXPECT_EQ(commands.started.size(), 2);
    EXPECT_TRUE(host.jobBase.isEmpty());
}

TEST_F(PlannerTimerTest, ReminderThatMerelyMentionsShutDownIsNeverCarriedOut)
{
    host.jobBase = QStringList{"(2011-1-23 8:05)记得关闭计算机", "(2011-1-23 7:00)下班前关闭计算机"};
    timer.Tick(At(8, 4, 58));  // the passed one is swept, the other stays
    timer.Tick(At(8, 4, 59));
    EXPECT_EQ(host.finshjob, QStringList({"(2011-1-23 7:00)下班前关闭计算机"}));
    // A line whose text only contains the shut-down words, with more before them, is a plain
    // reminder and starts nothing.
    timer.Tick(At(8, 5));
    EXPECT_EQ(BoxTexts(), QStringList({Reminder("2011-1-23 8:05", "记得关闭计算机")}));
    EXPECT_TRUE(commands.started.isEmpty());
}

TEST_F(PlannerTimerTest, CatchUpCarriesOutAMissedShutDownAndTheWalkGoesOn)
{
    host.jobBase = QStringList{"(2011-1-23 9:00)以后"};
    SettleBefore(At(8, 5, 20));
    // Added while the program runs, with its time already passed.
    host.jobBase.append(QStringList{"(2011-1-23 8:00)关闭计算机", "(2011-1-23 8:01)重启计算机",
                                    "(2011-1-23 8:06)提醒"});
    // These lines have passed, but the sweep is over and the gap is under a minute, so nothing
    // happens before the next minute's scan.
    timer.Tick(At(8, 5, 30));
    EXPECT_TRUE(commands.started.isEmpty());

    // At 8:06 the missed shut-down is caught up and the walk goes on to the 8:06 reminder. The
    // missed restart is neither carried out nor moved.
    timer.Tick(At(8, 6));
    EXPECT_EQ(commands.started, QList<QStringList>({PowerCommandLine(PowerActionKind::ShutDown)}));
    EXPECT_EQ(BoxTexts(), QStringList({Reminder("2011-1-23 8:06", "提醒")}));
    // A missed restart is never carried out; the swept list keeps it.
    EXPECT_EQ(host.jobBase, QStringList({"(2011-1-23 9:00)以后", "(2011-1-23 8:01)重启计算机"}));
    EXPECT_EQ(host.finshjob, QStringList({"(2011-1-23 8:06)提醒"}));
}

TEST_F(PlannerTimerTest, EveryMinuteIsScannedOnTheFirstTickThatSeesItButTheOneOfTheLoad)
{
    struct Case {
        const char* name;
        QStringList list;
        QDateTime load;
        QList<QDateTime> ticks;
        bool reminded;
    };
    // A minute is scanned on the first tick that falls in it, even one past second 0. The minute
    // passed to Reset is skipped, but loading in the minute before is not. In the last case the
    // tick at 8:04:59 sweeps yesterday's line away, and the 8:05 tick still reminds.
    const Case cases[] = {
        {"tick missed second 00", {"(2011-1-23 8:05)甲"}, At(8, 4, 57), {At(8, 4, 58), At(8, 5, 1), At(8, 5, 2)}, true},
        {"loaded in the minute before", {"(2011-1-23 8:05)甲"}, At(8, 4, 59), {At(8, 5, 1)}, true},
        {"loaded within the minute", {"(2011-1-23 8:05)甲"}, At(8, 5, 0), {At(8, 5, 1), At(8, 5, 2), At(8, 6, 0)}, false},
        {"sweep moved an entry on that tick",
         {"(2011-1-22 8:05)昨天", "(2011-1-23 8:05)甲"},
         At(8, 4, 58),
         {At(8, 4, 59), At(8, 5, 0)},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        FakePlannerHost caseHost;
        PlannerTimer caseTimer(caseHost);
        caseHost.jobBase = c.list;
        caseTimer.Reset(c.load);
        for (const QDateTime& tick : c.ticks)
            caseTimer.Tick(tick);
        EXPECT_EQ(BoxTexts(), c.reminded ? QStringList({Reminder("2011-1-23 8:05", "甲")}) : QStringList());
        EXPECT_EQ(caseHost.jobBase, c.reminded ? QStringList() : QStringList({"(2011-1-23 8:05)甲"}));
    }
}

TEST_F(PlannerTimerTest, ClockJumpSweepsAgainAndCatchesUp)
{
    host.jobBase = QStringList{"(2011-1-23 8:30)错过的提醒", "(2011-1-23 9:00)关闭计算机",
                               "(2011-1-23 9:15)重启计算机", "(2011-1-23 9:30)现在", "(2011-1-23 10:00)以后"};
    SettleBefore(At(8, 0));

    // A gap of over a minute sweeps again. The missed 8:30 reminder and the 9:15 restart are moved
    // with one Message.wav each, and today's 9:00 shut-down is caught up. The 9:30 minute this
    // tick lands in is then scanned as usual.
    timer.Tick(At(9, 30, 10));  // resumed after suspend

    EXPECT_EQ(host.finshjob, QStringList({"(2011-1-23 8:30)错过的提醒", "(2011-1-23 9:15)重启计算机",
                                          "(2011-1-23 9:30)现在"}));
    EXPECT_EQ(Played("Message.wav"), 2);
    EXPECT_EQ(commands.started, QList<QStringList>({PowerCommandLine(PowerActionKind::ShutDown)}));
    EXPECT_EQ(BoxTexts(), QStringList({Reminder("2011-1-23 9:30", "现在")}));
    EXPECT_EQ(host.jobBase, QStringList({"(2011-1-23 10:00)以后"}));
}

TEST_F(PlannerTimerTest, OnlyAGapOfMoreThanAMinuteSweepsAgain)
{
    host.jobBase = QStringList{"(2011-1-23 10:00)以后"};
    SettleBefore(At(8, 0));
    host.jobBase.append("(2011-1-23 7:00)重启计算机");  // passed, and the sweep is over

    timer.Tick(At(8, 0, 59));  // sixty seconds later
    EXPECT_EQ(host.jobBase.size(), 2);
    // The re-sweep moves the passed restart with a sound. A restart found by a sweep starts no
    // command.
    timer.Tick(At(8, 2, 0));  // sixty-one seconds later
    EXPECT_EQ(host.finshjob, QStringList({"(2011-1-23 7:00)重启计算机"}));
    EXPECT_EQ(Played("Message.wav"), 1);
    EXPECT_TRUE(commands.started.isEmpty());
}

TEST_F(PlannerTimerTest, MidnightIsNoClockJump)
{
    host.jobBase = QStringList{"(2011-1-24 9:00)明天"};
    SettleBefore(At(23, 59, 59));
    host.jobBase.append("(2011-1-23 12:00)加晚了");  // its minute has passed unseen

    // The change of date is only one second after 23:59:59, so no sweep runs and the late line is
    // not moved.
    timer.Tick(At(23, 59, 59));
    timer.Tick(At(0, 0, 0, kToday.addDays(1)));
    timer.Tick(At(0, 0, 1, kToday.addDays(1)));

    // A day that ends while the program runs leaves its events for the next start.
    EXPECT_EQ(host.jobBase.size(), 2);
    EXPECT_TRUE(host.finshjob.isEmpty());
}

TEST_F(PlannerTimerTest, WallClockSkippingAnHourSweepsAgain)
{
    const QTimeZone berlin("Europe/Berlin");
    if (!berlin.isValid())
        GTEST_SKIP() << "no time zone data";
    const QDate springForward(2011, 3, 27);
    host.jobBase = QStringList{"(2011-3-27 2:30)不存在的时刻", "(2011-3-27 4:00)以后"};
    timer.Tick(QDateTime(springForward, QTime(1, 59, 58), berlin));
    timer.Tick(QDateTime(springForward, QTime(1, 59, 59), berlin));
    ASSERT_TRUE(timer.SweepDone());

    // Berlin's clocks went from 2:00 to 3:00 that night. This tick is one real second after
    // 1:59:59, yet the wall clock moved an hour, so the sweep runs and moves the 2:30 line.
    timer.Tick(QDateTime(springForward, QTime(3, 0, 0), berlin));  // one second later
    EXPECT_EQ(host.finshjob, QStringList({"(2011-3-27 2:30)不存在的时刻"}));
}

TEST_F(PlannerTimerTest, BoxesOpenOneAtATimeInListOrderWhileLaterMinutesAreServed)
{
    // Boxes stay open until CloseOldest is called. With host.timer set, the host's save also
    // writes the reminders still waiting for their boxes.
    boxes.keepOpen = true;
    host.timer = &timer;
    host.jobBase = QStringList{"(2011-1-23 8:06)乙", "(2011-1-23 8:05)甲", "(2011-1-23 8:05)丙",
                               "(2011-1-23 8:07)关闭计算机", "(2011-1-23 9:00)以后"};
    SettleBefore(At(8, 5));
    QList<int> soundsAtBox;
    boxes.onShow = [&](const MessageBoxRecord&) { soundsAtBox.append(Played("Reminder.wav")); };

    // Only one box is open at a time. The 8:05 reminders queue in list order and 8:06 queues
    // behind them, while 8:07's shut-down runs without waiting.
    for (const QDateTime& tick : {At(8, 5), At(8, 5, 1), At(8, 6), At(8, 7)})
        timer.Tick(tick);

    // Nobody has closed the first box: the later minutes were served all the same.
    EXPECT_EQ(BoxTexts(), QStringList({Reminder("2011-1-23 8:05", "甲")}));
    EXPECT_EQ(commands.started, QList<QStringList>({PowerCommandLine(PowerActionKind::ShutDown)}));
    EXPECT_EQ(host.finshjob, QStringList({"(2011-1-23 8:05)甲", "(2011-1-23 8:05)丙", "(2011-1-23 8:06)乙",
                                          "(2011-1-23 8:07)关闭计算机"}));
    // The shut-down's save kept the reminders nobody has seen.
    EXPECT_EQ(ReadEventStore().lines, QStringList({"(2011-1-23 9:00)以后", "(2011-1-23 8:05)甲",
                                                   "(2011-1-23 8:05)丙", "(2011-1-23 8:06)乙"}));
    EXPECT_EQ(host.mainWindowShown, 0);

    // Each close opens the next waiting box after its three sounds and raises the main window. So
    // the sound counts go 3, 6, 9 and no reminder stays unclosed.
    while (boxes.CloseOldest())
        ;
    EXPECT_EQ(BoxTexts(), QStringList({Reminder("2011-1-23 8:05", "甲"), Reminder("2011-1-23 8:05", "丙"),
                                       Reminder("2011-1-23 8:06", "乙")}));
    EXPECT_EQ(soundsAtBox, QList<int>({3, 6, 9}));
    EXPECT_EQ(host.mainWindowShown, 3);
    EXPECT_TRUE(timer.UnclosedReminders().isEmpty());
}

TEST_F(PlannerTimerTest, OnePowerActionAMinute)
{
    struct Case {
        const char* name;
        QStringList list;
        PowerActionKind started;
        QStringList left;
    };
    // A due power action ends the walk and leaves the lines behind it. After a catch-up the walk
    // goes on and still shows reminders, but it skips further power lines, whether due or missed.
    const Case cases[] = {
        {"a due one ends the walk",
         {"(2011-1-23 8:05)会议", "(2011-1-23 8:05)关闭计算机", "(2011-1-23 8:05)重启计算机", "(2011-1-23 8:05)后面的提醒"},
         PowerActionKind::ShutDown,
         {"(2011-1-23 8:05)重启计算机", "(2011-1-23 8:05)后面的提醒"}},
        {"after a catch-up the walk goes on without power actions",
         {"(2011-1-23 7:00)关闭计算机", "(2011-1-23 8:05)重启计算机", "(2011-1-23 7:30)关闭计算机",
          "(2011-1-23 8:05)会议"},
         PowerActionKind::ShutDown,
         {"(2011-1-23 8:05)重启计算机", "(2011-1-23 7:30)关闭计算机"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        commands.started.clear();
        FakePlannerHost caseHost;
        PlannerTimer caseTimer(caseHost);
        caseHost.jobBase = c.list;
        caseTimer.Tick(At(8, 5));
        caseTimer.Tick(At(8, 5, 1));

        EXPECT_EQ(commands.started, QList<QStringList>({PowerCommandLine(c.started)}));
        EXPECT_EQ(caseHost.jobBase, c.left);
        EXPECT_EQ(BoxTexts(), QStringList({Reminder("2011-1-23 8:05", "会议")}));
    }
}

// The minute's first tick may come in its last second (a busy machine): its
// power action is carried out then, the box of the reminder before it open.
TEST_F(PlannerTimerTest, APowerActionDoesNotWaitForTheBoxOfAReminderBeforeIt)
{
    boxes.keepOpen = true;
    host.timer = &timer;
    host.jobBase = QStringList{"(2011-1-23 8:05)甲", "(2011-1-23 8:05)重启计算机", "(2011-1-23 8:05)乙"};
    SettleBefore(At(8, 4, 59));
    timer.Tick(At(8, 5, 59));

    EXPECT_EQ(commands.started, QList<QStringList>({PowerCommandLine(PowerActionKind::Restart)}));
    EXPECT_EQ(BoxTexts(), QStringList({Reminder("2011-1-23 8:05", "甲")}));
    EXPECT_EQ(boxes.open.size(), 1);
    // What stands behind the power action is not examined in its minute.
    EXPECT_EQ(host.jobBase, QStringList({"(2011-1-23 8:05)乙"}));
    // The restart's save writes the list, holding only 乙, followed by 甲, whose box is still open.
    EXPECT_EQ(ReadEventStore().lines, QStringList({"(2011-1-23 8:05)乙", "(2011-1-23 8:05)甲"}));
}

TEST_F(PlannerTimerTest, AClockJumpBehindAnOpenBoxSweepsNoneOfTheMinutesReminders)
{
    boxes.keepOpen = true;
    host.jobBase = QStringList{"(2011-1-23 8:05)甲", "(2011-1-23 8:05)乙", "(2011-1-23 8:30)跳过的"};
    SettleBefore(At(8, 5));
    timer.Tick(At(8, 5));
    timer.Tick(At(8, 5, 1));
    timer.Tick(At(9, 0, 5));  // resumed after a suspend, or a clock set by hand

    // The jump's sweep moves only the 8:30 line, with one Message.wav. Both 8:05 reminders had
    // already left the list in their minute, so 乙 is still shown from the queue.
    EXPECT_EQ(host.finshjob, QStringList({"(2011-1-23 8:05)甲", "(2011-1-23 8:05)乙", "(2011-1-23 8:30)跳过的"}));
    EXPECT_EQ(Played("Message.wav"), 1);
    while (boxes.CloseOldest())
        ;
    EXPECT_EQ(BoxTexts(), QStringList({Reminder("2011-1-23 8:05", "甲"), Reminder("2011-1-23 8:05", "乙")}));
}

// Nobody at the screen for days: one box open, the rest waiting, and every
// minute still served.
TEST_F(PlannerTimerTest, RemindersNobodyClosesWaitInLineAndNothingElseWaits)
{
    constexpr int kMinutes = 1000;
    boxes.keepOpen = true;
    host.timer = &timer;
    const QDateTime first = At(0, 0, 0, kToday.addDays(1));
    QList<QByteArray> waiting;
    // One reminder per minute for 1000 minutes from midnight of the next day, then a restart in
    // the minute after the last. `waiting` keeps the ANSI bytes of each reminder in list order.
    for (int i = 0; i < kMinutes; ++i) {
        const QDateTime at = first.addSecs(60 * i);
        host.jobBase.append(BuildPlannedEventLine(at.date(), QString::number(at.time().hour()),
                                                  QString::number(at.time().minute()), QString::number(i)));
        waiting.append(ToAnsi(host.jobBase.last()));
    }
    const QDateTime last = first.addSecs(60 * kMinutes);
    host.jobBase.append(BuildPlannedEventLine(last.date(), QString::number(last.time().hour()),
                                              QString::number(last.time().minute()), QStringLiteral("重启计算机")));
    SettleBefore(first);
    for (int i = 0; i <= kMinutes; ++i)
        timer.Tick(first.addSecs(60 * i));

    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.open.size(), 1);
    EXPECT_EQ(commands.started, QList<QStringList>({PowerCommandLine(PowerActionKind::Restart)}));
    EXPECT_EQ(timer.UnclosedReminders(), waiting);
    // The restart's save writes the empty list and then every unclosed reminder, the open one
    // included, joined by CR LF and closed by the store's empty line.
    EXPECT_EQ(ReadFileBytes(EventStorePath()).bytes, (waiting.join("\r\n") + "\r\n\r\n"));
    EXPECT_TRUE(host.jobBase.isEmpty());
}

TEST_F(PlannerTimerTest, AStoppedTimerActsNoMoreAndOpensNoFurtherBox)
{
    boxes.keepOpen = true;
    host.jobBase = QStringList{"(2011-1-23 8:05)甲", "(2011-1-23 8:05)乙", "(2011-1-23 8:06)重启计算机"};
    SettleBefore(At(8, 5));
    timer.Tick(At(8, 5));
    // After Stop the 8:06 restart neither runs nor leaves the list. Closing the open box opens no
    // box for 乙, which stays among the unclosed reminders.
    timer.Stop();
    timer.Tick(At(8, 6));
    boxes.CloseOldest();

    EXPECT_TRUE(commands.started.isEmpty());
    EXPECT_EQ(BoxTexts(), QStringList({Reminder("2011-1-23 8:05", "甲")}));
    EXPECT_EQ(timer.UnclosedReminders(), QList<QByteArray>({ToAnsi(QStringLiteral("(2011-1-23 8:05)乙"))}));
    EXPECT_EQ(host.jobBase, QStringList({"(2011-1-23 8:06)重启计算机"}));
}

TEST_F(PlannerTimerTest, ABoxClosedAfterItsTimerIsGoneIsHarmless)
{
    boxes.keepOpen = true;
    {
        FakePlannerHost caseHost;
        PlannerTimer caseTimer(caseHost);
        caseHost.jobBase = QStringList{"(2011-1-23 8:05)甲", "(2011-1-23 8:05)乙"};
        caseTimer.Tick(At(8, 5));
    }
    // The timer is gone while 甲's box is open and 乙 waits. Closing the box must still work, and it
    // opens no further box.
    EXPECT_TRUE(boxes.CloseOldest());
    EXPECT_EQ(boxes.shown.size(), 1);
}

TEST_F(PlannerTimerTest, FailedSaveStartsNoCommandAndKeepsTheList)
{
    const MessageBoxRecord failure{QStringLiteral("系统故障，您的事件未能成功保存！"), NoticeTitle, MsgIcon::Critical,
                                   MsgButtons::Ok};
    struct Case {
        const char* powerLine;
        bool retriedNextMinute;
    };
    const Case cases[] = {
        {"(2011-1-23 8:05)重启计算机", false},
        {"(2011-1-23 7:00)关闭计算机", true},  // the catch-up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.powerLine);
        boxes.shown.clear();
        commands.started.clear();
        FakePlannerHost caseHost;
        PlannerTimer caseTimer(caseHost);
        const QString power = QString::fromUtf8(c.powerLine);
        caseHost.jobBase = QStringList{"(2011-1-23 9:00)以后", power, "(2011-1-23 8:05)提醒"};
        // The store holds the pre-tick list, so an unchanged file afterwards shows that the failed
        // save wrote nothing.
        ASSERT_TRUE(RewriteEventStoreText(caseHost.jobBase));
        const QByteArray storeBefore = ReadFileBytes(EventStorePath()).bytes;

        InjectWriteFailures(1);
        // The failed save shows the failure box first, keeps the power line listed and starts no
        // command. The walk still reaches the reminder.
        caseTimer.Tick(At(8, 5));

        EXPECT_TRUE(commands.started.isEmpty());
        EXPECT_EQ(ReadFileBytes(EventStorePath()).bytes, storeBefore);
        ASSERT_EQ(boxes.shown.size(), 2);
        EXPECT_EQ(boxes.shown[0], failure);
        EXPECT_EQ(boxes.shown[1].text, Reminder("2011-1-23 8:05", "提醒"));
        EXPECT_EQ(caseHost.jobBase, QStringList({"(2011-1-23 9:00)以后", power}));
        EXPECT_EQ(caseHost.finshjob, QStringList({"(2011-1-23 8:05)提醒"}));

        caseTimer.Tick(At(8, 6));
        // A due power action is tried only in its own minute, so it is not retried. A missed
        // shut-down is still a catch-up at 8:06 and runs then.
        EXPECT_EQ(commands.started.size(), c.retriedNextMinute ? 1 : 0);
    }
}

TEST_F(PlannerTimerTest, CommandThatCannotStartIsReported)
{
    commands.startSucceeds = false;
    host.jobBase = QStringList{"(2011-1-23 8:05)休眠计算机"};
    SettleBefore(At(8, 5));
    // A command that fails to start is reported with the action's text in a critical box. The line
    // still moves to the second list, and the save before it had already written an empty store.
    timer.Tick(At(8, 5));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0], (MessageBoxRecord{QStringLiteral("系统故障，您计划的“休眠计算机”未能执行！"), NoticeTitle,
                                                MsgIcon::Critical, MsgButtons::Ok}));
    EXPECT_EQ(host.finshjob, QStringList({"(2011-1-23 8:05)休眠计算机"}));
    EXPECT_TRUE(ReadEventStore().lines.isEmpty());
}

TEST_F(PlannerTimerTest, MalformedEntriesAreKeptAndSkipped)
{
    // Each line has a fault in its bracket, date, hour, minute or spacing. The sweep, the minute
    // scan and the later re-sweep all leave these lines in place, and only the good line is
    // reminded.
    const QStringList malformed{
        "没有空格",
        "(2011-1-23 8:05",
        "(2011-13-1 8:05)月份错",
        "(2011-1-23 8-05)没有冒号",
        "(2011-1-23 25:00)小时错",
        "(2011-1-23 8:60)分钟错",
        "(2011-1-23 :05)空小时",
        "(2011-1-23 8:5 )关闭计算机",
        "2011-1-22 8:05)昨天",
        QStringLiteral("(2011-1-23 8:0\uFFFD)乱码"),
    };
    host.jobBase = malformed;
    host.jobBase.append("(2011-1-23 8:05)好的");
    timer.Tick(At(8, 4, 59));
    timer.Tick(At(8, 5));
    timer.Tick(At(10, 0));  // a jump: sweep again

    EXPECT_EQ(host.jobBase, malformed);
    EXPECT_EQ(host.finshjob, QStringList({"(2011-1-23 8:05)好的"}));
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(commands.started.isEmpty());
    // Malformed lines do not keep the sweep open.
    EXPECT_TRUE(timer.SweepDone());
}

}  // namespace
}  // namespace qw
