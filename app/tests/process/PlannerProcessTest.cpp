// QW left running on a real X display with a fake clock (libfaketime), as a
// user leaves it, a minute passing in three seconds: boxes that nobody
// closes hold nothing back, one power action comes a minute, each at its
// minute, and whatever ends QW, the store keeps every event whose box nobody
// closed; when the display goes away QW keeps the list as the run left it and
// ends without a crash.
#include "TestHome.h"
#include "WaitFor.h"
#include "common/PlannedEventLine.h"
#include "platform/CodePage.h"
#include "platform/CommandRunner.h"
#include "platform/Folders.h"
#include "platform/PowerCommands.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimeZone>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using namespace qw;

// A fake minute takes two real seconds. QW's start (a second or two of real
// time on a busy machine) must be over before the cases' first minute.
constexpr int kSpeed = 30;
constexpr int kStartSeconds = 150;
const QDate kDay(2030, 1, 1);

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList Lines(const QString& path)
{
    return QFile::exists(path) ? QString::fromUtf8(Bytes(path)).split('\n', Qt::SkipEmptyParts) : QStringList();
}

// The event of `text` at `hour`:`minute` of `day`, typed as the add dialog takes it.
QString Event(int hour, int minute, const QString& text, const QDate& day = kDay)
{
    return BuildPlannedEventLine(day, QString::number(hour), QString::number(minute), text);
}

const QString kLater = Event(9, 0, QStringLiteral("以后的事"), QDate(2030, 6, 1));

QString ReminderBox(const QString& line)
{
    const auto fields = SplitPlannedEventLine(line);
    return QStringLiteral("Quenwick提醒\t1\t现在时间是") + fields->dateText + ' ' + fields->hourText + ':' +
           fields->minuteText + QStringLiteral(",别忘了您要做的事情：\\n") + fields->eventText + '!';
}

class PlannerProcess : public ::testing::Test {
protected:
    PlannerProcess() { ::mkdir(QFile::encodeName(runtimeDir).constData(), 0700); }

    ~PlannerProcess() override
    {
        for (QProcess* process : {&qw_, &xvfb_}) {
            if (process->state() != QProcess::NotRunning) {
                ::kill(static_cast<pid_t>(process->processId()), SIGCONT);
                process->kill();
                process->waitForFinished();
            }
        }
    }

    // A virtual X server of its own, on a display number it picks itself.
    void StartDisplay()
    {
        xvfb_.setStandardErrorFile(QProcess::nullDevice());
        xvfb_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp"});
        ASSERT_TRUE(xvfb_.waitForStarted()) << "no Xvfb";
        ASSERT_TRUE(WaitFor([&] {
            xvfb_.waitForReadyRead(100);
            display_ += xvfb_.readAllStandardOutput();
            return display_.endsWith('\n');
        })) << "Xvfb gave no display number";
        display_ = ':' + display_.trimmed();
    }

    // QW on that display with the store `events`, its clock starting at
    // `start` and running `speed` times as fast, until its start is over.
    void StartQw(const QStringList& events, const QDateTime& start,
                 const QList<QPair<QString, QString>>& settings = {})
    {
        ASSERT_TRUE(QFile::exists(QStringLiteral(QW_LIBFAKETIME))) << "no libfaketime: install faketime";
        ASSERT_TRUE(QDir().mkpath(home.dataRoot()));
        QFile store(StorePath());
        ASSERT_TRUE(store.open(QIODevice::WriteOnly));
        ASSERT_TRUE(store.write(ToAnsi(events.join("\r\n") + "\r\n")) > 0);
        store.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("DISPLAY", display_);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("QUENWICK_MESSAGE_LOG", messageLog);
        environment.insert("XDG_RUNTIME_DIR", runtimeDir);
        environment.insert("TZ", start.timeZone().id());
        environment.insert("LD_PRELOAD", QStringLiteral(QW_LIBFAKETIME));
        environment.insert("FAKETIME", start.toString("@yyyy-MM-dd hh:mm:ss x") + QString::number(speed));
        for (const auto& [name, value] : settings)
            environment.insert(name, value);
        qw_.setProcessEnvironment(environment);
        qw_.setStandardOutputFile(QProcess::nullDevice());
        qw_.setStandardErrorFile(home.file("qw-stderr.log"));
        fakeStart_ = start;
        sinceStart_.start();
        qw_.start(GetProgramFolder() + "/QW", {});
        ASSERT_TRUE(qw_.waitForStarted());
        const QString autostart = home.autostartDir() + "/Quenwick.desktop";
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(autostart); }))
            << "the start did not reach its last step: " << Bytes(home.file("qw-stderr.log")).toStdString();
        readyAt = FakeNow();
        ASSERT_LT(readyAt, start.addSecs(kStartSeconds * speed / kSpeed))
            << "the start took " << sinceStart_.elapsed() << " ms, too long for the clock";
    }

    // QW's clock now.
    QDateTime FakeNow() const { return fakeStart_.addMSecs(sinceStart_.elapsed() * speed); }
    void WaitForFakeTime(const QDateTime& time) const
    {
        const qint64 wait = FakeNow().msecsTo(time) / speed;
        if (wait > 0)
            QThread::msleep(static_cast<unsigned long>(wait));
    }

    void Signal(int signalNumber) { ::kill(static_cast<pid_t>(qw_.processId()), signalNumber); }

    QString StorePath() const { return home.dataRoot() + "/WinEvent.dat"; }
    QStringList StoreLines() const { return FromAnsi(Bytes(StorePath())).split("\r\n", Qt::SkipEmptyParts); }
    QStringList Messages() const { return Lines(messageLog); }
    QStringList Commands() const { return Lines(home.dryRunLog()); }

    TestHome home;
    int speed = kSpeed;
    QDateTime readyAt;  // QW's clock when its start was over
    const QString messageLog = home.file("messages.log");
    const QString runtimeDir = home.file("runtime");
    QProcess qw_;
    QProcess xvfb_;

private:
    QString display_;
    QDateTime fakeStart_;
    QElapsedTimer sinceStart_;
};

// A store, the clock QW runs on and how its run ends; then the boxes it
// showed, the commands it started (each at its minute) and the store it left.
struct ClockCase {
    const char* name;
    QStringList store;
    QDateTime start;
    bool unseen = false;  // boxes that only inform close themselves
    QDateTime suspendAt;  // QW stopped there for suspendSeconds (fake ones)
    int suspendSeconds = 0;
    QDateTime end;
    int endSignal = SIGTERM;
    QStringList boxes;  // the events whose reminder was shown, in order
    QList<PowerActionKind> commands;
    bool nothingAtFirstTick = false;  // the first ticks after the start start no command
    QStringList saved;
};

QDateTime At(int hour, int minute, int second = 0) { return QDateTime(kDay, QTime(hour, minute, second)); }

void PrintTo(const ClockCase& c, std::ostream* out) { *out << c.name; }

const QTimeZone kBerlin("Europe/Berlin");
const QDate kSpringForward(2030, 3, 31);  // 2:00 is 3:00 in Berlin
QDateTime InBerlin(int hour, int minute, int second = 0)
{
    return QDateTime(kSpringForward, QTime(hour, minute, second), kBerlin);
}

std::vector<ClockCase> ClockCases()
{
    const auto A = [](int i) { return Event(8, 0, QStringLiteral("甲%1").arg(i)); };
    const auto B = [](int i) { return Event(8, 1, QStringLiteral("乙%1").arg(i)); };
    const QString restart = Event(8, 0, QStringLiteral("重启计算机"));
    const QStringList boxesNeverShown{A(1), A(2), A(3), restart, B(1), B(2), kLater};
    const ClockCase neverShown{.name = "EndedBySigterm",
                               .store = boxesNeverShown,
                               .start = At(7, 57, 30),
                               .end = At(8, 1, 20),
                               .boxes = {A(1)},
                               .commands = {PowerActionKind::Restart},
                               .saved = {kLater, A(1), A(2), A(3), B(1), B(2)}};
    ClockCase byHangUp = neverShown;
    byHangUp.name = "EndedBySighup";
    byHangUp.endSignal = SIGHUP;
    ClockCase byInterrupt = neverShown;
    byInterrupt.name = "EndedBySigint";
    byInterrupt.endSignal = SIGINT;

    const QString gone = QStringLiteral("不存在的时刻");
    return {
        {.name = "OnePowerActionInAMinute",
         .store = {A(1), Event(8, 0, QStringLiteral("关闭计算机")), restart, kLater},
         .start = At(7, 57, 30),
         .unseen = true,
         .end = At(8, 1, 10),
         .boxes = {A(1)},
         .commands = {PowerActionKind::ShutDown},
         .saved = {restart, kLater}},
        {.name = "UnseenBoxesOneAfterAnother",
         .store = {A(1), B(1), A(2), kLater},
         .start = At(7, 57, 30),
         .unseen = true,
         .end = At(8, 1, 20),
         .boxes = {A(1), A(2), B(1)},
         .saved = {kLater}},
        neverShown,
        byHangUp,
        byInterrupt,
        {.name = "SuspendBehindAnOpenBox",
         .store = {A(1), A(2), Event(8, 1, QStringLiteral("跳过的")), kLater},
         .start = At(7, 57, 30),
         .suspendAt = At(8, 0, 15),
         .suspendSeconds = 130,
         .end = At(8, 2, 40),
         .boxes = {A(1)},
         .saved = {kLater, A(1), A(2)}},
        {.name = "SpringForwardBehindAnOpenBox",
         .store = {Event(1, 59, QStringLiteral("甲"), kSpringForward), Event(1, 59, QStringLiteral("乙"), kSpringForward),
                   Event(2, 30, gone, kSpringForward), kLater},
         .start = InBerlin(1, 56, 30),
         .end = InBerlin(3, 0, 20),
         .boxes = {Event(1, 59, QStringLiteral("甲"), kSpringForward)},
         .saved = {kLater, Event(1, 59, QStringLiteral("甲"), kSpringForward),
                   Event(1, 59, QStringLiteral("乙"), kSpringForward)}},
        // Not at the first tick after the load: the user gets that minute.
        {.name = "MissedShutDownAtTheNextFullMinute",
         .store = {Event(7, 0, QStringLiteral("关闭计算机")), kLater},
         .start = At(7, 59, 40),
         .end = At(8, 2, 40),
         .commands = {PowerActionKind::ShutDown},
         .nothingAtFirstTick = true,
         .saved = {kLater}},
    };
}

class ClockRun : public PlannerProcess, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockRun, EveryBoxEveryCommandAndTheSavedStore)
{
    const ClockCase& c = GetParam();
    ASSERT_TRUE(c.start.isValid()) << "no time zone data";
    ASSERT_NO_FATAL_FAILURE(StartDisplay());
    QList<QPair<QString, QString>> settings;
    if (c.unseen)
        settings.append({QStringLiteral("QUENWICK_UNSEEN_SCREEN"), QStringLiteral("1")});
    ASSERT_NO_FATAL_FAILURE(StartQw(c.store, c.start, settings));
    // Unless a full minute comes first.
    if (c.nothingAtFirstTick && readyAt.time().second() < 50) {
        WaitForFakeTime(readyAt.addSecs(5));
        EXPECT_TRUE(Commands().isEmpty()) << "a command at the first ticks after the start";
    }

    if (c.suspendSeconds > 0) {
        WaitForFakeTime(c.suspendAt);
        Signal(SIGSTOP);
        QThread::msleep(static_cast<unsigned long>(c.suspendSeconds * 1000 / speed));
        Signal(SIGCONT);
    }
    WaitForFakeTime(c.end);
    Signal(c.endSignal);
    ASSERT_TRUE(qw_.waitForFinished(30000));
    EXPECT_EQ(qw_.exitStatus(), QProcess::NormalExit)
        << "QW ended by a signal: " << Bytes(home.file("qw-stderr.log")).toStdString();
    EXPECT_EQ(qw_.exitCode(), 0);

    QStringList boxes;
    for (const QString& line : c.boxes)
        boxes.append(ReminderBox(line));
    EXPECT_EQ(Messages(), boxes);
    QStringList commands;
    for (const PowerActionKind kind : c.commands)
        commands.append(DescribeCommand(PowerCommandLine(kind)));
    EXPECT_EQ(Commands(), commands);
    EXPECT_EQ(StoreLines(), c.saved);
}

INSTANTIATE_TEST_SUITE_P(PlannerProcess, ClockRun, ::testing::ValuesIn(ClockCases()),
                         [](const ::testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

// Nobody at the screen for hours, a reminder a minute, QW on a small stack:
// one box stays open, the others wait in line without a frame of their own,
// and the shut-down after them comes all the same.
TEST_F(PlannerProcess, RemindersNobodyClosesTakeNoStack)
{
    constexpr int kReminders = 100;
    QStringList events;
    for (int i = 0; i < kReminders; ++i)
        events.append(Event(8 + i / 60, i % 60, QStringLiteral("提醒%1").arg(i)));
    events.append(Event(8 + kReminders / 60, kReminders % 60, QStringLiteral("关闭计算机")));
    speed = 1800;  // a minute in a thirtieth of a second
    qw_.setChildProcessModifier([] {
        const rlimit smallStack{256 * 1024, 256 * 1024};
        ::setrlimit(RLIMIT_STACK, &smallStack);
    });
    ASSERT_NO_FATAL_FAILURE(StartDisplay());
    ASSERT_NO_FATAL_FAILURE(StartQw(events, At(7, 0)));

    ASSERT_TRUE(WaitFor([&] { return !Commands().isEmpty() || qw_.state() == QProcess::NotRunning; },
                        QDeadlineTimer(60000)));
    EXPECT_EQ(qw_.state(), QProcess::Running) << "QW ended: " << Bytes(home.file("qw-stderr.log")).toStdString();
    EXPECT_EQ(Commands(), QStringList{DescribeCommand(PowerCommandLine(PowerActionKind::ShutDown))});
    EXPECT_EQ(Messages(), QStringList{ReminderBox(events.first())});
}

// The display goes away while a reminder's box is open: the run has swept a
// past event, which the store no longer holds, and keeps the reminder nobody
// closed, whatever the user's logging rules say.
struct DisplayLossCase {
    const char* name;
    int serverSignal;
    const char* loggingRules;
};

void PrintTo(const DisplayLossCase& c, std::ostream* out) { *out << c.name; }

class DisplayLoss : public PlannerProcess, public ::testing::WithParamInterface<DisplayLossCase> {};

TEST_P(DisplayLoss, EndsQwWithoutACrashAndWithTheRunsListSaved)
{
    const QString reminder = Event(8, 0, QStringLiteral("提醒"));
    const QString later = Event(9, 5, QStringLiteral("开工"), kDay.addDays(1));
    const QStringList events{QStringLiteral("(2020-1-1 8:00)过去的事"), reminder, later};
    ASSERT_NO_FATAL_FAILURE(StartDisplay());
    QList<QPair<QString, QString>> settings;
    if (GetParam().loggingRules)
        settings.append({QStringLiteral("QT_LOGGING_RULES"), QString::fromLatin1(GetParam().loggingRules)});
    ASSERT_NO_FATAL_FAILURE(StartQw(events, At(7, 57, 30), settings));
    ASSERT_TRUE(WaitFor([&] { return !Messages().isEmpty(); })) << "no reminder";
    ASSERT_EQ(Messages(), QStringList{ReminderBox(reminder)});
    ASSERT_EQ(StoreLines(), events) << "the run saved before the display went";

    ::kill(static_cast<pid_t>(xvfb_.processId()), GetParam().serverSignal);
    ASSERT_TRUE(qw_.waitForFinished(30000)) << "QW goes on without its display";
    EXPECT_EQ(qw_.exitStatus(), QProcess::NormalExit)
        << "QW ended by a signal: " << Bytes(home.file("qw-stderr.log")).toStdString();
    EXPECT_EQ(StoreLines(), QStringList({later, reminder})) << "the store is not the run's list";
    EXPECT_TRUE(Commands().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(PlannerProcess, DisplayLoss,
                         ::testing::Values(DisplayLossCase{"ServerTerminated", SIGTERM, nullptr},
                                           DisplayLossCase{"ServerKilled", SIGKILL, nullptr},
                                           DisplayLossCase{"WarningsSwitchedOff", SIGTERM, "*.warning=false"},
                                           DisplayLossCase{"DefaultWarningsSwitchedOff", SIGKILL,
                                                           "default.warning=false"}),
                         [](const ::testing::TestParamInfo<DisplayLossCase>& info) { return info.param.name; });

}  // namespace
