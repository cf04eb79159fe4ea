#include "crypt/BarProgress.h"

#include <QProgressBar>

namespace qw {

BarProgress::BarProgress(QProgressBar* bar, Clock now) : bar_(bar), now_(std::move(now))
{
    if (!now_) {
        timer_.start();
        now_ = [this] { return timer_.elapsed(); };
    }
}

void BarProgress::SetMin(int value)
{
    if (tap_)
        tap_->SetMin(value);
    min_ = value;
    ApplyRange();
}

void BarProgress::SetMax(int value)
{
    if (tap_)
        tap_->SetMax(value);
    max_ = value;
    ApplyRange();
}

// A range of one block (Min = Max) is shown as 0..1, so that the finished
// block fills the bar instead of leaving a busy indicator.
void BarProgress::ApplyRange()
{
    bar_->setRange(min_, max_ > min_ ? max_ : min_ + 1);
}

void BarProgress::SetValue(int value)
{
    if (tap_)
        tap_->SetValue(value);
    Show(value);
}

void BarProgress::SetValueRun(int first, int step, int count)
{
    if (count <= 0)
        return;
    if (tap_)
        tap_->SetValueRun(first, step, count);
    Show(first + (count - 1) * step);
}

void BarProgress::Show(int value)
{
    const bool last = value >= max_;
    const qint64 now = now_();
    if (!last && lastShownMs_ >= 0 && now - lastShownMs_ < RepaintIntervalMs)
        return;
    lastShownMs_ = now;
    // QProgressBar repaints at once when the change shows.
    bar_->setValue(last ? bar_->maximum() : value);
}

}  // namespace qw
