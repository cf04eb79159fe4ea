#include "app/planner/EventStore.h"

#include "common/PlannedEventLine.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"

#include <algorithm>

namespace qw {

namespace {

EventStoreRead readLines(bool keepEmpty)
{
    TextLines file = ReadTextLines(EventStorePath());
    EventStoreRead result;
    result.ok = file.status != ReadStatus::Failed;
    if (file.status != ReadStatus::Ok)
        return result;
    if (!keepEmpty)
        file.lines.removeAll(QString());
    result.lines = std::move(file.lines);
    return result;
}

}  // namespace

QString EventStorePath() { return GetSystemFolder() + QStringLiteral("/WinEvent.dat"); }

EventStoreRead ReadEventStore() { return readLines(false); }

EventStoreRead ReadEventStoreAllLines() { return readLines(true); }

bool EventStoreTextContains(const QStringList& storeLines, const QString& line)
{
    // The new line holds no line break, so a match never spans two stored lines.
    return std::any_of(storeLines.cbegin(), storeLines.cend(),
                       [&line](const QString& stored) { return stored.contains(line); });
}

bool RewriteEventStore(const QStringList& entries)
{
    QByteArray bytes = JoinCrLfLines(entries);
    bytes += "\r\n";
    return RewriteFileAtomically(EventStorePath(), bytes);
}

bool RewriteEventStoreAfterAdd(const QStringList& oldLines, const QString& newLine)
{
    QStringList lines(oldLines.crbegin(), oldLines.crend());
    lines.append(newLine);
    return RewriteFileAtomically(EventStorePath(), JoinCrLfLines(lines));
}

DayEvents LoadDayEventsText(const QDate& day)
{
    const EventStoreRead store = ReadEventStore();
    DayEvents result;
    result.ok = store.ok;
    for (const QString& line : store.lines) {
        const auto fields = SplitPlannedEventLine(line);
        if (fields && fields->date == day) {
            result.text += line;
            result.text += QLatin1String("\r\n\r\n");
        }
    }
    return result;
}

}  // namespace qw
