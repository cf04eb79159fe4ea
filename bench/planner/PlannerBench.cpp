// The planner's store and timer at their sizes of interest, with the goals
// they are held to:
//   a store of 32,767 events loads, rewrites and gets one minute scan each in
//   under 50 ms;
//   idle, with 1,000 events and none due, a minute of ticks (60) costs under
//   0.2 % of one core, i.e. under 120 ms of CPU time;
//   the main window's load, which fills its list from the store, and its
//   first tick, whose sweep moves every other event out of it, each take no
//   more than 12 times as long for 327,670 events as for 32,767 (the time
//   per event stays the same); the ratio is printed under the larger figure.
// Runs in a temporary data root, without a screen; no command or sound is
// ever started.
#include "app/MainForm.h"
#include "app/planner/EventStore.h"
#include "app/planner/PlannerTimer.h"
#include "common/MessageBoxService.h"
#include "common/PlannedEventLine.h"
#include "platform/CodePage.h"
#include "platform/CommandRunner.h"
#include "platform/SoundPlayer.h"
#include "platform/TextFile.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFullStore = 32767;
constexpr int kIdleList = 1000;
const QDate kToday(2011, 1, 23);

// Today's events from noon on and events of later days, so that nothing falls
// due in the morning minutes the benchmarks tick through (QuietMinutes).
QStringList NotDueEvents(int count)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QDate day = i % 2 ? kToday : kToday.addDays(1 + i % 300);
        lines.append(qw::BuildPlannedEventLine(day, QString::number(12 + i % 12), QString::number(i % 60),
                                               QStringLiteral("给客户打电话，讨论第%1号合同的细节").arg(i)));
    }
    return lines;
}

// The list as the main window writes it: each entry in the store's bytes.
QList<QByteArray> StoredForm(const QStringList& lines)
{
    QList<QByteArray> bytes;
    bytes.reserve(lines.size());
    for (const QString& line : lines)
        bytes.append(qw::ToAnsi(line));
    return bytes;
}

// The minutes of the morning of kToday, one after the other and round again,
// so that a benchmark may run as many iterations as the library asks for and
// still tick only minutes in which nothing falls due. Going round is a clock
// jump back, which costs one sweep that finds nothing, once in 720 minutes.
class QuietMinutes final {
public:
    QDateTime Next()
    {
        const QDateTime minute(kToday, QTime(0, 0).addSecs(60 * next_));
        next_ = (next_ + 1) % kMorningMinutes;
        return minute;
    }

private:
    static constexpr int kMorningMinutes = 12 * 60;
    int next_ = 1;
};

class ListHost final : public qw::PlannerHost {
public:
    explicit ListHost(QStringList lines) : jobBase(std::move(lines)) {}
    int EventCount() const override { return jobBase.size(); }
    QString EventAt(int index) const override { return jobBase.at(index); }
    QByteArray StoredEventAt(int index) const override { return qw::ToAnsi(jobBase.at(index)); }
    void RemoveEvent(int index) override { jobBase.removeAt(index); }
    void InsertEvent(int index, const QString& line) override { jobBase.insert(index, line); }
    void AddDueEvent(const QString& line) override { finshjob.append(line); }
    bool PreCloseSave() override { return qw::RewriteEventStoreBytes(StoredForm(jobBase)); }
    void ShowMainWindow() override {}
    QWidget* DialogParent() override { return nullptr; }

    QStringList jobBase;
    QStringList finshjob;
};

void LoadStore(benchmark::State& state)
{
    if (!qw::RewriteEventStoreBytes(StoredForm(NotDueEvents(kFullStore))))
        state.SkipWithError("cannot write the store");
    for (auto _ : state) {
        const qw::EventStoreRead read = qw::ReadEventStore();
        benchmark::DoNotOptimize(read.lines.size());
    }
    state.SetLabel("32,767 events; goal < 50 ms");
}
BENCHMARK(LoadStore)->Unit(benchmark::kMillisecond);

void RewriteStore(benchmark::State& state)
{
    const QList<QByteArray> lines = StoredForm(NotDueEvents(kFullStore));
    for (auto _ : state) {
        if (!qw::RewriteEventStoreBytes(lines))
            state.SkipWithError("cannot write the store");
    }
    state.SetLabel("32,767 events, atomic replace; goal < 50 ms");
}
BENCHMARK(RewriteStore)->Unit(benchmark::kMillisecond);

void MinuteScan(benchmark::State& state)
{
    ListHost host(NotDueEvents(kFullStore));
    qw::PlannerTimer timer(host);
    QuietMinutes minutes;
    timer.Tick(QDateTime(kToday, QTime(0, 0, 59)));  // the start-up sweep, which finds nothing to move
    for (auto _ : state)
        timer.Tick(minutes.Next());  // every tick a new minute, so each one scans
    if (host.jobBase.size() != kFullStore)
        state.SkipWithError("an event fell due");
    state.SetLabel("32,767 events; goal < 50 ms");
}
BENCHMARK(MinuteScan)->Unit(benchmark::kMillisecond);

// One minute of ticks: 60 seconds, one of them the minute's scan.
void IdleMinute(benchmark::State& state)
{
    ListHost host(NotDueEvents(kIdleList));
    qw::PlannerTimer timer(host);
    QuietMinutes minutes;
    timer.Tick(QDateTime(kToday, QTime(0, 0, 59)));
    for (auto _ : state) {
        const QDateTime minute = minutes.Next();
        for (int second = 0; second < 60; ++second)
            timer.Tick(minute.addSecs(second));
    }
    if (host.jobBase.size() != kIdleList)
        state.SkipWithError("an event fell due");
    state.SetLabel("CPU per minute of ticks; goal < 120 ms (0.2 % of a core)");
}
BENCHMARK(IdleMinute)->Unit(benchmark::kMicrosecond);

// What one main window frees stays with the process for the next, at both
// sizes alike: otherwise the allocator hands the larger list's memory back
// after each, and the larger figure would time the system's page faults.
void KeepFreedMemory()
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

constexpr int kLargeStore = 10 * kFullStore;
constexpr double kLinearGoal = 12;

// The time per event beside the figure, and the goal that the larger store
// takes no more than 12 times as long as the smaller.
void ReportLinearGoal(benchmark::State& state, int events)
{
    state.counters["per event"] = benchmark::Counter(static_cast<double>(events),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    state.SetLabel(events == kFullStore ? "reference for the larger store"
                                        : "goal <= 12 x the 32,767 figure (per event <= 1.2 x)");
}

// The main window's load with a store of N events, from its creation to a
// list that holds them all; the window is not shown.
void MainWindowFill(benchmark::State& state)
{
    const int events = static_cast<int>(state.range(0));
    KeepFreedMemory();
    if (!qw::RewriteEventStoreBytes(StoredForm(NotDueEvents(events))))
        state.SkipWithError("cannot write the store");
    for (auto _ : state) {
        auto form = std::make_unique<qw::MainForm>();
        state.PauseTiming();
        if (form->EventCount() != events)
            state.SkipWithError("the list does not hold the store");
        form.reset();
        state.ResumeTiming();
    }
    ReportLinearGoal(state, events);
}
BENCHMARK(MainWindowFill)->Arg(kFullStore)->Arg(kLargeStore)->Unit(benchmark::kMillisecond);

// The first tick of a main window whose store holds N events, every other
// one of an earlier day: the start-up sweep moves half the list, from all
// over it, to the due-events list.
void MainWindowSweep(benchmark::State& state)
{
    const int events = static_cast<int>(state.range(0));
    KeepFreedMemory();
    QStringList lines = NotDueEvents(events);
    for (int i = 0; i < events; i += 2)
        lines[i] = qw::BuildPlannedEventLine(kToday.addDays(-1), QStringLiteral("8"), QStringLiteral("0"),
                                             QStringLiteral("昨天的第%1件事").arg(i));
    if (!qw::RewriteEventStoreBytes(StoredForm(lines)))
        state.SkipWithError("cannot write the store");
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<qw::MainForm>();
        state.ResumeTiming();
        form->Planner().Tick(QDateTime(kToday, QTime(0, 0, 30)));
        state.PauseTiming();
        if (form->EventCount() != events / 2)
            state.SkipWithError("the sweep did not move the earlier days' events");
        form.reset();
        state.ResumeTiming();
    }
    ReportLinearGoal(state, events);
}
BENCHMARK(MainWindowSweep)->Arg(kFullStore)->Arg(kLargeStore)->Unit(benchmark::kMillisecond);

// The library's own display, and in its console table, under the larger
// store's figure of a benchmark run at both sizes, its ratio to the smaller
// store's, which the goal bounds.
class LinearGoalReporter final : public benchmark::BenchmarkReporter {
public:
    // After benchmark::Initialize, which reads the display's options.
    LinearGoalReporter()
        : display_(*benchmark::CreateDefaultDisplayReporter()),
          console_(dynamic_cast<benchmark::ConsoleReporter*>(&display_) != nullptr)
    {
    }

    bool ReportContext(const Context& context) override { return display_.ReportContext(context); }
    void Finalize() override { display_.Finalize(); }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        display_.ReportRuns(runs);
        for (const Run& run : runs) {
            if (!console_ || run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const std::string& name = run.run_name.function_name;
            if (run.run_name.args == std::to_string(kFullStore))
                smaller_.insert_or_assign(name, run);
            else if (const auto smaller = smaller_.find(name);
                     smaller != smaller_.end() && run.run_name.args == std::to_string(kLargeStore))
                PrintRatio(name, smaller->second, run);
        }
    }

private:
    void PrintRatio(const std::string& name, const Run& smaller, const Run& larger)
    {
        // Both figures in one unit, whatever unit each was printed in.
        const auto seconds = [](const Run& run, double adjusted) {
            return adjusted / benchmark::GetTimeUnitMultiplier(run.time_unit);
        };
        const double time = seconds(larger, larger.GetAdjustedRealTime()) /
                            seconds(smaller, smaller.GetAdjustedRealTime());
        const double cpu = seconds(larger, larger.GetAdjustedCPUTime()) /
                           seconds(smaller, smaller.GetAdjustedCPUTime());
        char line[160];
        std::snprintf(line, sizeof line, "%s: 327,670 events take %.2f x the time of 32,767 (CPU %.2f x); goal <= %g x %s\n",
                      name.c_str(), time, cpu, kLinearGoal, time <= kLinearGoal ? "(met)" : "(MISSED)");
        display_.GetOutputStream() << line << std::flush;
    }

    BenchmarkReporter& display_;  // the library's, which keeps it
    const bool console_;
    std::map<std::string, Run> smaller_;
};

// Qt's tray icon, where the platform offers no tray of its own, watches for
// an X11 tray through a signal that only the X11 platform has; the offscreen
// platform the main windows are made on has none, and each window's icon
// would say so. Only that notice is dropped; every other message goes on.
QtMessageHandler otherMessages = nullptr;
void WithoutOffscreenTrayNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.endsWith(QLatin1String("No such signal QPlatformNativeInterface::systemTrayWindowChanged(QScreen*)")))
        return;
    otherMessages(type, context, message);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    otherMessages = qInstallMessageHandler(WithoutOffscreenTrayNotice);
    // A runtime folder of its own too, where the session gives none (a run as
    // root, say), so that Qt need not warn that it made one up.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("QUENWICK_HOME", home.path().toLocal8Bit());
    qw::RecordingCommandRunner commands;
    qw::RecordingSoundPlayer sounds;
    qw::ScriptedMessageBoxes boxes;
    qw::SetCommandRunner(&commands);
    qw::SetSoundPlayer(&sounds);
    qw::SetMessageBoxService(&boxes);

    benchmark::Initialize(&argc, argv);
    LinearGoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return commands.started.isEmpty() ? 0 : 1;
}
