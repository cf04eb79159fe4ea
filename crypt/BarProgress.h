#pragma once

#include "crypt/engine/ProgressTarget.h"

#include <QElapsedTimer>
#include <functional>

class QProgressBar;

namespace qw {

// Puts a transform's progress on a progress bar. The engine reports every
// block; the bar is repainted at most about 30 times a second, and always for
// the last block, so large files do not spend their time painting.
class BarProgress final : public ProgressTarget {
public:
    using Clock = std::function<qint64()>;  // milliseconds, monotonic
    static constexpr qint64 RepaintIntervalMs = 33;

    explicit BarProgress(QProgressBar* bar, Clock now = {});

    void SetMin(int value) override;
    void SetMax(int value) override;
    void SetValue(int value) override;
    // Reads the clock once per run: the engine reports a run per chunk.
    void SetValueRun(int first, int step, int count) override;

    // Also hands every report, unthrottled, to `tap` (null: none).
    void SetTap(ProgressTarget* tap) { tap_ = tap; }

private:
    void ApplyRange();
    void Show(int value);

    QProgressBar* bar_;
    Clock now_;
    QElapsedTimer timer_;
    ProgressTarget* tap_ = nullptr;
    int min_ = 0;
    int max_ = 0;
    qint64 lastShownMs_ = -1;  // -1: nothing shown yet
};

}  // namespace qw
