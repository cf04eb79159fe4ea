/*
 * Tests the splitting and building of planned-event lines of the form "(date hour:minute)text",
 * and the mapping from exact action texts to power actions. SplitPlannedEventLine returns an
 * optional set of fields that keeps the raw date, hour and minute texts alongside their parsed
 * values, and it yields no value for a malformed line. BuildPlannedEventLine writes the date
 * without leading zeros and takes the hour and minute texts as given.
 */
#include "common/PlannedEventLine.h"
#include "common/PowerAction.h"

#include <gtest/gtest.h>

namespace {

TEST(PlannedEventLine, SplitsWellFormedLines)
{
    struct Case {
        QString line;
        QString date, hour, minute, text;
        int hourValue, minuteValue;
    };
    // The first closing parenthesis ends the time, so later ")" and "(" stay in the text. An empty
    // text is allowed, the hour may carry leading zeros ("007" gives 7), and a blank after ")"
    // belongs to the text.
    const Case cases[] = {
        {QStringLiteral("(2011-1-23 8:05)开会"), "2011-1-23", "8", "05", QStringLiteral("开会"), 8, 5},
        {QStringLiteral("(2011-1-23 08:05)开会"), "2011-1-23", "08", "05", QStringLiteral("开会"), 8, 5},
        {QStringLiteral("(2011-12-3 23:59)a: b) c (d"), "2011-12-3", "23", "59", "a: b) c (d", 23, 59},
        {QStringLiteral("(2026-2-28 007:0)"), "2026-2-28", "007", "0", "", 7, 0},
        {QStringLiteral("(2026-1-1 0:00) blank first"), "2026-1-1", "0", "00", " blank first", 0, 0},
    };
    for (const Case& c : cases) {
        const auto fields = qw::SplitPlannedEventLine(c.line);
        ASSERT_TRUE(fields.has_value()) << c.line.toStdString();
        EXPECT_EQ(fields->dateText, c.date);
        EXPECT_EQ(fields->hourText, c.hour);
        EXPECT_EQ(fields->minuteText, c.minute);
        EXPECT_EQ(fields->eventText, c.text);
        EXPECT_EQ(fields->hour, c.hourValue);
        EXPECT_EQ(fields->minute, c.minuteValue);
    }
    // The date field is also parsed into a QDate.
    EXPECT_EQ(qw::SplitPlannedEventLine(QStringLiteral("(2011-1-23 8:05)x"))->date, QDate(2011, 1, 23));
}

TEST(PlannedEventLine, ReportsMalformedLines)
{
    // Each line breaks one rule: a missing blank, colon or parenthesis, an impossible date such as
    // 2011-2-30, a non-numeric year, an hour above 23, a minute above 59, letters in a number, or
    // an empty hour.
    const QString lines[] = {
        "",
        "no blank at all",
        "(2011-1-23 805)no colon",
        "(2011-1-23 8:05 no closing",
        "(2011-2-30 8:05)not a date",
        "(x-1-1 8:05)not a date",
        "(2011-1-23 24:00)hour too big",
        "(2011-1-23 8:60)minute too big",
        "(2011-1-23 8a:05)letters",
        "2011-1-23 8:05)no opening",
        "(2011-1-23 :05)empty hour",
    };
    for (const QString& line : lines)
        EXPECT_FALSE(qw::SplitPlannedEventLine(line).has_value()) << line.toStdString();
}

TEST(PlannedEventLine, BuildsWithoutLeadingZerosInTheDate)
{
    // Month and day are written without padding, while the "05" minute text goes in unchanged.
    EXPECT_EQ(qw::BuildPlannedEventLine(QDate(2011, 1, 23), "8", "05", QStringLiteral("开会")),
              QStringLiteral("(2011-1-23 8:05)开会"));
    EXPECT_EQ(qw::BuildPlannedEventLine(QDate(2026, 12, 14), "23", "00", qw::kShutDownText),
              QStringLiteral("(2026-12-14 23:00)关闭计算机"));
}

TEST(PowerAction, OnlyExactTextsArePowerActions)
{
    EXPECT_EQ(qw::PowerActionOf(QStringLiteral("重启计算机")), qw::PowerActionKind::Restart);
    EXPECT_EQ(qw::PowerActionOf(QStringLiteral("关闭计算机")), qw::PowerActionKind::ShutDown);
    EXPECT_EQ(qw::PowerActionOf(QStringLiteral("休眠计算机")), qw::PowerActionKind::Hibernate);
    EXPECT_EQ(qw::PowerActionOf(QStringLiteral("注销当前用户")), qw::PowerActionKind::LogOff);
    // A power action text inside a longer text is not an action.
    EXPECT_FALSE(qw::PowerActionOf(QStringLiteral("记得关闭计算机")).has_value());
    // A trailing blank alone is enough to make the text no action.
    EXPECT_FALSE(qw::PowerActionOf(QStringLiteral("关闭计算机 ")).has_value());
}

}  // namespace
