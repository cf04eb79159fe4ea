/*
 * Implements the command runners and picks the process-wide one: an installed runner wins,
 * otherwise one real or dry-run runner is built on the first call from QUENWICK_DRY_RUN and kept
 * for the life of the process. The dry-run runner turns each argument vector into one shell-quoted
 * line and appends it to its log. The recording runner only stores the vectors it is given.
 */
#include "platform/CommandRunner.h"

#include "platform/TextFile.h"

#include <QProcess>
#include <QRegularExpression>
#include <memory>

namespace qw {

namespace {
CommandRunner* installedRunner = nullptr;
}

bool RealCommandRunner::Start(const QStringList& argv)
{
    if (argv.isEmpty())
        return false;
    return QProcess::startDetached(argv.first(), argv.mid(1));
}

int RealCommandRunner::RunAndWait(const QStringList& argv)
{
    if (argv.isEmpty())
        return -1;
    QProcess process;
    process.start(argv.first(), argv.mid(1));
    // waitForFinished(-1) waits without a time limit; a crash also counts as not run, because
    // exitCode is only meaningful after a normal exit.
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString DescribeCommand(const QStringList& argv)
{
    // Words made only of these characters stay bare; any other word, the empty one included, is
    // wrapped in single quotes, with each inner quote written as '\'' so that it's becomes
    // 'it'\''s'.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:=@%+,-]+$"));
    QStringList words;
    for (const QString& word : argv) {
        if (plain.match(word).hasMatch())
            words << word;
        else
            words << "'" + QString(word).replace("'", "'\\''") + "'";
    }
    return words.join(' ');
}

bool DryRunCommandRunner::Start(const QStringList& argv)
{
    return AppendToFile(logPath_, (DescribeCommand(argv) + "\n").toUtf8());
}

int DryRunCommandRunner::RunAndWait(const QStringList& argv) { return Start(argv) ? 0 : -1; }

bool RecordingCommandRunner::Start(const QStringList& argv)
{
    started.append(argv);
    return startSucceeds;
}

int RecordingCommandRunner::RunAndWait(const QStringList& argv)
{
    waited.append(argv);
    return exitCode;
}

CommandRunner& Commands()
{
    if (installedRunner)
        return *installedRunner;
    // The environment is read once, so a QUENWICK_DRY_RUN set later does not change the runner.
    static const std::unique_ptr<CommandRunner> fallback = [] () -> std::unique_ptr<CommandRunner> {
        const QString dryRun = qEnvironmentVariable("QUENWICK_DRY_RUN");
        if (!dryRun.isEmpty())
            return std::make_unique<DryRunCommandRunner>(dryRun);
        return std::make_unique<RealCommandRunner>();
    }();
    return *fallback;
}

void SetCommandRunner(CommandRunner* runner) { installedRunner = runner; }

}  // namespace qw
