#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace qw {

// One planned event as one line: "(" y "-" m "-" d " " hour ":" minute ")" text.
struct PlannedEventFields {
    QString dateText;    // between "(" and the first blank
    QString hourText;    // after the blank, up to the first ":"
    QString minuteText;  // up to the first ")" after that
    QString eventText;   // the rest of the line
    QDate date;          // the date text read as year-month-day
    int hour = 0;
    int minute = 0;
};

// The one way a line is split. A line that is not well formed (no blank, a
// date text that is no date, no ":" or ")" after the blank, an hour or minute
// that is not 0-23 or 0-59 in digits) gives nothing.
std::optional<PlannedEventFields> SplitPlannedEventLine(const QString& line);

// Year, month and day without leading zeros; hour and minute as typed.
QString BuildPlannedEventLine(const QDate& date, const QString& hourText, const QString& minuteText,
                              const QString& eventText);

}  // namespace qw
