/*
 * Checks that BarProgress passes range and value reports to a QProgressBar but repaints a value
 * only after RepaintIntervalMs has passed on an injected clock, still showing the last block of
 * each pass. It also checks that a tap set on it receives every report unthrottled. A QSignalSpy
 * on valueChanged counts what the bar actually showed.
 */
#include "crypt/BarProgress.h"

#include <QProgressBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Reports the engine would make for `blocks` blocks.
void Report(qw::ProgressTarget& target, int blocks)
{
    target.SetMin(0);
    // For 10000 blocks the range ends at 8 * 9999 = 79992; for one block it ends at 0, the same as
    // its start.
    target.SetMax(8 * (blocks - 1));
    for (int p = 0; p < 8 * blocks; p += 8)
        target.SetValue(p);
}

class BarProgressTest : public ::testing::Test {
protected:
    qint64 nowMs = 1000;
    QProgressBar bar;
    // The clock reads nowMs, so a test moves time forward by changing that field.
    qw::BarProgress progress{&bar, [this] { return nowMs; }};
    QSignalSpy shown{&bar, &QProgressBar::valueChanged};
};

TEST_F(BarProgressTest, ManyBlocksWithinOneIntervalShowOnlyTheFirstAndTheLast)
{
    Report(progress, 10000);
    ASSERT_EQ(shown.count(), 2);
    EXPECT_EQ(shown.at(0).at(0).toInt(), 0);
    EXPECT_EQ(shown.at(1).at(0).toInt(), 8 * 9999);
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 8 * 9999);
    EXPECT_EQ(bar.value(), bar.maximum());
}

TEST_F(BarProgressTest, AValueIsShownAgainOnceTheIntervalHasPassed)
{
    progress.SetMin(0);
    progress.SetMax(80);
    progress.SetValue(0);
    // One millisecond short of the interval, so the value 8 is held back.
    nowMs += qw::BarProgress::RepaintIntervalMs - 1;
    progress.SetValue(8);
    EXPECT_EQ(bar.value(), 0);
    // Exactly the interval has now passed since 0 was shown, so 16 is shown and a new interval
    // starts; 24 then falls inside it.
    nowMs += 1;
    progress.SetValue(16);
    EXPECT_EQ(bar.value(), 16);
    progress.SetValue(24);
    EXPECT_EQ(bar.value(), 16);
}

TEST_F(BarProgressTest, ASingleBlockFillsTheBar)
{
    Report(progress, 1);
    EXPECT_LT(bar.minimum(), bar.maximum());
    EXPECT_EQ(bar.value(), bar.maximum());
}

TEST_F(BarProgressTest, EveryPassEndsWithAFullBarWhileTheIntervalSpansPasses)
{
    Report(progress, 3);  // 0 and the last block
    Report(progress, 3);  // 0 comes within the interval; the bar already shows 16
    nowMs += qw::BarProgress::RepaintIntervalMs;
    Report(progress, 3);  // 0 again, and the last block
    QList<int> values;
    for (const QList<QVariant>& signal : shown)
        values << signal.at(0).toInt();
    // The second pass adds no signal: its 0 is held back, and its last value equals the 16 already
    // shown, while valueChanged fires only on a change.
    EXPECT_EQ(values, QList<int>({0, 16, 0, 16}));
}

struct Recorder final : qw::ProgressTarget {
    QStringList calls;
    void SetMin(int v) override { calls << QStringLiteral("Min %1").arg(v); }
    void SetMax(int v) override { calls << QStringLiteral("Max %1").arg(v); }
    void SetValue(int v) override { calls << QStringLiteral("Value %1").arg(v); }
};

TEST_F(BarProgressTest, TheTapReceivesEveryReportUnthrottled)
{
    Recorder tap;
    progress.SetTap(&tap);
    Report(progress, 3);
    EXPECT_EQ(tap.calls, QStringList({"Min 0", "Max 16", "Value 0", "Value 8", "Value 16"}));
}

TEST_F(BarProgressTest, ARunShowsItsLastValueAndHandsTheTapEveryValue)
{
    Recorder tap;
    progress.SetTap(&tap);
    progress.SetMin(0);
    progress.SetMax(16);
    // Going by the calls the tap records, (0, 8, 2) gives the values 0 and 8 and (16, 8, 1) gives
    // 16 alone; the bar shows only each run's last value.
    progress.SetValueRun(0, 8, 2);
    EXPECT_EQ(bar.value(), 8);
    progress.SetValueRun(16, 8, 1);
    EXPECT_EQ(bar.value(), 16);
    EXPECT_EQ(tap.calls, QStringList({"Min 0", "Max 16", "Value 0", "Value 8", "Value 16"}));
}

}  // namespace
