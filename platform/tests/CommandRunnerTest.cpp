/*
 * Exercises the command runners behind qw::Commands(): the dry-run runner that appends each
 * command line to a log instead of running it, a recording runner installed with
 * qw::SetCommandRunner, and the real runner that returns a process's exit code. It also checks the
 * table that maps each power action to its systemctl or loginctl command, and qw::SingleInstance,
 * which refuses a second holder of a name but takes over a lock file whose recorded process no
 * longer runs.
 */
#include "platform/CommandRunner.h"
#include "platform/PowerCommands.h"
#include "platform/SingleInstance.h"

#include "TestHome.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(CommandRunner, DryRunAppendsOneLinePerCommand)
{
    TestHome home;
    qw::DryRunCommandRunner runner(home.dryRunLog());
    EXPECT_TRUE(runner.Start(qw::PowerCommandLine(qw::PowerActionKind::ShutDown)));
    // An argument holding a space or characters such as ';' and '&' is single-quoted in the log,
    // while plain words stay bare.
    EXPECT_EQ(runner.RunAndWait({"setfacl", "-m", "a b;&", "-x"}), 0);
    QFile log(home.dryRunLog());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Each call adds exactly one line in call order, Start included, not only RunAndWait.
    EXPECT_EQ(log.readAll(), "systemctl poweroff\nsetfacl -m 'a b;&' -x\n");
}

TEST(CommandRunner, DefaultRunnerHonoursDryRunSetting)
{
    TestHome home;
    qw::SetCommandRunner(nullptr);
    // The process-wide runner was chosen from QUENWICK_DRY_RUN, which ctest sets.
    ASSERT_FALSE(qEnvironmentVariable("QUENWICK_DRY_RUN").isEmpty());
    qw::RecordingCommandRunner recorder;
    // The recorder is a local, so the runner is set back with nullptr at the end rather than left
    // pointing at it for later tests.
    qw::SetCommandRunner(&recorder);
    EXPECT_TRUE(qw::Commands().Start({"systemctl", "reboot"}));
    EXPECT_EQ(recorder.started, QList<QStringList>({{"systemctl", "reboot"}}));
    qw::SetCommandRunner(nullptr);
}

TEST(CommandRunner, PowerCommandTable)
{
    EXPECT_EQ(qw::PowerCommandLine(qw::PowerActionKind::Restart), QStringList({"systemctl", "reboot"}));
    EXPECT_EQ(qw::PowerCommandLine(qw::PowerActionKind::Hibernate), QStringList({"systemctl", "hibernate"}));
    const QByteArray saved = qgetenv("XDG_SESSION_ID");
    qputenv("XDG_SESSION_ID", "c7");
    // LogOff ends the session named in XDG_SESSION_ID; without it, the command ends the whole
    // user, whose further arguments are not checked here.
    EXPECT_EQ(qw::PowerCommandLine(qw::PowerActionKind::LogOff), QStringList({"loginctl", "terminate-session", "c7"}));
    qunsetenv("XDG_SESSION_ID");
    EXPECT_EQ(qw::PowerCommandLine(qw::PowerActionKind::LogOff).mid(0, 2), QStringList({"loginctl", "terminate-user"}));
    qputenv("XDG_SESSION_ID", saved);
}

TEST(CommandRunner, RealRunnerWaitsForExitCode)
{
    qw::RealCommandRunner runner;
    // The process's own exit code comes back; a program that cannot be started gives -1.
    EXPECT_EQ(runner.RunAndWait({"sh", "-c", "exit 3"}), 3);
    EXPECT_EQ(runner.RunAndWait({"/no/such/program"}), -1);
}

TEST(SingleInstance, SecondHolderIsRefusedAndStaleLockIsTakenOver)
{
    TestHome home;
    {
        // Both instances end with this block, before the lock file is overwritten with a stale one
        // below.
        qw::SingleInstance first("QW");
        ASSERT_TRUE(first.TryAcquire());
        qw::SingleInstance second("QW");
        EXPECT_FALSE(second.TryAcquire());
    }
    // A lock file left behind by a process that no longer runs.
    QFile stale(home.dataRoot() + "/QW.lock");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // The file holds a process id, the name and this machine's host name, one per line, so the
    // only thing that makes it stale is that no process with that id runs.
    stale.write("999999\nQW\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    qw::SingleInstance next("QW");
    EXPECT_TRUE(next.TryAcquire());
}

}  // namespace
