/*
 * Splits a planned-event line at its first blank, its first ":" and the next ")" into date, hour,
 * minute and event texts. It reads the first three as bounded numbers, and builds such a line back
 * from a date and its other texts.
 */
#include "common/PlannedEventLine.h"

#include <QStringList>

namespace qw {

namespace {

// Gives nothing for an empty text or a non-digit. The bound is checked after each digit, so a long
// run never overflows: "2024" against 12 fails at 20.
std::optional<int> digitsValue(const QString& text, int upperBound)
{
    if (text.isEmpty())
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        if (value > upperBound)
            return std::nullopt;
    }
    return value;
}

QDate readDate(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    // A date text without exactly two "-", such as "2024-5", gives an invalid date.
    if (parts.size() != 3)
        return {};
    const auto year = digitsValue(parts[0], 9999);
    const auto month = digitsValue(parts[1], 12);
    const auto day = digitsValue(parts[2], 31);
    if (!year || !month || !day)
        return {};
    // The bounds let 2024-2-31 through; QDate makes it invalid, and the caller refuses it.
    return QDate(*year, *month, *day);
}

}  // namespace

std::optional<PlannedEventFields> SplitPlannedEventLine(const QString& line)
{
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    if (blank < 0 || !line.startsWith(QLatin1Char('(')))
        return std::nullopt;
    const QString rest = line.mid(blank + 1);
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    // The ")" is looked for after the colon, so "(2024-5-1 9:05)x" gives minute "05" and event
    // "x".
    const qsizetype closing = rest.indexOf(QLatin1Char(')'), colon + 1);
    if (closing < 0)
        return std::nullopt;

    PlannedEventFields fields;
    fields.dateText = line.mid(1, blank - 1);
    fields.hourText = rest.left(colon);
    fields.minuteText = rest.mid(colon + 1, closing - colon - 1);
    fields.eventText = rest.mid(closing + 1);
    fields.date = readDate(fields.dateText);
    const auto hour = digitsValue(fields.hourText, 23);
    const auto minute = digitsValue(fields.minuteText, 59);
    if (!fields.date.isValid() || !hour || !minute)
        return std::nullopt;
    fields.hour = *hour;
    fields.minute = *minute;
    return fields;
}

QString BuildPlannedEventLine(const QDate& date, const QString& hourText, const QString& minuteText,
                              const QString& eventText)
{
    return QStringLiteral("(%1-%2-%3 %4:%5)%6")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(hourText, minuteText, eventText);
}

}  // namespace qw
