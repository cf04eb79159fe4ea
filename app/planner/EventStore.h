#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace qw {

// WinEvent.dat in the data root: one planned-event line per line, ANSI, CR LF.
QString EventStorePath();

// What the user is told when the store could not be read or saved.
inline const QString EventStoreFailureText = QStringLiteral("系统故障，您的事件未能成功保存！");

// ok is false only when the file exists but cannot be read, memory too small
// to hold it included; a missing file is an empty store.
// Lines end at CR LF only; a lone CR or LF is part of its line.
struct EventStoreRead {
    bool ok = true;
    QStringList lines;
    QList<QByteArray> bytes;  // the same lines as stored
};

// The non-empty lines in file order: what the main window loads into its list.
EventStoreRead ReadEventStore();

// Every line in file order, empty ones included (the add dialog's duplicate
// test and its rewrite work on these).
EventStoreRead ReadEventStoreAllLines();

// The add dialog's duplicate test: whether `line` occurs anywhere in the
// store's text (an exact, case-sensitive substring search over its lines).
bool EventStoreTextContains(const QStringList& storeLines, const QString& line);

// The rewrite from the planned-events list, its entries in the store's bytes
// (a line read from the store goes back as it was stored, bytes that are no
// character included): each entry followed by CR LF, then one more CR LF.
// Atomic: on failure the old file stays whole.
[[nodiscard]] bool RewriteEventStoreBytes(const QList<QByteArray>& entries);

// The add dialog's rewrite: the old lines (as ReadEventStoreAllLines gives
// them, written back byte for byte) in reverse order, then the new line, each
// followed by CR LF. Atomic.
[[nodiscard]] bool RewriteEventStoreAfterAdd(const EventStoreRead& old, const QString& newLine);

// The day display's text for `day`: every stored line of that date followed by
// two CR LF, in file order. Lines that do not split are skipped.
struct DayEvents {
    bool ok = true;
    QString text;
};
DayEvents LoadDayEventsText(const QDate& day);

}  // namespace qw
