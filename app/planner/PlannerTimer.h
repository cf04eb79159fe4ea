#pragma once

#include "app/planner/PlannerHost.h"
#include "platform/PowerCommands.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace qw {

// The one-second timer's logic without widgets: the start-up sweep of passed
// events, the minute scan with its reminders and power actions, and the
// catch-up of a missed shut-down. The clock is passed in by the caller.
//
// A reminder box is modal, so Tick may be entered again from the box's event
// loop; later ticks are served meanwhile and the interrupted walk re-checks the
// list when the box closes. The power action of the box's own minute does not
// wait for it either: the first tick inside the box carries it out.
class PlannerTimer {
public:
    explicit PlannerTimer(PlannerHost& host);

    // The main window's load: the sweep starts over and no minute is scanned yet.
    void Reset();
    // One tick of the one-second timer. The sweep runs until a pass moves
    // nothing, and again after the clock jumped by more than a minute; the
    // minute scan runs once per clock minute, on the first tick that sees it.
    void Tick(const QDateTime& now);
    bool SweepDone() const { return sweepDone_; }

private:
    bool Sweep(const QDateTime& now);
    void ScanMinute(const QDateTime& now);
    void CarryOutPowerActionOf(const QDateTime& now);
    struct CarryOutResult {
        bool saved = false;        // the store was saved, so the line left the list
        bool interrupted = false;  // the list changed while a box was open
    };
    CarryOutResult CarryOut(int index, const QString& line, PowerActionKind kind, bool toDueList);
    void Remind(const QString& dateText, const QString& hourText, const QString& minuteText,
                const QString& eventText);
    void RemoveEvent(int index);

    PlannerHost& host_;
    bool sweepDone_ = false;
    std::optional<QDateTime> lastTick_;
    std::optional<qint64> scannedMinute_;
    std::optional<qint64> waitingMinute_;   // the minute whose walk waits in a reminder box
    std::optional<qint64> nestedMinute_;    // the minute whose power action a nested tick looked for
    quint64 changes_ = 0;  // bumped by every change this timer makes to the list
};

}  // namespace qw
