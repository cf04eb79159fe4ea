// QW left running on a real X display, as a user leaves it: when the display
// goes away (a log-out without a session manager ends the X server so), QW
// keeps the list as the run left it and ends without a crash; and a
// reminder's box that nobody closes holds back no later minute: its power
// action runs and its reminder appears, on time.
#include "TestHome.h"
#include "common/PlannedEventLine.h"
#include "platform/CodePage.h"
#include "platform/CommandRunner.h"
#include "platform/Folders.h"
#include "platform/PowerCommands.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using namespace qw;

bool WaitUntil(const QDeadlineTimer& deadline, const std::function<bool()>& done)
{
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList Lines(const QString& path)
{
    return QFile::exists(path) ? QString::fromUtf8(Bytes(path)).split('\n', Qt::SkipEmptyParts) : QStringList();
}

// The event of `text` at the minute of `time`, typed as the add dialog takes it.
QString EventAt(const QDateTime& time, const QString& text)
{
    return BuildPlannedEventLine(time.date(), QString::number(time.time().hour()),
                                 QString::number(time.time().minute()), text);
}

QString ReminderBox(const QString& line)
{
    const auto fields = SplitPlannedEventLine(line);
    return QStringLiteral("Quenwick提醒\t1\t现在时间是") + fields->dateText + ' ' + fields->hourText + ':' +
           fields->minuteText + QStringLiteral(",别忘了您要做的事情：\\n") + fields->eventText + '!';
}

// The start of the minute after `time`.
QDateTime NextMinute(const QDateTime& time)
{
    const QDateTime later = time.addSecs(60);
    return QDateTime(later.date(), QTime(later.time().hour(), later.time().minute()));
}

class PlannerProcess : public ::testing::Test {
protected:
    PlannerProcess() { ::mkdir(QFile::encodeName(runtimeDir).constData(), 0700); }

    ~PlannerProcess() override
    {
        for (QProcess* process : {&qw_, &xvfb_}) {
            if (process->state() != QProcess::NotRunning) {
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
        ASSERT_TRUE(WaitUntil(QDeadlineTimer(30000), [&] {
            xvfb_.waitForReadyRead(100);
            display_ += xvfb_.readAllStandardOutput();
            return display_.endsWith('\n');
        })) << "Xvfb gave no display number";
        display_ = ':' + display_.trimmed();
    }

    // QW on that display, with the store `events`, until its start is over.
    void StartQw(const QStringList& events)
    {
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
        qw_.setProcessEnvironment(environment);
        qw_.setStandardOutputFile(QProcess::nullDevice());
        qw_.setStandardErrorFile(home.file("qw-stderr.log"));
        qw_.start(GetProgramFolder() + "/QW", {});
        ASSERT_TRUE(qw_.waitForStarted());
        const QString autostart = home.autostartDir() + "/Quenwick.desktop";
        ASSERT_TRUE(WaitUntil(QDeadlineTimer(30000), [&] { return QFile::exists(autostart); }))
            << "the start did not reach its last step: " << Bytes(home.file("qw-stderr.log")).toStdString();
    }

    QString StorePath() const { return home.dataRoot() + "/WinEvent.dat"; }
    QString StoreText() const { return FromAnsi(Bytes(StorePath())); }
    QStringList Messages() const { return Lines(messageLog); }
    QStringList Commands() const { return Lines(home.dryRunLog()); }

    TestHome home;
    const QString messageLog = home.file("messages.log");
    const QString runtimeDir = home.file("runtime");
    QProcess qw_;
    QProcess xvfb_;

private:
    QString display_;
};

// The display goes away while a reminder's box is open: the run has reminded
// one event and swept a past one, which the store still holds.
class DisplayLoss : public PlannerProcess, public ::testing::WithParamInterface<int> {};

TEST_P(DisplayLoss, EndsQwWithoutACrashAndWithTheRunsListSaved)
{
    QDateTime now = QDateTime::currentDateTime();
    // The reminder is of the minute QW starts in.
    if (now.time().second() >= 40) {
        QThread::msleep(now.msecsTo(NextMinute(now)));
        now = QDateTime::currentDateTime();
    }
    const QString reminder = EventAt(now, QStringLiteral("提醒"));
    const QStringList events{QStringLiteral("(2020-1-1 8:00)过去的事"), reminder, QStringLiteral("(2030-1-2 9:5)开工")};
    ASSERT_NO_FATAL_FAILURE(StartDisplay());
    ASSERT_NO_FATAL_FAILURE(StartQw(events));
    ASSERT_TRUE(WaitUntil(QDeadlineTimer(30000), [&] { return !Messages().isEmpty(); })) << "no reminder";
    ASSERT_EQ(Messages(), QStringList{ReminderBox(reminder)});
    ASSERT_EQ(StoreText(), events.join("\r\n") + "\r\n") << "the run saved before the display went";

    ::kill(static_cast<pid_t>(xvfb_.processId()), GetParam());
    ASSERT_TRUE(qw_.waitForFinished(30000)) << "QW goes on without its display";
    EXPECT_EQ(qw_.exitStatus(), QProcess::NormalExit)
        << "QW ended by a signal: " << Bytes(home.file("qw-stderr.log")).toStdString();
    EXPECT_EQ(StoreText(), QStringLiteral("(2030-1-2 9:5)开工\r\n\r\n")) << "the store is not the run's list";
    EXPECT_TRUE(Commands().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(PlannerProcess, DisplayLoss, ::testing::Values(SIGTERM, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& info) -> std::string {
                             return info.param == SIGTERM ? "ServerTerminated" : "ServerKilled";
                         });

// A reminder at minute M whose box nobody closes, a shut-down at M+1 and a
// reminder at M+2: real minutes, so this takes up to three.
TEST_F(PlannerProcess, AnOpenReminderHoldsBackNoLaterMinute)
{
    const QDateTime first = NextMinute(QDateTime::currentDateTime().addSecs(10));
    const QString reminder = EventAt(first, QStringLiteral("第一个提醒"));
    const QString shutDown = EventAt(first.addSecs(60), QStringLiteral("关闭计算机"));
    const QString later = EventAt(first.addSecs(120), QStringLiteral("第二个提醒"));
    ASSERT_NO_FATAL_FAILURE(StartDisplay());
    ASSERT_NO_FATAL_FAILURE(StartQw({reminder, shutDown, later}));

    // Each minute is served within seconds of its start.
    const auto servedBy = [](const QDateTime& minute) {
        return QDeadlineTimer(QDateTime::currentDateTime().msecsTo(minute) + 20000);
    };
    ASSERT_TRUE(WaitUntil(servedBy(first), [&] { return !Messages().isEmpty(); })) << "no first reminder";
    EXPECT_EQ(Messages(), QStringList{ReminderBox(reminder)});

    ASSERT_TRUE(WaitUntil(servedBy(first.addSecs(60)), [&] { return !Commands().isEmpty(); }))
        << "the shut-down waits for the reminder's box";
    EXPECT_EQ(Commands(), QStringList{DescribeCommand(PowerCommandLine(PowerActionKind::ShutDown))});
    EXPECT_EQ(StoreText(), later + "\r\n\r\n") << "the shut-down did not save the list first";

    ASSERT_TRUE(WaitUntil(servedBy(first.addSecs(120)), [&] { return Messages().size() == 2; }))
        << "the later reminder waits for the first one's box";
    EXPECT_EQ(Messages(), QStringList({ReminderBox(reminder), ReminderBox(later)}));

    // Both boxes are still open: SIGTERM still ends QW after the save.
    ::kill(static_cast<pid_t>(qw_.processId()), SIGTERM);
    ASSERT_TRUE(qw_.waitForFinished(30000));
    EXPECT_EQ(qw_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(qw_.exitCode(), 0);
    EXPECT_EQ(StoreText(), "\r\n");
}

}  // namespace
