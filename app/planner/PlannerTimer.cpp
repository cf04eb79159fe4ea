#include "app/planner/PlannerTimer.h"

#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"
#include "common/PlannedEventLine.h"
#include "common/PowerAction.h"
#include "platform/CommandRunner.h"
#include "platform/Folders.h"
#include "platform/SoundPlayer.h"

#include <algorithm>
#include <utility>

namespace qw {

namespace {

// Minutes of the wall clock, so that a skipped or repeated minute shows.
qint64 MinuteOf(const QDateTime& now)
{
    return now.date().toJulianDay() * 1440 + now.time().hour() * 60 + now.time().minute();
}

bool TimeHasPassed(int eventHour, int eventMinute, int clockHour, int clockMinute)
{
    return clockHour > eventHour || (clockHour == eventHour && clockMinute > eventMinute);
}

void PlaySound(const QString& name) { Sounds().Play(GetProgramFolder() + QStringLiteral("/wav/") + name); }

// Hour and minute as they stand in the line.
QString ReminderText(const QString& dateText, const QString& hourText, const QString& minuteText,
                     const QString& eventText)
{
    return QStringLiteral("现在时间是") + dateText + QLatin1Char(' ') + hourText + QLatin1Char(':') +
           minuteText + QStringLiteral(",别忘了您要做的事情：") + QStringLiteral("\r\n") + eventText +
           QLatin1Char('!');
}

}  // namespace

PlannerTimer::PlannerTimer(PlannerHost& host) : host_(host) {}

void PlannerTimer::Reset()
{
    sweepDone_ = false;
    lastTick_.reset();
    scannedMinute_.reset();
    nestedMinute_.reset();
}

void PlannerTimer::Tick(const QDateTime& now)
{
    const qint64 minute = MinuteOf(now);
    // Suspend and resume, or a clock set by hand: minutes may have passed
    // unseen, so passed events are swept again.
    if (lastTick_ && (std::abs(lastTick_->msecsTo(now)) > 60'000 || minute - MinuteOf(*lastTick_) > 1))
        sweepDone_ = false;
    lastTick_ = now;

    if (!sweepDone_ && host_.EventCount() > 0 && !Sweep(now))
        sweepDone_ = true;

    // Once per clock minute, on the first tick that sees it: a tick that
    // misses second 00 must not lose the minute's reminders. Marked before the
    // walk so that ticks nested in a reminder box do not scan it again; the
    // first of them serves the minute's power action, once.
    if (scannedMinute_ == minute) {
        if (waitingMinute_ == minute && nestedMinute_ != minute && host_.EventCount() > 0) {
            nestedMinute_ = minute;
            CarryOutPowerActionOf(now);
        }
        return;
    }
    scannedMinute_ = minute;
    if (host_.EventCount() > 0)
        ScanMinute(now);
}

bool PlannerTimer::Sweep(const QDateTime& now)
{
    const QDate today = now.date();
    const int clockHour = now.time().hour();
    const int clockMinute = now.time().minute();
    // The passed events leave the list together, in one pass over it however
    // many there are, and reach the due-events list in their order.
    QList<int> rows;
    QStringList lines;
    for (int index = 0; index < host_.EventCount(); ++index) {
        QString line = host_.EventAt(index);
        const auto fields = SplitPlannedEventLine(line);
        // Today's shut-down stays for the catch-up of the minute scan.
        const bool passed =
            fields && (fields->date < today ||
                       (fields->date == today && fields->eventText != kShutDownText &&
                        TimeHasPassed(fields->hour, fields->minute, clockHour, clockMinute)));
        if (passed) {
            rows.append(index);
            lines.append(std::move(line));
        }
    }
    if (rows.isEmpty())
        return false;
    host_.RemoveEvents(rows);
    ++changes_;
    for (const QString& line : lines) {
        host_.AddDueEvent(line);
        PlaySound(QStringLiteral("Message.wav"));
    }
    return true;
}

void PlannerTimer::ScanMinute(const QDateTime& now)
{
    const QDate today = now.date();
    const int clockHour = now.time().hour();
    const int clockMinute = now.time().minute();
    const qint64 minute = MinuteOf(now);
    int index = 0;
    while (index < host_.EventCount()) {
        const QString line = host_.EventAt(index);
        const auto fields = SplitPlannedEventLine(line);
        if (!fields || fields->date != today) {
            ++index;
            continue;
        }
        const bool due = fields->hour == clockHour && fields->minute == clockMinute;
        const auto power = PowerActionOf(fields->eventText);
        const bool missedShutDown = !due && fields->eventText == kShutDownText &&
                                    TimeHasPassed(fields->hour, fields->minute, clockHour, clockMinute);
        if (!due && !missedShutDown) {
            ++index;
            continue;
        }

        bool interrupted = false;
        if (due && !power) {
            RemoveEvent(index);
            host_.AddDueEvent(line);
            const quint64 mark = changes_;
            const auto outerMinute = std::exchange(waitingMinute_, minute);
            Remind(fields->dateText, fields->hourText, fields->minuteText, fields->eventText);
            waitingMinute_ = outerMinute;
            interrupted = changes_ != mark;
        } else {
            const CarryOutResult result = CarryOut(index, line, *power, due);
            // A power action carried out ends the tick.
            if (due && result.saved)
                return;
            interrupted = result.interrupted;
            if (!result.saved)
                ++index;
        }
        // Ticks served while a box was open may have changed the list; walk it
        // again from the top (what was examined and kept does not match now
        // either, and what matched has left the list).
        if (interrupted)
            index = 0;
    }
}

void PlannerTimer::CarryOutPowerActionOf(const QDateTime& now)
{
    for (int index = 0; index < host_.EventCount(); ++index) {
        const QString line = host_.EventAt(index);
        const auto fields = SplitPlannedEventLine(line);
        if (!fields || fields->date != now.date() || fields->hour != now.time().hour() ||
            fields->minute != now.time().minute())
            continue;
        if (const auto power = PowerActionOf(fields->eventText)) {
            CarryOut(index, line, *power, true);
            return;
        }
    }
}

PlannerTimer::CarryOutResult PlannerTimer::CarryOut(int index, const QString& line, PowerActionKind kind,
                                                     bool toDueList)
{
    CarryOutResult result;
    RemoveEvent(index);
    const quint64 mark = changes_;
    result.saved = host_.PreCloseSave();
    result.interrupted = changes_ != mark;
    if (!result.saved) {
        // No command without a saved store, and the list stays as it was.
        host_.InsertEvent(std::min(index, host_.EventCount()), line);
        ++changes_;
        return result;
    }
    if (toDueList)
        host_.AddDueEvent(line);
    if (!Commands().Start(PowerCommandLine(kind))) {
        const auto fields = SplitPlannedEventLine(line);
        const quint64 beforeBox = changes_;
        ShowMessage(host_.DialogParent(),
                    QStringLiteral("系统故障，您计划的“%1”未能执行！").arg(fields ? fields->eventText : line),
                    NoticeTitle, MsgIcon::Critical);
        result.interrupted = result.interrupted || changes_ != beforeBox;
    }
    return result;
}

void PlannerTimer::Remind(const QString& dateText, const QString& hourText, const QString& minuteText,
                          const QString& eventText)
{
    for (int i = 0; i < 3; ++i)
        PlaySound(QStringLiteral("Reminder.wav"));
    ShowMessage(host_.DialogParent(), ReminderText(dateText, hourText, minuteText, eventText), ReminderTitle,
                MsgIcon::Information);
    host_.ShowMainWindow();
}

void PlannerTimer::RemoveEvent(int index)
{
    host_.RemoveEvent(index);
    ++changes_;
}

}  // namespace qw
