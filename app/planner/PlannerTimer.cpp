#include "app/planner/PlannerTimer.h"

#include "app/planner/EventStore.h"
#include "common/MessageTitles.h"
#include "common/PowerAction.h"
#include "platform/CommandRunner.h"
#include "platform/Folders.h"
#include "platform/SoundPlayer.h"

#include <cstdlib>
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
QString ReminderText(const PlannedEventFields& fields)
{
    return QStringLiteral("现在时间是") + fields.dateText + QLatin1Char(' ') + fields.hourText + QLatin1Char(':') +
           fields.minuteText + QStringLiteral(",别忘了您要做的事情：") + QStringLiteral("\r\n") + fields.eventText +
           QLatin1Char('!');
}

}  // namespace

PlannerTimer::PlannerTimer(PlannerHost& host) : host_(host) {}

void PlannerTimer::Reset(const QDateTime& loadTime)
{
    sweepDone_ = false;
    lastTick_.reset();
    // Its events stay, and a missed shut-down waits for the next full minute.
    scannedMinute_ = MinuteOf(loadTime);
}

void PlannerTimer::Stop() { stopped_ = true; }

void PlannerTimer::Tick(const QDateTime& now)
{
    if (stopped_)
        return;
    const qint64 minute = MinuteOf(now);
    // Suspend and resume, or a clock set by hand: minutes may have passed
    // unseen, so passed events are swept again.
    if (lastTick_ && (std::abs(lastTick_->msecsTo(now)) > 60'000 || minute - MinuteOf(*lastTick_) > 1))
        sweepDone_ = false;
    lastTick_ = now;

    if (!sweepDone_ && host_.EventCount() > 0 && !Sweep(now))
        sweepDone_ = true;

    // Once per clock minute, on the first tick that sees it: a tick that
    // misses second 00 must not lose the minute's reminders.
    if (scannedMinute_ != minute) {
        scannedMinute_ = minute;
        if (host_.EventCount() > 0)
            ScanMinute(now);
    }
    OpenNextBox();
}

QList<QByteArray> PlannerTimer::UnclosedReminders() const
{
    QList<QByteArray> lines;
    for (const QueuedBox& queued : boxes_) {
        if (queued.reminder)
            lines.append(*queued.reminder);
    }
    return lines;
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
    // One power action a minute: a carried-out one that is due ends the walk;
    // after a caught-up or failed one, the minute's other power actions stay
    // where they are.
    bool powerActionTried = false;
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
        if (due && !power) {
            QueueReminder(index, line, *fields);
            continue;
        }
        const bool missedShutDown = !due && fields->eventText == kShutDownText &&
                                    TimeHasPassed(fields->hour, fields->minute, clockHour, clockMinute);
        if ((!due && !missedShutDown) || powerActionTried) {
            ++index;
            continue;
        }
        powerActionTried = true;
        if (!CarryOut(index, line, *power, due))
            ++index;
        else if (due)
            return;
    }
}

void PlannerTimer::QueueReminder(int index, const QString& line, const PlannedEventFields& fields)
{
    QByteArray stored = host_.StoredEventAt(index);
    host_.RemoveEvent(index);
    host_.AddDueEvent(line);
    boxes_.push_back({{ReminderText(fields), ReminderTitle, MsgIcon::Information, MsgButtons::Ok}, std::move(stored)});
}

bool PlannerTimer::CarryOut(int index, const QString& line, PowerActionKind kind, bool toDueList)
{
    host_.RemoveEvent(index);
    if (!host_.PreCloseSave()) {
        // No command without a saved store, and the list stays as it was.
        host_.InsertEvent(index, line);
        QueueNotice(EventStoreFailureText);
        return false;
    }
    if (toDueList)
        host_.AddDueEvent(line);
    if (!Commands().Start(PowerCommandLine(kind))) {
        const auto fields = SplitPlannedEventLine(line);
        QueueNotice(QStringLiteral("系统故障，您计划的“%1”未能执行！").arg(fields ? fields->eventText : line));
    }
    return true;
}

void PlannerTimer::QueueNotice(const QString& text)
{
    boxes_.push_back({{text, NoticeTitle, MsgIcon::Critical, MsgButtons::Ok}, std::nullopt});
}

void PlannerTimer::OpenNextBox()
{
    // A box closed as it opened comes back here from inside the loop below.
    if (opening_)
        return;
    opening_ = true;
    while (!boxOpen_ && !stopped_ && !boxes_.empty()) {
        boxOpen_ = true;
        const MessageBoxRecord box = boxes_.front().box;
        if (boxes_.front().reminder) {
            for (int i = 0; i < 3; ++i)
                PlaySound(QStringLiteral("Reminder.wav"));
        }
        MessageBoxes().Open(host_.DialogParent(), box, [self = std::weak_ptr(self_)](MsgAnswer) {
            if (const auto timer = self.lock())
                (*timer)->BoxClosed();
        });
    }
    opening_ = false;
}

void PlannerTimer::BoxClosed()
{
    const bool reminder = boxes_.front().reminder.has_value();
    boxes_.pop_front();
    boxOpen_ = false;
    // Every reminder shows the main window once the user has closed it.
    if (reminder)
        host_.ShowMainWindow();
    OpenNextBox();
}

}  // namespace qw
