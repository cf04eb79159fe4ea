#include "app/planner/EventStore.h"

#include "common/PlannedEventLine.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/TextFile.h"

#include <algorithm>

namespace qw {

namespace {

// A store read into the list takes up to about 22 times its size at its peak
// (the bytes, each line as stored and decoded, the list's entries), and about
// 400 bytes more for each line, whatever its length (the objects that hold
// it). A store that memory cannot hold cannot be read, like one the user may
// not read; reading it anyway would end the program.
constexpr qint64 kMemoryPerStoredByte = 24;
constexpr qint64 kMemoryPerStoredLine = 512;

EventStoreRead readLines(bool keepEmpty)
{
    StoreLines file = ReadStoreLines(EventStorePath(), kMemoryPerStoredByte, kMemoryPerStoredLine);
    EventStoreRead result;
    result.ok = file.status != ReadStatus::Failed;
    if (file.status != ReadStatus::Ok)
        return result;
    if (keepEmpty) {
        result.lines = std::move(file.lines);
        result.bytes = std::move(file.bytes);
        return result;
    }
    for (qsizetype i = 0; i < file.bytes.size(); ++i) {
        if (file.bytes[i].isEmpty())
            continue;
        result.lines.append(std::move(file.lines[i]));
        result.bytes.append(std::move(file.bytes[i]));
    }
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

bool RewriteEventStoreBytes(const QList<QByteArray>& entries)
{
    return RewriteFileAtomically(EventStorePath(), JoinCrLfBytes(entries) + "\r\n", kStoreWrite);
}

bool RewriteEventStoreAfterAdd(const EventStoreRead& old, const QString& newLine)
{
    QList<QByteArray> lines(old.bytes.crbegin(), old.bytes.crend());
    lines.append(ToAnsi(newLine));
    return RewriteFileAtomically(EventStorePath(), JoinCrLfBytes(lines), kStoreWrite);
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
