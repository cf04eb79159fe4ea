#include "app/planner/PlannerTimer.h"

#include "FakePlannerHost.h"
#include "TestHome.h"
#include "app/planner/EventStore.h"
#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"
#include "platform/CommandRunner.h"
#include "platform/Folders.h"
#include "platform/PowerCommands.h"
#include "platform/SoundPlayer.h"
#include "platform/TextFile.h"

#include <QQueue>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace qw {
namespace {

const QDate kToday(2011, 1, 23);

QDateTime At(int hour, int minute, int second = 0, const QDate& day = kToday)
{
    return QDateTime(day, QTime(hour, minute, second));
}

QString Reminder(const char* dateHourMinute, const char* text)
{
    return QStringLiteral("现在时间是") + QString::fromUtf8(dateHourMinute) +
           QStringLiteral(",别忘了您要做的事情：\r\n") + QString::fromUtf8(text) + QStringLiteral("!");
}

class PlannerTimerTest : public ::testing::Test {
protected:
    PlannerTimerTest()
    {
        SetSoundPlayer(&sounds);
        SetCommandRunner(&commands);
        SetMessageBoxService(&boxes);
    }
    ~PlannerTimerTest() override
    {
        SetSoundPlayer(nullptr);
        SetCommandRunner(nullptr);
        SetMessageBoxService(nullptr);
        InjectWriteFailures(0);
    }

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
    // Each box, while open, lets the clock run on to the next of these times.
    void TickWhileBoxesOpen(const QList<QDateTime>& times)
    {
        pendingTicks.clear();
        for (const QDateTime& time : times)
            pendingTicks.enqueue(time);
        boxes.onShow = [this](const MessageBoxRecord&) {
            if (!pendingTicks.isEmpty())
                timer.Tick(pendingTicks.dequeue());
        };
    }

    TestHome home;
    RecordingSoundPlayer sounds;
    RecordingCommandRunner commands;
    ScriptedMessageBoxes boxes;
    FakePlannerHost host;
    PlannerTimer timer{host};
    QQueue<QDateTime> pendingTicks;
};

TEST_F(PlannerTimerTest, StartupSweepMovesPassedEventsAndCatchesUpTodaysShutDown)
{
    host.jobBase = QStringList{
        "(2011-1-22 23:59)昨天的事",
        "(2011-1-23 7:59)已过的事",
        "(2011-1-23 7:00)关闭计算机",
        "(2011-1-22 7:00)关闭计算机",
        "(2011-1-23 6:00)记得关闭计算机",
        "(2011-1-23 8:06)未来的事",
        "没有日期的一行",
        "(2011-1-24 0:00)明天的事",
    };
    timer.Tick(At(8, 5, 30));

    EXPECT_EQ(host.finshjob, QStringList({"(2011-1-22 23:59)昨天的事", "(2011-1-23 7:59)已过的事",
                                          "(2011-1-22 7:00)关闭计算机", "(2011-1-23 6:00)记得关闭计算机"}));
    EXPECT_EQ(Played("Message.wav"), 4);
    // The shut-down of today is carried out by the minute's scan, on this same
    // tick, and goes to neither list.
    EXPECT_EQ(commands.started, QList<QStringList>({PowerCommandLine(PowerActionKind::ShutDown)}));
    const QStringList left{"(2011-1-23 8:06)未来的事", "没有日期的一行", "(2011-1-24 0:00)明天的事"};
    EXPECT_EQ(host.jobBase, left);
    EXPECT_EQ(ReadEventStore().lines, left);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_FALSE(timer.SweepDone());

    timer.Tick(At(8, 5, 31));
    EXPECT_TRUE(timer.SweepDone());
    EXPECT_EQ(Played("Message.wav"), 4);
    EXPECT_EQ(host.jobBase, left);
}

TEST_F(PlannerTimerTest, SweepWaitsForTheFirstEntry)
{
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
    timer.Reset();
    EXPECT_FALSE(timer.SweepDone());
}

TEST_F(PlannerTimerTest, ReminderMatchesHourAndMinuteByValueAndShowsThemAsTyped)
{
    struct Case {
        const char* line;
        QDateTime clock;
        QString expectedBox;  // empty: no reminder
    };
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
    boxes.onShow = [&](const MessageBoxRecord&) { soundsAtBox.append(Played("Reminder.wav")); };

    timer.Tick(At(8, 5));

    EXPECT_EQ(BoxTexts(), QStringList({Reminder("2011-1-23 8:05", "甲"), Reminder("2011-1-23 08:5", "乙")}));
    EXPECT_EQ(soundsAtBox, QList<int>({3, 6}));
    EXPECT_EQ(host.mainWindowShown, 2);
    EXPECT_EQ(host.finshjob, QStringList({"(2011-1-23 8:05)甲", "(2011-1-23 08:5)乙"}));
    EXPECT_EQ(host.jobBase, QStringList({"(2011-1-23 9:00)以后"}));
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
    timer.Tick(At(8, 5, 30));
    EXPECT_TRUE(commands.started.isEmpty());

    timer.Tick(At(8, 6));
    EXPECT_EQ(commands.started, QList<QStringList>({PowerCommandLine(PowerActionKind::ShutDown)}));
    EXPECT_EQ(BoxTexts(), QStringList({Reminder("2011-1-23 8:06", "提醒")}));
    // A missed restart is never carried out; the swept list keeps it.
    EXPECT_EQ(host.jobBase, QStringList({"(2011-1-23 9:00)以后", "(2011-1-23 8:01)重启计算机"}));
    EXPECT_EQ(host.finshjob, QStringList({"(2011-1-23 8:06)提醒"}));
}

TEST_F(PlannerTimerTest, EveryMinuteIsScannedOnTheFirstTickThatSeesIt)
{
    struct Case {
        const char* name;
        QStringList list;
        QList<QDateTime> ticks;
    };
    const Case cases[] = {
        {"tick missed second 00", {"(2011-1-23 8:05)甲"}, {At(8, 4, 58), At(8, 5, 1), At(8, 5, 2)}},
        {"started within the minute", {"(2011-1-23 8:05)甲"}, {At(8, 5, 30), At(8, 5, 31)}},
        {"sweep moved an entry on that tick",
         {"(2011-1-22 8:05)昨天", "(2011-1-23 8:05)甲"},
         {At(8, 4, 59), At(8, 5, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        FakePlannerHost caseHost;
        PlannerTimer caseTimer(caseHost);
        caseHost.jobBase = c.list;
        for (const QDateTime& tick : c.ticks)
            caseTimer.Tick(tick);
        EXPECT_EQ(BoxTexts(), QStringList({Reminder("2011-1-23 8:05", "甲")}));
        EXPECT_TRUE(caseHost.jobBase.isEmpty());
    }
}

TEST_F(PlannerTimerTest, ClockJumpSweepsAgainAndCatchesUp)
{
    host.jobBase = QStringList{"(2011-1-23 8:30)错过的提醒", "(2011-1-23 9:00)关闭计算机",
                               "(2011-1-23 9:15)重启计算机", "(2011-1-23 9:30)现在", "(2011-1-23 10:00)以后"};
    SettleBefore(At(8, 0));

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

    timer.Tick(QDateTime(springForward, QTime(3, 0, 0), berlin));  // one second later
    EXPECT_EQ(host.finshjob, QStringList({"(2011-3-27 2:30)不存在的时刻"}));
}

TEST_F(PlannerTimerTest, LaterTicksAreServedWhileAReminderBoxIsOpen)
{
    // The 8:06 entry stands before the one reminded first; the nested tick
    // removes it, and the interrupted walk must still find the second 8:05.
    host.jobBase = QStringList{"(2011-1-23 8:06)乙", "(2011-1-23 8:05)甲", "(2011-1-23 8:05)丙",
                               "(2011-1-23 8:07)关闭计算机"};
    SettleBefore(At(8, 5));
    TickWhileBoxesOpen({At(8, 6), At(8, 7)});

    timer.Tick(At(8, 5));

    EXPECT_EQ(BoxTexts(), QStringList({Reminder("2011-1-23 8:05", "甲"), Reminder("2011-1-23 8:06", "乙"),
                                       Reminder("2011-1-23 8:05", "丙")}));
    EXPECT_EQ(commands.started, QList<QStringList>({PowerCommandLine(PowerActionKind::ShutDown)}));
    EXPECT_EQ(host.finshjob, QStringList({"(2011-1-23 8:05)甲", "(2011-1-23 8:06)乙",
                                          "(2011-1-23 8:07)关闭计算机", "(2011-1-23 8:05)丙"}));
    EXPECT_TRUE(host.jobBase.isEmpty());
    EXPECT_EQ(Played("Reminder.wav"), 9);

    // The minutes seen inside the box are not scanned again.
    timer.Tick(At(8, 7, 1));
    EXPECT_EQ(boxes.shown.size(), 3);
}

TEST_F(PlannerTimerTest, APowerActionOfTheMinuteDoesNotWaitForItsReminderBox)
{
    host.jobBase = QStringList{"(2011-1-23 8:05)甲", "(2011-1-23 8:05)重启计算机", "(2011-1-23 8:05)乙"};
    SettleBefore(At(8, 5));
    qsizetype startedWhileFirstBoxOpen = -1;
    boxes.onShow = [&](const MessageBoxRecord&) {
        if (startedWhileFirstBoxOpen >= 0)
            return;
        timer.Tick(At(8, 5, 1));
        timer.Tick(At(8, 5, 2));
        startedWhileFirstBoxOpen = commands.started.size();
    };

    timer.Tick(At(8, 5));

    EXPECT_EQ(startedWhileFirstBoxOpen, 1);
    EXPECT_EQ(commands.started, QList<QStringList>({PowerCommandLine(PowerActionKind::Restart)}));
    // The rest of the minute is reminded when the box closes, one box after another.
    EXPECT_EQ(BoxTexts(), QStringList({Reminder("2011-1-23 8:05", "甲"), Reminder("2011-1-23 8:05", "乙")}));
    EXPECT_EQ(host.finshjob, QStringList({"(2011-1-23 8:05)甲", "(2011-1-23 8:05)重启计算机", "(2011-1-23 8:05)乙"}));
    EXPECT_TRUE(host.jobBase.isEmpty());
    EXPECT_EQ(ReadEventStore().lines, QStringList({"(2011-1-23 8:05)乙"}));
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
        ASSERT_TRUE(RewriteEventStoreText(caseHost.jobBase));
        const QByteArray storeBefore = ReadFileBytes(EventStorePath()).bytes;

        InjectWriteFailures(1);
        caseTimer.Tick(At(8, 5));

        EXPECT_TRUE(commands.started.isEmpty());
        EXPECT_EQ(ReadFileBytes(EventStorePath()).bytes, storeBefore);
        ASSERT_EQ(boxes.shown.size(), 2);
        EXPECT_EQ(boxes.shown[0], failure);
        EXPECT_EQ(boxes.shown[1].text, Reminder("2011-1-23 8:05", "提醒"));
        EXPECT_EQ(caseHost.jobBase, QStringList({"(2011-1-23 9:00)以后", power}));
        EXPECT_EQ(caseHost.finshjob, QStringList({"(2011-1-23 8:05)提醒"}));

        caseTimer.Tick(At(8, 6));
        EXPECT_EQ(commands.started.size(), c.retriedNextMinute ? 1 : 0);
    }
}

TEST_F(PlannerTimerTest, CommandThatCannotStartIsReported)
{
    commands.startSucceeds = false;
    host.jobBase = QStringList{"(2011-1-23 8:05)休眠计算机"};
    SettleBefore(At(8, 5));
    timer.Tick(At(8, 5));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0], (MessageBoxRecord{QStringLiteral("系统故障，您计划的“休眠计算机”未能执行！"), NoticeTitle,
                                                MsgIcon::Critical, MsgButtons::Ok}));
    EXPECT_EQ(host.finshjob, QStringList({"(2011-1-23 8:05)休眠计算机"}));
    EXPECT_TRUE(ReadEventStore().lines.isEmpty());
}

TEST_F(PlannerTimerTest, MalformedEntriesAreKeptAndSkipped)
{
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
    EXPECT_TRUE(timer.SweepDone());
}

}  // namespace
}  // namespace qw
