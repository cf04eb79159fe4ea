#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qw {

// Starts commands from an argument vector; never through a shell.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // Detached, not awaited. False when the command could not be started.
    [[nodiscard]] virtual bool Start(const QStringList& argv) = 0;
    // Waits for the command to end; its exit code, or -1 when it did not run.
    virtual int RunAndWait(const QStringList& argv) = 0;
};

// Starts the real commands.
class RealCommandRunner final : public CommandRunner {
public:
    bool Start(const QStringList& argv) override;
    int RunAndWait(const QStringList& argv) override;
};

// Appends one line per command to a file instead of running it.
class DryRunCommandRunner final : public CommandRunner {
public:
    explicit DryRunCommandRunner(QString logPath) : logPath_(std::move(logPath)) {}
    bool Start(const QStringList& argv) override;
    int RunAndWait(const QStringList& argv) override;

private:
    QString logPath_;
};

// Remembers every command for tests; `exitCode` is what RunAndWait answers.
class RecordingCommandRunner final : public CommandRunner {
public:
    bool Start(const QStringList& argv) override;
    int RunAndWait(const QStringList& argv) override;

    QList<QStringList> started;
    QList<QStringList> waited;
    bool startSucceeds = true;
    int exitCode = 0;
};

// One line for the dry-run log: the words, quoted where a shell would need it.
QString DescribeCommand(const QStringList& argv);

// The process-wide runner: dry-run when QUENWICK_DRY_RUN is set, else real.
CommandRunner& Commands();
// Tests install their own runner; nullptr goes back to the default.
void SetCommandRunner(CommandRunner* runner);

}  // namespace qw
