#pragma once

#include "app/planner/PlannerHost.h"
#include "common/MessageBoxService.h"
#include "common/PlannedEventLine.h"
#include "platform/PowerCommands.h"

#include <QDateTime>
#include <QString>
#include <deque>
#include <memory>
#include <optional>

namespace qw {

// The one-second timer's logic without widgets: the start-up sweep of passed
// events, the minute scan with its reminders and power actions, and the
// catch-up of a missed shut-down. The clock is passed in by the caller.
//
// A tick never waits in a box: it walks the list to its end in one go and
// queues its minute's boxes, which open one at a time without an event loop
// of their own, each reminder after its three sounds. No walk is ever
// interrupted, no power action waits for a box, and the stack stays flat
// however many boxes nobody closes.
class PlannerTimer {
public:
    explicit PlannerTimer(PlannerHost& host);

    // The main window's load at `loadTime`: the sweep starts over, and the
    // minute of the load, which began without the run, is never scanned.
    void Reset(const QDateTime& loadTime);
    // One tick of the one-second timer. The sweep runs until a pass moves
    // nothing, and again after the clock jumped by more than a minute; every
    // other clock minute is scanned once, on the first tick that sees it.
    void Tick(const QDateTime& now);
    // QW is ending: no tick acts any more and no further box opens.
    void Stop();
    bool SweepDone() const { return sweepDone_; }
    // The reminders taken from the list whose box nobody has closed yet, as
    // the store held them, in their order: every save keeps them, so that QW
    // ending with boxes still to show loses none of them.
    QList<QByteArray> UnclosedReminders() const;

private:
    struct QueuedBox {
        MessageBoxRecord box;
        std::optional<QByteArray> reminder;  // a reminder's line, as stored
    };

    bool Sweep(const QDateTime& now);
    void ScanMinute(const QDateTime& now);
    void QueueReminder(int index, const QString& line, const PlannedEventFields& fields);
    // Saves the list without the power action's entry, then starts its
    // command; false when the save failed (the entry is back in its place).
    bool CarryOut(int index, const QString& line, PowerActionKind kind, bool toDueList);
    void QueueNotice(const QString& text);
    void OpenNextBox();
    void BoxClosed();

    PlannerHost& host_;
    bool sweepDone_ = false;
    bool stopped_ = false;
    std::optional<QDateTime> lastTick_;
    std::optional<qint64> scannedMinute_;
    std::deque<QueuedBox> boxes_;  // the front one is open while boxOpen_
    bool boxOpen_ = false;
    bool opening_ = false;
    // A box holds this weakly: QW may end, and the timer go, with a box open.
    std::shared_ptr<PlannerTimer*> self_ = std::make_shared<PlannerTimer*>(this);
};

}  // namespace qw
